/*
 * Owns the frames of a movie or clip and brings their tags into an order in which characters come
 * before their uses. Flushing has two steps: PlanUnflushed checks and sorts without touching the
 * frames, then TakePlanned moves the tags out, so an error found while planning loses nothing.
 * mFrames owns every frame, while mUnflushed and the plans only borrow pointers into it. Display
 * objects are borrowed too and are not deleted here.
 */
#include "swf/model/frame_sequence.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "swf/model/frame.h"
#include "swf/model/model_errors.h"
#include "swf/model/object.h"
#include "swf/model/sound.h"
#include "swf/tags/swf_exception.h"
#include "swf/tags/swf_tag.h"

namespace {

constexpr const char* kMessageTooManyFrames =
    "An SWF movie or movie clip holds at most 65535 frames.";
constexpr const char* kMessageUndefinedReference =
    "A tag refers to a character that is not defined before it.";
constexpr const char* kMessageReferenceCycle = "Characters of one frame refer to each other.";

// Sorts one frame's definitions depth first, so that a character follows those it refers to. If
// character 5 was made first and refers to 7, the order becomes 7, 5. Planned ids are added to
// `defined`, which may be partly filled when an exception leaves.
std::vector<SwfCharacter*> PlanFrame(const SwfFrame& frame, SwfIdSet& defined, bool strict) {
  frame.CheckDefinitionsReady();
  std::unordered_map<uint32_t, SwfCharacter*> byId;
  for (const auto& d : frame.Definitions()) {
    // Characters without an id cannot be referred to, so they are left out of the lookup but are
    // still written. For a repeated id the first one made is kept.
    if (d->CharacterId() != 0) byId.emplace(d->CharacterId(), d.get());
  }
  std::vector<SwfCharacter*> order;
  std::unordered_set<const SwfCharacter*> done;
  // Holds the characters on the current recursion path; meeting one of them again means a cycle.
  std::unordered_set<const SwfCharacter*> visiting;
  auto visit = [&](auto& self, SwfCharacter* d) -> void {
    if (done.count(d) != 0) return;
    if (visiting.count(d) != 0) {
      throw SwfException(swf_model_error::kUndefinedCharacter, kMessageReferenceCycle, &frame);
    }
    visiting.insert(d);
    std::vector<uint32_t> refs;
    d->AddReferencedIds(refs);
    for (uint32_t id : refs) {
      // Id 0 names no character, and a reference to itself would otherwise be reported as a cycle.
      if (id == 0 || id == d->CharacterId()) continue;
      // The range test must come first, because std::bitset::test throws std::out_of_range from
      // 65536 on.
      if (id <= 0xFFFF && defined.test(id)) continue;
      auto it = byId.find(id);
      if (it != byId.end()) {
        self(self, it->second);
      } else if (strict) {
        throw SwfException(swf_model_error::kUndefinedCharacter, kMessageUndefinedReference,
                           &frame);
      }
    }
    visiting.erase(d);
    done.insert(d);
    order.push_back(d);
    if (d->CharacterId() != 0) defined.set(d->CharacterId());
  };
  for (const auto& d : frame.Definitions()) visit(visit, d.get());
  if (strict) {
    // Placements are checked after all definitions of the frame, since those are written ahead of
    // its control tags.
    for (uint32_t id : frame.PlacedIds()) {
      if (id > 0xFFFF || !defined.test(id)) {
        throw SwfException(swf_model_error::kUndefinedCharacter, kMessageUndefinedReference,
                           &frame);
      }
    }
  }
  return order;
}

}  // namespace

SwfFrameSequence::SwfFrameSequence(SwfAnimation* owningFactory) : mOwningFactory(owningFactory) {}

// Defined here, where SwfFrame and SwfStreamSound are complete types.
SwfFrameSequence::~SwfFrameSequence() = default;

void SwfFrameSequence::DestroyFrames() {
  // The borrowed pointers go before the frames they point to.
  mUnflushed.clear();
  mFrames.clear();
  mStreamSound.reset();
}

SwfFrame* SwfFrameSequence::NewFrame(bool mayDefine) {
  if (mFrames.size() >= kMaxFrames) {
    throw SwfException(swf_model_error::kTooManyFrames, kMessageTooManyFrames, this);
  }
  return SwfGuardAlloc(this, [&] {
    // Without a movie there is no id counter: such a frame's characters would all be id 0.
    auto frame = std::make_unique<SwfFrame>(mOwningFactory, this,
                                            mayDefine && mOwningFactory != nullptr);
    SwfFrame* raw = frame.get();
    mFrames.push_back(std::move(frame));
    // Keeps the two lists in step: if the second push fails, the frame is taken out of the first
    // and destroyed.
    try {
      mUnflushed.push_back(raw);
    } catch (...) {
      mFrames.pop_back();
      throw;
    }
    // The counter is not lowered by DeleteFrame, so numbers are not reused: after frames 0 to 4,
    // deleting frame 2 still makes the next one number 5.
    raw->mFrameNumber = mFrameCounter++;
    return raw;
  });
}

