// DefineShape, DefineSprite, DefineButton2 and DefineMorphShape.
#include <gtest/gtest.h>

#include "swf/tags/action_records.h"
#include "swf/tags/define_button_tag.h"
#include "swf/tags/define_morph_shape_tag.h"
#include "swf/tags/define_shape_tag.h"
#include "swf/tags/define_sprite_tag.h"
#include "swf/tags/place_object_tag.h"
#include "swf/tags/small_tags.h"
#include "swf/tags/swf_exception.h"
#include "swf/tags/file_writer.h"
#include "swf/tags/tag_factory.h"
#include "tests/swf/support/hex_pairs.h"
#include "tests/swf/support/swf_test_support.h"

using Bytes = std::vector<uint8_t>;
using swftest::HexPairs;
using swftest::ExpectCountMatchesWrite;
using swftest::WriteTagBytes;
using swftest::ToHex;

namespace {

// Hands a factory tag over as its concrete class, so that tests can reach the setters of that
// class. A class that does not match the code fails the test and prints the code.
template <typename Tag>
std::unique_ptr<Tag> Make(uint32_t code) {
  std::unique_ptr<SwfTag> tag(TagFactory(code));
  auto* typed = dynamic_cast<Tag*>(tag.get());
  EXPECT_NE(typed, nullptr) << code;
  tag.release();
  return std::unique_ptr<Tag>(typed);
}

// A closed square path of `side` twips filled with fill style 1.
void DrawSquare(TagShape& shape, int32_t side) {
  // The move and the fill choice share one change record, and the four edges lead back to the
  // start. Fill index 1 needs at least one fill bit at write time, so a shape drawn this way needs
  // a fill style, or edges whose style bits are set by the morph tag.
  auto* start = shape.NewChangeRecord();
  start->SetMoveTo(0, 0);
  start->SetFillStyle1(1);
  shape.NewStraightEdgeRecord()->SetHorizontal(side);
  shape.NewStraightEdgeRecord()->SetVertical(side);
  shape.NewStraightEdgeRecord()->SetHorizontal(-side);
  shape.NewStraightEdgeRecord()->SetVertical(-side);
  shape.NewEndRecord();
}

TEST(DefineShapeTag, VersionAndColourFormPerCode) {
  // Codes 2, 22 and 32 stand for shape versions 1, 2 and 3, and only version 3 keeps alpha in its
  // colours.
  const std::pair<uint32_t, uint32_t> cases[] = {{2, 1}, {22, 2}, {32, 3}};
  for (const auto& [code, version] : cases) {
    auto tag = Make<DefineShapeTag>(code);
    EXPECT_EQ(tag->ShapeVersion(), version);
    EXPECT_EQ(tag->Shape().HasAlpha(), version == 3) << code;
    EXPECT_EQ(tag->BodyLength(), 2u);
  }
}

TEST(DefineShapeTag, RedSquareShape3) {
  auto tag = Make<DefineShapeTag>(32);
  tag->SetCharacterId(1);
  tag->SetBounds(0, 0, 100, 100);
  tag->StylesShape()->NewSolidFill()->SetColor(0xFF, 0, 0, 0xFF);
  // In the expected records, 14 41 is a change record with a move of two 2-bit zeros and fill 1.
  // D8 64 is a straight edge: 11, then 0110 for 8 bits less 2, then 00 for horizontal, then 100.
  // D9 has the vertical bit set, and 9C is -100.
  DrawSquare(tag->Shape(), 100);
  // bounds: width 8; 01000 then 0, 100, 0, 100 in 8 bits each.
  // records: move+fill1 (16 bits), four axis edges of 16 bits, end (6 bits) -> 86 bits.
  EXPECT_EQ(ToHex(ExpectCountMatchesWrite(*tag)), ToHex(HexPairs("0100"
                                                "40 03 20 03 20"
                                                "01 00 FF0000FF 00 10"
                                                "14 41 D8 64 D9 64 D8 9C D9 9C 00")));
}

TEST(DefineShapeTag, StylesGoToTheCurrentNewStylesShape) {
  auto tag = Make<DefineShapeTag>(32);
  EXPECT_EQ(tag->StylesShape(), &tag->Shape());
  // From here on StylesShape returns the shape inside the new record, so later styles land there
  // while edges still go to Shape.
  tag->NewStylesRecord();
  EXPECT_NE(tag->StylesShape(), &tag->Shape());
  EXPECT_EQ(tag->StylesShape(), tag->Shape().CurrentStylesShape());
}

TEST(DefineShapeTag, BoundsBeyondTheRectWidthRaise) {
  auto tag = Make<DefineShapeTag>(32);
  // A RECT states its width in 5 bits, so a coordinate has at most 31 bits with its sign. The
  // value 2^30 - 1 needs 30 + 1 and fits, while 2^30 needs 31 + 1 and does not.
  EXPECT_THROW(tag->SetBounds(0, 0, 1 << 30, 10), SwfException);
  EXPECT_NO_THROW(tag->SetBounds(-((1 << 30) - 1), 0, (1 << 30) - 1, 10));
}

// DefineShape has only the one-byte style count; DefineShape2 and 3 have the 255 escape.
TEST(DefineShapeTag, StyleCountsOfTheFirstShapeTagStayBelowTheEscape) {
  struct Case {
    uint32_t code;
    uint32_t fills;
    uint32_t lines_in_new_styles;
    bool writes;
  } const cases[] = {{2, 254, 0, true},    {2, 255, 0, false},   {2, 1, 255, false},
                     {2, 1, 254, true},    {22, 255, 0, true},   {22, 1, 300, true},
                     {32, 300, 0, true}};
  for (const Case& c : cases) {
    auto tag = Make<DefineShapeTag>(c.code);
    tag->SetCharacterId(1);
    tag->SetBounds(0, 0, 100, 100);
    for (uint32_t i = 0; i < c.fills; ++i) tag->StylesShape()->NewSolidFill();
    DrawSquare(tag->Shape(), 100);
    // These lines go into a nested style list. The row with 1 fill and 255 lines passes the outer
    // count and fails on the nested one, so the limit has to hold for both lists.
    if (c.lines_in_new_styles) {
      tag->NewStylesRecord();
      for (uint32_t i = 0; i < c.lines_in_new_styles; ++i) tag->StylesShape()->NewLineStyle();
    }
    if (c.writes) {
      const Bytes bytes = ExpectCountMatchesWrite(*tag);
      // id (2 bytes), the bounds (5 bytes, as in the red square), then the fill count: one byte
      // below 255, else the escape byte and the count as U16.
      ASSERT_GT(bytes.size(), 9u);
      EXPECT_EQ(bytes[7], c.fills < 255 ? c.fills : 255u) << c.code << " " << c.fills;
      // A byte of FF announces a 16-bit count, so 300 is written as FF 2C 01. The count 255 also
      // needs the escape and becomes FF FF 00.
      if (c.fills >= 255) {
        EXPECT_EQ(bytes[8] | bytes[9] << 8, static_cast<int>(c.fills));
      }
      continue;
    }
    try {
      WriteTagBytes(*tag);
      ADD_FAILURE() << "DefineShape with " << c.fills << " fills and " << c.lines_in_new_styles
                    << " new lines was written";
    } catch (const SwfException& e) {
      // The failure comes at write time and not when the style is added, because the shape accepts
      // the 255th style without complaint.
      EXPECT_EQ(e.code, kSwfErrorFieldOverflow) << c.code;
    }
  }
}

TEST(DefineSpriteTag, NestedTagsWithTheirOwnHeaders) {
  auto sprite = Make<DefineSpriteTag>(39);
  sprite->SetCharacterId(2);
  sprite->frameCount = 1;
  auto place = Make<PlaceObjectTag>(26);
  place->flags = PlaceObjectTag::kHasCharacter;
  place->depth = 1;
  place->characterId = 7;
  // AddTag takes ownership, so the fields of the placed tag are set before it is moved in.
  sprite->AddTag(std::unique_ptr<SwfTag>(std::move(place)));
  sprite->AddTag(TagFactory(1));
  // The caller adds the End tag itself. The expected bytes hold a single 0000, so the sprite does
  // not append another.
  sprite->AddTag(TagFactory(0));
  // The length in CF09 is 15: 4 bytes for id and frame count, 7 for the placed object with its
  // header, and 2 each for ShowFrame and End.
  EXPECT_EQ(ToHex(WriteTagBytes(*sprite)), ToHex(HexPairs("CF09 0200 0100"
                                                "8506 02 0100 0700"
                                                "4000"
                                                "0000")));
}

TEST(DefineButtonTag, NoActionsMeansOffsetZero) {
  auto button = Make<DefineButtonTag>(34);
  button->SetCharacterId(6);
  button->AddRecord(5, TagButtonRecord::kUp | TagButtonRecord::kOver, 1);
  SwfCXForm identity;
  TagMatrix no_move;
  // A record added without a matrix or transform must be written with default ones. Their bytes
  // come from writing default objects alone, which works because each part starts on a byte
  // boundary.
  const Bytes expected = [&] {
    Bytes b = HexPairs("0600 00 0000 03 0500 0100");
    for (uint8_t x : ExpectCountMatchesWrite(no_move)) b.push_back(x);
    for (uint8_t x : ExpectCountMatchesWrite(identity)) b.push_back(x);
    b.push_back(0);  // end of characters
    return b;
  }();
  EXPECT_EQ(ToHex(ExpectCountMatchesWrite(*button)), ToHex(expected));
}

TEST(DefineButtonTag, ActionSizesPointToTheNextAction) {
  auto button = Make<DefineButtonTag>(34);
  button->SetCharacterId(6);
  button->flags = DefineButtonTag::kTrackAsMenu;
  button->AddRecord(5, TagButtonRecord::kHitTest, 1);
  auto* press = button->NewAction();
  press->condition = 0x0008;
  press->AddAction(std::make_unique<TagActionStop>());
  auto* release = button->NewAction();
  release->condition = 0x0004;
  release->AddAction(std::make_unique<TagActionPlay>());
  const Bytes characters = ExpectCountMatchesWrite(button->Characters());
  const Bytes body = ExpectCountMatchesWrite(*button);
  // id, flags, action offset = characters + 2, characters, then the two actions.
  Bytes expected = HexPairs("0600 01");
  // The offset counts from its own field, so its 2 bytes are added to the size of the character
  // list.
  const uint32_t offset = static_cast<uint32_t>(characters.size()) + 2;
  expected.push_back(static_cast<uint8_t>(offset));
  expected.push_back(static_cast<uint8_t>(offset >> 8));
  expected.insert(expected.end(), characters.begin(), characters.end());
  // Each action block starts with its full size: 2 bytes of size, 2 of condition, 1 action byte
  // and 1 end byte make 6. The last block has size 0, which tells a reader that no further action
  // follows.
  for (uint8_t x : HexPairs("0600 0800 07 00  0000 0400 06 00")) expected.push_back(x);
  EXPECT_EQ(ToHex(body), ToHex(expected));
  EXPECT_EQ(characters.back(), 0x00);
}

TEST(DefineButtonTag, ActionOffsetBeyond16BitsRaises) {
  auto button = Make<DefineButtonTag>(34);
  // Each record takes 8 bytes (flags, id, depth, a 2-byte matrix, a 1-byte transform).
  for (int i = 0; i < 65536 / 8; ++i) button->AddRecord(1, TagButtonRecord::kUp, 1);
  EXPECT_NO_THROW(ExpectCountMatchesWrite(*button));  // no actions: no offset to overflow
  // The 8192 records take 65536 bytes; with the end byte and the 2-byte offset field the offset
  // becomes 65539, above the 65535 that a U16 holds. The first action makes this offset necessary.
  button->NewAction()->AddAction(std::make_unique<TagActionStop>());
  try {
    ExpectCountMatchesWrite(*button);
    ADD_FAILURE() << "no exception";
  } catch (const SwfException& e) {
    EXPECT_EQ(e.code, kSwfErrorFieldOverflow);
    // The exception names the button and not the writer, so a caller can tell which tag
    // overflowed.
    EXPECT_EQ(e.object, button.get());
  }
}

TEST(DefineMorphShapeTag, GradientFillNoLinesOffsetReachesTheEndEdges) {
  auto morph = Make<DefineMorphShapeTag>(46);
  morph->SetCharacterId(8);
  morph->SetStartBounds(0, 0, 100, 100);
  morph->SetEndBounds(0, 0, 200, 200);
  auto* fill = morph->NewGradientFill(false);
  auto* stop = fill->AddGradient();
  stop->startRatio = 0;
  stop->endRatio = 255;
  TagShape start(true, true), end(true, true);
  DrawSquare(start, 100);
  DrawSquare(end, 200);
  // The two flags decide whether the start edges get fill and line bits. The morph has a fill and
  // no line style, so the widths become 1 and 0.
  morph->SetStartEdges(start, true, false);
  morph->SetEndEdges(end);

  EXPECT_EQ(morph->StartEdges().FillBits(), 1u);
  EXPECT_EQ(morph->StartEdges().LineBits(), 0u);
  // The drawn square selects fill 1, but SetEndEdges removes that choice, because the end edges
  // share the styles of the start edges and carry no indices.
  EXPECT_EQ(morph->EndEdges().FillBits(), 0u);
  const uint32_t offset = morph->EndEdgesOffset();
  // The offset runs from the end of its own 4-byte field to the end edges. It spans the fill
  // styles, one zero byte for the empty line list and the start edges.
  EXPECT_EQ(offset, RecordSize(morph->FillStyles()) + 1 + RecordSize(morph->StartEdges()));

  const Bytes body = ExpectCountMatchesWrite(*morph);
  // id, two RECTs of 5 and 6 bytes (widths 8 and 9), then the offset field.
  const size_t offset_at = 2 + 5 + 6;
  ASSERT_GT(body.size(), offset_at + 4);
  // The byte shifted by 24 is cast first, because a plain byte is promoted to int and a high value
  // would reach the sign bit.
  const uint32_t written = body[offset_at] | body[offset_at + 1] << 8 | body[offset_at + 2] << 16 |
                           static_cast<uint32_t>(body[offset_at + 3]) << 24;
  EXPECT_EQ(written, offset);
  const size_t end_at = offset_at + 4 + offset;
  // The start edges begin with fill bits 1, line bits 0 and a move that keeps its fill.
  const size_t start_at = offset_at + 4 + RecordSize(morph->FillStyles()) + 1;
  // The upper four bits are the fill width 1 and the lower four the line width 0. The next byte,
  // 14, starts with 000101, a change record with a move and a fill choice.
  EXPECT_EQ(body[start_at], 0x10);
  EXPECT_EQ(body[start_at + 1], 0x14);
  // The end edges: no style bits, and the first record is a bare move (0 00001 ...).
  ASSERT_LT(end_at + 1, body.size());
  EXPECT_EQ(body[end_at], 0x00);
  // Shifting right by 2 drops the first two bits of the move width and leaves the six record bits
  // 000001, a move with no style change.
  EXPECT_EQ(body[end_at + 1] >> 2, 0x01);
  EXPECT_EQ(body.size(), end_at + RecordSize(morph->EndEdges()));
}

TEST(DefineMorphShapeTag, StylesAddedAfterTheEdgesStillGiveTheRightOffset) {
  auto morph = Make<DefineMorphShapeTag>(46);
  TagShape start(true, true);
  DrawSquare(start, 10);
  morph->SetStartEdges(start, true, false);
  // The fill arrives after the edges, so an offset stored in SetStartEdges would be stale. It has
  // to be worked out from the current styles when it is asked for or written.
  morph->NewGradientFill(true)->AddGradient();
  const Bytes body = ExpectCountMatchesWrite(*morph);
  EXPECT_EQ(morph->EndEdgesOffset(), RecordSize(morph->FillStyles()) + 1 + RecordSize(morph->StartEdges()));
  (void)body;
}

TEST(DefineMorphShapeTag, EndEdgesHaveNoStyleBitsForAnIndex) {
  auto morph = Make<DefineMorphShapeTag>(46);
  morph->NewGradientFill(false);
  // End edges announce no style bits: a record there that selects a fill cannot be written.
  morph->EndEdges().NewChangeRecord()->SetFillStyle1(1);
  // A record added directly to EndEdges skips the clean-up that SetEndEdges does, so its index 1
  // meets a field of 0 bits and the write throws.
  EXPECT_THROW(ExpectCountMatchesWrite(*morph), SwfException);
}

TEST(MorphStyles, LayoutsAndLimits) {
  TagMorphSolidFill solid;
  solid.SetStartColor(1, 2, 3, 4);
  solid.SetEndColor(5, 6, 7, 8);
  EXPECT_EQ(ToHex(ExpectCountMatchesWrite(solid)), ToHex(HexPairs("00 01020304 05060708")));

  TagMorphLineStyle line;
  line.startWidth = 20;
  line.endWidth = 40;
  // Only the start colour is set, so the expected end colour is the default of four zero bytes.
  line.SetStartColor(0xFF, 0, 0, 0xFF);
  EXPECT_EQ(ToHex(ExpectCountMatchesWrite(line)), ToHex(HexPairs("1400 2800 FF0000FF 00000000")));

  TagMorphGradientFill gradient(true);
  for (uint32_t i = 0; i < TagMorphGradientFill::kMaxGradients; ++i) gradient.AddGradient();
  EXPECT_THROW(gradient.AddGradient(), SwfException);
  // An out-of-range translation is refused by the setter itself, before any write.
  EXPECT_THROW(gradient.TranslateStart(1e9, 0), SwfException);

  EXPECT_NE(NewMorphFillStyleOfType(0), nullptr);
  EXPECT_NE(NewMorphFillStyleOfType(16), nullptr);
  EXPECT_NE(NewMorphFillStyleOfType(18), nullptr);
  // An unsupported type yields a null pointer and not an exception, so a caller has to test the
  // result.
  EXPECT_EQ(NewMorphFillStyleOfType(64), nullptr);
}

}  // namespace
