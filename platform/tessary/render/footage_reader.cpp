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

cairo_surface_t* ReadJpeg(const std::string& path) {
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
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(info.output_width),
                                       static_cast<int>(info.output_height));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) longjmp(error.jump, 1);
  cairo_surface_flush(surface);
  row.resize(static_cast<size_t>(info.output_width) * 3);
  uint8_t* base = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row.data()};
    const JDIMENSION y = info.output_scanline;
    jpeg_read_scanlines(&info, rows, 1);
    auto* out = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * stride);
    for (JDIMENSION x = 0; x < info.output_width; ++x) {
      out[x] = 0xFF000000u | (uint32_t{row[x * 3]} << 16) | (uint32_t{row[x * 3 + 1]} << 8) | row[x * 3 + 2];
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

cairo_surface_t* ReadFootageSurface(const std::string& path, uint32_t file_type) {
  return file_type == QXGP_FileType_JPEG ? ReadJpeg(path) : ReadPng(path);
}

}  // namespace tessary::render
