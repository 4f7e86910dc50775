// The report's embedded page run by a JavaScript engine (node) with the player script: Plyrun
// writes the object and embed markup that SWF players and polyfills look for, with the neutral
// media type whatever the movie's name.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/app/support/run_program.h"

namespace pelagon::testing {
namespace {

using tessary::testing::ProgramResult;
using tessary::testing::RunProgram;

size_t CountOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The markup that the report page's script writes for a movie exported to `movie` (node's output:
// what it alerted without Plyrix.js, what with it, and the markup).
std::string PageMarkup(const tessary::testing::TempFolder& dir, const std::string& movie, const std::string& report) {
  ProgramResult r = RunProgram(TESSARY_PATH, {"export", "p.json", "-o", movie, "--prefs", dir.File("prefs.ini"),
                                              "--quiet", "--loop"},
                               {}, dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string page_file = tessary::testing::ReadFile(dir.File(report));
  const std::string open = "<script language=\"javascript\">\r\n", close = "</script>";
  const size_t start = page_file.find(open);
  EXPECT_NE(start, std::string::npos);
  if (start == std::string::npos) return "";
  const size_t end = page_file.find(close, start);
  const std::string page = page_file.substr(start + open.size(), end - start - open.size());
  // A page without the script file alerts; with it, the markup is written.
  dir.Write("run.js",
            "var out = ''; var alerted = '';\n"
            "var document = { write: function (s) { out += s; } };\n"
            "function alert(s) { alerted = s; }\n"
            "var Plyrun = 0;\n" + page + "\nvar first = alerted; alerted = '';\n" +
                tessary::testing::ReadFile(dir.File("Plyrix.js")) + "\n" + page +
                "\nconsole.log(JSON.stringify({first: first, alerted: alerted, out: out}));\n");
  r = RunProgram("/usr/bin/node", {dir.File("run.js")}, {}, dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

TEST(PlayerPage, PlyrunWritesTheMoviesObjectMarkup) {
  tessary::testing::TempFolder dir;
  dir.Write("p.json", R"({"project": "P", "items": [{"id": "c", "type": "composition", "name": "Clip", "width": 64,
    "height": 48, "frame_rate": 4, "duration": 1, "layers": []}]})");
  const std::string out = PageMarkup(dir, "my clip.swf", "my clipR.htm");
  EXPECT_NE(out.find("\"first\":\"This page requires Plyrix.js.\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"alerted\":\"\""), std::string::npos) << out;
  EXPECT_NE(out.find("<object "), std::string::npos) << out;
  EXPECT_NE(out.find("data=\\\"my%20clip.swf\\\""), std::string::npos) << out;
  EXPECT_NE(out.find("<param name=\\\"movie\\\" value=\\\"my%20clip.swf\\\""), std::string::npos) << out;
  EXPECT_NE(out.find("<embed "), std::string::npos) << out;
  EXPECT_NE(out.find("src=\\\"my%20clip.swf\\\""), std::string::npos) << out;
  EXPECT_NE(out.find("width=\\\"64\\\""), std::string::npos) << out;
  EXPECT_NE(out.find("<param name=\\\"loop\\\" value=\\\"true\\\""), std::string::npos) << out;
  // The object and the embed element each carry the neutral type and no other, also for a movie
  // whose name does not end in .swf.
  for (const std::string& markup : {out, PageMarkup(dir, "clip.movie", "clip.movieR.htm")}) {
    EXPECT_EQ(CountOf(markup, "type=\\\"application/octet-stream\\\""), 2u) << markup;
    EXPECT_EQ(CountOf(markup, "type=\\\""), 2u) << markup;
  }
}

}  // namespace
}  // namespace pelagon::testing
