// `tessary export --unsupported ignore` of a layer with a track matte: the host never draws a
// matte by itself, so the movie shows no trace of the matte layer; the matted layer is reported.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/app/support/run_program.h"
#include "tests/plugin/support/swf_placements.h"
#include "tests/plugin/support/swf_tags.h"

namespace pelagon::testing {
namespace {

using tessary::testing::ProgramResult;
using tessary::testing::ReadFile;
using tessary::testing::RunProgram;
using tessary::testing::TempFolder;

constexpr uint16_t kDefineShape3 = 32;

// A white bar covering the frame is the matte of the red solid below it; a green solid lies
// beneath both.
const char kProject[] = R"({"project": "M", "items": [
  {"id": "bar", "type": "solid", "width": 64, "height": 16, "color": "#ffffff"},
  {"id": "red", "type": "solid", "width": 32, "height": 32, "color": "#ff0000"},
  {"id": "green", "type": "solid", "width": 48, "height": 48, "color": "#00ff00"},
  {"id": "c", "type": "composition", "name": "Clip", "width": 64, "height": 48, "frame_rate": 4, "duration": 0.5,
   "background": "#102030", "layers": [
     {"name": "Bar", "source": "bar", "transform": {"anchor": [0, 0], "position": [0, 16]}},
     {"name": "Cut", "source": "red", "track_matte": "alpha"},
     {"name": "Under", "source": "green"}]}]})";

TEST(TrackMatteExport, TheMatteLayerIsNotExportedByItself) {
  TempFolder dir;
  dir.Write("p.json", kProject);
  const ProgramResult r = RunProgram(TESSARY_PATH,
                                     {"export", "p.json", "-o", "out/clip.swf", "--prefs", dir.File("prefs.ini"),
                                      "--quiet", "--unsupported", "ignore"},
                                     {}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const ProgramResult walk = RunProgram(
      PELAGON_PYTHON, {std::string(PELAGON_SOURCE_DIR) + "/tests/tools/swf_walk.py", dir.File("out/clip.swf")}, {},
      dir.path());
  EXPECT_EQ(walk.exit_code, 0) << walk.out << walk.err;
  const SwfFileInfo swf = ReadSwf(dir.File("out/clip.swf"));
  std::vector<uint32_t> fills;
  for (const SwfTagBody& tag : swf.tags)
    if (tag.code == kDefineShape3)
      for (uint32_t fill : ReadShapeStyles(tag.body).fills) fills.push_back(fill);
  EXPECT_EQ(std::count(fills.begin(), fills.end(), 0xffffffffu), 0) << "the matte was exported";
  EXPECT_EQ(std::count(fills.begin(), fills.end(), 0x00ff00ffu), 1) << "the layer beneath is missing";
  EXPECT_NE(ReadFile(dir.File("out/clipR.htm")).find("track matte"), std::string::npos);
}

}  // namespace
}  // namespace pelagon::testing
