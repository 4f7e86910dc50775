// `tessary render` reads a layer's keyframes and masks at its layer time: a layer that starts
// late shows at every frame what a layer starting at 0 with its keys moved by the same time
// shows, at the top of the composition and inside a nested one.
#include <gtest/gtest.h>

#include <string>

#include "platform/tessary/render/image.h"
#include "tests/app/support/run_program.h"
#include "tests/e2e/support/player_harness.h"

namespace pelagon::testing {
namespace {

using tessary::render::Image;
using tessary::testing::RunProgram;
using tessary::testing::TempFolder;

std::string Num(double v) { return std::to_string(v); }

// Two keys, at shift and shift + 1 s.
std::string Keys(double shift, const std::string& from, const std::string& to) {
  return R"({"keys": [{"time": )" + Num(shift) + R"(, "value": )" + from + R"(}, {"time": )" + Num(shift + 1) +
         R"(, "value": )" + to + "}]}";
}

// A layer whose position, scale, rotation, opacity and mask path change between its two keys.
std::string AnimatedLayer(const std::string& source, double in, double start, double shift) {
  return R"({"source": ")" + source + R"(", "in": )" + Num(in) + R"(, "start": )" + Num(start) + R"(, "transform": {"anchor": [10, 10],
      "position": )" + Keys(shift, "[20, 15]", "[60, 45]") + R"(, "scale": )" + Keys(shift, "[100, 100]", "[150, 60]") +
         R"(, "rotation": )" + Keys(shift, "0", "70") + R"(, "opacity": )" + Keys(shift, "100", "30") + R"(},
      "masks": [{"mode": "add", "path": )" +
         Keys(shift, R"({"closed": true, "vertices": [[0, 0], [20, 0], [20, 20], [0, 20]]})",
              R"({"closed": true, "vertices": [[5, 2], [12, 2], [12, 18], [5, 18]]})") +
         "}]}";
}

// The animated layer (with start and key shift) over a still one, at the top or inside "inner".
std::string Project(bool nested, const std::string& source, double in, double start, double shift) {
  const std::string animated = AnimatedLayer(source, in, start, shift);
  const std::string still = R"({"source": "blue", "transform": {"position": [50, 10]}})";
  const std::string inner = R"({"id": "inner", "type": "composition", "width": 80, "height": 60, "frame_rate": 10,
      "duration": 2, "layers": [)" + animated + "]},";
  const std::string top_layers = nested ? R"({"source": "inner", "transform": {"anchor": [40, 30], "position": [40, 30],
      "scale": [90, 90]}}, )" + still
                                        : animated + ", " + still;
  return R"({"project": "P", "items": [
    {"id": "red", "type": "solid", "width": 20, "height": 20, "color": "#e02010"},
    {"id": "blue", "type": "solid", "width": 24, "height": 16, "color": "#2040c0"},
    {"id": "art", "type": "composition", "width": 20, "height": 20, "frame_rate": 10, "duration": 2, "layers": [
      {"source": "red", "transform": {"anchor": [0, 0], "position": [0, 0]}},
      {"source": "blue", "transform": {"anchor": [0, 0], "position": [4, 4]}}]},)" +
         (nested ? inner : std::string()) + R"(
    {"id": "c", "type": "composition", "name": "C", "width": 80, "height": 60, "frame_rate": 10, "duration": 2,
     "background": "#ffffff", "layers": [)" +
         top_layers + "]}]}";
}

Image Render(const TempFolder& dir, const std::string& project, int frame) {
  const std::string name = "p" + std::to_string(frame);
  dir.Write(name + ".json", project);
  const auto r = RunProgram(TESSARY_PATH, {"render", dir.File(name + ".json"), "--comp", "C", "--frame",
                                           std::to_string(frame), "-o", dir.File(name + ".png")},
                            {}, dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  Image image;
  std::string error;
  EXPECT_TRUE(tessary::render::ReadPng(dir.File(name + ".png"), &image, &error)) << error;
  return image;
}

struct Case {
  const char* what;
  bool nested;
  const char* source;   // a solid, drawn as a shape, or a composition, drawn as a bitmap
  double in;            // a composition shows nothing before its start
};

class LayerTimeRender : public ::testing::TestWithParam<Case> {};

TEST_P(LayerTimeRender, ALateLayerShowsWhatItsKeysMovedByItsStartShow) {
  const Case& c = GetParam();
  TempFolder late, moved;
  const std::string late_project = Project(c.nested, c.source, c.in, 0.5, 0);
  const std::string moved_project = Project(c.nested, c.source, c.in, 0, 0.5);
  // Before, between and after the keys; frame 10 is half-way between them.
  for (int frame : {0, 3, 7, 10, 13, 16, 19}) {
    const Image a = Render(late, late_project, frame), b = Render(moved, moved_project, frame);
    const FrameDifference d = CompareFrames(a, b, 1);
    EXPECT_EQ(d.size_error, "");
    EXPECT_EQ(d.mismatched, 0) << c.what << ", frame " << frame << ", PSNR " << d.psnr;
  }
  // The layer does move and fade over those frames.
  EXPECT_GT(CompareFrames(Render(late, late_project, 7), Render(late, late_project, 13), 24).mismatched, 0.05) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Layers, LayerTimeRender,
                         ::testing::Values(Case{"solid", false, "red", 0}, Case{"nested composition", false, "art", 0.5},
                                           Case{"solid in a nested composition", true, "red", 0},
                                           Case{"composition in a nested composition", true, "art", 0.5}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name = info.param.what;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace pelagon::testing
