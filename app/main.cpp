// tessary: the host stand-in as a program. See app/README.md.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/export_run.h"
#include "app/options.h"
#include "platform/tessary/host_control.h"

namespace {

// Ctrl-C, a hang-up and a request to terminate ask the running export to stop, as the progress
// dialog's Stop button would; a second one ends the program at once, whatever it waits for, and
// removes the files it was writing.
void OnStop(int signal) {
  if (tessary::UserAbortRequested()) {
    static const char kText[] =
        "tessary: stopped at once: the files being written were removed, and those at their names are as they were\n";
    const ssize_t ignored = write(STDERR_FILENO, kText, sizeof kText - 1);
    (void)ignored;
    tessary::EndBySignal(signal);
  }
  tessary::RequestUserAbort();
}

// A pipe whose reader has gone (stderr into `head`) asks the export to stop too, but never ends
// it at once: every later line to the pipe brings the signal again.
void OnBrokenPipe(int) { tessary::RequestUserAbort(); }

void HandleStopSignals() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  // One at a time: a second signal that comes during the first one's handler is its second.
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signal);
  action.sa_flags = SA_RESTART;  // a read the signal comes in goes on
  action.sa_handler = OnStop;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction before;
    // A signal ignored from the start (a job started with nohup) stays ignored.
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
  action.sa_handler = OnBrokenPipe;
  sigaction(SIGPIPE, &action, nullptr);
  // A write beyond the file size limit fails as any write does, and is told as such.
  action.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &action, nullptr);
}

int SignalNamed(const std::string& name) {
  static const std::pair<const char*, int> kNames[] = {{"INT", SIGINT},   {"TERM", SIGTERM}, {"HUP", SIGHUP},
                                                       {"PIPE", SIGPIPE}, {"XFSZ", SIGXFSZ}};
  for (const auto& [text, signal] : kNames)
    if (name == text) return signal;
  return 0;
}

// Test-only settings of the host stand-in, for tests of the command as a user runs it: a Ctrl-C
// (or the signals named, "3:INT,TERM") at the n-th look at the Stop button, and a disk that is
// full after n bytes.
void SetTestFaults() {
  if (const char* value = std::getenv("TESSARY_TEST_INTERRUPT_AT_CHECK")) {
    const std::string text(value);
    const size_t colon = text.find(':');
    std::vector<int> signals;
    for (size_t at = colon; at != std::string::npos && at < text.size();) {
      const size_t end = text.find(',', at + 1);
      if (const int signal = SignalNamed(text.substr(at + 1, end == std::string::npos ? end : end - at - 1)))
        signals.push_back(signal);
      at = end;
    }
    if (signals.empty()) signals.push_back(SIGINT);
    tessary::SetInterruptAtCheck(std::atoi(text.substr(0, colon).c_str()), signals);
  }
  if (const char* n = std::getenv("TESSARY_TEST_FAIL_WRITES_AFTER")) tessary::FailWritesAfter(std::atoll(n));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  tessary::app::Command command;
  try {
    command = tessary::app::ParseCommandLine(args);
  } catch (const tessary::app::UsageError& e) {
    std::fprintf(stderr, "tessary: %s\n", e.what());
    return tessary::app::kExitUsage;
  }
  if (command.kind == tessary::app::Command::kHelp) {
    std::fputs(tessary::app::HelpText(), stdout);
    return tessary::app::kExitOk;
  }
  if (command.kind == tessary::app::Command::kRender) {
    // A render has nothing to finish: it ends at once, and leaves no part of its file.
    tessary::EndAtOnceOnSignals("tessary: stopped: \"" + command.render.output + "\" was not written\n");
    return tessary::app::RunRender(command.render);
  }
  HandleStopSignals();
  SetTestFaults();
  return tessary::app::RunExport(command.options, argv[0]);
}
