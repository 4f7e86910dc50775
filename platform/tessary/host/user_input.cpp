#include "platform/tessary/host/user_input.h"

#include <atomic>
#include <csignal>

#include "platform/tessary/host_control.h"

namespace tessary {
namespace {

// Written from a signal handler, hence atomic.
std::atomic<bool> abort_requested{false};
bool abort_seen = false;
int cancel_at = 0;
int interrupt_at = 0;
int checks = 0;

}  // namespace

void SetCancelAtCheck(int n) {
  cancel_at = n;
  checks = 0;
}

void SetInterruptAtCheck(int n) {
  interrupt_at = n;
  checks = 0;
}

void RequestUserAbort() { abort_requested = true; }
void ClearUserAbort() {
  abort_requested = false;
  abort_seen = false;
}
bool UserAbortSeen() { return abort_seen; }

namespace host {

bool UserAbortPending() {
  if (abort_requested) abort_seen = true;
  return abort_requested;
}

bool CancelPressedAtCheck() {
  ++checks;
  // The process interrupts itself, so that the signal takes the road a Ctrl-C takes.
  if (interrupt_at > 0 && checks == interrupt_at) std::raise(SIGINT);
  return UserAbortPending() || (cancel_at > 0 && checks >= cancel_at);
}

}  // namespace host
}  // namespace tessary
