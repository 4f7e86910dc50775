/*
 * Builds small JPEG files from hand-made segments and checks how SplitJpegSegments divides them
 * into a tables block and an image block. Seg makes one segment, Cat joins segments and raw bytes
 * into a file, and the expected blocks are joined from the same pieces, so the comparisons are
 * byte for byte. The malformed cases check the returned status and that both output blocks end up
 * empty.
 */
#include "plugin/raster/jpeg_segments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pelagon::JpegSplitStatus;
using pelagon::JpegStreamBlocks;
using pelagon::SplitJpegSegments;
using Bytes = std::vector<uint8_t>;

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts)
    for (uint8_t b : p) all.push_back(b);
  return all;
}

// A segment: marker, big-endian length (counting itself), body.
Bytes Seg(uint8_t marker, Bytes body) {
  // The length field counts its own two bytes but not the marker. A body of 4 bytes gives length
  // 6, written 00 06, and a segment of 8 bytes in all. Bodies must stay within 65533 bytes for the
  // length to fit its two bytes.
  const size_t length = body.size() + 2;
  Bytes s;
  s.reserve(length + 2);
  for (uint8_t b : {uint8_t{0xFF}, marker, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF)}) s.push_back(b);
  for (uint8_t b : body) s.push_back(b);
  return s;
}

const Bytes kSoi = {0xFF, 0xD8};
const Bytes kEoi = {0xFF, 0xD9};

TEST(JpegSegments, TablesInFileOrderAndImageWithoutTablesApplicationOrComment) {
  const Bytes app0 = Seg(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1});
  const Bytes app1 = Seg(0xE1, {'E', 'x', 'i', 'f', 0, 0});
  const Bytes com = Seg(0xFE, {'h', 'i'});
  const Bytes dqt0 = Seg(0xDB, {0x00, 1, 2, 3});
  const Bytes dqt1 = Seg(0xDB, {0x01, 4, 5, 6});
  const Bytes dht[] = {Seg(0xC4, {0x00, 7}), Seg(0xC4, {0x10, 8, 9}), Seg(0xC4, {0x01, 10}), Seg(0xC4, {0x11, 11, 12})};
  const Bytes sof = Seg(0xC0, {8, 0, 1, 0, 1, 1, 1, 0x11, 0});
  const Bytes dri = Seg(0xDD, {0, 4});
  const Bytes sos = Seg(0xDA, {1, 1, 0, 0, 63, 0});
  // Entropy data with a stuffed byte, a restart marker and a byte that looks like a marker
  // length: none of it may be taken for a segment.
  const Bytes data = {0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD0, 0xE1, 0xFF, 0xD7, 0x56};
  // Tables stand on both sides of the frame header, and a comment follows the last one, so the
  // splitter has to gather tables from separate places and drop segments between them.
  const Bytes file = Cat({kSoi, app0, app1, dqt0, dqt1, sof, dht[0], dht[1], dht[2], dht[3], com, dri, sos, data, kEoi});

  JpegStreamBlocks blocks;
  ASSERT_EQ(SplitJpegSegments(file.data(), file.size(), blocks), JpegSplitStatus::kOk);

  const Bytes tables = Cat({kSoi, dqt0, dqt1, dht[0], dht[1], dht[2], dht[3], kEoi});
  EXPECT_EQ(blocks.tables, tables);
  size_t table_sum = 0;
  for (const Bytes& t : {dqt0, dqt1, dht[0], dht[1], dht[2], dht[3]}) table_sum += t.size();
  // The two quantisation tables take 8 bytes each and the Huffman tables 6, 7, 6 and 7, which
  // makes 42. The start and end markers framing the block add 4, giving 46.
  EXPECT_EQ(blocks.tables.size(), table_sum + 4);
  EXPECT_EQ(blocks.image, Cat({kSoi, sof, dri, sos, data, kEoi}));
}

TEST(JpegSegments, FillBytesBeforeAMarkerDoNotHideIt) {
  const Bytes app0 = Seg(0xE0, {1, 2, 3});
  const Bytes file = Cat({kSoi, {0xFF, 0xFF}, app0, kEoi});
  JpegStreamBlocks blocks;
  ASSERT_EQ(SplitJpegSegments(file.data(), file.size(), blocks), JpegSplitStatus::kOk);
  // Only the application segment goes: the two fill bytes ahead of its marker stay in the image
  // block.
  EXPECT_EQ(blocks.image, Cat({kSoi, {0xFF, 0xFF}, kEoi}));
  EXPECT_EQ(blocks.tables, Cat({kSoi, kEoi}));
}

TEST(JpegSegments, MalformedDataIsAnErrorAndLeavesNoBlocks) {
  struct Case {
    const char* name;
    Bytes file;
    JpegSplitStatus status;
  };
  // A whole segment of 8 bytes. The case that cuts its last byte leaves 5 bytes from the length
  // field on where the length says 6, so the segment runs one byte past the end.
  const Bytes dqt = Seg(0xDB, {0, 1, 2, 3});
  const Case cases[] = {
      {"empty", {}, JpegSplitStatus::kEmpty},
      {"one byte", {0xFF}, JpegSplitStatus::kEmpty},
      {"marker at the end without its length", Cat({kSoi, {0xFF, 0xDB}}), JpegSplitStatus::kTruncatedLength},
      {"half a length", Cat({kSoi, {0xFF, 0xDB, 0x00}}), JpegSplitStatus::kTruncatedLength},
      {"length zero", Cat({kSoi, {0xFF, 0xE0, 0x00, 0x00}, kEoi}), JpegSplitStatus::kBadLength},
      {"length one", Cat({kSoi, {0xFF, 0xC4, 0x00, 0x01}, kEoi}), JpegSplitStatus::kBadLength},
      {"table past the end", Cat({kSoi, Bytes(dqt.begin(), dqt.end() - 1)}), JpegSplitStatus::kSegmentPastEnd},
      {"huge length", Cat({kSoi, {0xFF, 0xFE, 0xFF, 0xFF, 1, 2}}), JpegSplitStatus::kSegmentPastEnd},
  };
  for (const Case& c : cases) {
    JpegStreamBlocks blocks;
    // Both blocks start with old content, so the check below fails if an error return leaves them
    // untouched instead of emptying them.
    blocks.image = {1};
    blocks.tables = {2};
    EXPECT_EQ(SplitJpegSegments(c.file.data(), c.file.size(), blocks), c.status) << c.name;
    EXPECT_TRUE(blocks.image.empty() && blocks.tables.empty()) << c.name;
    EXPECT_NE(pelagon::JpegSplitStatusLStr(c.status), pelagon::JpegSplitStatusLStr(JpegSplitStatus::kOk)) << c.name;
  }
}

TEST(JpegSegments, SegmentEndingExactlyAtTheEndIsWhole) {
  // The length 4 reaches exactly the last byte of this 8-byte file, which guards the end check
  // against being one too strict. The file has no end marker: the image block then has none
  // either, while the tables block still gets its own.
  const Bytes file = Cat({kSoi, Seg(0xDB, {0, 9})});
  JpegStreamBlocks blocks;
  ASSERT_EQ(SplitJpegSegments(file.data(), file.size(), blocks), JpegSplitStatus::kOk);
  EXPECT_EQ(blocks.image, kSoi);
  EXPECT_EQ(blocks.tables, Cat({kSoi, Seg(0xDB, {0, 9}), kEoi}));
}

}  // namespace
