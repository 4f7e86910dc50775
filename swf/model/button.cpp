/*
 * Collects a button's four state characters and its condition scripts and turns them into one
 * DefineButton2 tag. The constructor puts an empty tag into the character's own list, and
 * CreateTags later fills it in place through mTag, which requires that Use was called first. Push
 * and menu buttons share all of this and differ only in the track-as-menu flag and in the
 * conditions they accept.
 */
#include "swf/model/button.h"

#include <algorithm>

#include "swf/model/model_tags.h"
#include "swf/tags/action_records.h"
#include "swf/tags/define_button_tag.h"
#include "swf/tags/swf_exception.h"

namespace {

// The SWF button transitions each kind accepts, one bit per condition.
constexpr uint32_t kPushConditions = 1 | 2 | 4 | 8 | 16 | 32 | 64;
// Unlike the push set this leaves out 16 and 32 and adds 128, so one condition can give a script
// on one kind of button and null on the other.
constexpr uint32_t kMenuConditions = 1 | 2 | 4 | 8 | 64 | 128;

// v & (v - 1) clears the lowest set bit: 12 & 11 leaves 8, so a combination fails, while 8 & 7
// leaves 0. Zero would pass that test and is excluded separately.
bool IsSingleBit(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

}  // namespace

SwfButton::SwfButton(SwfAnimation* movie, bool trackAsMenu) : SwfCharacter(movie) {
  auto tag = MakeModelTag<DefineButtonTag>(34, this);
  tag->SetCharacterId(static_cast<uint16_t>(mCharacterId));
  tag->flags = trackAsMenu ? DefineButtonTag::kTrackAsMenu : 0;
  mTag = tag.get();
  AppendTag(std::move(tag));
}

SwfButton::~SwfButton() = default;

void SwfButton::SetUpCharacter(const SwfCharacter* c) { mUpId = c->CharacterId(); }
void SwfButton::SetOverCharacter(const SwfCharacter* c) { mOverId = c->CharacterId(); }
void SwfButton::SetDownCharacter(const SwfCharacter* c) { mDownId = c->CharacterId(); }
void SwfButton::SetHitCharacter(const SwfCharacter* c) { mHitId = c->CharacterId(); }

SwfButtonScript* SwfButton::FindScript(uint32_t condition) const {
  for (const auto& s : mScripts) {
    if (s->mCondition == condition) return s.get();
  }
  return nullptr;
}

void SwfButton::RemoveScript(uint32_t condition) {
  mScripts.erase(std::remove_if(mScripts.begin(), mScripts.end(),
                                [condition](const std::unique_ptr<SwfButtonScript>& s) {
                                  return s->mCondition == condition;
                                }),
                 mScripts.end());
}

// Looking for an existing script first keeps at most one script per condition, which lets
// FindScript stop at its first match. Combined conditions are refused, so a script never serves
// two transitions.
SwfButtonScript* SwfButton::ScriptFor(uint32_t condition, uint32_t acceptedConditions) {
  if (!IsSingleBit(condition) || (condition & acceptedConditions) == 0) return nullptr;
  if (SwfButtonScript* existing = FindScript(condition)) return existing;
  return SwfGuardAlloc(this, [&] {
    mScripts.push_back(std::make_unique<SwfButtonScript>(condition));
    return mScripts.back().get();
  });
}

SwfButtonScript* SwfPushButton::GetScript(uint32_t condition) {
  return ScriptFor(condition, kPushConditions);
}

SwfButtonScript* SwfMenuButton::GetScript(uint32_t condition) {
  return ScriptFor(condition, kMenuConditions);
}

void SwfButton::CreateTags() {
  if (mTagState != kStateInUse || mUpId == 0 || mTag == nullptr) return;
  // Missing states inherit from the one before, so the order of these lines matters. With up 5 and
  // down 9 set, over becomes 5 and hit becomes 9. Up has no fallback, and without it the button
  // stays in use and can still be completed later.
  if (mOverId == 0) mOverId = mUpId;
  if (mDownId == 0) mDownId = mOverId;
  if (mHitId == 0) mHitId = mDownId;
  SwfGuardAlloc(mTag, [&] {
    // Each state shows its own character over those of the states before it.
    mTag->AddRecord(static_cast<uint16_t>(mUpId), 15, 1);
    // Each mask drops the bit of the state before it: 14 is 2 + 4 + 8, which no longer includes up
    // (1).
    mTag->AddRecord(static_cast<uint16_t>(mOverId), 14, 2);
    mTag->AddRecord(static_cast<uint16_t>(mDownId), 12, 3);
    mTag->AddRecord(static_cast<uint16_t>(mHitId), 8, 4);
    for (const auto& script : mScripts) {
      TagButtonAction* action = mTag->NewAction();
      action->condition = static_cast<uint16_t>(script->mCondition);
      // The tag receives clones, so the script keeps its own records.
      for (const auto& record : script->Actions()) action->AddAction(record->Clone());
    }
  });
  mTagState = kStateReady;
}

void SwfButton::AddReferencedIds(std::vector<uint32_t>& ids) const {
  for (uint32_t id : {mUpId, mOverId, mDownId, mHitId}) {
    if (id != 0) ids.push_back(id);
  }
}

// Once the tag has been handed over this pointer no longer belongs to the button. Clearing it also
// makes a later CreateTags return early.
void SwfButton::ReleaseBuildData() { mTag = nullptr; }
