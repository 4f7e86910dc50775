#pragma once

#include <cstdint>
#include <vector>

#include "swf/model/character.h"
#include "swf/model/frame_sequence.h"

class DefineSpriteTag;

// A character that is itself a frame sequence, written as one DefineSprite holding the
// tags of its frames. Its frames are made with may-define false: the characters they place
// are defined by the frame or movie that made the clip.
class SwfMovieClip : public SwfCharacter, public SwfFrameSequence {
public:
  explicit SwfMovieClip(SwfAnimation* movie);
  ~SwfMovieClip() override;

  void CreateTags() override;
  void AddReferencedIds(std::vector<uint32_t>& ids) const override;
  void ReleaseBuildData() override;

private:
  DefineSpriteTag* mTag = nullptr;
  std::vector<uint32_t> mPlacedIds;  // gathered from the frames when the tags are made
};
