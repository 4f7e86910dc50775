// The report's embedded page run by a JavaScript engine (node) with the player script: Plyrun
// writes the object and embed markup that SWF players and polyfills look for.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/app/support/run_program.h"

namespace pelagon::testing {
namespace {

using tessary::testing::ProgramResult;
using tessary::testing::RunProgram;

TEST(PlayerPage, PlyrunWritesTheMoviesObjectMarkup) {
  tessary::testing::TempFolder dir;
  dir.Write("p.json", R"({"project": "P", "items": [{"id": "c", "type": "composition", "name": "Clip", "width": 64,
    "height": 48, "frame_rate": 4, "duration": 1, "layers": []}]})");
  ProgramResult r = RunProgram(TESSARY_PATH, {"export", "p.json", "-o", "my clip.swf", "--prefs", dir.File("prefs.ini"),
                                              "--quiet", "--loop"},
                               {}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string report = tessary::testing::ReadFile(dir.File("my clipR.htm"));
  const std::string open = "<script language=\"javascript\">\r\n", close = "</script>";
  const size_t start = report.find(open);
  ASSERT_NE(start, std::string::npos);
  const size_t end = report.find(close, start);
  const std::string page = report.substr(start + open.size(), end - start - open.size());
  // A page without the script file alerts; with it, the markup is written.
  dir.Write("run.js",
            "var out = ''; var alerted = '';\n"
            "var document = { write: function (s) { out += s; } };\n"
            "function alert(s) { alerted = s; }\n"
            "var Plyrun = 0;\n" + page + "\nvar first = alerted; alerted = '';\n" +
                tessary::testing::ReadFile(dir.File("Plyrix.js")) + "\n" + page +
                "\nconsole.log(JSON.stringify({first: first, alerted: alerted, out: out}));\n");
  r = RunProgram("/usr/bin/node", {dir.File("run.js")}, {}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string& out = r.out;
  EXPECT_NE(out.find("\"first\":\"This page requires Plyrix.js.\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"alerted\":\"\""), std::string::npos) << out;
  EXPECT_NE(out.find("<object "), std::string::npos) << out;
  EXPECT_NE(out.find("type=\\\"application/octet-stream\\\""), std::string::npos) << out;
  EXPECT_EQ(out.find("shockwave"), std::string::npos) << out;
  EXPECT_NE(out.find("data=\\\"my%20clip.swf\\\""), std::string::npos) << out;
  EXPECT_NE(out.find("<param name=\\\"movie\\\" value=\\\"my%20clip.swf\\\""), std::string::npos) << out;
  EXPECT_NE(out.find("<embed "), std::string::npos) << out;
  EXPECT_NE(out.find("src=\\\"my%20clip.swf\\\""), std::string::npos) << out;
  EXPECT_NE(out.find("width=\\\"64\\\""), std::string::npos) << out;
  EXPECT_NE(out.find("<param name=\\\"loop\\\" value=\\\"true\\\""), std::string::npos) << out;
}

}  // namespace
}  // namespace pelagon::testing
