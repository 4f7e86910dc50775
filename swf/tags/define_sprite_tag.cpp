/*
 * Writes a sprite's id, frame count and nested tags, which a second SwfFileWriter puts on the same
 * bit writer without a file header.
 */
#include "swf/tags/define_sprite_tag.h"

#include "swf/tags/swf_exception.h"
#include "swf/tags/bit_writer.h"
#include "swf/tags/file_writer.h"

DefineSpriteTag::~DefineSpriteTag() = default;

void DefineSpriteTag::AddTag(std::unique_ptr<SwfTag> tag) {
  if (!tag) return;
  SwfGuardAlloc(this, [&] { tags_.push_back(std::move(tag)); });
}

void DefineSpriteTag::AddTag(SwfTag* tag) {
  // Owned at once, so the tag is freed even if the append throws.
  std::unique_ptr<SwfTag> owned(tag);
  AddTag(std::move(owned));
}

void DefineSpriteTag::Write(SwfBitWriter& writer) {
  writer.PutU16(CharacterId());
  writer.PutU16(frameCount);
  SwfFileWriter nested(&writer);
  for (auto& tag : tags_) {
    tag->SetBodyLength(TagBodySize(*tag));
    nested.WriteTag(*tag);
  }
}
