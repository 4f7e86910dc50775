// libFuzzer target for the project loader: any bytes must give a project or one LoadError,
// never a crash, a hang or a leak. Built and run by scripts/fuzz-project-loader.sh.
// Each input is loaded twice: with made-up media sizes (the file syntax alone), and with media
// probing against a folder of small media files (a PNG, a JPEG, a WAV, an artwork file, a folder,
// an image too large and a sound too slow), which the corpus names as "media/...".
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/tessary/model/loader.h"
#include "tests/platform/support/media_files.h"

namespace {

std::string& ProjectPath() {
  static std::string path;
  return path;
}

void Walk(const tessary::model::Project& project) {
  // What was loaded, as the suites would read it.
  for (const auto& item : project.items)
    if (item->comp)
      for (const auto& layer : item->comp->layers) {
        (void)layer->position.At(Z_Time{1, 3});
        for (const auto& mask : layer->masks) (void)mask.path.At(Z_Time{7, 5});
        (void)layer->text.At(Z_Time{1, 1});
      }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Removed with everything in it when the fuzzer exits.
  static const tessary::testing::TempMediaFolder folder;
  const std::string& dir = folder.path();
  const std::string media = dir + "/media";
  std::filesystem::create_directories(media + "/folder");
  tessary::testing::WritePngHeader(media + "/a.png", 64, 32);
  tessary::testing::WriteJpegHeader(media + "/b.jpg", 40, 30);
  tessary::testing::WritePngHeader(media + "/huge.png", 30000, 30000);
  tessary::testing::WriteWav(media + "/tone.wav", 22050, 2, 2205);
  tessary::testing::WriteWav(media + "/slow.wav", 1, 1, 5);
  std::ofstream(media + "/art.drafton") << R"({"drafton": 1, "ops": [{"op": "rect", "rect": [0, 0, 4, 4]}, {"op": "fill"}]})";
  ProjectPath() = dir + "/project.json";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const bool probe : {false, true}) {
    tessary::model::LoadOptions options;
    options.probe_media = probe;
    try {
      Walk(*tessary::model::LoadProjectText(text, probe ? ProjectPath() : "fuzz/project.json", options));
    } catch (const tessary::model::LoadError&) {
    }
  }
  return 0;
}
