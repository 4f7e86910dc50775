/*
 * Plays a stored script against a dialog in place of a person. RunScriptedUser hands each step to
 * Do, which finds the control, sets its value and notifies its listeners, or returns a problem
 * text. The dialog ends with OK only if the script asks for it and no step failed. Script and
 * problems are static and shared by every dialog: the script stays set after a run until it is
 * replaced or cleared, while the problems start afresh with each run.
 */
#include "platform/mox/scripted_user.h"

#include <optional>

#include "platform/mox/utility.h"

namespace moxlyt {
namespace {

// An empty optional means there is no user, which RunScriptedUser reports as a problem; a script
// without steps is different and can still press OK.
std::optional<UserScript>& Script() {
  static std::optional<UserScript> script;
  return script;
}

std::vector<std::string>& Problems() {
  static std::vector<std::string> problems;
  return problems;
}

// Empty items are left out of the text but still count in the popup's indices.
std::string Items(const moxui::controls::UI_Popup& popup) {
  std::string all;
  for (const auto& i : popup.GetItems())
    if (!i.empty()) all += (all.empty() ? "" : ", ") + moxcore::utility::UTF16ToUTF8(i);
  return all;
}

// Does one step; returns the problem, or an empty text.
std::string Do(moxui::ui::UI_Dialog& dialog, const UserStep& step) {
  using namespace moxui::controls;
  moxui::ui::UI_Node* node = dialog.FindByIdentifier(step.identifier);
  const std::string who = step.option.empty() ? step.identifier : step.option;
  if (!node) return who + ": the dialog has no control \"" + step.identifier + "\"";
  // Static texts and plain nodes fail this cast; only interactive controls have a value to set and
  // listeners to notify.
  auto* control = dynamic_cast<UI_InteractiveControlView*>(node);
  if (!control) return who + ": \"" + step.identifier + "\" cannot be changed";
  if (control->IsDisabled()) {
    const std::string label = moxcore::utility::UTF16ToUTF8(node->label());
    return who + ": \"" + (label.empty() ? step.identifier : label) + "\" cannot be changed now (it is disabled)";
  }
  switch (step.kind) {
    case UserStep::kChoosePopupItem:
    case UserStep::kChoosePopupIndex: {
      auto* popup = dynamic_cast<UI_Popup*>(control);
      if (!popup) return who + ": \"" + step.identifier + "\" is not a popup";
      int32_t index = step.index;
      if (step.kind == UserStep::kChoosePopupItem) {
        index = -1;
        // The loop runs to the end, so among items with equal texts the last index is taken.
        for (size_t i = 0; i < popup->GetItems().size(); ++i)
          if (popup->GetItems()[i] == step.item) index = static_cast<int32_t>(i);
        if (index < 0)
          return who + ": \"" + moxcore::utility::UTF16ToUTF8(step.item) + "\" is not offered (offered: " + Items(*popup) + ")";
      } else if (index < 0 || static_cast<size_t>(index) >= popup->GetItems().size()) {
        // Refused here because SetValue would clamp instead: with three items, index 5 would
        // quietly select item 2.
        return who + ": the popup has no item " + std::to_string(index);
      }
      popup->SetValue(index);
      break;
    }
    case UserStep::kSetCheckbox: {
      auto* box = dynamic_cast<UI_Checkbox*>(control);
      if (!box) return who + ": \"" + step.identifier + "\" is not a checkbox";
      box->SetValue(step.on);
      break;
    }
    case UserStep::kTypeNumber: {
      auto* number = dynamic_cast<UI_HotTextNumber*>(control);
      if (!number) return who + ": \"" + step.identifier + "\" is not a number field";
      if (step.number < number->GetMinValue() || step.number > number->GetMaxValue())
        return who + ": " + moxcore::utility::UTF16ToUTF8(moxcore::utility::NumberToString(step.number, 6, 0)) +
               " is outside " + moxcore::utility::UTF16ToUTF8(moxcore::utility::NumberToString(number->GetMinValue(), 6, 0)) +
               " to " + moxcore::utility::UTF16ToUTF8(moxcore::utility::NumberToString(number->GetMaxValue(), 6, 0));
      number->SetValue(step.number);
      break;
    }
  }
  // The setters above notify no one, so listeners are called here, once the new value is in place.
  // What they change, such as enabling another control, is seen by the next step.
  control->NotifyChanged(kChangeByUser);
  return {};
}

}  // namespace

void SetScriptedUser(UserScript script) { Script() = std::move(script); }
void ClearScriptedUser() { Script().reset(); }
const std::vector<std::string>& ScriptedUserProblems() { return Problems(); }

void RunScriptedUser(moxui::ui::UI_Dialog& dialog) {
  Problems().clear();
  if (!Script()) {
    Problems().push_back("no one is there to answer the dialog");
    dialog.Close(0);
    return;
  }
  // A failed step does not end the run, so one run gathers the problems of all its steps.
  for (const UserStep& step : Script()->steps) {
    const std::string problem = Do(dialog, step);
    if (!problem.empty()) Problems().push_back(problem);
  }
  const bool ok = Script()->press_ok && Problems().empty();
  moxui::controls::UI_Button* button = ok ? dialog.ok_button() : dialog.cancel_button();
  // The button's listeners run before Close, so the result set below replaces any that they set.
  if (button) button->NotifyChanged(moxui::controls::kChangeByUser);
  dialog.Close(ok ? 1 : 0);
}

}  // namespace moxlyt
