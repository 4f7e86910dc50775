/*
 * Prepares the parts of a SWF JPEG bitmap: an 8-bit alpha plane taken from a host pixel world, and
 * a JPEG stream split into tables and image. SplitJpegStream joins them in a bitmap made by the
 * frame, with the alpha compressed by zlib. On failure it returns 1, sets the message and leaves
 * the bitmap pointer null.
 */
#include "plugin/raster/jpeg_bitmap.h"

#include <zlib.h>

#include <cmath>

#include "plugin/localized_strings.h"
#include "plugin/raster/jpeg_segments.h"
#include "swf/model/bitmap.h"
#include "swf/model/frame.h"

namespace pelagon {

std::vector<uint8_t> ExtractAlphaPlane(const PX_World& world) {
  const auto* base = static_cast<const uint8_t*>(PXp_GetPixBaseAddr(&world));
  if (!base || world.width <= 0 || world.height <= 0) return {};
  std::vector<uint8_t> alpha(static_cast<size_t>(world.width) * world.height);
  bool opaque = true;
  size_t n = 0;
  for (int32_t y = 0; y < world.height; ++y) {
    // Rows start row_bytes apart, which need not equal width * 4; the alpha is the first byte of
    // each 4-byte pixel.
    const uint8_t* row = base + static_cast<ptrdiff_t>(y) * world.row_bytes;
    for (int32_t x = 0; x < world.width; ++x) {
      alpha[n] = row[static_cast<size_t>(x) * 4];
      opaque &= alpha[n] == 255;
      ++n;
    }
  }
  // A fully opaque picture gives the same empty plane as an empty world, and SplitJpegStream then
  // sets no alpha data.
  if (opaque) alpha.clear();
  return alpha;
}

int32_t SplitJpegStream(const uint8_t* jpeg, size_t count, const std::vector<uint8_t>& alpha, SwfFrame* frame,
                        SwfJPEGBitmap** bitmap, std::string* message) {
  *bitmap = nullptr;
  JpegStreamBlocks blocks;
  const JpegSplitStatus status = SplitJpegSegments(jpeg, count, blocks);
  if (status != JpegSplitStatus::kOk) {
    char text[384];
    Q_SubString(text, sizeof text, LStr(198), LStr(JpegSplitStatusLStr(status)));
    *message = text;
    return 1;
  }
  if (blocks.image.size() > UINT32_MAX || blocks.tables.size() > UINT32_MAX || alpha.size() > UINT32_MAX) {
    *message = LStr(203);
    return 1;
  }
  SwfJPEGBitmap* made = frame->NewJPEGBitmap();
  made->Use();
  made->SetImageData(blocks.image.data(), static_cast<uint32_t>(blocks.image.size()));
  made->SetTableData(blocks.tables.data(), static_cast<uint32_t>(blocks.tables.size()));
  if (!alpha.empty()) {
    // zlib's own bound: enough for any input, where a fixed percentage margin is not.
    uLongf size = compressBound(static_cast<uLong>(alpha.size()));
    std::vector<uint8_t> packed(size);
    // size goes in as the buffer's capacity and comes back as the compressed length.
    const int z = compress2(packed.data(), &size, alpha.data(), static_cast<uLong>(alpha.size()), 9);
    if (z != Z_OK) {
      *message = LStr(z == Z_MEM_ERROR || z == Z_BUF_ERROR ? 13 : 14);
      return 1;
    }
    made->SetAlphaData(packed.data(), static_cast<uint32_t>(size));
  }
  *bitmap = made;
  return 0;
}

}  // namespace pelagon
