/*
 * Records the user's abort requests and decides at each cancel check whether the user has
 * cancelled. A request only sets a flag; UserAbortPending reads it and notes that it was seen.
 */
#include "platform/tessary/host/user_input.h"

#include <atomic>
#include <csignal>

#include "platform/files/transient_files.h"
#include "platform/tessary/host_control.h"

namespace tessary {
namespace {

// Written from a signal handler, hence atomic.
std::atomic<bool> abort_requested{false};
bool abort_seen = false;
int cancel_at = 0;
int interrupt_at = 0;
std::vector<int> interrupt_signals;
int checks = 0;

}  // namespace

void SetCancelAtCheck(int n) {
  cancel_at = n;
  // Both setters restart the one shared count, so n counts from the latest call to either.
  checks = 0;
}

void SetInterruptAtCheck(int n, const std::vector<int>& signals) {
  interrupt_at = n;
  interrupt_signals = signals;
  checks = 0;
}

void RequestUserAbort() { abort_requested = true; }
bool UserAbortRequested() { return abort_requested; }

void EndBySignal(int signal) { files::EndBySignal(signal); }
void EndAtOnceOnSignals(const std::string& farewell) { files::EndAtOnceOnSignals(farewell); }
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
  if (interrupt_at > 0 && checks == interrupt_at)
    for (const int signal : interrupt_signals) std::raise(signal);
  // Signals are raised before this, so an abort requested by their handler counts in the same
  // check. With cancel_at 3, checks 1 and 2 pass and every one from 3 on cancels.
  return UserAbortPending() || (cancel_at > 0 && checks >= cancel_at);
}

}  // namespace host
}  // namespace tessary
