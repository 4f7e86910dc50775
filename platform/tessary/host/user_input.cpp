#include "platform/tessary/host/user_input.h"

#include <atomic>

#include "platform/tessary/host_control.h"

namespace tessary {
namespace {

// Written from a signal handler, hence atomic.
std::atomic<bool> abort_requested{false};
int cancel_at = 0;
int checks = 0;

}  // namespace

void SetCancelAtCheck(int n) {
  cancel_at = n;
  checks = 0;
}

void RequestUserAbort() { abort_requested = true; }
void ClearUserAbort() { abort_requested = false; }

namespace host {

bool UserAbortPending() { return abort_requested; }

bool CancelPressedAtCheck() {
  ++checks;
  return abort_requested || (cancel_at > 0 && checks >= cancel_at);
}

}  // namespace host
}  // namespace tessary
