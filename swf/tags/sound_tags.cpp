/*
 * Writes the bodies of the stream and event sound tags. Format codes are range-checked first, then
 * packed into bit fields closed by FlushBits, and the counts and sound bytes follow. The sound
 * bytes live in a ByteBlock filled by SetData, which therefore has to run before Write for the
 * data to appear.
 */
#include "swf/tags/sound_tags.h"

#include "swf/tags/bit_writer.h"
#include "swf/tags/field_checks.h"

namespace {

void RequireCode(uint32_t value, uint32_t max, const void* tag) {
  RequireFits(value <= max, tag, "Sound format code does not fit its bit field.");
}

}  // namespace

void SoundStreamHeadTag::Write(SwfBitWriter& writer) {
  // All checks come before the first bit, so a code that is too large leaves no partial body
  // behind.
  RequireCode(playbackRate, 3, this);
  RequireCode(playback16bit, 1, this);
  RequireCode(playbackStereo, 1, this);
  RequireCode(streamCompression, 15, this);
  RequireCode(streamRate, 3, this);
  RequireCode(stream16bit, 1, this);
  RequireCode(streamStereo, 1, this);
  writer.BeginBits();
  // Four zero bits fill the first byte ahead of the playback fields; the stream fields make up the
  // second.
  writer.PutBits(0, 4);
  writer.PutBits(playbackRate, 2);
  writer.PutBits(playback16bit, 1);
  writer.PutBits(playbackStereo, 1);
  writer.PutBits(streamCompression, 4);
  writer.PutBits(streamRate, 2);
  writer.PutBits(stream16bit, 1);
  writer.PutBits(streamStereo, 1);
  writer.FlushBits();
  writer.PutU16(samplesPerFrame);
  // The cast keeps the two's complement pattern, so -1 goes out as 0xFFFF.
  writer.PutU16(static_cast<uint16_t>(latencySeek));
}

void SoundStreamBlockTag::SetData(uint16_t sampleCount, int16_t seek_samples, const uint8_t* bytes, uint32_t size) {
  sample_count_ = sampleCount;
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
  RequireCode(is16bit, 1, this);
  RequireCode(stereo, 1, this);
  writer.PutU16(CharacterId());
  writer.BeginBits();
  // The four fields total 8 bits: format 2, rate 3, 16-bit 1 and stereo 1 give 0010 11 1 1, or
  // 0x2F.
  writer.PutBits(format, 4);
  writer.PutBits(rate, 2);
  writer.PutBits(is16bit, 1);
  writer.PutBits(stereo, 1);
  writer.FlushBits();
  writer.PutU32(sampleCount);
  data_.Write(writer);
}

void StartSoundTag::Write(SwfBitWriter& writer) {
  writer.PutU16(soundId);
  soundInfo.Write(writer);
}
