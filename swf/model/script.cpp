/*
 * Builds a script as a list of action records that keeps the order of the Add calls. Each Add
 * method makes a record, fills in its operands and passes it to Append, which takes ownership.
 * Levels are turned into target names first and then go through the overload that takes a target
 * string.
 */
#include "swf/model/script.h"

#include <algorithm>
#include <cstdio>

#include "swf/model/frame.h"
#include "swf/tags/action_records.h"
#include "swf/tags/swf_exception.h"

namespace {

constexpr uint32_t kHighestLevel = 65534;

// Null for an unknown code; AddGetURL then leaves the record's target unset.
const char* WindowTarget(uint32_t windowCode) {
  switch (windowCode) {
    case SwfScript::kWindowSelf: return "_self";
    case SwfScript::kWindowBlank: return "_blank";
    case SwfScript::kWindowParent: return "_parent";
    case SwfScript::kWindowTop: return "_top";
    default: return nullptr;
  }
}

// "_level%u" of a level already held to at most 65534: never more than 11 characters.
void FormatLevel(char (&buffer)[16], uint32_t level) {
  std::snprintf(buffer, sizeof buffer, "_level%u", static_cast<unsigned>(level));
}

}  // namespace

SwfScript::SwfScript() = default;
SwfScript::~SwfScript() = default;

void SwfScript::Append(std::unique_ptr<TagActionRecord> action) {
  SwfGuardAlloc(this, [&] { mActions.push_back(std::move(action)); });
}

template <class T>
static std::unique_ptr<T> NewAction(const void* owner) {
  return SwfGuardAlloc(owner, [] { return std::make_unique<T>(); });
}

void SwfScript::AddGetURL(const char* url, uint32_t windowCode) {
  auto action = NewAction<TagActionGetURL>(this);
  action->SetURL(url);
  if (const char* target = WindowTarget(windowCode)) action->SetTarget(target);
  Append(std::move(action));
}

void SwfScript::AddGetURL(const char* url, const char* target) {
  auto action = NewAction<TagActionGetURL>(this);
  action->SetURL(url);
  action->SetTarget(target);
  Append(std::move(action));
}

void SwfScript::AddGetURL(const char* url, Level level) {
  char target[16];
  // Higher numbers are clamped, so 70000 gives "_level65534".
  FormatLevel(target, std::min(level.number, kHighestLevel));
  AddGetURL(url, target);
}

void SwfScript::AddUnloadLevel(uint32_t level) {
  // Dropped and not clamped: clamping would address level 65534, which the caller did not name.
  if (level > kHighestLevel) return;
  char target[16];
  FormatLevel(target, level);
  AddGetURL("", target);
}

// The frame must not be null. Its number is read now, so a later renumbering does not reach this
// action, and only the low 16 bits are kept.
void SwfScript::AddGotoFrame(const SwfFrame* frame) {
  auto action = NewAction<TagActionGotoFrame>(this);
  action->frame = static_cast<uint16_t>(frame->FrameNumber());
  Append(std::move(action));
}

void SwfScript::AddGoToLabel(const char* label) {
  auto action = NewAction<TagActionGoToLabel>(this);
  action->SetLabel(label);
  Append(std::move(action));
}

void SwfScript::AddPlay() { Append(NewAction<TagActionPlay>(this)); }
void SwfScript::AddStop() { Append(NewAction<TagActionStop>(this)); }
void SwfScript::AddNextFrame() { Append(NewAction<TagActionNextFrame>(this)); }
void SwfScript::AddPreviousFrame() { Append(NewAction<TagActionPreviousFrame>(this)); }
void SwfScript::AddStopSounds() { Append(NewAction<TagActionStopSounds>(this)); }
void SwfScript::AddToggleQuality() { Append(NewAction<TagActionToggleQuality>(this)); }
