// Font and text tags byte for byte, and the font, glyph and static-text model.
#include <gtest/gtest.h>

#include <memory>

#include "swf/model/animation.h"
#include "swf/model/font.h"
#include "swf/model/object.h"
#include "swf/model/shape.h"
#include "swf/model/text.h"
#include "swf/tags/file_writer.h"
#include "swf/tags/font_tags.h"
#include "swf/tags/swf_exception.h"
#include "swf/tags/text_tags.h"
#include "tests/swf/support/geom_bits.h"
#include "tests/swf/support/model_movie_fixture.h"
#include "tests/swf/support/swf_test_support.h"

namespace {

using geomtest::Bits;
using geomtest::Concat;

// Checks font and text output at two levels: tags filled in by hand and compared byte for byte,
// then the movie model that fills such tags itself. In the model a font supplies glyph indexes and
// outlines, and a text turns its runs into either a text tag or one shape. A definition is put in
// use, given content and then finished with CreateTags before its tags are examined. This first
// case fixes the glyph offsets: two 16-bit entries take 4 bytes, so the first glyph starts at 4
// and the second at 4 plus the first one's size.
TEST(GeomFontTags, OffsetTableCountsFromTheTable) {
    DefineFontTag font("DefineFont", 10);
    font.SetCharacterId(7);
    TagShape* first = font.NewGlyphShape();
    first->NewChangeRecord()->SetMoveToSingleStyle(100, -200);
    first->NewStraightEdgeRecord()->SetLine(300, 400);
    first->NewEndRecord();
    font.NewGlyphShape()->NewEndRecord();
    const uint32_t firstSize = swftest::CountBytes(*first);
    const auto bytes = swftest::ExpectCountMatchesWrite(font);
    EXPECT_EQ(font.Offsets(), (std::vector<uint16_t>{4, static_cast<uint16_t>(4 + firstSize)}));
    ASSERT_GE(bytes.size(), 6u);
    EXPECT_EQ(swftest::ToHex({bytes.begin(), bytes.begin() + 4}), "07 00 04 00");
    // the second glyph: fill bits 1, line bits 0, end record
    EXPECT_EQ(swftest::ToHex({bytes.end() - 2, bytes.end()}), "10 00");
}

TEST(GeomFontTags, FontInfoLayout) {
    auto font = std::make_unique<DefineFontTag>("DefineFont", 10);
    font->SetCharacterId(3);
    DefineFontInfoTag info("DefineFontInfo", 13);
    // The id written later must be taken from the font no later than this call, because the font
    // is destroyed before the info tag is written.
    info.SetFont(font.get());
    // The movie writes and deletes the font's tag before the info tag may be written.
    font.reset();
    const uint8_t name[] = {'A', 'r', 'i', 'e', 'l'};
    info.SetName(name, 5);
    // Room for two codes of one byte each. A third Append throws, while reading past the end gives
    // 0 instead of failing.
    FontCodeTable* codes = info.NewCodeTable(2, false);
    codes->Append('a');
    codes->Append('b');
    EXPECT_THROW(codes->Append('c'), SwfException);
    EXPECT_EQ(codes->Get(1), static_cast<uint32_t>('b'));
    EXPECT_EQ(codes->Get(5), 0u);
    // Font id 3, name length 5, the name, a zero flags byte, then the two codes with no count in
    // front of them.
    EXPECT_EQ(swftest::ToHex(swftest::ExpectCountMatchesWrite(info)),
              "03 00 05 41 72 69 65 6C 00 61 62");
}

TEST(GeomTextTags, StyleAndGlyphRecordLayout) {
    DefineTextTag text("DefineText", 11);
    text.SetCharacterId(2);
    TagTextChangeRecord* style = text.NewChangeRecord();
    style->SetFontId(1);
    style->mTextHeight = 240;
    style->SetColor(0, 0, 0);
    style->SetXOffset(0);
    TagTextGlyphRecord* glyphs = text.NewGlyphRecord();
    glyphs->AddGlyph(0, 120);
    glyphs->AddGlyph(3, 130);
    // Index 3 needs two bits, which sets the width of the glyph fields. Advances are signed: 130
    // takes eight bits plus a sign bit, hence nine.
    text.NoteGlyphIndex(0);
    text.NoteGlyphIndex(3);
    const auto bytes = swftest::ExpectCountMatchesWrite(text);
    EXPECT_EQ(text.GlyphBits(), 2);
    EXPECT_EQ(text.AdvanceBits(), 9);
    // In the style record, 0x8D is the record marker 0x80 plus font 0x08, colour 0x04 and x offset
    // 0x01; no y offset was set. Font id, three colour bytes, x offset and the height 240 (F0 00)
    // follow. The glyph record has a 7-bit count of 2 and then index and advance pairs, 30 bits in
    // all, padded to a whole byte before the closing zero.
    const auto expected = Concat({
        swftest::Hex("02 00"),
        Bits("00010 00 00 00 00"),   // empty bounds, 2 bits each
        swftest::Hex("04 00"),       // identity matrix
        swftest::Hex("02 09"),       // glyph bits, advance bits
        swftest::Hex("8D 01 00 00 00 00 00 00 F0 00"),
        Bits("0 0000010 00 001111000 11 010000010"),
        swftest::Hex("00"),
    });
    EXPECT_EQ(swftest::ToHex(bytes), swftest::ToHex(expected));
}

TEST(GeomTextTags, EmptyTextAndFullGlyphRecord) {
    DefineTextTag text("DefineText", 11);
    const auto bytes = swftest::ExpectCountMatchesWrite(text);
    // With no glyphs both field widths are zero, and the third zero byte ends the record list.
    EXPECT_EQ(swftest::ToHex({bytes.end() - 3, bytes.end()}), "00 00 00");
    TagTextGlyphRecord record;
    for (uint32_t i = 0; i < TagTextGlyphRecord::kMaxEntries; ++i) record.AddGlyph(i, 1);
    EXPECT_THROW(record.AddGlyph(0, 1), SwfException);
}

TEST(GeomFont, GlyphsBecomeOutlinesAndCodes) {
    SwfAnimation movie;
    SwfFont* font = modeltest::MakeBoxFont(movie);
    EXPECT_EQ(font->GlyphIndex('B'), 1);
    EXPECT_EQ(font->GlyphIndex('C'), -1);
    EXPECT_EQ(font->GlyphByIndex(2), nullptr);
    for (const auto& glyph : font->Glyphs()) glyph->CreateTags();
    font->CreateTags();
    EXPECT_DOUBLE_EQ(font->Glyphs()[0]->Height(), 700.0);
    // The tags leave the font in file order, the outlines (10) before the info (13).
    const auto tags = font->TakeTags();
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0]->Code(), 10);
    EXPECT_EQ(tags[1]->Code(), 13);
    auto& info = dynamic_cast<DefineFontInfoTag&>(*tags[1]);
    EXPECT_EQ(swftest::ToHex(swftest::WriteBytes(info)), "01 00 03 42 6F 78 00 41 42");
}

