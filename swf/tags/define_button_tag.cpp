/*
 * Builds a button's state characters and conditional actions, then writes them after the id and
 * flags, with a 16-bit offset that leads to the actions.
 */
#include "swf/tags/define_button_tag.h"

#include "swf/tags/field_checks.h"
#include "swf/tags/swf_exception.h"
#include "swf/tags/bit_writer.h"
#include "swf/tags/file_writer.h"

TagButtonRecord* DefineButtonTag::AddRecord(uint16_t characterId, uint8_t stateFlags, uint16_t depth) {
  auto record = SwfGuardAlloc(this, [&] { return std::make_unique<TagButtonRecord>(characterId, stateFlags, depth); });
  return characters_.Add(std::move(record));
}

TagButtonAction* DefineButtonTag::NewAction() {
  auto action = SwfGuardAlloc(this, [&] { return std::make_unique<TagButtonAction>(); });
  return button_actions_.Add(std::move(action));
}

void DefineButtonTag::Write(SwfBitWriter& writer) {
  writer.PutU16(CharacterId());
  writer.PutU8(flags);
  uint64_t action_offset = 0;
  if (button_actions_.Size() != 0) {
    // The offset runs from its own field to the first action, so the field's 2 bytes are added: 30
    // bytes of characters give 32. Without actions it stays 0.
    action_offset = uint64_t{RecordSize(characters_)} + 2;
    RequireFits(action_offset <= 0xFFFF, this, "Button characters too large for the 16-bit action offset.");
  }
  writer.PutU16(static_cast<uint32_t>(action_offset));
  characters_.Write(writer);
  button_actions_.Write(writer);
}
