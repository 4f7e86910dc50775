/*
 * Holds a combo box's entries as a plain vector of strings behind an opaque handle, with C-style
 * functions that append, search and read by position.
 */
#include "platform/win/combo_box.h"

#include <new>
#include <string>
#include <vector>

struct WinComboBoxOpaque {
  std::vector<std::string> items;
};

WinComboBoxH WinNewComboBox(void) { return new (std::nothrow) WinComboBoxOpaque; }

void WinDisposeComboBox(WinComboBoxH box) { delete box; }

void WinComboResetContent(WinComboBoxH box) {
  if (box) box->items.clear();
}

int32_t WinComboAddString(WinComboBoxH box, const char* text) {
  if (!box || !text) return WIN_CB_ERR;
  try {
    // Copying the text may throw; the catch turns that into WIN_CB_ERR so that no bad_alloc leaves
    // the function.
    box->items.emplace_back(text);
  } catch (const std::bad_alloc&) {
    return WIN_CB_ERR;
  }
  return static_cast<int32_t>(box->items.size() - 1);
}

int32_t WinComboFindStringExact(WinComboBoxH box, const char* text) {
  if (!box || !text) return WIN_CB_ERR;
  for (size_t i = 0; i < box->items.size(); ++i)
    if (box->items[i] == text) return static_cast<int32_t>(i);
  return WIN_CB_ERR;
}

int32_t WinComboGetCount(WinComboBoxH box) { return box ? static_cast<int32_t>(box->items.size()) : 0; }

const char* WinComboGetText(WinComboBoxH box, int32_t index) {
  // The negative test must come before the cast, which would turn -1 into a huge size_t.
  if (!box || index < 0 || static_cast<size_t>(index) >= box->items.size()) return nullptr;
  return box->items[static_cast<size_t>(index)].c_str();
}
