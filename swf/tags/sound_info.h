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
      : position(position), left_level(left), right_level(right) {}
  TagSoundEnvelope(const TagSoundEnvelope&) = default;

  void Write(SwfBitWriter& writer) override;

  uint32_t position = 0;  // in 44 kHz samples
  uint16_t left_level = 0;
  uint16_t right_level = 0;
};

class TagSoundInfo : public SwfSerializeable {
 public:
  enum Flag : uint8_t { kHasInPoint = 1, kHasOutPoint = 2, kHasLoops = 4, kHasEnvelope = 8 };
  enum Sync : uint8_t { kNoMultiple = 1, kStop = 2 };

  // Appends a copy of the point and marks the envelope as present.
  void AddEnvelope(const TagSoundEnvelope& point);
  void Write(SwfBitWriter& writer) override;

  uint32_t envelope_count() const { return static_cast<uint32_t>(envelope_.size()); }

  uint8_t flags = 0;
  uint8_t sync = 0;
  uint32_t in_point = 0;
  uint32_t out_point = 0;
  uint16_t loop_count = 0;

 private:
  std::vector<std::unique_ptr<TagSoundEnvelope>> envelope_;
};
