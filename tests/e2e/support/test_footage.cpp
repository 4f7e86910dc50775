/*
 * Makes the pictures that footage tests import and checks the colours that come out. WriteJpeg
 * encodes samples from a callback, which can look up kInkPatches through InkPatchAt; ExpectColour
 * can then test a decoded picture at the patch centres. FlatImage builds its picture in memory, in
 * the same channel order that ExpectColour unpacks.
 */
#include "tests/e2e/support/test_footage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace pelagon::testing {

const InkPatch kInkPatches[4] = {
    {{0, 255, 255, 0}, {255, 0, 0}},      // magenta and yellow: red
    {{255, 0, 0, 128}, {0, 127, 127}},    // cyan under half black: 255 x 127 / 255
    {{64, 128, 192, 0}, {191, 127, 63}},  // no black: the paper's share of each
    {{51, 102, 0, 51}, {163, 122, 204}},  // 204 x 204 / 255 = 163.2, 153 x 204 / 255 = 122.4, 204
};

// Patches are numbered row by row: (20, 5) lies in patch 1 and (5, 20) in patch 2. The centre
// functions are the inverse, so patch 3 gives (24, 24), well away from the edges where JPEG could
// blend neighbours.
int InkPatchAt(int x, int y) { return (y >= 16 ? 2 : 0) + (x >= 16 ? 1 : 0); }
int InkPatchCentreX(int n) { return n % 2 * 16 + 8; }
int InkPatchCentreY(int n) { return n / 2 * 16 + 8; }

tessary::render::Image FlatImage(int side, const Rgb& colour) {
  tessary::render::Image image;
  image.width = image.height = side;
  image.stride = side * 4;
  image.pixels.resize(static_cast<size_t>(image.stride) * side);
  // Each channel must be within 0 to 255, since a larger value would spill into the next one.
  const uint32_t word = 0xFF000000u | static_cast<uint32_t>(colour.r) << 16 | static_cast<uint32_t>(colour.g) << 8 |
                        static_cast<uint32_t>(colour.b);
  for (size_t i = 0; i < image.pixels.size(); i += 4) std::memcpy(&image.pixels[i], &word, 4);
  return image;
}

void ExpectColour(const tessary::render::Image& image, int x, int y, const Rgb& want, int tolerance) {
  // A failed ASSERT returns from this function before the pixel is read, but the calling test goes
  // on.
  ASSERT_GT(image.width, x);
  ASSERT_GT(image.height, y);
  const uint32_t p = image.Pixel(x, y);
  EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), want.r, tolerance) << "at " << x << ", " << y;
  EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), want.g, tolerance) << "at " << x << ", " << y;
  EXPECT_NEAR(static_cast<int>(p & 0xFF), want.b, tolerance) << "at " << x << ", " << y;
}

bool WriteJpeg(const std::string& path, int width, int height, const JpegLayout& layout,
               const std::function<uint8_t(int, int, int)>& sample, std::string* why) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    *why = "cannot create " + path;
    return false;
  }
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
  // The order matters: the defaults depend on in_color_space, and setting the stored colour space
  // resets both the Adobe marker and the sampling factors, so these are adjusted only afterwards.
  jpeg_set_colorspace(&info, layout.stored);
  info.write_Adobe_marker = layout.app14_marker ? TRUE : FALSE;
  jpeg_set_quality(&info, 100, TRUE);
  for (int c = 0; c < info.num_components && layout.stored != JCS_YCCK; ++c)
    info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(width * layout.components));
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < layout.components; ++c) row[static_cast<size_t>(x * layout.components + c)] = sample(x, y, c);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // Closing flushes the buffered bytes, so a full disk may show up only here.
  const bool closed = std::fclose(file) == 0;
  if (!closed) *why = "cannot write " + path;
  return closed;
}

}  // namespace pelagon::testing
