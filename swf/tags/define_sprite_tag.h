#pragma once
// DefineSprite (39): a movie clip, its frame count and its own nested tag stream.
#include <cstdint>
#include <memory>
#include <vector>

#include "swf/tags/swf_tag.h"

class SwfBitWriter;

class DefineSpriteTag : public SwfDefinitionTag {
 public:
  DefineSpriteTag(const char* name, uint16_t code) : SwfDefinitionTag(name, code) {}
  ~DefineSpriteTag() override;

  // Takes ownership. The movie clip appends its frames' tags in order and an End tag last.
  void AddTag(std::unique_ptr<SwfTag> tag);
  void AddTag(SwfTag* tag);

  // Each nested tag is sized right before it is written, so its header always matches its body.
  void Write(SwfBitWriter& writer) override;

  uint16_t frameCount = 0;
  size_t TagCount() const { return tags_.size(); }

 private:
  std::vector<std::unique_ptr<SwfTag>> tags_;
};
