// Footage of the kinds users bring, through `tessary render` and `tessary export`: CMYK and YCCK
// JPEG files shown as a viewer shows them, a still sequence that mixes PNG and JPEG files, and a
// JPEG the host does not read named for what it is. The JPEG files are written here with
// libjpeg; the colours expected are worked out by hand from the inks.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "platform/tessary/render/image.h"
#include "tests/app/support/run_program.h"

namespace pelagon::testing {
namespace {

using tessary::render::Image;
using tessary::testing::ProgramResult;
using tessary::testing::RunProgram;
using tessary::testing::TempFolder;

struct JpegLayout {
  int components;
  J_COLOR_SPACE given;    // what the samples below are
  J_COLOR_SPACE stored;   // what the file holds
  bool adobe_marker;
};

// A JPEG of the highest quality, without chroma subsampling where libjpeg lets us choose;
// sample(x, y, c) gives each component.
void WriteJpeg(const std::string& path, int width, int height, const JpegLayout& layout,
               const std::function<uint8_t(int, int, int)>& sample) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = layout.components;
  info.in_color_space = layout.given;
  jpeg_set_defaults(&info);
  jpeg_set_colorspace(&info, layout.stored);
  info.write_Adobe_marker = layout.adobe_marker ? TRUE : FALSE;
  jpeg_set_quality(&info, 100, TRUE);
  for (int c = 0; c < info.num_components && layout.stored != JCS_YCCK; ++c)
    info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(width * layout.components));
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < layout.components; ++c) row[static_cast<size_t>(x * layout.components + c)] = sample(x, y, c);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(file);
}

std::string Project(const std::string& footage, int width, int height) {
  return R"({"project": "Kinds", "items": [)" + footage + R"(,
    {"id": "c", "type": "composition", "name": "C", "width": )" + std::to_string(width) + R"(, "height": )" +
         std::to_string(height) + R"(, "frame_rate": 15, "duration": 1, "background": "#000000",
     "layers": [{"source": "f", "transform": {"anchor": [0, 0], "position": [0, 0]}}]}]})";
}

Image Render(const TempFolder& dir, int frame) {
  const std::string png = "frame" + std::to_string(frame) + ".png";
  const ProgramResult r =
      RunProgram(TESSARY_PATH, {"render", "p.json", "--frame", std::to_string(frame), "-o", png}, {}, dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");  // nothing drawn otherwise than the host draws it
  Image image;
  std::string error;
  EXPECT_TRUE(tessary::render::ReadPng(dir.File(png), &image, &error)) << error;
  return image;
}

ProgramResult Export(const TempFolder& dir) {
  return RunProgram(TESSARY_PATH, {"export", "p.json", "-o", "out/m.swf", "--prefs", dir.File("prefs.ini"), "--quiet"},
                    {}, dir.path());
}

struct Rgb {
  int r, g, b;
};

void ExpectColour(const Image& image, int x, int y, const Rgb& want) {
  ASSERT_GT(image.width, x);
  ASSERT_GT(image.height, y);
  const uint32_t p = image.Pixel(x, y);
  // JPEG at the highest quality keeps a flat block within a step or two.
  EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), want.r, 3) << "at " << x << ", " << y;
  EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), want.g, 3) << "at " << x << ", " << y;
  EXPECT_NEAR(static_cast<int>(p & 0xFF), want.b, 3) << "at " << x << ", " << y;
}

// Four flat quadrants of 16 x 16 pixels (whole blocks, also for YCCK's subsampled planes), each
// of one ink mix (amounts, 0 none, 255 full), and the colour of ink on white paper worked out by
// hand: red = (255 - C) x (255 - K) / 255, rounded, and so on.
struct Patch {
  uint8_t ink[4];  // C, M, Y, K
  Rgb shown;
};
const Patch kPatches[4] = {
    {{0, 255, 255, 0}, {255, 0, 0}},       // magenta and yellow: red
    {{255, 0, 0, 128}, {0, 127, 127}},     // cyan under half black: 255 x 127 / 255
    {{64, 128, 192, 0}, {191, 127, 63}},   // no black: the paper's share of each
    {{51, 102, 0, 51}, {163, 122, 204}},   // 204 x 204 / 255 = 163.2, 153 x 204 / 255 = 122.4, 204
};
int PatchAt(int x, int y) { return (y >= 16 ? 2 : 0) + (x >= 16 ? 1 : 0); }

