#include "plugin/raster/jpeg_segments.h"

namespace pelagon {
namespace {

struct Segment {
  size_t start;   // offset of the marker's first byte
  size_t length;  // marker, length field and body
};

uint16_t BigEndian16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// Markers that stand alone (no length field): start and end of image, the restart markers
// inside entropy-coded data, and TEM.
bool IsStandAlone(uint16_t marker) {
  return marker == 0xFFD8 || marker == 0xFFD9 || (marker >= 0xFFD0 && marker <= 0xFFD7) || marker == 0xFF01;
}

bool IsTable(uint16_t marker) { return marker == 0xFFDB || marker == 0xFFC4; }

// Application segments, the reserved ones and comments hold nothing a player needs.
bool IsRemovable(uint16_t marker) { return marker >= 0xFFE0; }

}  // namespace

JpegSplitStatus SplitJpegSegments(const uint8_t* jpeg, size_t count, JpegStreamBlocks& out) {
  out.tables.clear();
  out.image.clear();
  if (jpeg == nullptr || count < 2) return JpegSplitStatus::kEmpty;

  std::vector<Segment> tables;
  std::vector<Segment> removed;
  size_t p = 0;
  while (p + 1 < count) {
    const uint16_t word = BigEndian16(jpeg + p);
    // Not a marker (entropy-coded data, a stuffed FF 00) or a fill byte before one: move on
    // by a single byte so that the marker after a fill byte is still seen.
    if ((word & 0xFF80) != 0xFF80 || word == 0xFFFF) {
      ++p;
      continue;
    }
    if (IsStandAlone(word)) {
      p += 2;
      continue;
    }
    if (p + 4 > count) return JpegSplitStatus::kTruncatedLength;
    const size_t length = BigEndian16(jpeg + p + 2);
    if (length < 2) return JpegSplitStatus::kBadLength;
    if (length > count - p - 2) return JpegSplitStatus::kSegmentPastEnd;
    const Segment segment{p, length + 2};
    if (IsTable(word)) {
      tables.push_back(segment);
      removed.push_back(segment);
    } else if (IsRemovable(word)) {
      removed.push_back(segment);
    }
    p += segment.length;
  }

  size_t table_total = 0;
  for (const Segment& s : tables) table_total += s.length;
  out.tables.reserve(table_total + 4);
  out.tables.push_back(0xFF);
  out.tables.push_back(0xD8);
  for (const Segment& s : tables) out.tables.insert(out.tables.end(), jpeg + s.start, jpeg + s.start + s.length);
  out.tables.push_back(0xFF);
  out.tables.push_back(0xD9);

  // The segments were found in file order and do not overlap, so the gaps between them are the image.
  out.image.reserve(count);
  size_t kept_from = 0;
  for (const Segment& s : removed) {
    out.image.insert(out.image.end(), jpeg + kept_from, jpeg + s.start);
    kept_from = s.start + s.length;
  }
  out.image.insert(out.image.end(), jpeg + kept_from, jpeg + count);
  return JpegSplitStatus::kOk;
}

int32_t JpegSplitStatusLStr(JpegSplitStatus status) {
  switch (status) {
    case JpegSplitStatus::kOk: break;
    case JpegSplitStatus::kEmpty: return 199;
    case JpegSplitStatus::kTruncatedLength: return 200;
    case JpegSplitStatus::kBadLength: return 201;
    case JpegSplitStatus::kSegmentPastEnd: return 202;
  }
  return 34;
}

}  // namespace pelagon
