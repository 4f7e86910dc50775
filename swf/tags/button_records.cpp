/*
 * Writes button characters and conditional actions as two lists with different endings: characters
 * stop at a zero byte, while actions are chained by sizes and the last size is 0. Both lists own
 * their records.
 */
#include "swf/tags/button_records.h"

#include "swf/tags/field_checks.h"
#include "swf/tags/swf_exception.h"
#include "swf/tags/bit_writer.h"
#include "swf/tags/file_writer.h"

void TagButtonRecord::Write(SwfBitWriter& writer) {
  writer.PutU8(stateFlags);
  writer.PutU16(characterId);
  writer.PutU16(depth);
  matrix.Write(writer);
  colorTransform.Write(writer);
}

TagButtonRecord* TagButtonCharacterList::Add(std::unique_ptr<TagButtonRecord> record) {
  // Taken before the move empties record; it stays valid as the vector grows, since only the
  // owning pointers are relocated.
  TagButtonRecord* raw = record.get();
  SwfGuardAlloc(this, [&] { records_.push_back(std::move(record)); });
  return raw;
}

void TagButtonCharacterList::Write(SwfBitWriter& writer) {
  for (auto& record : records_) record->Write(writer);
  // A record begins with its stateFlags, so one with flags 0 would look like this end byte.
  writer.PutU8(0);
}

void TagButtonAction::Write(SwfBitWriter& writer) {
  writer.PutU16(condition);
  actions.Write(writer);
}

TagButtonAction* TagButtonActionList::Add(std::unique_ptr<TagButtonAction> action) {
  TagButtonAction* raw = action.get();
  SwfGuardAlloc(this, [&] { actions_.push_back(std::move(action)); });
  return raw;
}

void TagButtonActionList::Write(SwfBitWriter& writer) {
  for (size_t i = 0; i < actions_.size(); ++i) {
    const bool last = i + 1 == actions_.size();
    uint64_t size = 0;
    if (!last) {
      // The 2 covers the size field itself: a condition, one single-byte action and the closing
      // zero take 4 bytes, giving 6.
      size = 2 + uint64_t{RecordSize(*actions_[i])};
      RequireFits(size <= 0xFFFF, this, "Button action too large for its 16-bit size field.");
    }
    writer.PutU16(static_cast<uint32_t>(size));
    actions_[i]->Write(writer);
  }
}
