#pragma once
// DefineButton2 (34; the factory also gives it for DefineButton, 7, which is never written).
#include <cstdint>
#include <memory>

#include "swf/tags/action_list.h"
#include "swf/tags/button_records.h"
#include "swf/tags/swf_tag.h"

class SwfBitWriter;

class DefineButtonTag : public SwfDefinitionTag {
 public:
  static constexpr uint8_t kTrackAsMenu = 1;

  DefineButtonTag(const char* name, uint16_t code) : SwfDefinitionTag(name, code) {}

  // A state character with an identity matrix and colour transform.
  TagButtonRecord* AddRecord(uint16_t characterId, uint8_t stateFlags, uint16_t depth);
  // An empty conditional action; the caller sets its condition and adds its actions.
  TagButtonAction* NewAction();

  void Write(SwfBitWriter& writer) override;

  uint8_t flags = 0;
  TagButtonCharacterList& Characters() { return characters_; }
  TagButtonActionList& ButtonActions() { return button_actions_; }

 private:
  TagButtonCharacterList characters_;
  TagActionList actions_;  // kept for the plain button form; DefineButton2 does not write it
  TagButtonActionList button_actions_;
};
