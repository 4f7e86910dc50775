/*
 * Packs a clip's frames into one DefineSprite. CreateTags plans the unflushed frames, puts the
 * tags of a stream sound ahead of theirs, moves everything into the sprite and closes it with an
 * End tag. The ids that the frames placed are kept for AddReferencedIds until ReleaseBuildData, so
 * references have to be asked for between those two calls.
 */
#include "swf/model/movie_clip.h"

#include "swf/model/frame.h"
#include "swf/model/model_tags.h"
#include "swf/model/sound.h"
#include "swf/tags/define_sprite_tag.h"
#include "swf/tags/small_tags.h"
#include "swf/tags/swf_exception.h"

SwfMovieClip::SwfMovieClip(SwfAnimation* movie) : SwfCharacter(movie), SwfFrameSequence(nullptr) {
  auto tag = MakeModelTag<DefineSpriteTag>(39, this);
  tag->SetCharacterId(static_cast<uint16_t>(mCharacterId));
  mTag = tag.get();
  AppendTag(std::move(tag));
}

SwfMovieClip::~SwfMovieClip() = default;

void SwfMovieClip::CreateTags() {
  if (mTagState != kStateInUse || mTag == nullptr) return;
  SwfGuardAlloc(this, [&] {
    SwfIdSet defined;
    std::vector<FramePlan> plans = PlanUnflushed(defined, false);
    std::vector<uint32_t> placed;
    for (const FramePlan& plan : plans) {
      placed.insert(placed.end(), plan.frame->PlacedIds().begin(), plan.frame->PlacedIds().end());
    }
    // Made before the sound and the frame tags are taken, so a failure here leaves them where they
    // were.
    auto end = MakeModelTag<EndTag>(0, this);

    SwfTagList nested;
    if (std::unique_ptr<SwfStreamSound> sound = ReleaseStreamSound()) {
      sound->Use();
      sound->CreateTags();
      nested = sound->TakeTags();
    }
    TakePlanned(plans, nested);
    uint32_t showFrames = 0;
    for (auto& tag : nested) {
      // Code 1 is ShowFrame.
      if (tag->Code() == 1) ++showFrames;
      mTag->AddTag(std::move(tag));
    }
    mTag->AddTag(std::move(end));
    // The header of a sprite counts the frames it holds: its ShowFrames.
    mTag->frameCount = static_cast<uint16_t>(showFrames);
    mPlacedIds = std::move(placed);
    ClearUnflushed();
  });
  mTagState = kStateReady;
}

void SwfMovieClip::AddReferencedIds(std::vector<uint32_t>& ids) const {
  ids.insert(ids.end(), mPlacedIds.begin(), mPlacedIds.end());
}

void SwfMovieClip::ReleaseBuildData() {
  mTag = nullptr;
  std::vector<uint32_t>().swap(mPlacedIds);
}
