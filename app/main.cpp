// tessary: the host stand-in as a program. See app/README.md.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/export_run.h"
#include "app/options.h"
#include "platform/tessary/host_control.h"

namespace {

// Ctrl-C asks the running export to stop, as the progress dialog's Stop button would.
void OnInterrupt(int) { tessary::RequestUserAbort(); }

// Test-only settings of the host stand-in, for tests of the command as a user runs it: a Ctrl-C at
// the n-th look at the Stop button, and a disk that is full after n bytes.
void SetTestFaults() {
  if (const char* n = std::getenv("TESSARY_TEST_INTERRUPT_AT_CHECK")) tessary::SetInterruptAtCheck(std::atoi(n));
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
  if (command.kind == tessary::app::Command::kRender) return tessary::app::RunRender(command.render);
  std::signal(SIGINT, OnInterrupt);
  SetTestFaults();
  return tessary::app::RunExport(command.options, argv[0]);
}
