// What the user does to the host while a plug-in works: the abort key and the cancel button.
#pragma once

namespace tessary::host {

bool UserAbortPending();
// Counts a look at the progress dialog's cancel button; true when the user pressed it.
bool CancelPressedAtCheck();

}  // namespace tessary::host
