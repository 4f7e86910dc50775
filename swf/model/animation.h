#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include "swf/model/character.h"
#include "swf/model/frame_sequence.h"
#include "swf/model/shape_factory.h"

class OSwfByteStream;
class SwfBitWriter;
class SwfButton;
class SwfEventSound;
class SwfFileWriter;
class SwfJPEGBitmap;
class SwfMenuButton;
class SwfMorph;
class SwfMovieClip;
class SwfPushButton;
class SwfFont;
class SwfText;
class SwfZLibBitmap;

// The movie being written. It writes the file in three steps so that a long movie is never
// held whole: BeginFile writes the header with provisional values, FlushFrames turns what is
// finished into tags and writes them, EndFile writes End and patches length and frame count.
// Frames made since the last flush are written by EndFile; after a failed flush the file ends
// with what reached it.
class SwfAnimation : public SwfShapeFactory, public SwfFrameSequence {
public:
  static constexpr uint32_t kFlagDefineShape = 1;   // DefineShape instead of DefineShape3
  static constexpr uint32_t kFlagDefineText2 = 2;   // DefineText2 instead of DefineText
  static constexpr uint32_t kFlagMysteryTag = 4;    // a code-25 tag before every shape
  static constexpr uint32_t kFlagTextAsShape = 8;   // static texts collect glyphs in a shape
  static constexpr uint32_t kMaxCharacterId = 0xFFFF;

  SwfAnimation();
  ~SwfAnimation() override;

  void SetFrameSize(uint32_t width, uint32_t height);  // pixels
  void SetFrameRate(float rate);
  void SetBackgroundColor(float r, float g, float b);  // queues SetBackgroundColor at once
  void AddJPEGTables(const uint8_t* data, uint32_t size);

  void BeginFile(OSwfByteStream* stream, uint8_t version);
  void FlushFrames();
  void EndFile();

  // Takes a definition out of both lists and deletes it when the movie owned it.
  void RemoveDefinition(SwfCharacter* definition);

  // Character factories; the movie owns what they return.
  SwfJPEGBitmap* NewJPEGBitmap();
  SwfZLibBitmap* NewColorMappedBitmap();
  SwfZLibBitmap* NewRGB15Bitmap();
  SwfZLibBitmap* NewRGB24Bitmap();
  SwfEventSound* NewEventSound();
  SwfMovieClip* NewMovieClip();
  SwfMorph* NewMorph();
  SwfMenuButton* NewMenuButton();
  SwfPushButton* NewPushButton();
  // Shape, text and font factories (bodies with the shape and text classes).
  SwfShape* NewShape() override;
  SwfClippingShape* NewClippingShape() override;
  SwfText* NewText();
  SwfText* NewClippingText();
  SwfFont* NewFont();

  // Hands out the next character id; SwfException when the 16-bit id space is used up.
  uint32_t TakeCharacterId();
  uint32_t TakeSecondCounter() { return mSecondCounter++; }

  // ShowFrame tags of this movie that have reached the stream.
  uint32_t FramesWritten() const { return mFramesWritten; }
  uint32_t FrameWidthTwips() const { return mFrameWidth; }
  uint32_t FrameHeightTwips() const { return mFrameHeight; }
  float FrameRate() const { return mFrameRate; }
  const std::vector<std::unique_ptr<SwfCharacter>>& MovieDefinitions() const {
    return mDefinitions;
  }
  size_t QueuedTagCount() const { return mTagQueue.size(); }
  bool Closing() const { return mClosing; }

  uint32_t mFlags = 0;
  double mCurveTolerance = 1.0;
  uint8_t mProtect = 0;

protected:
  template <class T>
  T* AdoptDefinition(std::unique_ptr<T> character) {
    T* raw = character.get();
    mDefinitions.push_back(std::move(character));
    try {
      mPending.push_back(raw);
    } catch (...) {
      mDefinitions.pop_back();
      throw;
    }
    return raw;
  }

  // The header counts the file's length in 32 bits; kept as a member so a test can reach it.
  uint64_t mMaxFileLength = 0xFFFFFFFFull;

private:
  template <class T, class... Args>
  T* Make(Args&&... args);
  SwfZLibBitmap* NewZLibBitmap(uint32_t format);
  void QueueReadyDefinitions(std::vector<SwfCharacter*>& order, SwfIdSet& defined);
  void WriteQueue();
  void WriteEndAndPatchHeader();

  uint32_t mNextCharacterId = 1;
  uint32_t mSecondCounter = 1;
  float mFrameRate = 1.0f;
  uint32_t mFrameHeight = 0;
  uint32_t mFrameWidth = 0;
  SwfTagList mTagQueue;
  std::vector<std::unique_ptr<SwfCharacter>> mDefinitions;
  std::vector<SwfCharacter*> mPending;
  OSwfByteStream* mStream = nullptr;
  std::unique_ptr<SwfBitWriter> mBitWriter;
  std::unique_ptr<SwfFileWriter> mFileWriter;
  // Ids whose definitions have gone into the tag queue; a tag may refer only to these.
  std::bitset<kMaxCharacterId + 1> mDefinedIds;
  uint32_t mFramesWritten = 0;
  uint64_t mBytesWritten = 0;
  bool mClosing = false;
  // The last FlushFrames failed: its frames are the ones the file could not take.
  bool mFlushFailed = false;
};
