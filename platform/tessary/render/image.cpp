/*
 * Moves frames between the premultiplied in-memory layout and PNG files, and flattens them over a
 * colour, with Cairo doing the pixel work. For flattening and writing, a Cairo surface lies
 * directly over a copy's pixel vector, which must therefore outlive the surface and not be resized
 * meanwhile. Writing goes through a replacement file in the order begin, write, flush, close,
 * commit, and a failure after the begin step discards it. Reading copies the pixels out before its
 * surfaces are destroyed.
 */
#include "platform/tessary/render/image.h"

#include <cairo.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files/replacing_file.h"

namespace tessary::render {

// x and y must lie inside the image, as they are not checked here. memcpy reads the word without
// needing the byte buffer to be aligned; at stride 400, pixel (3, 2) starts at byte 812.
uint32_t Image::Pixel(int32_t x, int32_t y) const {
  uint32_t word = 0;
  std::memcpy(&word, pixels.data() + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, 4);
  return word;
}

Image FlattenOver(const Image& image, double red, double green, double blue) {
  Image out = image;
  if (image.pixels.empty()) return out;
  cairo_surface_t* target = cairo_image_surface_create_for_data(out.pixels.data(), CAIRO_FORMAT_ARGB32, out.width,
                                                                out.height, out.stride);
  cairo_t* c = cairo_create(target);
  // DEST_OVER puts the colour beneath what is there, weighted by the share alpha leaves:
  // 0x80800000 over white becomes 0xFFFF7F7F.
  cairo_set_operator(c, CAIRO_OPERATOR_DEST_OVER);
  cairo_set_source_rgb(c, red, green, blue);
  cairo_paint(c);
  cairo_destroy(c);
  cairo_surface_flush(target);
  cairo_surface_destroy(target);
  return out;
}

namespace {

struct PngSink {
  std::FILE* file;
  int error;  // the first failed write's errno value
};

cairo_status_t WritePngBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* sink = static_cast<PngSink*>(closure);
  // fwrite need not set errno, so it is zeroed first, which keeps a stale value from being
  // reported; EIO stands in when it is still 0 after a short write.
  errno = 0;
  if (std::fwrite(data, 1, length, sink->file) == length) return CAIRO_STATUS_SUCCESS;
  sink->error = errno ? errno : EIO;
  return CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

bool WritePng(const Image& image, const std::string& path, std::string* error) {
  auto failed = [&](const char* verb, int reason) {
    if (error) *error = std::string(verb) + " \"" + path + "\": " + files::ReasonText(reason);
    return false;
  };
  files::Replacement replacement;
  if (const int e = files::BeginReplacement(path, &replacement)) return failed("cannot create", e);
  std::FILE* file = std::fopen(replacement.Written().c_str(), "wb");
  if (!file) {
    const int e = errno;
    files::DiscardReplacement(replacement);
    return failed("cannot create", e);
  }
  Image copy = image;  // Cairo wants writable data even to read it
  cairo_surface_t* surface =
      copy.pixels.empty()
          ? cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0)
          : cairo_image_surface_create_for_data(copy.pixels.data(), CAIRO_FORMAT_ARGB32, copy.width, copy.height,
                                                copy.stride);
  PngSink sink{file, 0};
  const cairo_status_t status = cairo_surface_write_to_png_stream(surface, WritePngBytes, &sink);
  cairo_surface_destroy(surface);
  // Buffered bytes may fail only now, for instance on a full disk, so both results count before
  // the commit. An error already noted is kept as the first cause.
  if (std::fflush(file) != 0 && sink.error == 0) sink.error = errno;
  if (std::fclose(file) != 0 && sink.error == 0) sink.error = errno;
  // Cairo failed with no system error behind it, so its own status text becomes the reason.
  if (status != CAIRO_STATUS_SUCCESS && sink.error == 0) {
    files::DiscardReplacement(replacement);
    if (error) *error = "cannot write \"" + path + "\": " + cairo_status_to_string(status);
    return false;
  }
  if (sink.error != 0) {
    files::DiscardReplacement(replacement);
    return failed("cannot write", sink.error);
  }
  if (const int e = files::CommitReplacement(replacement)) {
    files::DiscardReplacement(replacement);
    return failed("cannot put in place", e);
  }
  return true;
}

bool ReadPng(const std::string& path, Image* image, std::string* error) {
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  const cairo_status_t status = cairo_surface_status(surface);
  if (status != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_format(surface) == CAIRO_FORMAT_INVALID) {
    // A failed read still yields a surface object that has to be destroyed; its status was taken
    // beforehand.
    cairo_surface_destroy(surface);
    if (error) *error = "cannot read " + path + ": " + cairo_status_to_string(status);
    return false;
  }
  // Every format Cairo gives a PNG is drawn into ARGB32, so callers see one layout.
  cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(surface),
                                                     cairo_image_surface_get_height(surface));
  cairo_t* c = cairo_create(argb);
  cairo_set_source_surface(c, surface, 0, 0);
  // SOURCE replaces the target's pixels, alpha included, rather than blending over them.
  cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
  cairo_paint(c);
  cairo_destroy(c);
  cairo_surface_flush(argb);
  image->width = cairo_image_surface_get_width(argb);
  image->height = cairo_image_surface_get_height(argb);
  image->stride = cairo_image_surface_get_stride(argb);
  const uint8_t* data = cairo_image_surface_get_data(argb);
  image->pixels.assign(data, data + static_cast<size_t>(image->stride) * image->height);
  cairo_surface_destroy(argb);
  cairo_surface_destroy(surface);
  return true;
}

}  // namespace tessary::render
