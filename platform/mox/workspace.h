// moxworkspace: the application's window tree and drawing. This stand-in has no windows: the main
// top-level window is absent and dialogs draw nowhere.
#pragma once

#include "platform/mox/ui.h"

namespace moxworkspace::workspace {

class DrawSupplier {};

class Workspace {
 public:
  static Workspace& Main();
  moxui::ui::UI_Node* GetMainTopLevelWindow() const { return nullptr; }
  DrawSupplier* GetDrawSupplier() { return &draw_; }

 private:
  DrawSupplier draw_;
};

}  // namespace moxworkspace::workspace
