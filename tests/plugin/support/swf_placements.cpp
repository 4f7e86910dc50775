/*
 * Decodes placement and shape bodies into plain numbers a test can compare. Bits reads the packed
 * fields; the byte-aligned ones around them are read little-endian at a running offset, which
 * AlignedByte supplies again after each packed run. Frames cuts the tag list at ShowFrame, and the
 * two functions after it work on one such frame. Reads use at(), so a body that ends early throws
 * instead of being read past its end.
 */
#include "tests/plugin/support/swf_placements.h"

namespace pelagon::testing {
namespace {

class Bits {
 public:
  Bits(const std::vector<uint8_t>& data, size_t start) : data_(data), bit_(start * 8) {}
  // The highest bit comes first: from the byte 0xB0 (1011 0000), Unsigned(3) gives 101, which is
  // 5.
  uint32_t Unsigned(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++bit_) v = (v << 1) | ((data_.at(bit_ / 8) >> (7 - bit_ % 8)) & 1);
    return v;
  }
  // Two's complement in n bits: 11110 in five bits is 30, less 32 gives -2. A width of 0 reads
  // nothing and gives 0.
  int32_t Signed(int n) {
    const uint32_t v = Unsigned(n);
    return n > 0 && (v >> (n - 1)) ? static_cast<int32_t>(v - (1u << n)) : static_cast<int32_t>(v);
  }
  // Rounds up to the next whole byte: bit 17 gives byte 3, bit 16 gives byte 2.
  size_t AlignedByte() const { return (bit_ + 7) / 8; }

 private:
  const std::vector<uint8_t>& data_;
  size_t bit_;
};

uint32_t Rgba(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b.at(at)) << 24 | b.at(at + 1) << 16 | b.at(at + 2) << 8 | b.at(at + 3);
}

}  // namespace

// The optional fields follow each other in a fixed order, so each one present must move `at` past
// itself even when its value is not kept.
Placement ReadPlacement(const std::vector<uint8_t>& b) {
  Placement p;
  const uint8_t flags = b.at(0);
  p.move = flags & 0x01;
  p.depth = b.at(1) | b.at(2) << 8;
  size_t at = 3;
  if (flags & 0x02) {
    p.character = b.at(at) | b.at(at + 1) << 8;
    at += 2;
  }
  if (flags & 0x04) {
    Bits m(b, at);
    if (m.Unsigned(1)) {
      const int n = static_cast<int>(m.Unsigned(5));
      p.has_scale = true;
      p.scale_x = m.Signed(n) / 65536.0;
      p.scale_y = m.Signed(n) / 65536.0;
    }
    if (m.Unsigned(1)) {
      const int n = static_cast<int>(m.Unsigned(5));
      // The rotation terms are read only to reach the translation behind them.
      m.Signed(n), m.Signed(n);
    }
    const int n = static_cast<int>(m.Unsigned(5));
    p.translate_x = m.Signed(n);
    p.translate_y = m.Signed(n);
    at = m.AlignedByte();
  }
  if (flags & 0x08) {
    Bits c(b, at);
    // The add flag comes first, yet the multiply terms precede the add terms in the data.
    const bool add = c.Unsigned(1), mult = c.Unsigned(1);
    const int n = static_cast<int>(c.Unsigned(4));
    // The terms are 8.8 fixed point, so 256 stands for 1.0.
    p.alpha_multiplier = 256;
    if (mult) {
      c.Signed(n), c.Signed(n), c.Signed(n);
      p.alpha_multiplier = c.Signed(n);
    }
    if (add) c.Signed(n), c.Signed(n), c.Signed(n), c.Signed(n);
    at = c.AlignedByte();
  }
  if (flags & 0x10) at += 2;
  if (flags & 0x20)
    while (b.at(at++) != 0) {
    }
  if (flags & 0x40) p.clip_depth = b.at(at) | b.at(at + 1) << 8;
  return p;
}

// Each ShowFrame opens a new list, so the last list holds only what follows the final ShowFrame
// and is dropped. Codes 9 1 26 1 0 give two frames, {9} and {26}.
std::vector<std::vector<const SwfTagBody*>> Frames(const SwfFileInfo& swf) {
  std::vector<std::vector<const SwfTagBody*>> frames(1);
  for (const SwfTagBody& tag : swf.tags) {
    if (tag.code == 0) break;
    if (tag.code == 1)
      frames.emplace_back();
    else
      frames.back().push_back(&tag);
  }
  frames.pop_back();
  return frames;
}

std::vector<Placement> PlacementsOf(const std::vector<const SwfTagBody*>& frame) {
  std::vector<Placement> out;
  for (const SwfTagBody* tag : frame)
    if (tag->code == 26) out.push_back(ReadPlacement(tag->body));
  return out;
}

int CountIn(const std::vector<const SwfTagBody*>& frame, uint16_t code) {
  int n = 0;
  for (const SwfTagBody* tag : frame) n += tag->code == code;
  return n;
}

ShapeStyles ReadShapeStyles(const std::vector<uint8_t>& b) {
  ShapeStyles s;
  s.id = b.at(0) | b.at(1) << 8;
  Bits r(b, 2);
  const int n = static_cast<int>(r.Unsigned(5));
  s.xmin = r.Signed(n);
  s.xmax = r.Signed(n);
  s.ymin = r.Signed(n);
  s.ymax = r.Signed(n);
  size_t at = r.AlignedByte();
  int fills = b.at(at++);
  // A count byte of 0xFF means that the real count follows in two bytes.
  if (fills == 0xFF) {
    fills = b.at(at) | b.at(at + 1) << 8;
    at += 2;
  }
  for (int i = 0; i < fills; ++i) {
    if (b.at(at++) != 0x00) return s;  // not a solid fill: the rest is not read
    s.fills.push_back(Rgba(b, at));
    at += 4;
  }
  int lines = b.at(at++);
  if (lines == 0xFF) {
    lines = b.at(at) | b.at(at + 1) << 8;
    at += 2;
  }
  for (int i = 0; i < lines; ++i) {
    s.lines.push_back({b.at(at) | b.at(at + 1) << 8, Rgba(b, at + 2)});
    // Two bytes of width and four of colour.
    at += 6;
  }
  return s;
}

}  // namespace pelagon::testing
