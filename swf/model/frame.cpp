/*
 * Turns calls on one frame into finished SWF tags and holds them until the frame sequence collects
 * them. Placements, removals, labels, sound starts and stream blocks each become a tag at once and
 * join mControlTags in call order, so that order is the order in the file. The script is kept
 * apart, as is the ShowFrame made by the constructor, and TakeTags puts both behind the queued
 * tags. Characters made through the factories belong to the frame and outlive TakeTags. Placing,
 * moving and removing also update flags on the object itself, which therefore follow the order of
 * the calls.
 */
#include "swf/model/frame.h"

#include <algorithm>
#include <limits>

#include "swf/model/animation.h"
#include "swf/model/bitmap.h"
#include "swf/model/button.h"
#include "swf/model/model_tags.h"
#include "swf/model/morph.h"
#include "swf/model/movie_clip.h"
#include "swf/model/object.h"
#include "swf/model/script.h"
#include "swf/model/sound.h"
#include "swf/geometry/matrix.h"
#include "swf/tags/action_records.h"
#include "swf/tags/place_object_tag.h"
#include "swf/tags/action_tags.h"
#include "swf/tags/number_formats.h"
#include "swf/tags/small_tags.h"
#include "swf/tags/sound_tags.h"
#include "swf/tags/swf_exception.h"

namespace {

// Refuses a value that needs more than 16 bits instead of cutting it down: 65536 would otherwise
// become 0 and silently name another depth or ratio.
uint16_t Field16(uint32_t value, const char* message, const void* owner) {
  if (value > 0xFFFF) ThrowSwfOverflow(message, owner);
  return static_cast<uint16_t>(value);
}

// Colour-transform terms are 8.8 fixed in 16 bits; a term beyond that range is held at
// its limit rather than wrapped into the opposite sign.
int16_t ColorTerm(float value) {
  // 1.0 becomes 256. 200.0 gives 51200, which is held at 32767, and -200.0 is held at -32768.
  int32_t term = RoundHalfAway(static_cast<double>(value) * 256.0);
  term = std::clamp<int32_t>(term, std::numeric_limits<int16_t>::min(),
                             std::numeric_limits<int16_t>::max());
  return static_cast<int16_t>(term);
}

}  // namespace

SwfFrame::SwfFrame(SwfAnimation* movie, SwfFrameSequence* sequence, bool mayDefine)
    : mMovie(movie), mSequence(sequence), mMayDefine(mayDefine) {
  mShowFrame = MakeModelTag<ShowFrameTag>(1, this);
}

// Defined here because the header only declares SwfScript, and destroying the unique_ptr to it
// needs the complete class.
SwfFrame::~SwfFrame() = default;

// Common path of the factories. The returned pointer is borrowed: mDefinitions owns the character,
// and it dies with the frame. Callers must expect null from a frame that may not define.
template <class T, class... Args>
T* SwfFrame::Make(Args&&... args) {
  if (!mMayDefine) return nullptr;
  return SwfGuardAlloc(this, [&] {
    return AdoptDefinition(std::make_unique<T>(std::forward<Args>(args)...));
  });
}

SwfJPEGBitmap* SwfFrame::NewJPEGBitmap() { return Make<SwfJPEGBitmap>(mMovie); }
SwfZLibBitmap* SwfFrame::NewZLibBitmap(uint32_t format) { return Make<SwfZLibBitmap>(mMovie, format); }
SwfZLibBitmap* SwfFrame::NewColorMappedBitmap() { return NewZLibBitmap(3); }
SwfZLibBitmap* SwfFrame::NewRGB15Bitmap() { return NewZLibBitmap(4); }
SwfZLibBitmap* SwfFrame::NewRGB24Bitmap() { return NewZLibBitmap(5); }
SwfEventSound* SwfFrame::NewEventSound() { return Make<SwfEventSound>(mMovie); }
SwfMovieClip* SwfFrame::NewMovieClip() { return Make<SwfMovieClip>(mMovie); }
SwfMorph* SwfFrame::NewMorph() { return Make<SwfMorph>(mMovie); }
SwfMenuButton* SwfFrame::NewMenuButton() { return Make<SwfMenuButton>(mMovie); }
SwfPushButton* SwfFrame::NewPushButton() { return Make<SwfPushButton>(mMovie); }

