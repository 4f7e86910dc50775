// Buffer holders (stack to broker memory and back) and the narrowing of 16-bit font names
// through the font's code page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engines/core/miv_error.h"
#include "fonts/classic/font_text.h"
#include "fonts/classic/stack_or_heap_holder.h"
#include "platform/broker/miv_broker_test.h"
#include "platform/broker/tl_stand_in_encodings.h"
#include "tests/fonts/support/font_fixture.h"

using namespace tl_classic;

namespace {

class ClassicFontText : public FontClientTest {
 protected:
  void TearDown() override {
    TLStandInTestOverrideCodePages(nullptr, -1, 1, 0);
    FontClientTest::TearDown();
  }
  void CodePages(std::vector<int32_t> pages, int32_t script = 0, bool flagDefault = true) {
    TLStandInTestOverrideCodePages(pages.data(), static_cast<int32_t>(pages.size()),
                                   flagDefault, script);
  }
  // The narrowed bytes, or "<fail>".
  std::string Narrow(const std::u16string& text, bool terminate = false) {
    char out[2048];
    // On the way in size is the room in out, on the way out it is the number of bytes written.
    int32_t size = sizeof out;
    if (!NarrowFontText(out, &size, TLFontDictRef(font_), text.data(),
                        static_cast<int32_t>(text.size()), terminate))
      return "<fail>";
    // Built from the length, since out has no NUL unless terminate is set. With terminate the NUL
    // is part of the returned string, so expected values must include it.
    return std::string(out, size);
  }
};

std::string MessageOf(const MIV_T_NMT::CMIVError& e) { return e.GetErrorMessage().Text(); }

TEST_F(ClassicFontText, HolderIndexAtCapacityThrowsAndGrowingMovesToBrokerMemoryAndBack) {
  const int32_t blocks = MIVBrokerTestLiveBlocks();
  {
    StackOrHeapHolder<char16_t, 4> holder;
    EXPECT_TRUE(holder.OnStack());
    // Fills the stack array to its last element; these values are what the move to broker memory
    // must preserve.
    for (size_t i = 0; i < 4; ++i) *holder.At(i) = static_cast<char16_t>(u'a' + i);
    try {
      holder.At(4);
      ADD_FAILURE() << "no exception";
    } catch (const MIV_T_NMT::CMIVError& e) {
      EXPECT_EQ(MessageOf(e), "Invalid index in StackOrHeapHolder");
      EXPECT_STREQ(e.GetComponent().Text(), "KST");
    }
    try {
      // While the elements are on the stack, a size below the built-in four is refused.
      holder.Resize(3);
      ADD_FAILURE() << "no exception";
    } catch (const MIV_T_NMT::CMIVError& e) {
      EXPECT_EQ(MessageOf(e), "cannot resize holder to be smaller");
    }
    // 1000 elements no longer fit on the stack, so the holder takes exactly one broker block and
    // copies the old elements into it.
    holder.Resize(1000);
    EXPECT_FALSE(holder.OnStack());
    EXPECT_EQ(MIVBrokerTestLiveBlocks(), blocks + 1);
    EXPECT_EQ(std::u16string(holder.Data(), 4), u"abcd");
    *holder.At(999) = u'z';
    holder.Resize(2);  // shrinking is allowed in broker memory
    EXPECT_EQ(std::u16string(holder.Data(), 2), u"ab");
    // The capacity follows the shrink: index 2 was valid among 1000 elements and is now one past
    // the end.
    EXPECT_THROW(holder.At(2), MIV_T_NMT::CMIVError);
  }
  EXPECT_EQ(MIVBrokerTestLiveBlocks(), blocks);
  StackOrHeapHolder<float, 8> empty;
  // Zero is the exception to the rule against shrinking on the stack: it is accepted although the
  // holder starts with room for 8, and leaves no data pointer.
  empty.Resize(0);
  EXPECT_EQ(empty.Data(), nullptr);
  EXPECT_EQ(empty.Capacity(), 0u);
  // Three floats would fit the built-in eight, yet after Resize(0) the holder does not return to
  // the stack but takes a broker block.
  empty.Resize(3);
  EXPECT_EQ(MIVBrokerTestLiveBlocks(), blocks + 1);
  // Armed only after empty has its block, so the failure hits the Resize(64) below. That holder
  // must stay on the stack and usable.
  MIVBrokerTestFailAllocations(1);
  StackOrHeapHolder<uint8_t, 2> failing;
  EXPECT_THROW(failing.Resize(64), std::bad_alloc);
  EXPECT_TRUE(failing.OnStack());
}

TEST_F(ClassicFontText, CodePageQueriesOfAFont) {
  struct Case {
    std::vector<int32_t> pages;
    int32_t script;
    bool flagDefault;
    int32_t defaultPage;
    bool noRoman;
  };
  // With flagDefault the first listed page is the default; without it 1252 is picked from {1251,
  // 1252}. An empty list falls back to 1252. noRoman needs script 0 and a list with neither 1252
  // nor -10000, so {} gives true for script 0 and false for script 1.
  const Case cases[] = {
      {{}, 0, true, 1252, true},          {{}, 1, true, 1252, false},
      {{-10000}, 0, true, -10000, false}, {{1251, 1253}, 0, true, 1251, true},
      {{1251, 1252}, 0, false, 1252, false}, {{932}, 1, true, 932, false},
  };
  // One holder serves all the cases while the override changes beneath it, so an answer remembered
  // from an earlier case would fail a later one.
  TLFontDictRef font(font_);
  for (const Case& c : cases) {
    CodePages(c.pages, c.script, c.flagDefault);
    EXPECT_EQ(FontDefaultCodePage(font), c.defaultPage);
    EXPECT_EQ(HasNoRomanCodePage(font), c.noRoman);
  }
  TLStandInTestOverrideCodePages(nullptr, -1, 1, 0);
  EXPECT_EQ(FontDefaultCodePage(font), 1252);  // DejaVu Sans lists 1252 first
  EXPECT_FALSE(HasNoRomanCodePage(font));
}

TEST_F(ClassicFontText, NamesNarrowThroughTheFontsDefaultCodePage) {
  // No override is set yet, so this goes through the font's own 1252, where U+00E9 is the byte E9.
  EXPECT_EQ(Narrow(u"Caf\u00e9"), "Caf\xE9");
  CodePages({-10000});
  EXPECT_EQ(Narrow(u"Caf\u00e9"), "Caf\x8E");  // Macintosh Roman
  CodePages({1251, 1252});
  // 1251 comes first and is the default, and there U+0416 is C6. The explicit length 2 makes the
  // comparison include the terminating NUL.
  EXPECT_EQ(Narrow(u"\u0416", true), std::string("\xC6", 2));
  CodePages({1253});
  EXPECT_EQ(Narrow(u"Caf\u00e9"), "<fail>");  // Roman, but neither 1252 nor -10000
  // The same font with the same unusable code page still narrows plain ASCII; only the accented
  // letter above made it fail.
  EXPECT_EQ(Narrow(u"Cafe"), "Cafe");
}

TEST_F(ClassicFontText, AsciiNamesNeedNoEngineCall) {
  // With both queries failing, any name that needs the font's script or code pages cannot be
  // narrowed.
  MIVBrokerTestFailProc("TLFontDictGetWritingScriptProc", "down", "TL", 1);
  MIVBrokerTestFailProc("TLFontDictGetNumCodePagesProc", "down", "TL", 1);
  // 11 letters plus the NUL make 12 bytes.
  EXPECT_EQ(Narrow(u"DejaVu Sans", true), std::string("DejaVu Sans", 12));
  EXPECT_EQ(Narrow(u"D\u00e9j\u00e0"), "<fail>");
}

TEST_F(ClassicFontText, SizesAreReportedAndNeverOverrun) {
  TLFontDictRef font(font_);
  const std::u16string text = u"Fa\u00e7ade";
  int32_t size = 0;
  // A null output only asks for the size: six characters give 6 bytes, or 7 with the terminator.
  EXPECT_EQ(NarrowFontText(nullptr, &size, font, text.data(), 6, true), 1);
  EXPECT_EQ(size, 7);
  EXPECT_EQ(NarrowFontText(nullptr, &size, font, text.data(), 6, false), 1);
  EXPECT_EQ(size, 6);
  char out[8] = "-------";
  // One byte short of the 7 needed. The call must fail, still report 7 so that the caller can try
  // again, and write no partial name.
  size = 6;
  EXPECT_EQ(NarrowFontText(out, &size, font, text.data(), 6, true), 0);
  EXPECT_EQ(size, 7);
  EXPECT_STREQ(out, "-------");
  size = 7;
  EXPECT_EQ(NarrowFontText(out, &size, font, text.data(), 6, true), 1);
  // The literal is split because "a", "d" and "e" are hex digits and would otherwise be read as
  // part of the \xE7 escape.
  EXPECT_STREQ(out, "Fa\xE7" "ade");
  // Long names move the narrowing buffer to broker memory and give it back.
  std::u16string longName(400, u'\u00e9');
  std::string longOut = Narrow(longName);
  EXPECT_EQ(longOut, std::string(400, '\xE9'));
}

TEST_F(ClassicFontText, NameListsWidenUpToTheirCapacity) {
  // A refused name takes up no slot: 8 and 9 are rejected, so 10 lands at index 1 and fills the
  // list, and 11 is refused for lack of room although its text is fine.
  TLNameList list(2);
  EXPECT_EQ(list.Append({7, 0, "Gr\xC3\xBC\xC3\x9F" "e"}), 1);
  EXPECT_EQ(list.Append({8, 0, "\xFF broken"}), 0);
  EXPECT_EQ(list.Append({9, 0, std::string(300, 'x').c_str()}), 0);  // over 259 characters
  EXPECT_EQ(list.Append({10, 0, "Two"}), 1);
  EXPECT_EQ(list.Append({11, 0, "Three"}), 0);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0].value, 7u);
  EXPECT_EQ(std::u16string(list[0].name), u"Gr\u00fc\u00dfe");
  EXPECT_EQ(list[1].value, 10u);
}

}  // namespace

