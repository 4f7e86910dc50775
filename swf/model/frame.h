#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "swf/model/character.h"
#include "swf/model/shape_factory.h"

class PlaceObjectTag;
class SwfAnimation;
class SwfButton;
class SwfClippingObject;
class SwfEventSound;
class SwfFrameSequence;
class SwfJPEGBitmap;
class SwfMenuButton;
class SwfMorph;
class SwfMovieClip;
class SwfObject;
class SwfPushButton;
class SwfFont;
class SwfText;
class SwfScript;
class SwfSoundInfo;
class SwfZLibBitmap;

// One frame of a frame sequence (the movie or a movie clip). It collects the characters
// defined in it, its display-list changes, labels, sound blocks and script, and hands them
// over in a fixed order, ending with its ShowFrame, when its sequence is flushed.
class SwfFrame : public SwfShapeFactory {
public:
  SwfFrame(SwfAnimation* movie, SwfFrameSequence* sequence, bool mayDefine);
  ~SwfFrame() override;

  // Character factories: null when the frame may not define; otherwise the frame owns the
  // new character and writes it with itself.
  SwfJPEGBitmap* NewJPEGBitmap();
  SwfZLibBitmap* NewColorMappedBitmap();  // bitmap format 3
  SwfZLibBitmap* NewRGB15Bitmap();        // bitmap format 4
  SwfZLibBitmap* NewRGB24Bitmap();        // bitmap format 5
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

  // Display-list changes; each queues one tag.
  PlaceObjectTag* PlaceObject(SwfObject* object);
  PlaceObjectTag* MoveObject(SwfObject* object);
  void PlaceClippingObject(SwfClippingObject* object);
  void RemoveObject(SwfObject* object);
  // Places a non-null object with its part-wise placement applied.
  PlaceObjectTag* PlaceAndApply(SwfObject* object);
  void FreeCharacter(const SwfCharacter* character);

  void AddFrameLabel(const std::string& label);
  void AddFrameLabel(const char* label);
  // The data is copied; the caller keeps its buffer.
  void AddSoundStreamBlock(uint32_t sampleCount, int32_t seekSamples, const uint8_t* data,
                           uint32_t size);
  void StartSound(const SwfSoundInfo& info, bool allowMultiple);
  void StopSound(const SwfSoundInfo& info);

  // The frame's script, made empty on the first call.
  SwfScript* GetScript();

  // Handing over, used when the sequence is flushed.
  uint32_t TagCount() const;
  const std::vector<std::unique_ptr<SwfCharacter>>& Definitions() const { return mDefinitions; }
  // Throws SwfException code 5 (this frame) at the first definition not in tag state 2.
  void CheckDefinitionsReady() const;
  // Control tags in the order added, a DoAction from the script when there is one, then the
  // ShowFrame; the frame keeps none of them afterwards.
  SwfTagList TakeTags();
  // Character ids placed by this frame's PlaceObject2 tags, in order.
  const std::vector<uint32_t>& PlacedIds() const { return mPlacedIds; }

  uint32_t FrameNumber() const { return mFrameNumber; }
  bool MayDefine() const { return mMayDefine; }
  SwfAnimation* Movie() const { return mMovie; }
  SwfFrameSequence* Sequence() const { return mSequence; }
  size_t ControlTagCount() const { return mControlTags.size(); }

  uint32_t mFrameNumber = 0;

protected:
  // Takes ownership of a character made through this frame and returns it.
  template <class T>
  T* AdoptDefinition(std::unique_ptr<T> character) {
    T* raw = character.get();
    mDefinitions.push_back(std::move(character));
    return raw;
  }

private:
  template <class T, class... Args>
  T* Make(Args&&... args);
  PlaceObjectTag* MakePlacement(SwfObject* object);
  SwfZLibBitmap* NewZLibBitmap(uint32_t format);

  std::vector<std::unique_ptr<SwfCharacter>> mDefinitions;
  SwfTagList mControlTags;
  std::unique_ptr<SwfTag> mShowFrame;
  SwfAnimation* mMovie = nullptr;
  SwfFrameSequence* mSequence = nullptr;
  std::unique_ptr<SwfScript> mScript;
  bool mMayDefine = false;
  std::vector<uint32_t> mPlacedIds;
};