// Builds and queues the part that PlaceObject and MoveObject share. The tag has neither the
// character nor the move flag yet, so the caller must set one through the returned pointer. The
// list owns the tag; the pointer is good until the tags are taken and destroyed.
PlaceObjectTag* SwfFrame::MakePlacement(SwfObject* object) {
  auto tag = MakeModelTag<PlaceObjectTag>(26, this);
  tag->depth = Field16(object->mDepth, "A display-list depth does not fit 16 bits.", object);
  if (object->mRatio != 0) {
    tag->SetRatio(Field16(object->mRatio, "A morph ratio does not fit 16 bits.", object));
  }
  if (object->mMultiplySet) {
    tag->SetColorMultiply(ColorTerm(object->mMultiply[0]), ColorTerm(object->mMultiply[1]),
                          ColorTerm(object->mMultiply[2]), ColorTerm(object->mMultiply[3]));
  }
  if (object->mAddSet) {
    tag->SetColorAdd(ColorTerm(object->mAdd[0]), ColorTerm(object->mAdd[1]),
                     ColorTerm(object->mAdd[2]), ColorTerm(object->mAdd[3]));
  }
  // A whole matrix takes precedence: scale, skew, rotation and position that were set separately
  // are ignored while it is present.
  if (object->mMatrix) {
    tag->SetMatrix(*object->mMatrix);
  } else {
    if (object->mScaleSet) tag->SetScale(object->mScaleX, object->mScaleY);
    if (object->mSkewSet) tag->SetSkew(object->mSkewX, object->mSkewY);
    if (object->mRotationSet) tag->Rotate(object->mRotation);
    if (object->mPositionSet) {
      tag->SetTranslate(static_cast<float>(object->EffectiveX()),
                        static_cast<float>(object->EffectiveY()));
    }
  }
  // The name goes out once per object, with its first placement tag; later moves leave it out.
  if (!object->mName.empty() && !object->mNameWritten) {
    tag->SetName(object->mName);
    object->mNameWritten = true;
  }
  PlaceObjectTag* raw = tag.get();
  SwfGuardAlloc(this, [&] { mControlTags.push_back(std::move(tag)); });
  return raw;
}

PlaceObjectTag* SwfFrame::PlaceObject(SwfObject* object) {
  // An object without a character is placed with id 0, which PlanFrame never marks as defined.
  uint32_t id = object->mCharacter != nullptr ? object->mCharacter->CharacterId() : 0;
  PlaceObjectTag* tag = MakePlacement(object);
  tag->flags |= PlaceObjectTag::kHasCharacter;
  tag->characterId = static_cast<uint16_t>(id);
  // The list keeps the full 32-bit id although the tag has room for 16 bits, so a strict plan can
  // refuse a large one: 65537 would look like character 1 in the tag.
  SwfGuardAlloc(this, [&] { mPlacedIds.push_back(id); });
  // The tag now carries the object's current state, so no change is pending any more.
  object->mFlags = (object->mFlags & ~(SwfObject::kOffList | SwfObject::kChanged)) |
                   SwfObject::kOnList;
  return tag;
}

PlaceObjectTag* SwfFrame::MoveObject(SwfObject* object) {
  PlaceObjectTag* tag = MakePlacement(object);
  // The move flag without a character id alters what already stands at this depth, so the object
  // must have been placed there before. No id is added to mPlacedIds for the same reason.
  tag->flags |= PlaceObjectTag::kMove;
  object->mFlags &= ~SwfObject::kChanged;
  return tag;
}

void SwfFrame::PlaceClippingObject(SwfClippingObject* object) {
  // Checked before PlaceObject, so a clip depth that is too large leaves no tag queued and the
  // object's flags untouched.
  uint16_t clipDepth =
      Field16(object->mClipDepth, "A clip depth does not fit 16 bits.", object);
  PlaceObjectTag* tag = PlaceObject(object);
  tag->flags |= PlaceObjectTag::kHasClipDepth;
  tag->clipDepth = clipDepth;
}

void SwfFrame::RemoveObject(SwfObject* object) {
  auto tag = MakeModelTag<RemoveObjectTag>(5, this);
  tag->characterId = static_cast<uint16_t>(
      object->mCharacter != nullptr ? object->mCharacter->CharacterId() : 0);
  tag->depth = Field16(object->mDepth, "A display-list depth does not fit 16 bits.", object);
  SwfGuardAlloc(this, [&] { mControlTags.push_back(std::move(tag)); });
  // Reached only when the tag has been queued; a depth that does not fit throws earlier and leaves
  // the object marked as it was.
  object->mFlags = (object->mFlags & ~SwfObject::kOnList) | SwfObject::kOffList;
}

PlaceObjectTag* SwfFrame::PlaceAndApply(SwfObject* object) {
  if (object == nullptr) return nullptr;
  return PlaceObject(object);
}

// The character must not be null, and only its id is read; the object itself stays with the frame
// that owns it.
void SwfFrame::FreeCharacter(const SwfCharacter* character) {
  auto tag = MakeModelTag<FreeCharacterTag>(3, this);
  tag->characterId = static_cast<uint16_t>(character->CharacterId());
  SwfGuardAlloc(this, [&] { mControlTags.push_back(std::move(tag)); });
}

void SwfFrame::AddFrameLabel(const std::string& label) {
  auto tag = MakeModelTag<FrameLabelTag>(43, this);
  tag->SetLabel(label);
  SwfGuardAlloc(this, [&] { mControlTags.push_back(std::move(tag)); });
}

void SwfFrame::AddFrameLabel(const char* label) {
  auto tag = MakeModelTag<FrameLabelTag>(43, this);
  tag->SetLabel(label);
  SwfGuardAlloc(this, [&] { mControlTags.push_back(std::move(tag)); });
}