namespace {

class ClassicFontNames : public ClassicFontText {
 protected:
  // Drops the name override first, then lets the base class undo the code pages and the font.
  void TearDown() override {
    TLStandInTestOverrideFontName(nullptr, -1);
    ClassicFontText::TearDown();
  }
  std::string Value(FontNameKey key, int32_t pathIndex = 0) {
    char out[4096];
    int32_t size = sizeof out;
    // Asks for a terminated value, which is why the string below can be built up to the NUL
    // without using size.
    if (!GetFontNameValue(key, pathIndex, TLFontDictRef(font_), out, &size, true)) return "<none>";
    return std::string(out);
  }
};

TEST_F(ClassicFontNames, NamesAndPathsOfAFont) {
  EXPECT_EQ(Value(FontNameKey::kFamilyName), "DejaVu Sans");
  EXPECT_EQ(Value(FontNameKey::kFamilyNameNative), "DejaVu Sans");
  EXPECT_EQ(Value(FontNameKey::kStyleName), "Book");
  EXPECT_EQ(Value(FontNameKey::kFullName), "DejaVu Sans Book");
  EXPECT_EQ(Value(FontNameKey::kFullPath), DejaVuSansPath());
  // The font has a single file, so path index 1 is past the end and yields no value.
  EXPECT_EQ(Value(FontNameKey::kFullPath, 1), "<none>");
}

TEST_F(ClassicFontNames, LongNamesAreAskedForAgainInALargerBuffer) {
  const std::u16string longName(300, u'\u00e9');
  TLStandInTestOverrideFontName(longName.data(), 300);
  EXPECT_EQ(Value(FontNameKey::kFamilyName).size(), 300u);  // the code page's translator is kept
  // Counted after the first read, because the translator kept by that read would otherwise look
  // like a leak. The second read must return every temporary buffer.
  const int32_t blocks = MIVBrokerTestLiveBlocks();
  EXPECT_EQ(Value(FontNameKey::kFamilyName), std::string(300, '\xE9'));
  EXPECT_EQ(MIVBrokerTestLiveBlocks(), blocks);
  // Length 0 sets an empty name, unlike -1, which removes the override. An empty name is still a
  // value: the size query succeeds with 1, the terminator alone.
  TLStandInTestOverrideFontName(u"", 0);
  int32_t size = 0;
  EXPECT_EQ(GetFontNameValue(FontNameKey::kStyleName, 0, TLFontDictRef(font_), nullptr, &size,
                             true),
            1);
  EXPECT_EQ(size, 1);
}

}  // namespace
