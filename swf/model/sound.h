#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "swf/model/character.h"

class DefineSoundTag;
class SoundStreamHeadTag;
class SwfObject;

// Where and how an event sound plays: made by the sound, used by a frame's StartSound.
class SwfSoundInfo {
public:
  struct EnvelopePoint {
    uint32_t position;
    uint16_t left;
    uint16_t right;
  };

  explicit SwfSoundInfo(uint32_t soundId) : mSoundId(soundId) {}
  void AddEnvelopePoint(uint32_t position, uint16_t left, uint16_t right);
  void SetInPoint(uint32_t samples);
  void SetOutPoint(uint32_t samples);

  uint32_t mSoundId = 0;
  uint32_t mLoopCount = 0;  // 0 = no loop field
  uint32_t mInPoint = 0;
  uint8_t mHasInPoint = 0;
  uint32_t mOutPoint = 0;
  uint8_t mHasOutPoint = 0;
  std::vector<EnvelopePoint> mEnvelope;
};

// One DefineSound, started by StartSound tags; the data is encoded by the caller.
class SwfEventSound : public SwfCharacter {
public:
  explicit SwfEventSound(SwfAnimation* movie);

  // The bytes are copied into the DefineSound at once, replacing earlier data.
  void SetData(const uint8_t* data, uint32_t size);
  SwfSoundInfo* NewSoundInfo();
  void CreateTags() override;
  void ReleaseBuildData() override;
  SwfObject* NewObject() override { return nullptr; }

  uint32_t mFormat = 0;
  uint32_t mRate = 0;
  uint32_t mSampleSize = 0;
  uint32_t mSoundType = 0;
  uint32_t mSampleCount = 0;

private:
  DefineSoundTag* mTag = nullptr;
  std::vector<std::unique_ptr<SwfSoundInfo>> mInfos;
};

// The stream sound of a frame sequence: one SoundStreamHead; the frames queue the blocks.
class SwfStreamSound : public SwfCharacter {
public:
  struct Format {
    uint32_t compression = 0;      // 2 = MP3
    uint32_t rate = 0;             // 0 5.5 kHz, 1 11 kHz, 2 22 kHz, 3 44 kHz
    uint32_t sampleSize = 0;       // 1 = 16 bits
    uint32_t soundType = 0;        // 1 = stereo
    uint32_t samplesPerBlock = 0;  // written as 16 bits
    int32_t latencySeek = 0;       // written as signed 16 bits
  };

  SwfStreamSound();
  void CreateTags() override;
  void ReleaseBuildData() override;

  Format mFormat;

private:
  SoundStreamHeadTag* mTag = nullptr;
};
