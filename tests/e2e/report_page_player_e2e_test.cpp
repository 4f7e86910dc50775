// The export report's page as a visitor opens it: in the real player's browser, with the player's
// page script beside Plyrix.js, the markup that Plyrun writes plays the movie, and its frames
// show what `tessary render` draws.
#include <gtest/gtest.h>

#include "platform/tessary/render/image.h"
#include "tests/app/support/run_program.h"
#include "tests/e2e/support/player_harness.h"

namespace pelagon::testing {
namespace {

using tessary::render::Image;
using tessary::testing::RunProgram;
using tessary::testing::TempFolder;

TEST(ReportPageInPlayer, ThePagesMarkupPlaysTheMovie) {
  std::string why;
  ASSERT_TRUE(PlayerHarnessReady(&why)) << why;
  TempFolder dir;
  // A name with a space: the page passes it escaped, the player asks for it so.
  dir.Write("p.json", R"({"project": "P", "items": [
    {"id": "red", "type": "solid", "width": 24, "height": 16, "color": "#ff0000"},
    {"id": "c", "type": "composition", "name": "Clip", "width": 64, "height": 48, "frame_rate": 4, "duration": 1,
     "background": "#ffffff", "layers": [{"source": "red", "transform": {"position": {"keys": [
       {"time": 0, "value": [12, 8]}, {"time": 0.75, "value": [52, 40]}]}}}]}]})");
  auto r = RunProgram(TESSARY_PATH, {"export", "p.json", "-o", "my clip.swf", "--prefs", dir.File("prefs.ini"), "--quiet"},
                      {}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;

  const int frame = 2;  // the movie has run on from its first frame
  Image shot;
  std::string element;
  ASSERT_TRUE(PlayReportPage(dir.path(), "my clipR.htm", "my clip.swf", frame, &shot, &element, &why)) << why;
  EXPECT_EQ(element, "ruffle-object");

  const std::string png = dir.File("host.png");
  r = RunProgram(TESSARY_PATH, {"render", dir.File("p.json"), "--frame", std::to_string(frame), "-o", png}, {},
                 dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  Image host;
  ASSERT_TRUE(tessary::render::ReadPng(png, &host, &why)) << why;
  const FrameDifference d = CompareFrames(shot, host, 24);
  EXPECT_EQ(d.size_error, "");
  EXPECT_LT(d.mismatched, 0.02) << "PSNR " << d.psnr;
}

}  // namespace
}  // namespace pelagon::testing
