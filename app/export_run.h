// One `tessary export`: project, plug-in, active composition, dialogs, command, shut-down.
#pragma once

#include "app/options.h"

namespace tessary::app {

enum ExitCode { kExitOk = 0, kExitFailed = 1, kExitUsage = 2, kExitCancelled = 3 };

// Messages go to stderr; progress too, unless options.quiet.
int RunExport(const ExportOptions& options, const std::string& program_path);

}  // namespace tessary::app
