#pragma once
// The records of a DefineButton2: the state characters (BUTTONRECORD) and the conditional
// actions (BUTTONCONDACTION).
#include <cstdint>
#include <memory>
#include <vector>

#include "swf/tags/action_list.h"
#include "swf/tags/cxform.h"
#include "swf/tags/tag_matrix.h"
#include "swf/tags/serializeable.h"

class SwfBitWriter;

class TagButtonRecord : public SwfSerializeable {
 public:
  enum State : uint8_t { kUp = 1, kOver = 2, kDown = 4, kHitTest = 8 };

  TagButtonRecord(uint16_t characterId, uint8_t stateFlags, uint16_t depth)
      : stateFlags(stateFlags), characterId(characterId), depth(depth) {}
  void Write(SwfBitWriter& writer) override;

  uint8_t stateFlags;
  uint16_t characterId;
  uint16_t depth;
  TagMatrix matrix;
  SwfCXForm colorTransform;
};

// The state characters followed by the end-of-characters byte.
class TagButtonCharacterList : public SwfSerializeable {
 public:
  TagButtonRecord* Add(std::unique_ptr<TagButtonRecord> record);
  void Write(SwfBitWriter& writer) override;
  size_t Size() const { return records_.size(); }

 private:
  std::vector<std::unique_ptr<TagButtonRecord>> records_;
};

class TagButtonAction : public SwfSerializeable {
 public:
  // The list takes ownership; a null action is ignored.
  void AddAction(std::unique_ptr<TagActionRecord> action) { actions.Add(std::move(action)); }
  void Write(SwfBitWriter& writer) override;

  uint16_t condition = 0;
  TagActionList actions;
};

// Each action is preceded by the distance to the next one (0 for the last).
class TagButtonActionList : public SwfSerializeable {
 public:
  TagButtonAction* Add(std::unique_ptr<TagButtonAction> action);
  void Write(SwfBitWriter& writer) override;
  size_t Size() const { return actions_.size(); }

 private:
  std::vector<std::unique_ptr<TagButtonAction>> actions_;
};
