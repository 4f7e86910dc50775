// `tessary export` of compositions that pass the SWF format's limits: the export fails with the
// message of the limit met, never the writer's "unknown error".
#include <gtest/gtest.h>

#include <string>

#include "tests/app/support/run_program.h"

namespace pelagon::testing {
namespace {

using tessary::testing::ProgramResult;
using tessary::testing::RunProgram;

// A 16-pixel solid in a composition of `rate` frames per second and two frames; `layer` adds
// members to the layer object.
std::string Project(const std::string& rate, const std::string& layer) {
  return R"({"project": "Limits", "items": [
    {"id": "red", "type": "solid", "name": "Red", "width": 16, "height": 16, "color": "#ff0000"},
    {"id": "c", "type": "composition", "name": "Clip", "width": 64, "height": 48, "frame_rate": )" +
         rate + R"(, "duration": 10, "work_area": {"start": 0, "duration": )" + "\"2/" + rate + "\"" +
         R"(}, "layers": [{"source": "red")" + layer + "}]}]}";
}

TEST(WriterLimits, EachLimitHasItsMessage) {
  const struct {
    const char* name;
    std::string rate, layer;
    int exit_code;
    std::string message;  // "" for a movie written without a word
  } cases[] = {
      {"frame rate just below 256", "255", "", 0, ""},
      {"frame rate 256", "256", "", 1,
       "a value does not fit its field in the SWF file: A frame rate of 256 or more does not fit the 8.8 header "
       "field. Keep the frame rate below 256 fps"},
      {"position 1e8 px", "4", R"(, "transform": {"position": [1e8, 0]})", 1,
       "a value does not fit its field in the SWF file: A translation does not fit the MATRIX record."},
      {"anchor 1e8 px", "4", R"(, "transform": {"anchor": [0, 1e8]})", 1,
       "a value does not fit its field in the SWF file: A translation does not fit the MATRIX record."},
      {"mask vertex 1e300", "4", R"(, "masks": [{"mode": "add", "path": {"vertices": [[0, 0], [1e300, 0], [0, 10]]}}])",
       1, "a shape cannot be built for the SWF file: a point of a path or mask is far too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tessary::testing::TempFolder dir;
    dir.Write("p.json", Project(c.rate, c.layer));
    const ProgramResult r = RunProgram(
        TESSARY_PATH, {"export", "p.json", "-o", "out/clip.swf", "--prefs", dir.File("prefs.ini"), "--quiet"}, {},
        dir.path());
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    if (c.message.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("unknown error"), std::string::npos) << r.err;
    }
  }
}

}  // namespace
}  // namespace pelagon::testing
