// The export report's page as a visitor opens it: in the real player's browser, with the player's
// page script beside Plyrix.js, the markup that Plyrun writes plays a movie named .swf, whatever
// else its name holds, and its frames show what `tessary render` draws.
#include <gtest/gtest.h>

#include "platform/tessary/render/image.h"
#include "tests/app/support/run_program.h"
#include "tests/e2e/support/player_harness.h"

namespace pelagon::testing {
namespace {

using tessary::render::Image;
using tessary::testing::RunProgram;
using tessary::testing::TempFolder;

// Whatever the movie is called, the page asks for that file: an upper-case extension, spaces,
// quotes and non-ASCII letters. The page gives every movie the neutral media type, so the
// player, which knows a movie of plain bytes by its .swf name, plays only those so named; the
// markup for other names is checked in player_page_e2e_test.cpp.
TEST(ReportPageInPlayer, ThePagesMarkupPlaysAMovieNamedSwfWhateverElseItsNameHolds) {
  std::string why;
  ASSERT_TRUE(PlayerHarnessReady(&why)) << why;
  TempFolder dir;
  dir.Write("p.json", R"({"project": "P", "items": [
    {"id": "red", "type": "solid", "width": 24, "height": 16, "color": "#ff0000"},
    {"id": "c", "type": "composition", "name": "Clip", "width": 64, "height": 48, "frame_rate": 4, "duration": 1,
     "background": "#ffffff", "layers": [{"source": "red", "transform": {"position": {"keys": [
       {"time": 0, "value": [12, 8]}, {"time": 0.75, "value": [52, 40]}]}}}]}]})");
  const int frame = 2;  // the movie has run on from its first frame
  const std::string png = dir.File("host.png");
  auto r = RunProgram(TESSARY_PATH, {"render", dir.File("p.json"), "--frame", std::to_string(frame), "-o", png}, {},
                      dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  Image host;
  ASSERT_TRUE(tessary::render::ReadPng(png, &host, &why)) << why;
  const struct {
    const char* movie;
    const char* page;
  } names[] = {{"my clip.swf", "my clipR.htm"},
               {"clip.SWF", "clip.SWFR.htm"},
               {"it's \"ours\" & <b>.swf", "it's \"ours\" & <b>R.htm"},
               {"caf\u00e9 \u6620\u753b.swf", "caf\u00e9 \u6620\u753bR.htm"}};
  for (const auto& name : names) {
    SCOPED_TRACE(name.movie);
    r = RunProgram(TESSARY_PATH, {"export", "p.json", "-o", name.movie, "--prefs", dir.File("prefs.ini"), "--quiet"}, {},
                   dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Image shot;
    std::string element;
    ASSERT_TRUE(PlayReportPage(dir.path(), name.page, name.movie, frame, &shot, &element, &why)) << why;
    EXPECT_EQ(element, "ruffle-object");
    const FrameDifference d = CompareFrames(shot, host, 24);
    EXPECT_EQ(d.size_error, "");
    EXPECT_LT(d.mismatched, 0.02) << "PSNR " << d.psnr;
  }
}

}  // namespace
}  // namespace pelagon::testing
