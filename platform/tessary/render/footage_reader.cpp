#include "platform/tessary/render/footage_reader.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "platform/tessary/gp_suites.h"
#include "platform/tessary/model/media_probe.h"

namespace tessary::render {
namespace {

struct JpegErrorExit {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void OnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrorExit*>(info->err)->jump, 1); }

// What a viewer without a colour profile shows of red, green or blue under ink on white paper: the
// share that the colour's own ink leaves (255 - cyan for red, and so on) times the share that the
// black leaves, rounded.
uint8_t Covered(uint32_t paper_left, uint32_t black_left) {
  return static_cast<uint8_t>((paper_left * black_left + 127) / 255);
}

cairo_surface_t* ReadJpeg(const std::string& path, std::string* why) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return nullptr;
  jpeg_decompress_struct info;
  JpegErrorExit error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnJpegError;
  // Set before the jump point: a libjpeg error jumps back over everything made after it.
  cairo_surface_t* volatile surface = nullptr;
  std::vector<uint8_t> row;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    if (surface) cairo_surface_destroy(surface);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  // The size the decoder reads is the one that counts: a file changed since it was probed, or one
  // the probe read otherwise, is refused before its pixels are allocated.
  if (!model::ImageSizeProblem(info.image_width, info.image_height).empty()) longjmp(error.jump, 1);
  if (info.jpeg_color_space == JCS_UNKNOWN) {
    if (why)
      *why = "it is a JPEG image of " + std::to_string(info.num_components) +
             " colour components, which the host does not read (it reads grey, RGB, YCbCr, CMYK and YCCK JPEG images)";
    longjmp(error.jump, 1);
  }
  // libjpeg turns YCCK into CMYK but CMYK into nothing else: the colour is worked out below.
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  // A file with the APP14 colour-transform marker stores each ink as 255 minus its amount, as the
  // usual writers of CMYK JPEGs do (and every YCCK file carries that marker); one without stores
  // the amounts themselves. (saw_Adobe_marker is libjpeg's name for having read that marker.)
  const bool inverted = cmyk && info.saw_Adobe_marker;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&info);
  surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(info.output_width),
                                       static_cast<int>(info.output_height));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) longjmp(error.jump, 1);
  cairo_surface_flush(surface);
  const size_t components = cmyk ? 4 : 3;
  row.resize(static_cast<size_t>(info.output_width) * components);
  uint8_t* base = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row.data()};
    const JDIMENSION y = info.output_scanline;
    jpeg_read_scanlines(&info, rows, 1);
    auto* out = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * stride);
    for (JDIMENSION x = 0; x < info.output_width; ++x) {
      const uint8_t* p = &row[x * components];
      uint32_t r = p[0], g = p[1], b = p[2];
      if (cmyk) {
        // What the paper keeps of each ink's colour, and of all three under the black.
        const auto left = [inverted](uint8_t sample) -> uint32_t { return inverted ? sample : 255u - sample; };
        const uint32_t black_left = left(p[3]);
        r = Covered(left(p[0]), black_left);
        g = Covered(left(p[1]), black_left);
        b = Covered(left(p[2]), black_left);
      }
      out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(surface);
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  return surface;
}

// A PNG file as Cairo reads it, its header checked as it passes: signature (8 bytes), the header
// chunk's length (4) and type (4), width (4) and height (4), all read before Cairo allocates the
// pixels.
struct PngSource {
  std::FILE* file;
  unsigned char head[24];
  size_t read = 0;
};

uint32_t BigEndian32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

cairo_status_t ReadPngBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* source = static_cast<PngSource*>(closure);
  if (std::fread(data, 1, length, source->file) != length) return CAIRO_STATUS_READ_ERROR;
  if (source->read >= sizeof source->head) return CAIRO_STATUS_SUCCESS;
  const size_t n = std::min<size_t>(length, sizeof source->head - source->read);
  std::memcpy(source->head + source->read, data, n);
  source->read += n;
  if (source->read < sizeof source->head) return CAIRO_STATUS_SUCCESS;
  const unsigned char* h = source->head;
  if (std::memcmp(h + 12, "IHDR", 4) != 0 || !model::ImageSizeProblem(BigEndian32(h + 16), BigEndian32(h + 20)).empty())
    return CAIRO_STATUS_READ_ERROR;
  return CAIRO_STATUS_SUCCESS;
}

cairo_surface_t* ReadPng(const std::string& path) {
  PngSource source{std::fopen(path.c_str(), "rb"), {}};
  if (!source.file) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadPngBytes, &source);
  std::fclose(source.file);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return surface;
}

}  // namespace

cairo_surface_t* ReadFootageSurface(const std::string& path, uint32_t file_type, std::string* why) {
  if (why) why->clear();
  return file_type == QXGP_FileType_JPEG ? ReadJpeg(path, why) : ReadPng(path);
}

}  // namespace tessary::render