SwfStreamSound* SwfFrameSequence::GetStreamSound() {
  if (!mStreamSound) {
    mStreamSound = SwfGuardAlloc(this, [] { return std::make_unique<SwfStreamSound>(); });
  }
  return mStreamSound.get();
}

// Leaves the sequence without a stream sound, so a later GetStreamSound would make a new one.
std::unique_ptr<SwfStreamSound> SwfFrameSequence::ReleaseStreamSound() {
  return std::move(mStreamSound);
}

std::vector<SwfFrameSequence::FramePlan> SwfFrameSequence::PlanUnflushed(SwfIdSet& defined,
                                                                         bool strict) const {
  std::vector<FramePlan> plans;
  plans.reserve(mUnflushed.size());
  // The same `defined` set passes through all frames, which lets a later frame refer to characters
  // of an earlier one.
  for (SwfFrame* frame : mUnflushed) plans.push_back({frame, PlanFrame(*frame, defined, strict)});
  return plans;
}

// The plans hold bare pointers, so no frame may be deleted between planning and this call.
void SwfFrameSequence::TakePlanned(const std::vector<FramePlan>& plans, SwfTagList& out) {
  for (const FramePlan& plan : plans) {
    for (SwfCharacter* d : plan.order) {
      SwfTagList tags = d->TakeTags();
      for (auto& tag : tags) out.push_back(std::move(tag));
      d->ReleaseBuildData();
    }
    SwfTagList own = plan.frame->TakeTags();
    for (auto& tag : own) out.push_back(std::move(tag));
  }
}

SwfTagList SwfFrameSequence::CollectTags() {
  return SwfGuardAlloc(this, [&] {
    SwfIdSet defined;
    // The set starts empty, so references to characters outside these frames cannot be resolved;
    // non-strict planning lets them pass.
    std::vector<FramePlan> plans = PlanUnflushed(defined, false);
    SwfTagList out;
    TakePlanned(plans, out);
    return out;
  });
}

void SwfFrameSequence::AddObject(SwfObject* object) {
  SwfGuardAlloc(this, [&] { mObjects.push_back(object); });
}

void SwfFrameSequence::RemoveObjectFromList(const SwfObject* object) {
  auto it = std::find(mObjects.rbegin(), mObjects.rend(), object);
  // The search runs from the back, so the latest entry of an object added twice goes. base()
  // points one past the element found, hence the step with next().
  if (it != mObjects.rend()) mObjects.erase(std::next(it).base());
}

SwfCharacter* SwfFrameSequence::FindDefinition(uint32_t characterId) const {
  for (const auto& frame : mFrames) {
    for (const auto& d : frame->Definitions()) {
      if (d->CharacterId() == characterId) return d.get();
    }
  }
  return nullptr;
}

// Every bit of the mask must be set on the object, and a mask of 0 accepts any flags. The earliest
// added match wins.
SwfObject* SwfFrameSequence::FindObjectByKey(uint32_t key, uint32_t mask) const {
  for (SwfObject* o : mObjects) {
    if (o->mKey == key && (o->mFlags & mask) == mask) return o;
  }
  return nullptr;
}

SwfObject* SwfFrameSequence::FindObjectByName(const std::string& name, uint32_t mask) const {
  for (SwfObject* o : mObjects) {
    if (o->mName == name && (o->mFlags & mask) == mask) return o;
  }
  return nullptr;
}

std::vector<SwfObject*> SwfFrameSequence::ObjectsWithFlags(uint32_t mask) const {
  std::vector<SwfObject*> found;
  for (SwfObject* o : mObjects) {
    if ((o->mFlags & mask) == mask) found.push_back(o);
  }
  return found;
}

std::vector<SwfFrame*> SwfFrameSequence::CopyFrames() const {
  std::vector<SwfFrame*> copy;
  copy.reserve(mFrames.size());
  for (const auto& f : mFrames) copy.push_back(f.get());
  return copy;
}

// Nothing is appended when `first` is not in the sequence. When `last` is missing or stands before
// `first`, the range runs to the end. For frames 0 to 4, first 1 and last 3 append three.
uint32_t SwfFrameSequence::AppendFrameRange(const SwfFrame* first, const SwfFrame* last,
                                            std::vector<SwfFrame*>& out) const {
  uint32_t appended = 0;
  bool inside = false;
  for (const auto& f : mFrames) {
    if (f.get() == first) inside = true;
    if (inside) {
      out.push_back(f.get());
      ++appended;
    }
    if (inside && f.get() == last) break;
  }
  return appended;
}

void SwfFrameSequence::DeleteFrame(SwfFrame* frame) {
  // The borrowed pointer must go before the frame is destroyed below, or the next plan would
  // follow a dangling one.
  mUnflushed.erase(std::remove(mUnflushed.begin(), mUnflushed.end(), frame), mUnflushed.end());
  auto it = std::find_if(mFrames.begin(), mFrames.end(),
                         [frame](const std::unique_ptr<SwfFrame>& f) { return f.get() == frame; });
  if (it != mFrames.end()) mFrames.erase(it);
}
