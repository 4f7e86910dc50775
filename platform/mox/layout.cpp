/*
 * Runs a scripted dialog from start to finish within one call to ParseLytScript, with virtual
 * hooks before and after the user's turn.
 */
#include "platform/mox/layout.h"

#include "platform/mox/scripted_user.h"

namespace moxlyt {

UI_Lyt::UI_Lyt(const std::u16string& view_name, moxworkspace::workspace::DrawSupplier*, moxui::ui::UI_Node*)
    : view_name_(view_name) {}

UI_Lyt::~UI_Lyt() = default;

void UI_Lyt::InitializeControls() {}
void UI_Lyt::Destruction() {}
void UI_Lyt::SetupPostCloseCallback() {}
std::istream* UI_Lyt::GetLayoutStream() { return nullptr; }

void UI_Lyt::ParseLytScript(std::istream& script) {
  // Must be set before InitializeControls, since GetUINodePtr searches this tree and gives null
  // without it.
  view_ = ParseLayoutScript(script);
  InitializeControls();
  RunScriptedUser(*view_);
  SetupPostCloseCallback();
}

moxui::ui::UI_Node* UI_Lyt::GetUINodePtr(const char* identifier) const {
  if (!view_ || !identifier) return nullptr;
  return view_->FindByIdentifier(identifier);
}

}  // namespace moxlyt
