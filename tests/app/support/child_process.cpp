/*
 * Runs a program through fork and execv, sending its output to files in the object's own folder,
 * so a child that writes a lot never blocks on an unread pipe. pid_ carries the state: positive
 * while the child is uncollected, -1 once Wait has reaped it, after which signals and the
 * destructor do nothing. Stop and Ended query with WNOWAIT, which leaves the exit status for Wait
 * to collect.
 */
#include "tests/app/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace tessary::testing {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& env, const std::string& cwd) {
  const std::string out_path = io_.File("out"), err_path = io_.File("err");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // From here to _exit only the child runs. _exit skips the exit handlers and buffered output
    // copied from the test process; 126 reports a bad folder, 127 a program that could not be
    // executed.
    if (chdir(cwd.c_str()) != 0) _exit(126);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = open("/dev/null", O_RDONLY);
    dup2(out, 1);
    dup2(err, 2);
    dup2(in, 0);
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ <= 0) return;
  // SIGKILL also ends a child that is stopped, so the waitpid below cannot hang on one left
  // standing by Stop.
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
}

void ChildProcess::Signal(int signal) const {
  if (pid_ > 0) kill(pid_, signal);
}

bool ChildProcess::Stop() const {
  if (pid_ <= 0 || kill(pid_, SIGSTOP) != 0) return false;
  siginfo_t info{};
  // WEXITED is included so that a child which ends before it stops still wakes this call.
  if (waitid(P_PID, static_cast<id_t>(pid_), &info, WSTOPPED | WEXITED | WNOWAIT) != 0) return false;
  return info.si_code == CLD_STOPPED;
}

std::string ChildProcess::WaitChannel() const {
  if (pid_ <= 0) return "";
  return ReadFile("/proc/" + std::to_string(pid_) + "/wchan");
}

bool ChildProcess::Ended() const {
  if (pid_ <= 0) return true;
  siginfo_t info{};
  // With WNOHANG the call also returns 0 when nothing has ended; si_pid then stays 0, hence the
  // second test.
  return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
}

ProgramResult ChildProcess::Wait() {
  ProgramResult r;
  if (pid_ <= 0) return r;
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  // A child ended by SIGKILL, signal 9, gives 128 + 9 = 137.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = ReadFile(io_.File("out"));
  r.err = ReadFile(io_.File("err"));
  return r;
}

bool WaitFor(const std::function<bool()>& condition, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The condition is asked before the clock, so it is tried at least once even with a limit of 0.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace tessary::testing
