#include "swf/tags/sound_tags.h"

#include "swf/tags/bit_writer.h"
#include "swf/tags/field_checks.h"

namespace {

void RequireCode(uint32_t value, uint32_t max, const void* tag) {
  RequireFits(value <= max, tag, "Sound format code does not fit its bit field.");
}

}  // namespace

void SoundStreamHeadTag::Write(SwfBitWriter& writer) {
  RequireCode(playback_rate, 3, this);
  RequireCode(playback_16bit, 1, this);
  RequireCode(playback_stereo, 1, this);
  RequireCode(stream_compression, 15, this);
  RequireCode(stream_rate, 3, this);
  RequireCode(stream_16bit, 1, this);
  RequireCode(stream_stereo, 1, this);
  writer.BeginBits();
  writer.PutBits(0, 4);
  writer.PutBits(playback_rate, 2);
  writer.PutBits(playback_16bit, 1);
  writer.PutBits(playback_stereo, 1);
  writer.PutBits(stream_compression, 4);
  writer.PutBits(stream_rate, 2);
  writer.PutBits(stream_16bit, 1);
  writer.PutBits(stream_stereo, 1);
  writer.FlushBits();
  writer.PutU16(samples_per_frame);
  writer.PutU16(static_cast<uint16_t>(latency_seek));
}

void SoundStreamBlockTag::SetData(uint16_t sample_count, int16_t seek_samples, const uint8_t* bytes, uint32_t size) {
  sample_count_ = sample_count;
  seek_samples_ = seek_samples;
  data_.Assign(bytes, size, this);
}

void SoundStreamBlockTag::Write(SwfBitWriter& writer) {
  writer.PutU16(sample_count_);
  writer.PutU16(static_cast<uint16_t>(seek_samples_));
  data_.Write(writer);
}

void DefineSoundTag::SetData(const uint8_t* bytes, uint32_t size) {
  data_.Assign(bytes, size, this);
}

void DefineSoundTag::Write(SwfBitWriter& writer) {
  RequireCode(format, 15, this);
  RequireCode(rate, 3, this);
  RequireCode(is_16bit, 1, this);
  RequireCode(stereo, 1, this);
  writer.PutU16(CharacterId());
  writer.BeginBits();
  writer.PutBits(format, 4);
  writer.PutBits(rate, 2);
  writer.PutBits(is_16bit, 1);
  writer.PutBits(stereo, 1);
  writer.FlushBits();
  writer.PutU32(sample_count);
  data_.Write(writer);
}

void StartSoundTag::Write(SwfBitWriter& writer) {
  writer.PutU16(sound_id);
  sound_info.Write(writer);
}