TEST(FootageKinds, CmykAndYcckJpegsShowAsInkOnPaper) {
  const struct {
    const char* what;
    J_COLOR_SPACE stored;
    bool adobe_marker;  // with it each ink is stored as 255 minus its amount
  } cases[] = {
      {"CMYK with Adobe's marker, inks inverted", JCS_CMYK, true},
      {"YCCK (always with Adobe's marker)", JCS_YCCK, true},
      {"CMYK without the marker, inks as they are", JCS_CMYK, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    WriteJpeg(dir.File("ink.jpg"), 32, 32, {4, JCS_CMYK, c.stored, c.adobe_marker}, [&](int x, int y, int k) {
      const uint8_t amount = kPatches[PatchAt(x, y)].ink[k];
      return static_cast<uint8_t>(c.adobe_marker ? 255 - amount : amount);
    });
    dir.Write("p.json", Project(R"({"id": "f", "type": "image", "file": "ink.jpg"})", 32, 32));
    const Image image = Render(dir, 0);
    for (int quadrant = 0; quadrant < 4; ++quadrant)
      ExpectColour(image, quadrant % 2 * 16 + 8, quadrant / 2 * 16 + 8, kPatches[quadrant].shown);
    const ProgramResult exported = Export(dir);
    EXPECT_EQ(exported.exit_code, 0) << exported.err;
  }
}

TEST(FootageKinds, AStillSequenceReadsEachFileByItsOwnKind) {
  TempFolder dir;
  Image red;
  red.width = red.height = 16;
  red.stride = 64;
  red.pixels.assign(16 * 64, 0);
  for (size_t i = 0; i < red.pixels.size(); i += 4) red.pixels[i + 2] = red.pixels[i + 3] = 0xFF;  // B G R A in memory
  std::filesystem::create_directory(dir.File("seq"));
  std::string error;
  ASSERT_TRUE(tessary::render::WritePng(red, dir.File("seq/0.png"), &error)) << error;
  WriteJpeg(dir.File("seq/1.jpg"), 16, 16, {3, JCS_RGB, JCS_YCbCr, false},
            [](int, int, int c) { return static_cast<uint8_t>(c == 2 ? 255 : 0); });
  dir.Write("p.json", Project(R"({"id": "f", "type": "still_sequence", "files": ["seq/0.png", "seq/1.jpg", "seq/0.png"],
                                  "frame_rate": 15})",
                              16, 16));
  ExpectColour(Render(dir, 0), 8, 8, {255, 0, 0});
  ExpectColour(Render(dir, 1), 8, 8, {0, 0, 255});
  ExpectColour(Render(dir, 2), 8, 8, {255, 0, 0});
  const ProgramResult exported = Export(dir);
  EXPECT_EQ(exported.exit_code, 0) << exported.err;
}

// libjpeg writes JPEGs of any component count; the host reads those of 1, 3 and 4.
TEST(FootageKinds, AJpegOfAnotherColourLayoutIsNamedForWhatItIs) {
  TempFolder dir;
  WriteJpeg(dir.File("two.jpg"), 16, 16, {2, JCS_UNKNOWN, JCS_UNKNOWN, false},
            [](int x, int, int c) { return static_cast<uint8_t>(c == 0 ? x * 16 : 128); });
  dir.Write("p.json", Project(R"({"id": "f", "type": "image", "file": "two.jpg"})", 16, 16));
  const ProgramResult exported = Export(dir);
  EXPECT_EQ(exported.exit_code, 1);
  EXPECT_NE(exported.err.find("tessary: The footage file \"two.jpg\" cannot be read: it is a JPEG image of 2 colour "
                              "components, which the host does not read (it reads grey, RGB, YCbCr, CMYK and YCCK "
                              "JPEG images).\n"),
            std::string::npos)
      << exported.err;
}

}  // namespace
}  // namespace pelagon::testing
