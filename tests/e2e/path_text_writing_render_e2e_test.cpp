// `tessary render` writes a path text horizontally, as a vertical column or rotated in the
// column: the ink of each character lies in the box that FreeType's own metrics give it there.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <string>
#include <vector>

#include "platform/broker/tl_stand_in.h"
#include "platform/tessary/render/image.h"
#include "tests/app/support/run_program.h"

namespace pelagon::testing {
namespace {

using tessary::render::Image;
using tessary::testing::RunProgram;
using tessary::testing::TempFolder;

constexpr char kText[] = "Agj";
constexpr double kSize = 40;
// The path runs straight down from here.
constexpr double kTopX = 100, kTopY = 20;

struct Box {
  double left, top, right, bottom;
};

// Where the glyphs of kText must stand, from the font's metrics (pixels at kSize):
// horizontal text along a downward path is turned a quarter turn clockwise, baseline on the
// path; a vertical column stands upright, each glyph hung by its vertical origin on the path;
// rotated characters read along the path like horizontal ones, their em box centred on it.
std::vector<Box> ExpectedBoxes(const std::string& writing) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  char path[4096];
  std::vector<Box> boxes;
  if (FT_Init_FreeType(&library) || !TLStandInFindFontFile("DejaVu Sans", "Book", path, sizeof path) ||
      FT_New_Face(library, path, 0, &face)) {
    ADD_FAILURE() << "no DejaVu Sans";
    if (library) FT_Done_FreeType(library);
    return boxes;
  }
  const double k = kSize / face->units_per_EM;
  const double across = (-face->descender - face->ascender) / 2.0 * k;
  double pen = 0;
  for (const char* c = kText; *c; ++c) {
    EXPECT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, static_cast<FT_ULong>(*c)), FT_LOAD_NO_SCALE), 0);
    const FT_Glyph_Metrics& m = face->glyph->metrics;
    const double w = m.width * k, h = m.height * k;
    if (writing == "vertical") {
      const double left = kTopX + m.vertBearingX * k, top = kTopY + pen + m.vertBearingY * k;
      boxes.push_back({left, top, left + w, top + h});
      pen += m.vertAdvance * k;
    } else {
      // The glyph's up points to the right of the page, its baseline runs down.
      const double baseline = kTopX + (writing == "rotated" ? across : 0);
      const double top = kTopY + pen + m.horiBearingX * k;
      boxes.push_back({baseline + m.horiBearingY * k - h, top, baseline + m.horiBearingY * k, top + w});
      pen += m.horiAdvance * k;
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return boxes;
}

Image Render(const TempFolder& dir, const std::string& writing) {
  const std::string flags = writing == "vertical" ? R"(, "vertical": true)"
                            : writing == "rotated" ? R"(, "rotated": true, "vertical": true)"
                                                   : R"(, "vertical": false)";
  dir.Write(writing + ".json", R"({"project": "P", "items": [
    {"id": "bg", "type": "solid", "width": 200, "height": 200, "color": "#808080"},
    {"id": "c", "type": "composition", "name": "C", "width": 200, "height": 200, "frame_rate": 10, "duration": 0.1,
     "background": "#ffffff", "layers": [
       {"source": "bg", "effects": [{"match_name": "KRVN Path Text", "name": "Path Text",
          "params": {"text": ")" + std::string(kText) + R"(", "size": 40, "mode": "fill", "fill": "#000000",
                     "path": [[100, 20], [100, 190]])" + flags + "}}]}]}]}");
  const auto r = RunProgram(TESSARY_PATH, {"render", dir.File(writing + ".json"), "--frame", "0", "-o",
                                           dir.File(writing + ".png")},
                            {}, dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  Image image;
  std::string error;
  EXPECT_TRUE(tessary::render::ReadPng(dir.File(writing + ".png"), &image, &error)) << error;
  return image;
}

// A pixel more than half covered by the black text.
bool Ink(const Image& image, int32_t x, int32_t y) { return ((image.Pixel(x, y) >> 8) & 0xFF) < 128; }

class PathTextWriting : public ::testing::TestWithParam<const char*> {};

TEST_P(PathTextWriting, EachCharacterStandsWhereItsMetricsPlaceIt) {
  const std::string writing = GetParam();
  TempFolder dir;
  const Image image = Render(dir, writing);
  const std::vector<Box> boxes = ExpectedBoxes(writing);
  ASSERT_EQ(boxes.size(), 3u);
  ASSERT_EQ(image.width, 200);
  // A pixel is inked when more than half of it is covered: its edges are within a pixel of the
  // glyph's, and anti-aliasing may stretch that by a fraction more.
  constexpr double kSlack = 1.5;
  size_t outside = 0;
  std::vector<Box> ink(boxes.size(), Box{1e9, 1e9, -1e9, -1e9});
  for (int32_t y = 0; y < image.height; ++y)
    for (int32_t x = 0; x < image.width; ++x) {
      if (!Ink(image, x, y)) continue;
      bool in_any = false;
      for (size_t i = 0; i < boxes.size(); ++i) {
        const Box& b = boxes[i];
        if (x + 1 < b.left - kSlack || x > b.right + kSlack || y + 1 < b.top - kSlack || y > b.bottom + kSlack) continue;
        in_any = true;
        ink[i] = {std::min(ink[i].left, double(x)), std::min(ink[i].top, double(y)),
                  std::max(ink[i].right, double(x + 1)), std::max(ink[i].bottom, double(y + 1))};
      }
      if (!in_any) ++outside;
    }
  EXPECT_EQ(outside, 0u) << "inked pixels outside every character's box";
  for (size_t i = 0; i < boxes.size(); ++i) {
    SCOPED_TRACE("character " + std::to_string(i));
    EXPECT_NEAR(ink[i].left, boxes[i].left, kSlack);
    EXPECT_NEAR(ink[i].top, boxes[i].top, kSlack);
    EXPECT_NEAR(ink[i].right, boxes[i].right, kSlack);
    EXPECT_NEAR(ink[i].bottom, boxes[i].bottom, kSlack);
  }
}

INSTANTIATE_TEST_SUITE_P(Writings, PathTextWriting, ::testing::Values("horizontal", "vertical", "rotated"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace pelagon::testing
