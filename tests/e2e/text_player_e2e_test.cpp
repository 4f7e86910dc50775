// Text layers, path text and the audio effects exported through `tessary export` (checked by the
// strict walker), shown by a real player (Ruffle in headless Chromium) and compared with the
// host's own render of the same frames: filled, stroked, moving and fading characters,
// characters that appear later, characters along a path, waveform and spectrum lines.
#include <gtest/gtest.h>

#include "platform/tessary/render/image.h"
#include "tests/app/support/run_program.h"
#include "tests/e2e/support/player_harness.h"

namespace pelagon::testing {
namespace {

using tessary::render::Image;
using tessary::testing::RunProgram;
using tessary::testing::TempFolder;

// Glyph edges are anti-aliased differently by the two renderers and the player's curves are the
// quadratic approximation of the host's cubics (within a fraction of a pixel); channels within 48
// of each other count as equal, and edge pixels beyond that may make up 1 % of the frame.
constexpr int kTolerance = 48;
constexpr double kEdgeShare = 0.01;

const char kProject[] = R"({"project": "Text", "items": [
  {"id": "c", "type": "composition", "name": "C", "width": 160, "height": 90, "frame_rate": 10, "duration": 0.4,
   "background": "#ffffff", "layers": [
     {"name": "Title", "type": "text",
      "transform": {"position": {"keys": [{"time": 0, "value": [8, 40]}, {"time": 0.3, "value": [20, 44]}]}},
      "text": {"keys": [
        {"time": 0, "value": {"text": "Hello", "size": 28, "fill": "#c02020", "stroke_width": 0,
                              "animator": {"range": [1, 3], "opacity": 50}}},
        {"time": 0.2, "value": {"text": "Hello world", "size": 28, "fill": "#c02020", "stroke_width": 0,
                                "animator": {"range": [1, 3], "opacity": 50, "rotation": 15}}}]}},
     {"name": "Outlined", "type": "text", "transform": {"position": [10, 80], "opacity": 80},
      "text": {"text": "Stroke", "size": 24, "fill": "#2040c0", "stroke": "#000000", "stroke_width": 1.5}}]}]})";

// Path text along a bent path, and the waveform and spectrum of a sound layer.
const char kEffectsProject[] = R"({"project": "Effects", "items": [
  {"id": "bg", "type": "solid", "width": 160, "height": 90, "color": "#808080"},
  {"id": "chord", "type": "sound", "file": ")" PELAGON_SOURCE_DIR R"(/examples/demo/assets/chord.wav"},
  {"id": "c", "type": "composition", "name": "C", "width": 160, "height": 90, "frame_rate": 10, "duration": 0.4,
   "background": "#ffffff", "layers": [
     {"name": "Path", "source": "bg", "effects": [{"match_name": "KRVN Path Text", "name": "Path Text",
        "params": {"text": "Along", "size": 22, "mode": "fill", "fill": "#c02020",
                   "path": [[8, 40], [80, 20], [152, 40]]}}]},
     {"name": "Outlined", "source": "bg", "effects": [{"match_name": "KRVN Path Text", "name": "Path Text",
        "params": {"text": "Edge", "size": 18, "mode": "stroke_over_fill", "fill": "#2040c0", "stroke": "#000000",
                   "stroke_width": 1, "path": [[20, 60], [150, 60]]}}]},
     {"name": "Wave", "source": "bg", "effects": [{"match_name": "KRVN AudWave", "name": "Audio Waveform",
        "params": {"audio_layer": "Sound", "start": [0, 75], "end": [160, 75], "points": 40, "height": 10,
                   "color": "#008000", "width": 2}}]},
     {"name": "Bars", "source": "bg", "effects": [{"match_name": "KRVN AudSpect", "name": "Audio Spectrum",
        "params": {"audio_layer": "Sound", "start": [4, 89], "end": [156, 89], "bands": 12, "height": 40,
                   "color": "#0000c0", "width": 3}}]},
     {"name": "Sound", "source": "chord"}]}]})";

