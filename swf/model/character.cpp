/*
 * Owns a character's tags and display-list objects. The movie lists the same objects by raw
 * pointer, so both lists have to change together, and the movie's entry must go before the object
 * is deleted. Tags enter through AppendTag and leave with their ownership through TakeTags or
 * RemoveTag.
 */
#include "swf/model/character.h"

#include <algorithm>

#include "swf/model/animation.h"
#include "swf/model/object.h"
#include "swf/tags/swf_exception.h"
#include "swf/tags/swf_tag.h"

SwfCharacter::SwfCharacter(SwfAnimation* movie, SwfShapeFactory* factory)
    : mMovie(movie), mFactory(factory) {
  if (movie != nullptr) mCharacterId = movie->TakeCharacterId();
}

SwfCharacter::~SwfCharacter() {
  // While the movie itself is being destroyed its object list goes too; searching it for
  // every object would only cost time.
  if (mMovie != nullptr && !mMovie->Closing()) {
    // The members are destroyed after this body, so the objects still exist while the movie drops
    // its pointers to them.
    for (const auto& object : mObjects) mMovie->RemoveObjectFromList(object.get());
  }
}

SwfObject* SwfCharacter::NewObject() {
  return AdoptObject(SwfGuardAlloc(this, [] { return std::make_unique<SwfObject>(); }));
}

SwfObject* SwfCharacter::AdoptObject(std::unique_ptr<SwfObject> object) {
  return SwfGuardAlloc(this, [&] {
    SwfObject* raw = object.get();
    raw->mCharacter = this;
    raw->mFlags |= SwfObject::kOffList;
    mObjects.push_back(std::move(object));
    if (mMovie != nullptr) {
      // If the movie cannot list the object, the local entry is taken back, which deletes the
      // object. Otherwise this character would keep an object that the movie does not know.
      try {
        mMovie->AddObject(raw);
      } catch (...) {
        mObjects.pop_back();
        throw;
      }
    }
    return raw;
  });
}

void SwfCharacter::AddReferencedIds(std::vector<uint32_t>&) const {}

void SwfCharacter::ReleaseBuildData() {}

SwfTagList SwfCharacter::TakeTags() {
  SwfTagList taken;
  // Swapping leaves the own list empty, so no tag is handed over twice. The tags themselves do not
  // move in memory, and raw pointers to them hold as long as the new owner keeps them.
  taken.swap(mTags);
  return taken;
}

std::unique_ptr<SwfTag> SwfCharacter::RemoveTag(const SwfTag* tag) {
  auto it = std::find_if(mTags.begin(), mTags.end(),
                         [tag](const std::unique_ptr<SwfTag>& t) { return t.get() == tag; });
  if (it == mTags.end()) return nullptr;
  std::unique_ptr<SwfTag> removed = std::move(*it);
  mTags.erase(it);
  return removed;
}

void SwfCharacter::DeleteObject(SwfObject* object) {
  auto it = std::find_if(mObjects.begin(), mObjects.end(),
                         [object](const std::unique_ptr<SwfObject>& o) { return o.get() == object; });
  if (it == mObjects.end()) return;
  if (mMovie != nullptr) mMovie->RemoveObjectFromList(object);
  // Erasing the entry deletes the object, so the caller's pointer is invalid from here on.
  mObjects.erase(it);
}

SwfTag* SwfCharacter::AppendTag(std::unique_ptr<SwfTag> tag) {
  return SwfGuardAlloc(this, [&] {
    SwfTag* raw = tag.get();
    mTags.push_back(std::move(tag));
    return raw;
  });
}
