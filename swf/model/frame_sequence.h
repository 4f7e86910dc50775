#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "swf/model/character.h"

class SwfAnimation;
class SwfFrame;
class SwfObject;
class SwfStreamSound;

// One bit per 16-bit character id: the ids already defined in the file.
using SwfIdSet = std::bitset<0x10000>;

// The frames of the movie or of a movie clip, with the sequence's stream sound and the
// display-list objects of the movie's characters.
class SwfFrameSequence {
public:
  // SWF counts frames in 16 bits (the header and DefineSprite).
  static constexpr uint32_t kMaxFrames = 0xFFFF;

  // The owning factory is the movie whose character-id counter the frames use; a movie
  // clip's sequence has none, so its frames are made with may-define false.
  explicit SwfFrameSequence(SwfAnimation* owningFactory);
  SwfFrameSequence(const SwfFrameSequence&) = delete;
  SwfFrameSequence& operator=(const SwfFrameSequence&) = delete;

  // Numbers the frame from 0 and owns it. SwfException when the sequence already holds
  // the 65535 frames that SWF can count.
  SwfFrame* NewFrame(bool mayDefine);
  // Made (with no character id) on the first call; owned here until it is flushed.
  SwfStreamSound* GetStreamSound();
  // The tags of every unflushed frame, in frame order; the unflushed list is not emptied.
  // SwfException code 5 when a frame holds a definition that has not built its tags.
  SwfTagList CollectTags();

  void AddObject(SwfObject* object);
  void RemoveObjectFromList(const SwfObject* object);

  SwfCharacter* FindDefinition(uint32_t characterId) const;
  SwfObject* FindObjectByKey(uint32_t key, uint32_t mask) const;
  SwfObject* FindObjectByName(const std::string& name, uint32_t mask) const;
  std::vector<SwfObject*> ObjectsWithFlags(uint32_t mask) const;
  std::vector<SwfFrame*> CopyFrames() const;
  // Appends the frames from `first` through `last` to `out`; returns how many.
  uint32_t AppendFrameRange(const SwfFrame* first, const SwfFrame* last,
                            std::vector<SwfFrame*>& out) const;
  void DeleteFrame(SwfFrame* frame);

  uint32_t FrameCount() const { return static_cast<uint32_t>(mFrames.size()); }
  const std::vector<SwfFrame*>& UnflushedFrames() const { return mUnflushed; }
  const std::vector<SwfObject*>& DisplayObjects() const { return mObjects; }
  SwfAnimation* OwningFactory() const { return mOwningFactory; }
  bool HasStreamSound() const { return mStreamSound != nullptr; }

protected:
  ~SwfFrameSequence();

  // A frame's definitions in the order they are to be written: each after the characters of
  // the same frame that it refers to, otherwise in the order they were made.
  struct FramePlan {
    SwfFrame* frame;
    std::vector<SwfCharacter*> order;
  };
  // Checks every unflushed frame and plans its definitions, changing nothing: SwfException
  // code 5 (the frame) for a definition that has not built its tags; when `strict`, also for
  // a reference (by a definition or a placement) to a character that is neither in `defined`
  // nor made earlier in the same frame. `defined` receives the planned ids.
  std::vector<FramePlan> PlanUnflushed(SwfIdSet& defined, bool strict) const;
  // Moves the planned definitions' tags and then each frame's own tags to `out`.
  static void TakePlanned(const std::vector<FramePlan>& plans, SwfTagList& out);

  // The stream sound leaves the sequence at the first flush (the movie or clip owns it then).
  std::unique_ptr<SwfStreamSound> ReleaseStreamSound();
  void ClearUnflushed() { mUnflushed.clear(); }
  // Deletes every frame (with what the frames own) and the stream sound; a derived class
  // calls it from its destructor, while the characters' movie is still whole.
  void DestroyFrames();

  std::unique_ptr<SwfStreamSound> mStreamSound;
  SwfAnimation* mOwningFactory = nullptr;
  std::vector<std::unique_ptr<SwfFrame>> mFrames;
  std::vector<SwfFrame*> mUnflushed;
  uint32_t mFrameCounter = 0;
  std::vector<SwfObject*> mObjects;
};