TEST(GeomFont, EmptyFontWritesNothingAndUnfinishedGlyphsAreFinished) {
    SwfAnimation movie;
    SwfFont* empty = movie.NewFont();
    empty->Use();
    empty->CreateTags();
    EXPECT_TRUE(empty->OwnTags().empty());
    // A font without glyphs still reaches the ready state; it simply has no tags to write.
    EXPECT_EQ(empty->TagState(), SwfDefinition::kStateReady);

    SwfFont* font = modeltest::MakeBoxFont(movie);
    font->mFlags = SwfFont::kFlagWideCodes | 1;
    font->CreateTags();  // the glyphs were never finished by the caller
    for (const auto& glyph : font->Glyphs()) {
        EXPECT_EQ(glyph->TagState(), SwfDefinition::kStateReady);
    }
    EXPECT_EQ(font->InfoTag()->mFlags, 1 | 4);
    EXPECT_TRUE(font->InfoTag()->CodeTable()->Wide());
}

TEST(GeomText, PlainRunsWriteDefineTextAndSkipMissingGlyphs) {
    for (uint32_t flags : {0u, 2u}) {
        SwfAnimation movie;
        movie.mFlags = flags;
        SwfFont* font = modeltest::MakeBoxFont(movie);
        SwfText* text = movie.NewText();
        text->Use();
        SwfTextRun* run = text->NewRun(font, 12.0f);
        run->SetColor(1.0f, 0.0f, 0.0f, 0.5f);
        const uint8_t codes[] = {'A', 'Z', 'B'};
        run->SetText(codes, 3);
        // A character the font lacks keeps its entry with index -1, so entries still line up with
        // the text. The glyph record leaves it out later.
        EXPECT_EQ(run->mEntries[1].index, -1);
        text->CreateTags();
        ASSERT_NE(text->TextTag(), nullptr);
        EXPECT_EQ(text->TextTag()->Code(), flags == 2 ? 33 : 11);
        const auto& records = text->TextTag()->Records();
        ASSERT_EQ(records.size(), 2u);
        const auto* glyphs = dynamic_cast<const TagTextGlyphRecord*>(records[1].get());
        ASSERT_NE(glyphs, nullptr);
        EXPECT_EQ(glyphs->Size(), 2u);  // 'Z' is not in the font
        const auto bytes = swftest::WriteBytes(*text->TextTag());
        // style record: font, colour, y and x offsets; 3 or 4 colour bytes
        const size_t style = 2 + text->TextTag()->Bounds().ByteSize() + 2 + 2;
        // Guards the fixed positions read below, the furthest being style + 6.
        ASSERT_GT(bytes.size(), style + 8);
        // 0x8F is the marker plus all four flags: font, colour, y and x. The two-byte font id
        // follows, so red is at style + 3 and alpha at style + 6, where 0.5 * 255 = 127.5 rounds
        // to 128.
        EXPECT_EQ(bytes[style], 0x8F);
        EXPECT_EQ(bytes[style + 3], 0xFF);
        if (flags == 2) {
            EXPECT_EQ(bytes[style + 6], 128);  // alpha
        }
    }
}

