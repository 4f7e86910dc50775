/*
 * Encodes a frame through libjpeg from RGB rows, one scanline at a time. Errors inside libjpeg
 * leave through OnError, which formats the message and jumps back into WriteJpeg, where the
 * encoder is released and the partial file removed. The setup calls depend on their order:
 * defaults come before quality and sampling, which they would otherwise overwrite, and the markers
 * go between the start and the first scanline.
 */
#include "platform/tessary/render/jpeg_writer.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace tessary::render {
namespace {

struct ErrorExit {
  // Must stay the first member: OnError casts libjpeg's pointer to it back to the whole struct.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info) {
  auto* error = reinterpret_cast<ErrorExit*>(info->err);
  (*info->err->format_message)(info, error->message);
  // libjpeg requires that error_exit does not return to it.
  std::longjmp(error->jump, 1);
}

// The embedded zero byte belongs to the segment: sizeof minus 1 counts all 20 bytes, where strlen
// would stop at 7.
const char kAppSegment[] = "Tessary\0frame render";
const char kComment[] = "Written by the Tessary JPEG file-format module";

}  // namespace

// Clamps first, then maps 0..10 linearly to 10..100: 5 gives 55, and 12 gives 100.
int32_t LibjpegQuality(int32_t host_quality) { return 10 + 9 * std::clamp(host_quality, 0, 10); }

bool WriteJpeg(const Image& image, int32_t quality, const std::string& path, std::string* error) {
  if (image.width <= 0 || image.height <= 0 || image.pixels.size() < static_cast<size_t>(image.stride) * image.height) {
    if (error) *error = "cannot write an empty frame as JPEG";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    if (error) *error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  jpeg_compress_struct info;
  ErrorExit exit_state;
  // Made before the jump point: an error jumps back over everything after it.
  std::vector<uint8_t> row(static_cast<size_t>(image.width) * 3);
  info.err = jpeg_std_error(&exit_state.manager);
  exit_state.manager.error_exit = OnError;
  if (setjmp(exit_state.jump)) {
    jpeg_destroy_compress(&info);
    std::fclose(file);
    std::remove(path.c_str());
    if (error) *error = std::string("JPEG error: ") + exit_state.message;
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, LibjpegQuality(quality), TRUE);
  // Full-resolution colour: rendered frames have hard coloured edges that halved chroma smears.
  info.comp_info[0].h_samp_factor = 1;
  // The defaults are 2x2 for luma and 1x1 for chroma, so lowering luma alone makes all three
  // equal.
  info.comp_info[0].v_samp_factor = 1;
  jpeg_start_compress(&info, TRUE);
  jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(kAppSegment), sizeof kAppSegment - 1);
  jpeg_write_marker(&info, JPEG_COM, reinterpret_cast<const JOCTET*>(kComment), sizeof kComment - 1);
  while (info.next_scanline < info.image_height) {
    for (int32_t x = 0; x < image.width; ++x) {
      // Alpha is dropped while the colour stays premultiplied, so the frame looks as if laid over
      // black: 0x80808080 is written as grey 128.
      const uint32_t p = image.Pixel(x, static_cast<int32_t>(info.next_scanline));
      row[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(p >> 16);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(p >> 8);
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>(p);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // Two separate statements, so that the file is closed even when the flush fails.
  const bool flushed = std::fflush(file) == 0;
  const bool closed = std::fclose(file) == 0;
  if (!flushed || !closed) {
    std::remove(path.c_str());
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace tessary::render
