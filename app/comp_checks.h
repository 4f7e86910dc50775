// What makes a composition unfit for a command before anything starts, said as the command says
// it ("PROJECT.json: ..."); an empty text when nothing does.
#pragma once

#include <string>

#include "platform/tessary/model/project.h"

namespace tessary::app {

// The movie takes the composition's name plus ".swf" when no -o is given: a name that gives no
// file of its own in the current folder (empty, "." or "..", holding a slash, a backslash or a
// NUL character) is refused rather than cut short or written as a hidden file.
std::string UnusableMovieName(const std::string& project_file, const model::Item& comp);
// A work area that holds no whole frame at the composition's rate: its movie would be empty.
std::string EmptyWorkArea(const std::string& project_file, const model::Item& comp, const Z_Time& frame_duration);

}  // namespace tessary::app