void SwfFrame::AddSoundStreamBlock(uint32_t sampleCount, int32_t seekSamples, const uint8_t* data,
                                   uint32_t size) {
  // Both range checks come before the tag is made, so a refused block leaves the queue as it was.
  // The seek value is signed: 40000 is refused, although it would fit an unsigned field.
  uint16_t count = Field16(sampleCount, "A sound block's sample count does not fit 16 bits.", this);
  if (seekSamples < std::numeric_limits<int16_t>::min() ||
      seekSamples > std::numeric_limits<int16_t>::max()) {
    ThrowSwfOverflow("A sound block's seek samples do not fit 16 bits.", this);
  }
  auto tag = MakeModelTag<SoundStreamBlockTag>(19, this);
  tag->SetData(count, static_cast<int16_t>(seekSamples), data, size);
  SwfGuardAlloc(this, [&] { mControlTags.push_back(std::move(tag)); });
}

namespace {

// Copies only the parts that are set and raises the matching flag for each. A loop count of 0
// leaves the field out, and 70000 is held at 65535 instead of wrapping to 4464.
void FillSoundInfo(TagSoundInfo& target, const SwfSoundInfo& info, uint8_t sync) {
  target.sync = sync;
  if (info.mHasInPoint) {
    target.inPoint = info.mInPoint;
    target.flags |= TagSoundInfo::kHasInPoint;
  }
  if (info.mHasOutPoint) {
    target.outPoint = info.mOutPoint;
    target.flags |= TagSoundInfo::kHasOutPoint;
  }
  if (info.mLoopCount != 0) {
    target.loopCount = static_cast<uint16_t>(std::min<uint32_t>(info.mLoopCount, 0xFFFF));
    target.flags |= TagSoundInfo::kHasLoops;
  }
  for (const auto& point : info.mEnvelope) {
    target.AddEnvelope(TagSoundEnvelope(point.position, point.left, point.right));
  }
}

}  // namespace

void SwfFrame::StartSound(const SwfSoundInfo& info, bool allowMultiple) {
  auto tag = MakeModelTag<StartSoundTag>(15, this);
  tag->soundId = static_cast<uint16_t>(info.mSoundId);
  SwfGuardAlloc(tag.get(), [&] {
    // Sync 0 lets the sound start again over itself; kNoMultiple asks for no second instance while
    // one is playing.
    FillSoundInfo(tag->soundInfo, info, allowMultiple ? 0 : TagSoundInfo::kNoMultiple);
  });
  SwfGuardAlloc(this, [&] { mControlTags.push_back(std::move(tag)); });
}

// Stopping uses the same tag type as starting and differs in the sync value. In and out points,
// loops and envelope are still copied when the info has them.
void SwfFrame::StopSound(const SwfSoundInfo& info) {
  auto tag = MakeModelTag<StartSoundTag>(15, this);
  tag->soundId = static_cast<uint16_t>(info.mSoundId);
  SwfGuardAlloc(tag.get(), [&] { FillSoundInfo(tag->soundInfo, info, TagSoundInfo::kStop); });
  SwfGuardAlloc(this, [&] { mControlTags.push_back(std::move(tag)); });
}

// Asking for the script is enough to create it, and from then on TagCount includes a DoAction and
// TakeTags writes one, even with no actions added.
SwfScript* SwfFrame::GetScript() {
  if (!mScript) mScript = SwfGuardAlloc(this, [] { return std::make_unique<SwfScript>(); });
  return mScript.get();
}

// The script counts as one tag however many actions it holds. After TakeTags the count is 0 until
// something new is queued.
uint32_t SwfFrame::TagCount() const {
  return static_cast<uint32_t>(mControlTags.size()) + (mScript ? 1 : 0) + (mShowFrame ? 1 : 0);
}

void SwfFrame::CheckDefinitionsReady() const {
  for (const auto& d : mDefinitions) {
    if (d->TagState() != SwfDefinition::kStateReady) {
      throw SwfException(kSwfErrorUndefinedCharacter, nullptr, this);
    }
  }
}

// Works once per frame as far as the ShowFrame is concerned: it is moved out here and not made
// again.
SwfTagList SwfFrame::TakeTags() {
  return SwfGuardAlloc(this, [&] {
    SwfTagList out;
    // The count is exact: three control tags with a script and the ShowFrame reserve five places.
    out.reserve(TagCount());
    for (auto& tag : mControlTags) out.push_back(std::move(tag));
    if (mScript) {
      auto action = MakeModelTag<DoActionTag>(12, this);
      // The script owns its records and is destroyed below, so the tag gets copies.
      for (const auto& record : mScript->Actions()) action->AddAction(record->Clone());
      out.push_back(std::move(action));
    }
    if (mShowFrame) out.push_back(std::move(mShowFrame));
    // What the frame held for writing is gone now; only its definitions stay, since later
    // frames may still place or refer to them.
    SwfTagList().swap(mControlTags);
    // Swapping with a temporary gives the memory back, which clear() would not promise.
    std::vector<uint32_t>().swap(mPlacedIds);
    mScript.reset();
    return out;
  });
}
