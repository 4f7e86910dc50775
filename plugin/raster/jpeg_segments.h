// Splitting a JPEG file into the two blocks an SWF JPEG bitmap carries: the encoding tables
// (quantisation and Huffman segments between a start and an end of image) and the image itself
// (everything else, without the tables, application segments and comments).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pelagon {

struct JpegStreamBlocks {
  std::vector<uint8_t> tables;  // FF D8, the DQT/DHT segments in file order, FF D9
  std::vector<uint8_t> image;   // the file less tables, APPn and COM segments
};

enum class JpegSplitStatus : int32_t {
  kOk = 0,
  kEmpty,               // fewer than the two bytes of a start of image
  kTruncatedLength,     // a marker with a length field runs into the end of the data
  kBadLength,           // a length below 2 (it counts its own two bytes)
  kSegmentPastEnd,      // the length says more bytes than the data has
};

// Never reads outside jpeg[0, count); on an error `out` is left empty.
JpegSplitStatus SplitJpegSegments(const uint8_t* jpeg, size_t count, JpegStreamBlocks& out);

// The LStr index of the text that describes a failed split (the empty text 34 for kOk).
int32_t JpegSplitStatusLStr(JpegSplitStatus status);

}  // namespace pelagon