// A text tag is not used for rotated runs. The glyphs are drawn into a shape instead, and both
// runs share it, so the movie gains exactly one definition. Objects made from the text then place
// that shape.
TEST(GeomText, TransformedRunsMakeOneShape) {
    SwfAnimation movie;
    SwfFont* font = modeltest::MakeBoxFont(movie);
    SwfText* text = movie.NewText();
    text->Use();
    for (float angle : {0.5f, 1.0f}) {
        SwfTextRun* run = text->NewRun(font, 20.0f);
        run->SetRotation(angle);
        run->AddCharacter('A');
    }
    const size_t before = movie.MovieDefinitions().size();
    text->CreateTags();
    EXPECT_EQ(text->TextTag(), nullptr);
    ASSERT_NE(text->Shape(), nullptr);
    EXPECT_EQ(movie.MovieDefinitions().size(), before + 1);
    EXPECT_EQ(text->Shape()->TagState(), SwfDefinition::kStateReady);
    EXPECT_NE(text->Shape()->Fill(), nullptr);
    SwfObject* object = text->NewObject();
    EXPECT_EQ(object->Character(), text->Shape());

    SwfText* scaled = movie.NewText();
    scaled->Use();
    SwfTextRun* run = scaled->NewRun(font, 20.0f);
    // Unequal scaling alone, without rotation, is enough to turn the text into a shape.
    run->SetScale(1.0f, 2.0f);
    run->AddCharacter('B');
    scaled->CreateTags();
    EXPECT_NE(scaled->Shape(), nullptr);
}

}  // namespace
