// What the command says of an export that did not simply succeed: a file the host could not
// write, an export the user stopped.
#pragma once

#include <cstdint>
#include <string>

#include "platform/tessary/host_control.h"

namespace tessary::app {

// "cannot write "out/clip.swf": no space left on device"
std::string FileFailureText(const FileFailure& failure);
// A stop in the frame loop: where it came (frame `at` of `of`, 0 when unknown) and what the movie
// at `movie` holds now.
std::string StoppedInFramesText(int32_t at, int32_t of, const std::string& movie);
// A stop before the plug-in's export began, `when` saying where ("while the project was loaded").
std::string StoppedBeforeExportText(const std::string& when);
// A stop before the first frame (while the sound was encoded): nothing was written.
std::string StoppedBeforeFramesText(const std::string& movie);

}  // namespace tessary::app
