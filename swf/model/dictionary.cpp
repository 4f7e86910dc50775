/*
 * Keeps borrowed tag pointers in the order they were added and finds one by linear search. A tag
 * must outlive its entry, since the search reads the tags it passes.
 */
#include "swf/model/dictionary.h"

#include <cstdio>

#include "swf/tags/swf_exception.h"
#include "swf/tags/swf_tag.h"

SwfDictionary& SwfDictionary::Instance() {
  static SwfDictionary dictionary;
  return dictionary;
}

void SwfDictionary::AddDefinitionTag(SwfDefinitionTag* tag) {
  if (tag == nullptr) return;
  std::printf("SwfDictionary::AddDefinitionTag(): adding %s\n", tag->Name());
  SwfGuardAlloc(this, [&] { mTags.push_back(tag); });
}

SwfDefinitionTag* SwfDictionary::FindById(uint16_t characterId) const {
  // With duplicate ids the tag added first wins.
  for (SwfDefinitionTag* tag : mTags) {
    if (tag->CharacterId() == characterId) return tag;
  }
  return nullptr;
}
