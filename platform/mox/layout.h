// moxlyt: dialogs described by layout scripts.
//
// A script is one node: KIND { property: value ... child nodes ... }. Values are "texts" (with
// \" and \\ escapes), 'identifiers', numbers or bare words; // starts a comment to the end of
// the line. The root is "moxlyt_dialog" holding one "mox_dialog" (the dialog; its "name" is the
// title). Containers: mox_column, mox_row, mox_group_box. Controls: mox_popup, mox_checkbox,
// mox_hot_text_number (minValue, maxValue), mox_static_text, mox_button, and mox_ok_cancel_row,
// which makes the buttons okButton and cancelButton. A control's "identifier" finds it; its
// "name" is its label, a localisation key "$$$/...=default" showing its default text.
#pragma once

#include <istream>
#include <stdexcept>
#include <string>

#include "platform/mox/ui.h"

namespace moxworkspace::workspace {
class DrawSupplier;
}

namespace moxlyt {

class ScriptError : public std::runtime_error {
 public:
  ScriptError(int line, const std::string& what);
  int line() const { return line_; }

 private:
  int line_;
};

// Parses a script into a tree whose root is the mox_dialog node. Throws ScriptError.
moxcore::RefPtr<moxui::ui::UI_Dialog> ParseLayoutScript(std::istream& script);

// A dialog run from a script. Derive, override InitializeControls to fill the controls, then call
// ParseLytScript: it builds the dialog, calls InitializeControls, lets the user work (here the
// scripted user, scripted_user.h) and returns once the dialog is closed; GetView then tells how.
class UI_Lyt {
 public:
  UI_Lyt(const std::u16string& view_name, moxworkspace::workspace::DrawSupplier* draw, moxui::ui::UI_Node* parent);
  virtual ~UI_Lyt();
  UI_Lyt(const UI_Lyt&) = delete;
  UI_Lyt& operator=(const UI_Lyt&) = delete;

  virtual void InitializeControls();
  virtual void Destruction();
  virtual void SetupPostCloseCallback();
  virtual std::istream* GetLayoutStream();

  // Throws ScriptError for a bad script, and passes on what InitializeControls throws.
  void ParseLytScript(std::istream& script);
  moxui::ui::UI_Node* GetUINodePtr(const char* identifier) const;   // null when absent
  moxui::ui::UI_Dialog* GetView() const { return view_.get(); }
  const std::u16string& view_name() const { return view_name_; }

 private:
  std::u16string view_name_;
  moxcore::RefPtr<moxui::ui::UI_Dialog> view_;
};

}  // namespace moxlyt
