/*
 * Checks the small tags and the factory that makes tags from numeric codes. WriteTagBytes gives a
 * whole tag including its header, while ExpectCountMatchesWrite covers the body alone. The factory
 * tests go from single classes and names to a sweep over the codes 0 to 64. A code that is not
 * listed gives an UndefinedTag, a listed code without a class throws, and a code beyond 16 bits is
 * refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "swf/tags/small_tags.h"
#include "swf/tags/swf_exception.h"
#include "swf/tags/tag_factory.h"
#include "tests/swf/support/swf_test_support.h"

using swftest::ToHex;
using swftest::WriteTagBytes;

namespace {

// The header is one 16-bit number, low byte first: the code shifted left by 6 plus the body
// length. For code 9 with 3 bytes that is 0x240 + 3 = 0x243, written 43 02.
TEST(SmallTags, WholeTagBytes) {
    SetBackgroundColorTag white;
    white.SetColor(0xFF, 0xFF, 0xFF);
    EXPECT_EQ(ToHex(WriteTagBytes(white)), "43 02 FF FF FF");

    RemoveObjectTag remove;
    remove.characterId = 3;
    remove.depth = 1;
    EXPECT_EQ(ToHex(WriteTagBytes(remove)), "44 01 03 00 01 00");

    ShowFrameTag show;
    EXPECT_EQ(ToHex(WriteTagBytes(show)), "40 00");
    EndTag end;
    EXPECT_EQ(ToHex(WriteTagBytes(end)), "00 00");
    MysteryTag mystery;
    EXPECT_EQ(ToHex(WriteTagBytes(mystery)), "40 06");
    ProtectTag protect;
    EXPECT_EQ(ToHex(WriteTagBytes(protect)), "00 06");
    FreeCharacterTag free;
    free.characterId = 0x1234;
    EXPECT_EQ(ToHex(WriteTagBytes(free)), "C2 00 34 12");
}

// The length starts at 3 even though the body stays empty until a colour is set.
TEST(SmallTags, BackgroundWithoutColourAndItsPresetLength) {
    SetBackgroundColorTag bg;
    EXPECT_EQ(bg.BodyLength(), 3u);
    EXPECT_EQ(ToHex(swftest::ExpectCountMatchesWrite(bg)), "");
    uint8_t r = 0, g = 0, b = 0;
    EXPECT_FALSE(bg.GetColor(r, g, b));
    bg.SetColor(1, 2, 3);
    bg.SetColor(4, 5, 6);
    ASSERT_TRUE(bg.GetColor(r, g, b));
    // 4 + 5 + 6 is 15, so the second colour replaced the first; the old one would sum to 6.
    EXPECT_EQ(r + g + b, 15);
}

TEST(SmallTags, KindsAndCopy) {
    RemoveObjectTag remove;
    remove.characterId = 9;
    remove.depth = 2;
    remove.SetBodyLength(4);
    EXPECT_STREQ(remove.Kind(), "Control");
    EXPECT_STREQ(MysteryTag().Kind(), "Definition");
    EXPECT_STREQ(NameCharacterTag().Kind(), "Undefined");
    auto copy = CopyTag(remove);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ToHex(WriteTagBytes(*copy)), ToHex(WriteTagBytes(remove)));
    // Not every tag can be copied: ShowFrame gives null, so callers of CopyTag must test the
    // result.
    EXPECT_EQ(CopyTag(ShowFrameTag()), nullptr);
}

struct FactoryCase {
    uint32_t code;
    const char* name;
    // Held by reference because type_info cannot be copied; the objects that typeid yields last
    // for the whole program.
    const std::type_info& type;
};

// Codes 5 and 28 share one class but differ in code and name, so a tag must remember the code it
// was made from.
TEST(TagFactory, GivesTheClassAndNameOfEachBaseCode) {
    const FactoryCase cases[] = {
        {0, "End", typeid(EndTag)},
        {1, "ShowFrame", typeid(ShowFrameTag)},
        {3, "FreeCharacter", typeid(FreeCharacterTag)},
        {5, "RemoveObject", typeid(RemoveObjectTag)},
        {28, "RemoveObject2", typeid(RemoveObjectTag)},
        {9, "SetBackgroundColor", typeid(SetBackgroundColorTag)},
        {17, "DefineButtonSound", typeid(DefineButtonSoundTag)},
        {23, "DefineButtonCxForm", typeid(DefineButtonCxFormTag)},
        {24, "Protect", typeid(ProtectTag)},
        {25, "Mystery", typeid(MysteryTag)},
        {40, "NameCharacter", typeid(NameCharacterTag)},
        {16, "Undefined Tag ID", typeid(UndefinedTag)},
        {49, "Undefined Tag ID", typeid(UndefinedTag)},
        {1000, "Undefined Tag ID", typeid(UndefinedTag)},
    };
    for (const FactoryCase& c : cases) {
        auto tag = TagFactory(c.code);
        ASSERT_NE(tag, nullptr) << c.code;
        EXPECT_EQ(tag->Code(), c.code);
        EXPECT_STREQ(tag->Name(), c.name) << c.code;
        // Comparing typeid on the dereferenced pointer demands the exact class, where a
        // dynamic_cast would also accept a derived one.
        EXPECT_EQ(typeid(*tag), c.type) << c.code;
    }
}

TEST(TagFactory, NamesOfEveryListedCode) {
    EXPECT_STREQ(TagNameForCode(20), "DefineBitsLossLess");
    EXPECT_STREQ(TagNameForCode(36), "DefineBitsLossLess2");
    EXPECT_STREQ(TagNameForCode(32), "DefineShape3");
    EXPECT_STREQ(TagNameForCode(45), "SoundStreamHead2");
    int listed = 0;
    for (uint32_t code = 0; code < 64; ++code) {
        listed += IsListedTagCode(code) ? 1 : 0;
    }
    // A fixed total catches a code added to or dropped from the list by accident, even one not
    // named in this test.
    EXPECT_EQ(listed, 39);
    for (uint32_t code : {16u, 27u, 29u, 30u, 31u, 38u, 41u, 42u, 44u, 47u}) {
        EXPECT_FALSE(IsListedTagCode(code)) << code;
    }
}

TEST(TagFactory, EveryTagItMakesCountsWhatItWrites) {
    int made = 0;
    for (uint32_t code = 0; code <= 64; ++code) {
        // Declared outside the try block so that the tag is still there for the write checks. Tags
        // are written just as the factory leaves them, with no fields set.
        std::unique_ptr<SwfTag> tag;
        try {
            tag = TagFactory(code);
        } catch (const SwfException& e) {
            EXPECT_EQ(e.code, kSwfErrorNoTagClass) << code;
            EXPECT_TRUE(IsListedTagCode(code)) << code;
            continue;
        }
        ++made;
        swftest::ExpectCountMatchesWrite(*tag);
        EXPECT_NO_THROW(WriteTagBytes(*tag)) << code;
    }
    // A lower bound on the tags made, so the sweep cannot pass by skipping most codes through the
    // exception branch.
    EXPECT_GE(made, 40);
}

TEST(TagFactory, CodeBeyondSixteenBitsIsRefused) {
    EXPECT_THROW(TagFactory(0x10000), SwfException);
}

}  // namespace
