#pragma once
// SOUNDINFO: how an event sound is started or stopped (StartSound, button sounds).
#include <cstdint>
#include <memory>
#include <vector>

#include "swf/tags/serializeable.h"

class SwfBitWriter;

class TagSoundEnvelope : public SwfSerializeable {
 public:
  TagSoundEnvelope() = default;
  TagSoundEnvelope(uint32_t position, uint16_t left, uint16_t right)
      : position(position), leftLevel(left), rightLevel(right) {}
  TagSoundEnvelope(const TagSoundEnvelope&) = default;

  void Write(SwfBitWriter& writer) override;

  uint32_t position = 0;  // in 44 kHz samples
  uint16_t leftLevel = 0;
  uint16_t rightLevel = 0;
};

class TagSoundInfo : public SwfSerializeable {
 public:
  enum Flag : uint8_t { kHasInPoint = 1, kHasOutPoint = 2, kHasLoops = 4, kHasEnvelope = 8 };
  enum Sync : uint8_t { kNoMultiple = 1, kStop = 2 };

  // Appends a copy of the point and marks the envelope as present.
  void AddEnvelope(const TagSoundEnvelope& point);
  void Write(SwfBitWriter& writer) override;

  uint32_t EnvelopeCount() const { return static_cast<uint32_t>(envelope_.size()); }

  uint8_t flags = 0;
  uint8_t sync = 0;
  uint32_t inPoint = 0;
  uint32_t outPoint = 0;
  uint16_t loopCount = 0;

 private:
  std::vector<std::unique_ptr<TagSoundEnvelope>> envelope_;
};
