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

  uint8_t playback_rate = 0;
  uint8_t playback_16bit = 0;
  uint8_t playback_stereo = 0;
  uint8_t stream_compression = 0;
  uint8_t stream_rate = 0;
  uint8_t stream_16bit = 0;
  uint8_t stream_stereo = 0;
  uint16_t samples_per_frame = 0;
  int16_t latency_seek = 0;
};

// SoundStreamBlock (19): the sound data of one frame.
class SoundStreamBlockTag : public SwfDefinitionTag {
 public:
  SoundStreamBlockTag(const char* name, uint16_t code) : SwfDefinitionTag(name, code) {}
  // Stores the counts and copies the block; the caller keeps its buffer.
  void SetData(uint16_t sample_count, int16_t seek_samples, const uint8_t* bytes, uint32_t size);
  void Write(SwfBitWriter& writer) override;

  uint16_t sample_count() const { return sample_count_; }
  int16_t seek_samples() const { return seek_samples_; }
  uint32_t data_size() const { return data_.size(); }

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
  uint8_t is_16bit = 0;
  uint8_t stereo = 0;
  uint32_t sample_count = 0;

  uint32_t data_size() const { return data_.size(); }

 private:
  ByteBlock data_;
};

// StartSound (15): starts or stops an event sound.
class StartSoundTag : public SwfControlTag {
 public:
  StartSoundTag(const char* name, uint16_t code) : SwfControlTag(name, code) {}
  void Write(SwfBitWriter& writer) override;

  uint16_t sound_id = 0;
  TagSoundInfo sound_info;
};
