// Files that must not outlive an abrupt end of the process: the temporary file of a replacement
// still being written, a scratch file that its maker has not removed yet. A signal that ends the
// process at once (EndBySignal) removes them first, so that a stopped program leaves nothing of its
// unfinished work behind. See README.md.
#pragma once

#include <signal.h>

#include <cstdint>
#include <string>

namespace files {

// Registers a file; the token names the registration for DropTransient. A full registry (64 files
// at once) registers nothing and gives 0, which DropTransient ignores.
int64_t AddTransient(const std::string& path);
// Forgets a registration (the file was put in place, kept or removed); a token already dropped,
// or 0, is ignored.
void DropTransient(int64_t token);

// Holds back SIGINT, SIGTERM and SIGHUP while it lives (a file made and registered in one step);
// one that came meanwhile is delivered when it goes.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// Removes every registered file. Safe in a signal handler.
void RemoveTransients();

// Ends the process as `signal` would by default, after RemoveTransients. Safe in a signal handler.
[[noreturn]] void EndBySignal(int signal);

// For programs with nothing to finish once they are told to stop: SIGINT, SIGTERM and SIGHUP
// end the process at once through EndBySignal, after writing `farewell` (when not empty) to
// stderr; SIGPIPE and SIGXFSZ are ignored, so that a write to a pipe nobody reads, or beyond the
// file size limit, fails as any other write and is told as such.
void EndAtOnceOnSignals(const std::string& farewell = "");

}  // namespace files