// The same word along a bent path written three ways: horizontally, as a vertical column
// (upright characters hung by their vertical origins) and rotated (the column's characters turned
// a quarter turn to read along the path), the last one stroked so that the turned outline shows in
// the stroke too.
const char kWritingProject[] = R"({"project": "Writing", "items": [
  {"id": "bg", "type": "solid", "width": 160, "height": 120, "color": "#808080"},
  {"id": "c", "type": "composition", "name": "C", "width": 160, "height": 120, "frame_rate": 10, "duration": 0.4,
   "background": "#ffffff", "layers": [
     {"name": "Horizontal", "source": "bg", "effects": [{"match_name": "KRVN Path Text", "name": "Path Text",
        "params": {"text": "Agj", "size": 20, "mode": "fill", "fill": "#c02020", "path": [[6, 24], [60, 18]]}}]},
     {"name": "Vertical", "source": "bg", "effects": [{"match_name": "KRVN Path Text", "name": "Path Text",
        "params": {"text": "Agj", "size": 20, "mode": "fill", "fill": "#2040c0", "vertical": true,
                   "path": [[100, 6], [110, 60], [150, 100]]}}]},
     {"name": "Rotated", "source": "bg", "effects": [{"match_name": "KRVN Path Text", "name": "Path Text",
        "params": {"text": "Agj", "size": 20, "mode": "stroke_over_fill", "fill": "#20a040", "stroke": "#000000",
                   "stroke_width": 1, "rotated": true, "path": [[6, 60], [80, 90]]}}]}]}]})";

class TextInPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(PlayerHarnessReady(&why)) << why;
  }
  void ExportAndCompare(const char* project, std::vector<Image>* shots);
  TempFolder dir_;
};

TEST_F(TextInPlayer, TextLayersShowAsTheHostDrawsThem) {
  std::vector<Image> shots;
  ExportAndCompare(kProject, &shots);
  ASSERT_EQ(shots.size(), 4u);
  // The frames differ where the text changed: the comparison would see a missing character.
  EXPECT_GT(CompareFrames(shots[0], shots[2], kTolerance).mismatched, 0.01);
}

TEST_F(TextInPlayer, PathTextWaveformAndSpectrumShowAsTheHostDrawsThem) {
  std::vector<Image> shots;
  ExportAndCompare(kEffectsProject, &shots);
}

TEST_F(TextInPlayer, VerticalAndRotatedPathTextShowAsTheHostDrawsThem) {
  std::vector<Image> shots;
  ExportAndCompare(kWritingProject, &shots);
}

void TextInPlayer::ExportAndCompare(const char* project, std::vector<Image>* shots_out) {
  std::vector<Image>& shots = *shots_out;
  dir_.Write("p.json", project);
  const auto exported = RunProgram(TESSARY_PATH, {"export", "p.json", "-o", "text.swf", "--prefs", dir_.File("prefs.ini"),
                                                  "--quiet"},
                                   {}, dir_.path());
  ASSERT_EQ(exported.exit_code, 0) << exported.err;
  const auto walked = RunProgram(PELAGON_PYTHON, {PELAGON_SOURCE_DIR "/tests/tools/swf_walk.py", dir_.File("text.swf")},
                                 {}, dir_.path());
  ASSERT_EQ(walked.exit_code, 0) << walked.out << walked.err;
  const std::vector<int> frames = {0, 1, 2, 3};
  std::string why;
  ASSERT_TRUE(CaptureFrames(dir_.File("text.swf"), dir_.File("shots"), frames, &shots, &why)) << why;
  ASSERT_EQ(shots.size(), frames.size());
  for (int frame : frames) {
    const std::string png = dir_.File("host-" + std::to_string(frame) + ".png");
    const auto r = RunProgram(TESSARY_PATH, {"render", dir_.File("p.json"), "--frame", std::to_string(frame), "-o", png},
                              {}, dir_.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Image host;
    std::string error;
    ASSERT_TRUE(tessary::render::ReadPng(png, &host, &error)) << error;
    const FrameDifference d = CompareFrames(shots[static_cast<size_t>(frame)], host, kTolerance);
    EXPECT_EQ(d.size_error, "") << frame;
    EXPECT_LT(d.mismatched, kEdgeShare) << "frame " << frame << ", PSNR " << d.psnr;
  }
}

}  // namespace
}  // namespace pelagon::testing
