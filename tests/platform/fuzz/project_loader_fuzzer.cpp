// libFuzzer target for the project loader: any bytes must give a project or one LoadError,
// never a crash, a hang or a leak. Built and run by scripts/fuzz-project-loader.sh.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/tessary/model/loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tessary::model::LoadOptions options;
  options.probe_media = false;  // media files stand in with made-up sizes: the file syntax is fuzzed
  try {
    auto project = tessary::model::LoadProjectText(text, "fuzz/project.json", options);
    // Walk what was loaded, as the suites would.
    for (const auto& item : project->items)
      if (item->comp)
        for (const auto& layer : item->comp->layers) {
          (void)layer->position.At(Z_Time{1, 3});
          for (const auto& mask : layer->masks) (void)mask.path.At(Z_Time{7, 5});
          (void)layer->text.At(Z_Time{1, 1});
        }
  } catch (const tessary::model::LoadError&) {
  }
  return 0;
}
