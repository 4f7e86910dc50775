/*
 * Checks the exact bytes that action records, and the DoAction and FrameLabel tags around them,
 * write to a movie, and that both factories give the right class for a code. Records are tested
 * alone first, for bytes, cloning and overflow, then inside whole tags, where a header precedes
 * the body. Expected bytes are spelled out as hex text, so a change in layout shows up as a
 * readable difference.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "swf/tags/action_tags.h"
#include "swf/tags/swf_exception.h"
#include "swf/tags/tag_factory.h"
#include "tests/swf/support/swf_test_support.h"

using swftest::ExpectCountMatchesWrite;
using swftest::ToHex;
using swftest::WriteTagBytes;

namespace {

std::unique_ptr<TagActionRecord> GetURL(const char* url, const char* target) {
    auto r = std::make_unique<TagActionGetURL>();
    r->SetURL(url);
    r->SetTarget(target);
    return r;
}

TEST(ActionRecords, Bytes) {
    TagActionGotoFrame gotoFrame;
    gotoFrame.frame = 5;
    TagActionGoToLabel gotoLabel;
    gotoLabel.SetLabel("x");
    TagActionWaitForFrame wait;
    wait.frame = 0x0102;
    wait.skipCount = 3;
    TagActionSetTarget target;
    target.SetTarget("t");
    TagActionStop stop;
    TagActionPlay play;
    TagActionNextFrame next;
    TagActionPreviousFrame previous;
    TagActionToggleQuality quality;
    TagActionStopSounds sounds;
    TagActionInt silentInt;
    TagActionPushData silentPush;
    TagActionGetURL2 silentGetUrl2;
    auto url = GetURL("a", "_blank");
    struct Case { TagActionRecord* record; const char* bytes; };
    // A code below 0x80 stands alone; the others carry a 16-bit length, low byte first. For the
    // URL record that is 9: "a" and "_blank" with their terminators, 2 + 7. The frame 0x0102
    // likewise comes out as 02 01.
    for (const Case& c : {Case{url.get(), "83 09 00 61 00 5F 62 6C 61 6E 6B 00"}, Case{&gotoFrame, "81 02 00 05 00"},
                          Case{&gotoLabel, "8C 02 00 78 00"}, Case{&wait, "8A 03 00 02 01 03"},
                          Case{&target, "8B 02 00 74 00"}, Case{&stop, "07"}, Case{&play, "06"}, Case{&next, "04"},
                          Case{&previous, "05"}, Case{&quality, "08"}, Case{&sounds, "09"}, Case{&silentInt, ""},
                          Case{&silentPush, ""}, Case{&silentGetUrl2, ""}}) {
        EXPECT_EQ(ToHex(ExpectCountMatchesWrite(*c.record)), c.bytes) << typeid(*c.record).name();
        auto clone = c.record->Clone();
        // These two give a null clone, unlike silentInt, which also writes no bytes but can be
        // cloned.
        const bool clonable = c.record != &silentPush && c.record != &silentGetUrl2;
        EXPECT_EQ(clone != nullptr, clonable) << typeid(*c.record).name();
        if (clone) {
            EXPECT_EQ(typeid(*clone), typeid(*c.record));
            EXPECT_EQ(ToHex(swftest::WriteBytes(*clone)), c.bytes);
        }
    }
}

TEST(ActionRecords, StringsTooLongForTheLengthFieldAreRefused) {
    const std::string url(65532, 'u');
    auto fits = GetURL(url.c_str(), "t");  // 65532 + 1 + 2 = 65535
    EXPECT_NO_THROW(swftest::WriteBytes(*fits));
    // One character more makes 65533 + 1 + 2 = 65536, just past what 16 bits hold.
    const std::string longer(65533, 'u');
    auto tooLong = GetURL(longer.c_str(), "t");
    try {
        swftest::WriteBytes(*tooLong);
        FAIL();
    } catch (const SwfException& e) {
        EXPECT_EQ(e.code, kSwfErrorFieldOverflow);
        // The exception points at the very record that failed, not at a copy.
        EXPECT_EQ(e.object, tooLong.get());
    }
    TagActionGoToLabel label;
    const std::string big(65535, 'l');
    // A label has one terminator, so 65535 characters also need 65536 bytes.
    label.SetLabel(big.c_str());
    EXPECT_THROW(swftest::WriteBytes(label), SwfException);
}

TEST(ActionRecords, FactoryByCode) {
    for (uint32_t code : {0x04u, 0x05u, 0x06u, 0x07u, 0x08u, 0x09u, 0x18u, 0x81u, 0x83u, 0x8Au, 0x8Bu, 0x8Cu, 0x96u, 0x9Au}) {
        auto r = NewActionRecord(code);
        ASSERT_NE(r, nullptr) << code;
        EXPECT_EQ(r->Code(), code);
    }
    EXPECT_EQ(NewActionRecord(0x0A), nullptr);
}

TEST(DoAction, StopOnlyAndEmptyAndGetURL) {
    DoActionTag stop;
    stop.AddAction(std::make_unique<TagActionStop>());
    // The header is code * 64 + body length, low byte first: 12 * 64 + 2 = 0x0302. The closing 00
    // ends the action list and counts in the length.
    EXPECT_EQ(ToHex(WriteTagBytes(stop)), "02 03 07 00");

    DoActionTag empty;
    // A null action adds no bytes, so only the end byte is left.
    empty.AddAction(nullptr);
    EXPECT_EQ(ToHex(WriteTagBytes(empty)), "01 03 00");

    DoActionTag link;
    link.AddAction(GetURL("a", "_blank"));
    link.AddAction(std::make_unique<TagActionStop>());
    // Length 0x0E is 12 bytes of URL record, 1 of Stop and the end byte.
    EXPECT_EQ(ToHex(WriteTagBytes(link)), "0E 03 83 09 00 61 00 5F 62 6C 61 6E 6B 00 07 00");
    EXPECT_EQ(link.Actions().Size(), 2u);
}

TEST(FrameLabel, Bytes) {
    FrameLabelTag intro;
    intro.SetLabel("intro");
    EXPECT_EQ(ToHex(ExpectCountMatchesWrite(intro)), "69 6E 74 72 6F 00");
    // 43 * 64 + 6 = 0x0AC6; the line above checks the body without this header.
    EXPECT_EQ(ToHex(WriteTagBytes(intro)), "C6 0A 69 6E 74 72 6F 00");
    FrameLabelTag fromStd;
    fromStd.SetLabel(std::string("ab"));
    EXPECT_EQ(ToHex(WriteTagBytes(fromStd)), "C3 0A 61 62 00");
}

TEST(TagFactory, GivesActionAndLabelTags) {
    auto a = TagFactory(12);
    EXPECT_NE(dynamic_cast<DoActionTag*>(a.get()), nullptr);
    EXPECT_STREQ(a->Name(), "DoAction");
    auto l = TagFactory(43);
    EXPECT_NE(dynamic_cast<FrameLabelTag*>(l.get()), nullptr);
    EXPECT_STREQ(l->Name(), "FrameLabel");
}

}  // namespace
