#pragma once
// Sound tags: the stream head and its per-frame blocks (what exports use), and the event sound
// definition with StartSound.
#include <cstdint>

#include "swf/tags/byte_block.h"
#include "swf/tags/sound_info.h"
#include "swf/tags/swf_tag.h"

class SwfBitWriter;

// SoundStreamHead (18) and SoundStreamHead2 (45). Codes: rates 0..3 (5.5, 11, 22, 44 kHz),
// compression 0..15 (2 is MP3); the fields are set directly by the stream sound.
class SoundStreamHeadTag : public SwfDefinitionTag {
 public:
  SoundStreamHeadTag(const char* name, uint16_t code) : SwfDefinitionTag(name, code) {}
  void Write(SwfBitWriter& writer) override;

  uint8_t playbackRate = 0;
  uint8_t playback16bit = 0;
  uint8_t playbackStereo = 0;
  uint8_t streamCompression = 0;
  uint8_t streamRate = 0;
  uint8_t stream16bit = 0;
  uint8_t streamStereo = 0;
  uint16_t samplesPerFrame = 0;
  int16_t latencySeek = 0;
};

// SoundStreamBlock (19): the sound data of one frame.
class SoundStreamBlockTag : public SwfDefinitionTag {
 public:
  SoundStreamBlockTag(const char* name, uint16_t code) : SwfDefinitionTag(name, code) {}
  // Stores the counts and copies the block; the caller keeps its buffer.
  void SetData(uint16_t sampleCount, int16_t seek_samples, const uint8_t* bytes, uint32_t size);
  void Write(SwfBitWriter& writer) override;

  uint16_t SampleCount() const { return sample_count_; }
  int16_t SeekSamples() const { return seek_samples_; }
  uint32_t DataSize() const { return data_.Size(); }

 private:
  uint16_t sample_count_ = 0;
  int16_t seek_samples_ = 0;
  ByteBlock data_;
};

// DefineSound (14): an event sound.
class DefineSoundTag : public SwfDefinitionTag {
 public:
  DefineSoundTag(const char* name, uint16_t code) : SwfDefinitionTag(name, code) {}
  // Replaces the block with a copy.
  void SetData(const uint8_t* bytes, uint32_t size);
  void Write(SwfBitWriter& writer) override;

  uint8_t format = 0;
  uint8_t rate = 0;
  uint8_t is16bit = 0;
  uint8_t stereo = 0;
  uint32_t sampleCount = 0;

  uint32_t DataSize() const { return data_.Size(); }

 private:
  ByteBlock data_;
};

// StartSound (15): starts or stops an event sound.
class StartSoundTag : public SwfControlTag {
 public:
  StartSoundTag(const char* name, uint16_t code) : SwfControlTag(name, code) {}
  void Write(SwfBitWriter& writer) override;

  uint16_t soundId = 0;
  TagSoundInfo soundInfo;
};
