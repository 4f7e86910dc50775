// `tessary render`: the host's own render of one composition frame, written as a PNG file (the
// frame flattened over the composition's background colour, as a viewer sees it).
#pragma once

#include <string>
#include <vector>

namespace tessary::app {

struct RenderOptions {
  std::string project;
  std::string comp;     // empty: the first composition
  int32_t frame = -1;   // 0-based, counted from the composition's start
  std::string output;   // the PNG file
};

// args: what follows "render"; throws UsageError.
RenderOptions ParseRenderArguments(const std::vector<std::string>& args);
// The exit status: 0, 1 (the render or the file failed), 2 (bad project or frame number).
int RunRender(const RenderOptions& options);

}  // namespace tessary::app
