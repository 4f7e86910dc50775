// `tessary export` of text layers, path text and the audio waveform and spectrum effects: every
// movie passes the strict walker and holds only the tags the exporter may write; the report
// names what the movie cannot show.
#include <gtest/gtest.h>

#include <set>

#include "tests/app/support/run_program.h"
#include "tests/plugin/support/swf_tags.h"

namespace pelagon::testing {
namespace {

using tessary::testing::ProgramResult;
using tessary::testing::RunProgram;

const char kProject[] = R"({"project": "Text", "items": [
  {"id": "bg", "type": "solid", "width": 120, "height": 60, "color": "#203040"},
  {"id": "chord", "type": "sound", "file": ")" PELAGON_SOURCE_DIR R"(/examples/demo/assets/chord.wav"},
  {"id": "c", "type": "composition", "name": "C", "width": 120, "height": 60, "frame_rate": 8, "duration": 0.5,
   "layers": [
     {"name": "Title", "type": "text", "transform": {"position": [4, 20]},
      "text": {"keys": [{"time": 0, "value": "Hi"}, {"time": 0.25, "value": {"text": "Hi there", "stroke_width": 1}}]}},
     {"name": "Path", "source": "bg", "effects": [{"match_name": "KRVN Path Text", "name": "Path Text",
        "params": {"text": "Arc", "size": 16, "mode": "fill_over_stroke", "composite_on_original": true,
                   "path": [[10, 50], [60, 30], [110, 50]]}}]},
     {"name": "Wave", "source": "bg", "effects": [{"match_name": "KRVN AudWave", "name": "Audio Waveform",
        "params": {"audio_layer": "Sound", "start": [0, 40], "end": [120, 40], "points": 24, "height": 12}}]},
     {"name": "Bars", "source": "bg", "effects": [{"match_name": "KRVN AudSpect", "name": "Audio Spectrum",
        "params": {"audio_layer": "Sound", "start": [0, 58], "end": [120, 58], "bands": 8, "height": 30}}]},
     {"name": "Sound", "source": "chord"}]}]})";

class TextEffectsExport : public ::testing::Test {
 protected:
  ProgramResult Export(const std::vector<std::string>& options) {
    dir_.Write("p.json", kProject);
    std::vector<std::string> args = {"export", "p.json", "-o", "t.swf", "--prefs", dir_.File("prefs.ini"), "--quiet"};
    args.insert(args.end(), options.begin(), options.end());
    return RunProgram(TESSARY_PATH, args, {}, dir_.path());
  }
  std::string Walk() {
    const ProgramResult r =
        RunProgram(PELAGON_PYTHON, {std::string(PELAGON_SOURCE_DIR) + "/tests/tools/swf_walk.py", dir_.File("t.swf")}, {},
                   dir_.path());
    return r.exit_code == 0 ? "" : r.out + r.err;
  }
  tessary::testing::TempFolder dir_;
};

TEST_F(TextEffectsExport, VectorMoviesPassTheWalkerAndHoldOnlyTheExportersTags) {
  const ProgramResult r = Export({"--unsupported", "ignore"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Walk(), "");
  const SwfFileInfo swf = ReadSwf(dir_.File("t.swf"));
  ASSERT_TRUE(swf.valid);
  const std::set<uint16_t> allowed = {0, 1, 5, 9, 12, 18, 19, 21, 24, 25, 26, 32, 35, 39, 43};
  for (const SwfTagBody& tag : swf.tags) EXPECT_TRUE(allowed.count(tag.code)) << tag.code;
  EXPECT_EQ(swf.Count(39), 4 * 2);  // a waveform and a spectrum clip in each of the 4 frames
  EXPECT_EQ(swf.Count(35) + swf.Count(21), 0);  // nothing rasterised under Ignore
  const std::string report = tessary::testing::ReadFile(dir_.File("tR.htm"));
  EXPECT_NE(report.find("unsupported Path Text Fill and Stroke option: Fill Over Stroke"), std::string::npos);
  EXPECT_NE(report.find("unsupported Path Text option: Composite on Original"), std::string::npos);
}

TEST_F(TextEffectsExport, RasterizedFramesAlsoPassTheWalker) {
  const ProgramResult r = Export({"--unsupported", "rasterize"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Walk(), "");
  const SwfFileInfo swf = ReadSwf(dir_.File("t.swf"));
  // The path-text options make every frame a bitmap; the host's renders differ once the text
  // grows (equal renders share one bitmap).
  EXPECT_GE(swf.Count(35) + swf.Count(21), 2);
  EXPECT_EQ(swf.Count(39), 0);
}

// A mask of the form the project file takes: a box from x0 to x1 over the whole height.
std::string BoxMask(const std::string& name, int x0, int x1) {
  return R"({"name": ")" + name + R"(", "mode": "add", "path": {"closed": true, "vertices": [[)" + std::to_string(x0) +
         ", 0], [" + std::to_string(x1) + ", 0], [" + std::to_string(x1) + ", 40], [" + std::to_string(x0) + ", 40]]}}";
}

TEST(TextLayerMasks, EachCharacterIsExportedOnceWhateverTheNumberOfMasks) {
  const std::vector<std::string> masks = {BoxMask("Left", 0, 20), BoxMask("Right", 20, 40), BoxMask("All", 0, 40)};
  for (size_t count = 1; count <= masks.size(); ++count) {
    SCOPED_TRACE(std::to_string(count) + " masks");
    tessary::testing::TempFolder dir;
    std::string list;
    for (size_t i = 0; i < count; ++i) list += (i ? ", " : "") + masks[i];
    dir.Write("p.json", R"({"project": "T", "items": [
      {"id": "c", "type": "composition", "name": "C", "width": 80, "height": 40, "frame_rate": 4, "duration": 0.5,
       "layers": [{"name": "Title", "type": "text", "transform": {"position": [4, 30]},
                   "text": {"keys": [{"time": 0, "value": "Hi"}]}, "masks": [)" + list + "]}]}]}");
    const ProgramResult r = RunProgram(
        TESSARY_PATH, {"export", "p.json", "-o", "t.swf", "--prefs", dir.File("prefs.ini"), "--quiet"}, {}, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const ProgramResult walk = RunProgram(
        PELAGON_PYTHON, {std::string(PELAGON_SOURCE_DIR) + "/tests/tools/swf_walk.py", dir.File("t.swf")}, {}, dir.path());
    EXPECT_EQ(walk.exit_code, 0) << walk.out << walk.err;
    const SwfFileInfo swf = ReadSwf(dir.File("t.swf"));
    ASSERT_TRUE(swf.valid);
    // Two characters, each one shape placed once in the first frame; the second frame keeps them.
    EXPECT_EQ(swf.Count(2) + swf.Count(22) + swf.Count(32) + swf.Count(83), 2);
    EXPECT_EQ(CharacterPlacements(swf.tags).size(), 2u);
    // Every mask is still named in the report, once per frame.
    const std::string report = tessary::testing::ReadFile(dir.File("tR.htm"));
    for (size_t i = 0; i < masks.size(); ++i) {
      const std::string name = masks[i].substr(10, masks[i].find('"', 10) - 10);
      const std::string row = "Title/" + name + " - rendered masks on a text layer.";
      size_t rows = 0;
      for (size_t at = report.find(row); at != std::string::npos; at = report.find(row, at + 1)) ++rows;
      EXPECT_EQ(rows, i < count ? 2u : 0u) << name;
    }
  }
}

}  // namespace
}  // namespace pelagon::testing
