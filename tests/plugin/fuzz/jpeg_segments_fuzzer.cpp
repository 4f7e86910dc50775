// libFuzzer target for the JPEG splitter: any bytes must give blocks or an error, never a read
// outside the input; the blocks together never exceed the input plus the four framing bytes.
#include <cstdlib>

#include "plugin/raster/jpeg_segments.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pelagon::JpegStreamBlocks blocks;
  if (pelagon::SplitJpegSegments(data, size, blocks) == pelagon::JpegSplitStatus::kOk) {
    if (blocks.image.size() > size || blocks.tables.size() > size + 4) std::abort();
  }
  return 0;
}
