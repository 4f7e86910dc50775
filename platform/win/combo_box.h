// Combo boxes as a list of texts: what a dialog's font-family and style menus hold, in place of
// the window messages that fill and search a Windows combo box.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct WinComboBoxOpaque* WinComboBoxH;

#define WIN_CB_ERR (-1)

// A new, empty combo box; null when there is no memory. WinDisposeComboBox accepts null.
__attribute__((visibility("default"))) WinComboBoxH WinNewComboBox(void);
__attribute__((visibility("default"))) void WinDisposeComboBox(WinComboBoxH box);
// As CB_RESETCONTENT: empties the list. Null is accepted.
__attribute__((visibility("default"))) void WinComboResetContent(WinComboBoxH box);
// As CB_ADDSTRING: appends a copy of text; its index, or WIN_CB_ERR for a null argument or
// when there is no memory.
__attribute__((visibility("default"))) int32_t WinComboAddString(WinComboBoxH box, const char* text);
// As CB_FINDSTRINGEXACT from the start: the index of the first entry equal to text byte for
// byte, or WIN_CB_ERR. (Windows compares without case; font names here are compared exactly.)
__attribute__((visibility("default"))) int32_t WinComboFindStringExact(WinComboBoxH box, const char* text);
// As CB_GETCOUNT; 0 for null.
__attribute__((visibility("default"))) int32_t WinComboGetCount(WinComboBoxH box);
// The text of entry index, valid until the list changes; null when index is out of range.
__attribute__((visibility("default"))) const char* WinComboGetText(WinComboBoxH box, int32_t index);

#ifdef __cplusplus
}
#endif
