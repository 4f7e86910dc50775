// tessary: the host stand-in as a program. See app/README.md.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/export_run.h"
#include "app/options.h"
#include "platform/tessary/host_control.h"

namespace {

// Ctrl-C asks the running export to stop, as the progress dialog's Stop button would.
void OnInterrupt(int) { tessary::RequestUserAbort(); }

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
  return tessary::app::RunExport(command.options, argv[0]);
}
