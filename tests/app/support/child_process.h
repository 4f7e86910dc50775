// A program started for a test and left running, so that the test can watch it, signal it and
// then collect it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/app/support/run_program.h"

namespace tessary::testing {

class ChildProcess {
 public:
  // Started at once, in cwd, with the extra environment; stdin from /dev/null, stdout and stderr
  // kept for Wait.
  ChildProcess(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env,
               const std::string& cwd);
  // A child still running is killed and collected.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  void Signal(int signal) const;
  // SIGSTOP, and back once the child stands still (false when it had ended); Signal(SIGCONT) lets
  // it go on.
  bool Stop() const;
  // What the child waits for in the kernel ("wait_for_partner" while it opens a pipe that has no
  // other end yet), empty once it has ended.
  std::string WaitChannel() const;
  // Whether it has ended (it is collected only by Wait).
  bool Ended() const;
  // Waits for the end: the exit status, or 128 + the signal that ended it, and what it wrote.
  ProgramResult Wait();

 private:
  pid_t pid_ = -1;
  TempFolder io_;
};

// Asks `condition` every millisecond until it holds, for at most `seconds`; whether it held.
bool WaitFor(const std::function<bool()>& condition, double seconds = 30);

}  // namespace tessary::testing
