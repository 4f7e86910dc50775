#pragma once

#include <cstdint>
#include <vector>

class SwfDefinitionTag;

// A program-wide list of definition tags (not owning), kept for a reading side.
class SwfDictionary {
public:
  static SwfDictionary& Instance();

  void AddDefinitionTag(SwfDefinitionTag* tag);
  SwfDefinitionTag* FindById(uint16_t characterId) const;
  uint32_t Count() const { return static_cast<uint32_t>(mTags.size()); }
  void Clear() { mTags.clear(); }

private:
  std::vector<SwfDefinitionTag*> mTags;
};
