// How the command-line options become the user's steps in the exporter's options dialog.
#pragma once

#include "app/options.h"
#include "platform/mox/scripted_user.h"

namespace tessary::app {

moxlyt::UserScript DialogAnswers(const ExportOptions& options);

}  // namespace tessary::app
