/*
 * Fills the tags for event sounds and stream sounds. Each constructor makes its tag at once, hands
 * it to the character's tag list and keeps a raw pointer to it. Callers set the public fields
 * while the sound is in use; CreateTags then checks their ranges, copies them into the tag and
 * moves the state to ready, so a second call does nothing. ReleaseBuildData drops the raw pointer.
 */
#include "swf/model/sound.h"

#include <limits>

#include "swf/model/model_tags.h"
#include "swf/tags/sound_tags.h"
#include "swf/tags/swf_exception.h"

namespace {

// Throws rather than letting the cast cut a value that is too large: with 2 bits, 3 passes and 4
// throws. The result is one byte, so `bits` must not exceed 8.
uint8_t Code(uint32_t value, uint32_t bits, const char* message, const void* owner) {
  if (value >= (1u << bits)) ThrowSwfOverflow(message, owner);
  return static_cast<uint8_t>(value);
}

}  // namespace

void SwfSoundInfo::AddEnvelopePoint(uint32_t position, uint16_t left, uint16_t right) {
  SwfGuardAlloc(this, [&] { mEnvelope.push_back({position, left, right}); });
}

void SwfSoundInfo::SetInPoint(uint32_t samples) {
  mInPoint = samples;
  // Kept apart from the value so that an in point of 0 samples still counts as given.
  mHasInPoint = 1;
}

void SwfSoundInfo::SetOutPoint(uint32_t samples) {
  mOutPoint = samples;
  mHasOutPoint = 1;
}

SwfEventSound::SwfEventSound(SwfAnimation* movie) : SwfCharacter(movie) {
  auto tag = MakeModelTag<DefineSoundTag>(14, this);
  tag->SetCharacterId(static_cast<uint16_t>(mCharacterId));
  mTag = tag.get();
  AppendTag(std::move(tag));
}

void SwfEventSound::SetData(const uint8_t* data, uint32_t size) {
  if (mTag == nullptr) return;  // the tags have been handed over
  SwfGuardAlloc(mTag, [&] { mTag->SetData(data, size); });
}

SwfSoundInfo* SwfEventSound::NewSoundInfo() {
  return SwfGuardAlloc(this, [&] {
    // Held by pointer, so infos handed out earlier stay valid when the vector grows.
    mInfos.push_back(std::make_unique<SwfSoundInfo>(mCharacterId));
    return mInfos.back().get();
  });
}

void SwfEventSound::CreateTags() {
  if (mTagState != kStateInUse) return;
  mTag->format = Code(mFormat, 4, "A sound format code does not fit 4 bits.", this);
  mTag->rate = Code(mRate, 2, "A sound rate code does not fit 2 bits.", this);
  mTag->is16bit = Code(mSampleSize, 1, "A sound sample size does not fit 1 bit.", this);
  mTag->stereo = Code(mSoundType, 1, "A sound type does not fit 1 bit.", this);
  mTag->sampleCount = mSampleCount;
  mTagState = kStateReady;
}

void SwfEventSound::ReleaseBuildData() { mTag = nullptr; }

SwfStreamSound::SwfStreamSound() : SwfCharacter(nullptr) {
  auto tag = MakeModelTag<SoundStreamHeadTag>(18, this);
  mTag = tag.get();
  AppendTag(std::move(tag));
}

void SwfStreamSound::CreateTags() {
  if (mTagState != kStateInUse || mTag == nullptr) return;
  const Format& f = mFormat;
  // All the checks come before the first write to the tag, so a format that throws leaves the tag
  // untouched and the sound still in use.
  uint8_t compression = Code(f.compression, 4, "A stream compression code does not fit 4 bits.", this);
  uint8_t rate = Code(f.rate, 2, "A stream rate code does not fit 2 bits.", this);
  uint8_t size = Code(f.sampleSize, 1, "A stream sample size does not fit 1 bit.", this);
  uint8_t type = Code(f.soundType, 1, "A stream sound type does not fit 1 bit.", this);
  if (f.samplesPerBlock > 0xFFFF) {
    ThrowSwfOverflow("A stream's samples per block do not fit 16 bits.", this);
  }
  // Checked before narrowing, which would wrap: 40000 would be stored as -25536.
  if (f.latencySeek < std::numeric_limits<int16_t>::min() ||
      f.latencySeek > std::numeric_limits<int16_t>::max()) {
    ThrowSwfOverflow("A stream's latency seek does not fit 16 bits.", this);
  }
  // Players take the playback fields as the format to mix at, so they repeat the stream's.
  mTag->playbackRate = rate;
  mTag->playback16bit = size;
  mTag->playbackStereo = type;
  mTag->streamCompression = compression;
  mTag->streamRate = rate;
  mTag->stream16bit = size;
  mTag->streamStereo = type;
  mTag->samplesPerFrame = static_cast<uint16_t>(f.samplesPerBlock);
  mTag->latencySeek = static_cast<int16_t>(f.latencySeek);
  mTagState = kStateReady;
}

void SwfStreamSound::ReleaseBuildData() { mTag = nullptr; }
