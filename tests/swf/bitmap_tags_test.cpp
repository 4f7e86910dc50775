// Bitmap definition tags: header fields around caller-supplied blocks.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "swf/tags/bitmap_tags.h"
#include "swf/tags/tag_factory.h"
#include "tests/swf/support/hex_pairs.h"
#include "tests/swf/support/swf_test_support.h"

using Bytes = std::vector<uint8_t>;
using swftest::HexPairs;
using swftest::ExpectCountMatchesWrite;
using swftest::WriteTagBytes;
using swftest::ToHex;

namespace {

// Consecutive values make a shifted or swapped block visible: Block(3, 0x01) is 01 02 03.
Bytes Block(size_t n, uint8_t first) {
  Bytes b(n);
  std::iota(b.begin(), b.end(), first);
  return b;
}

// The cast checks which class the factory picks for the code. Ownership then moves from the base
// pointer to the typed one, with release in between so that two owners do not delete the same tag.
template <typename Tag>
std::unique_ptr<Tag> Make(uint32_t code) {
  std::unique_ptr<SwfTag> tag(TagFactory(code));
  auto* typed = dynamic_cast<Tag*>(tag.get());
  EXPECT_NE(typed, nullptr) << code;
  tag.release();
  return std::unique_ptr<Tag>(typed);
}

TEST(DefineBitsJPEGTag, Jpeg3AlphaOffsetCountsTablesAndImage) {
  auto tag = Make<DefineBitsJPEGTag>(35);
  tag->SetCharacterId(4);
  const Bytes tables = Block(10, 0x10), image = Block(100, 0x40), alpha = Block(20, 0xC0);
  tag->SetTables(tables.data(), 10);
  tag->SetImageData(image.data(), 100);
  tag->SetAlphaData(alpha.data(), 20);
  const Bytes body = ExpectCountMatchesWrite(*tag);
  // The id takes 2 bytes, the alpha offset 4 and the three blocks 10 + 100 + 20. The offset counts
  // from the end of its own field to the alpha data, so it is 10 + 100 = 110, or 6E.
  ASSERT_EQ(body.size(), 2u + 4u + 130u);
  EXPECT_EQ(ToHex({body.begin(), body.begin() + 6}), ToHex(HexPairs("0400 6E000000")));
  EXPECT_EQ(Bytes(body.begin() + 6, body.begin() + 16), tables);
  EXPECT_EQ(Bytes(body.begin() + 16, body.begin() + 116), image);
  EXPECT_EQ(Bytes(body.begin() + 116, body.end()), alpha);
}

TEST(DefineBitsJPEGTag, LayoutPerCode) {
  const Bytes tables = Block(2, 0xA0), image = Block(3, 0x01), alpha = Block(1, 0xEE);
  const std::pair<uint32_t, const char*> cases[] = {
      {6, "0900 010203"},                       // id, image (tables live in JPEGTables)
      {21, "0900 A0A1 010203"},                 // id, tables, image
      {35, "0900 05000000 A0A1 010203 EE"},     // id, offset, tables, image, alpha
  };
  for (const auto& [code, expected] : cases) {
    auto tag = Make<DefineBitsJPEGTag>(code);
    tag->SetCharacterId(9);
    // A zero count leaves a block empty. Code 6 gets no tables and only code 35 gets alpha, so
    // each expected string holds just the parts that its form carries.
    tag->SetTables(tables.data(), code == 6 ? 0 : 2);
    tag->SetImageData(image.data(), 3);
    tag->SetAlphaData(alpha.data(), code == 35 ? 1 : 0);
    EXPECT_EQ(ToHex(ExpectCountMatchesWrite(*tag)), ToHex(HexPairs(expected))) << code;
  }
}

// Without tables, the image follows the id directly. The second SetImageData call passes no data
// and must not erase the four bytes set before it.
TEST(DefineBitsJPEGTag, Jpeg2WithoutTablesAndEmptyBlocksKeepEarlierOnes) {
  auto tag = Make<DefineBitsJPEGTag>(21);
  tag->SetCharacterId(1);
  const Bytes image = Block(4, 0x20);
  tag->SetImageData(image.data(), 4);
  tag->SetImageData(nullptr, 0);  // leaves the block as it was
  EXPECT_EQ(ToHex(ExpectCountMatchesWrite(*tag)), ToHex(HexPairs("0100 20212223")));
  // The header of the whole tag: code 21, length 6 in the short form.
  EXPECT_EQ(ToHex(WriteTagBytes(*tag)), ToHex(HexPairs("4605 0100 20212223")));
}

TEST(DefineBitsLosslessTag, FieldsThenDataAndHeaderForm) {
  const Bytes pixels = Block(10, 0x30);
  for (uint32_t code : {20u, 36u}) {
    auto tag = Make<DefineBitsLosslessTag>(code);
    tag->SetCharacterId(2);
    tag->format = 5;
    tag->width = 0x0140;
    tag->height = 0x00F0;
    tag->SetData(pixels.data(), 10);
    const Bytes body = ExpectCountMatchesWrite(*tag);
    // The id, width and height take 2 bytes each and the format 1, which makes 7 bytes ahead of
    // the 10 data bytes.
    ASSERT_EQ(body.size(), 17u);
    EXPECT_EQ(ToHex({body.begin(), body.begin() + 7}), ToHex(HexPairs("0200 05 4001 F000")));
    const Bytes whole = WriteTagBytes(*tag);
    // DefineBitsLossless always takes the long header, DefineBitsLossless2 the short one here.
    EXPECT_EQ(whole.size(), (code == 20 ? 6u : 2u) + 17u) << code;
  }
}

// The header word is the code shifted left by 6 plus the length: 8 * 64 + 5 = 517, or 0x0205,
// stored low byte first as 05 02.
TEST(JPEGTablesTag, BodyIsTheTableBlock) {
  auto tag = Make<JPEGTablesTag>(8);
  const Bytes tables = Block(5, 0xD8);
  tag->SetTables(tables.data(), 5);
  EXPECT_EQ(tag->BodyLength(), 5u);
  EXPECT_EQ(ToHex(WriteTagBytes(*tag)), ToHex(HexPairs("0502 D8D9DADBDC")));
  // A body length changed afterwards never makes the write run past the block.
  tag->SetBodyLength(100);
  // The write follows the size of the stored block, so it still yields 5 bytes while the tag
  // claims a body length of 100.
  EXPECT_EQ(ToHex(ExpectCountMatchesWrite(*tag)), ToHex(HexPairs("D8D9DADBDC")));
  // Unlike SetImageData, an empty SetTables call does replace the block. It also resets the length
  // from 100 to 0, so the tag shrinks to its bare header.
  tag->SetTables(nullptr, 0);
  EXPECT_EQ(tag->BodyLength(), 0u);
  EXPECT_EQ(ToHex(WriteTagBytes(*tag)), ToHex(HexPairs("0002")));
}

}  // namespace
