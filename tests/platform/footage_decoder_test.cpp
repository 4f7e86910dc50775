// The footage decoders read a file's size for themselves and refuse one beyond the image limits
// before they hold its pixels: what the loader probed may not be what is there when the frame is
// drawn. The files are whole and valid, made here byte by byte (a JPEG of flat grey blocks, a PNG
// of black rows), so that only the size can make a decoder refuse them.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/tessary/gp_suites.h"
#include "platform/tessary/render/footage_reader.h"
#include "tests/platform/support/media_files.h"

namespace tessary {
namespace {

using Bytes = std::vector<unsigned char>;

void Put(Bytes& v, uint32_t x, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) v.push_back(static_cast<unsigned char>(x >> (8 * i)));
}

void Segment(Bytes& v, unsigned char marker, const Bytes& body) {
  v.insert(v.end(), {0xFF, marker});
  Put(v, static_cast<uint32_t>(body.size() + 2), 2);
  v.insert(v.end(), body.begin(), body.end());
}

// Baseline, one component: every block's DC difference and its end of block have the one-bit code
// 0, so each block is two zero bits (mid grey).
Bytes GreyJpeg(uint32_t width, uint32_t height) {
  Bytes v = {0xFF, 0xD8};
  Bytes tables(65, 1);
  tables[0] = 0;
  Segment(v, 0xDB, tables);
  Bytes frame = {8};
  Put(frame, height, 2);
  Put(frame, width, 2);
  frame.insert(frame.end(), {1, 1, 0x11, 0});
  Segment(v, 0xC0, frame);
  for (const unsigned char table : {0x00, 0x10}) {
    Bytes huffman = {table, 1};
    huffman.resize(17, 0);
    huffman.push_back(0);  // the one symbol: DC category 0, or the end of block
    Segment(v, 0xC4, huffman);
  }
  Segment(v, 0xDA, {1, 1, 0x00, 0, 63, 0});
  const uint64_t bits = 2 * uint64_t{(width + 7) / 8} * ((height + 7) / 8);
  v.resize(v.size() + bits / 8, 0);
  if (bits % 8) v.push_back(static_cast<unsigned char>(0xFF >> (bits % 8)));  // padded with ones
  v.insert(v.end(), {0xFF, 0xD9});
  return v;
}

uint32_t Crc32(const unsigned char* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

void Chunk(Bytes& v, const char* type, const Bytes& data) {
  Put(v, static_cast<uint32_t>(data.size()), 4);
  const size_t start = v.size();
  v.insert(v.end(), type, type + 4);
  v.insert(v.end(), data.begin(), data.end());
  Put(v, Crc32(v.data() + start, v.size() - start), 4);
}

// Deflate's bits go from the low bit of each byte up; Huffman codes go in from their high bit.
struct BitWriter {
  Bytes bytes;
  int used = 8;
  void Bit(unsigned bit) {
    if (used == 8) {
      bytes.push_back(0);
      used = 0;
    }
    bytes.back() |= static_cast<unsigned char>(bit << used++);
  }
  void Code(unsigned code, int length) {
    for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1u);
  }
};

// 1-bit grey, every row filtered with none and black: zlib data of zeros in one block of the fixed
// codes, a literal zero and then copies of 258 bytes from one byte back.
Bytes BlackPng(uint32_t width, uint32_t height) {
  const uint64_t size = uint64_t{height} * (1 + (width + 7) / 8);
  BitWriter bits;
  bits.Bit(1);           // the last block
  bits.Code(0b10, 2);    // fixed codes: 01, low bit first
  bits.Code(0x30, 8);    // literal 0
  uint64_t left = size - 1;
  for (; left >= 258; left -= 258) {
    bits.Code(0xC5, 8);  // length 258
    bits.Code(0, 5);     // distance 1
  }
  for (; left > 0; --left) bits.Code(0x30, 8);
  bits.Code(0, 7);       // end of block
  Bytes zlib = {0x78, 0x01};
  zlib.insert(zlib.end(), bits.bytes.begin(), bits.bytes.end());
  Put(zlib, static_cast<uint32_t>(size % 65521) << 16 | 1u, 4);  // Adler-32 of zeros
  Bytes v = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  Put(header, width, 4);
  Put(header, height, 4);
  header.insert(header.end(), {1, 0, 0, 0, 0});
  Chunk(v, "IHDR", header);
  Chunk(v, "IDAT", zlib);
  Chunk(v, "IEND", {});
  return v;
}

TEST(FootageDecoder, ASizeBeyondTheLimitsIsRefusedWhateverTheLoaderSaw) {
  testing::TempMediaFolder dir;
  struct Case {
    const char* what;
    Bytes file;
    uint32_t type;
    int32_t width, height;  // 0: refused
  };
  const Case cases[] = {
      {"a small JPEG", GreyJpeg(24, 16), QXGP_FileType_JPEG, 24, 16},
      {"a JPEG one column over the area", GreyJpeg(8193, 8192), QXGP_FileType_JPEG, 0, 0},
      {"a JPEG over the side", GreyJpeg(30001, 8), QXGP_FileType_JPEG, 0, 0},
      {"a small PNG", BlackPng(20, 12), QXGP_FileType_PNG, 20, 12},
      {"a PNG one column over the area", BlackPng(8193, 8192), QXGP_FileType_PNG, 0, 0},
      {"a PNG over the side", BlackPng(30001, 8), QXGP_FileType_PNG, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.path() + "/footage";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(c.file.data()), static_cast<std::streamsize>(c.file.size()));
    cairo_surface_t* surface = render::ReadFootageSurface(path, c.type);
    if (c.width == 0) {
      EXPECT_EQ(surface, nullptr);
      continue;
    }
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(surface), c.width);
    EXPECT_EQ(cairo_image_surface_get_height(surface), c.height);
    cairo_surface_destroy(surface);
  }
}

}  // namespace
}  // namespace tessary
