/*
 * Checks the bytes a PlaceObjectTag writes and how its setters change its state. Setters such as
 * SetTranslate and SetName switch on their own flag bits, while the character, move and clip-depth
 * flags are set by hand; the flags decide which optional parts follow the flag byte and the depth.
 * Bodies are written through ExpectCountMatchesWrite and compared as hex. The remaining tests
 * cover the matrix shared by the setters, copying, a refused translation and the factory.
 */
#include <gtest/gtest.h>

#include "swf/tags/place_object_tag.h"
#include "swf/tags/swf_exception.h"
#include "swf/tags/tag_factory.h"
#include "tests/swf/support/swf_test_support.h"

using swftest::ExpectCountMatchesWrite;
using swftest::ToHex;

namespace {

TEST(PlaceObject, Bodies) {
    PlaceObjectTag place;
    place.flags = PlaceObjectTag::kHasCharacter;
    place.depth = 1;
    place.characterId = 7;

    PlaceObjectTag move;
    move.flags = PlaceObjectTag::kMove;
    move.depth = 3;
    move.SetTranslate(1.5f, -2.25f);  // 30 and -45 twips

    PlaceObjectTag zero;
    zero.SetTranslate(0, 0);

    // Ends up with the same bytes as the zero translation: the matrix is present but written as
    // the identity, and the skew arguments do not show in the record.
    PlaceObjectTag unchanged;
    unchanged.Rotate(0);
    unchanged.SetScale(1.0, 1.0);
    unchanged.SetSkew(0.3, 0.2);

    // A ratio of 0 sets no flag, so the body is only the zero flag byte and the two depth bytes.
    PlaceObjectTag ratioZero;
    ratioZero.SetRatio(0);

    // Flag byte 72 is 02 character, 10 ratio, 20 name and 40 clip depth. The parts follow as
    // depth, character, ratio, name, clip depth, and 0x0102 is stored low byte first as 02 01.
    PlaceObjectTag clip;
    clip.flags = PlaceObjectTag::kHasCharacter | PlaceObjectTag::kHasClipDepth;
    clip.depth = 2;
    clip.characterId = 4;
    clip.clipDepth = 9;
    clip.SetName("m");
    clip.SetRatio(0x0102);

    PlaceObjectTag faded;
    faded.depth = 1;
    faded.SetColorMultiply(256, 256, 256, 128);

    PlaceObjectTag bareFlags;  // flags set without their parts still carry identity records
    bareFlags.flags = PlaceObjectTag::kHasMatrix | PlaceObjectTag::kHasColorTransform;

    struct Case { const char* what; PlaceObjectTag* tag; const char* bytes; };
    for (const Case& c : {Case{"place", &place, "02 01 00 07 00"}, Case{"move", &move, "05 03 00 0E 7A 98"},
                          Case{"zero translation", &zero, "04 00 00 04 00"},
                          Case{"no-op transforms", &unchanged, "04 00 00 04 00"},
                          Case{"ratio 0", &ratioZero, "00 00 00"},
                          Case{"clip with name and ratio", &clip, "72 02 00 04 00 02 01 6D 00 09 00"},
                          Case{"colour multiply", &faded, "08 01 00 69 00 40 10 02 00"},
                          Case{"bare flags", &bareFlags, "0C 00 00 04 00 28"}}) {
        EXPECT_EQ(ToHex(ExpectCountMatchesWrite(*c.tag)), c.bytes) << c.what;
    }
}

TEST(PlaceObject, MatrixSettersBuildOnOneMatrix) {
    PlaceObjectTag t;
    t.SetScale(2.0, 2.0);
    t.SetTranslate(1.0f, 0);
    ASSERT_NE(t.Matrix(), nullptr);
    const SwfMatrix e = t.Matrix()->Effective();
    EXPECT_FLOAT_EQ(e[0], 2.0f);
    EXPECT_FLOAT_EQ(e[6], 20.0f);
    // Replaces the earlier scale and translation, and takes twips as they are: 5 stays 5, whereas
    // SetTranslate turned 1 pixel into 20.
    t.SetMatrix(SwfMatrix(1, 0, 0, 0, 1, 0, 5, 6, 1));
    EXPECT_FLOAT_EQ(t.Matrix()->Effective()[6], 5.0f);
    ExpectCountMatchesWrite(t);
}

TEST(PlaceObject, CopyIsDeep) {
    PlaceObjectTag t;
    t.flags = PlaceObjectTag::kHasCharacter;
    t.characterId = 3;
    t.SetTranslate(2.0f, 3.0f);
    t.SetColorMultiply(256, 256, 256, 64);
    t.SetName("layer");
    auto copy = CopyTag(t);
    ASSERT_NE(copy, nullptr);
    auto* p = dynamic_cast<PlaceObjectTag*>(copy.get());
    ASSERT_NE(p, nullptr);
    // Different addresses show that the copy holds its own matrix, so changing one tag cannot move
    // the other.
    EXPECT_NE(p->Matrix(), t.Matrix());
    EXPECT_EQ(ToHex(swftest::WriteTagBytes(*p)), ToHex(swftest::WriteTagBytes(t)));
}

TEST(PlaceObject, TranslationBeyondTwipRangeIsRefused) {
    PlaceObjectTag t;
    // 2e8 pixels times 20 is 4e9 twips, above the int32 limit of 2147483647. The setter itself
    // throws, before anything is written.
    EXPECT_THROW(t.SetTranslate(2e8f, 0), SwfException);
}

TEST(TagFactory, GivesPlaceObjectForBothCodes) {
    for (uint32_t code : {4u, 26u}) {
        auto t = TagFactory(code);
        EXPECT_NE(dynamic_cast<PlaceObjectTag*>(t.get()), nullptr) << code;
        EXPECT_EQ(t->Code(), code);
    }
}

}  // namespace
