// The user of this stand-in's dialogs: a script of what to do in the next dialog that runs.
// Each step acts like a person would: it changes a control (a disabled control cannot be
// changed), the control notifies its listeners with kChangeByUser, and the last step presses OK
// or Cancel. A step that cannot be done is noted and the dialog is cancelled.
#pragma once

#include <string>
#include <vector>

#include "platform/mox/ui.h"

namespace moxlyt {

struct UserStep {
  enum Kind { kChoosePopupItem, kChoosePopupIndex, kSetCheckbox, kTypeNumber } kind = kChoosePopupIndex;
  std::string identifier;
  std::u16string item;     // kChoosePopupItem: the item's shown text
  int32_t index = 0;       // kChoosePopupIndex
  bool on = false;         // kSetCheckbox
  double number = 0;       // kTypeNumber
  std::string option;      // what asked for the step (a command-line option), for messages
};

struct UserScript {
  std::vector<UserStep> steps;
  bool press_ok = true;    // false: Cancel
};

// The script for the next dialogs; without one a dialog is closed with Cancel.
void SetScriptedUser(UserScript script);
void ClearScriptedUser();
// Steps of the last dialog that could not be done, one message each.
const std::vector<std::string>& ScriptedUserProblems();

// Runs the user on an initialised dialog and closes it (used by UI_Lyt::ParseLytScript).
void RunScriptedUser(moxui::ui::UI_Dialog& dialog);

}  // namespace moxlyt
