// Substitution and bounded string handling of module Q.
#include <gtest/gtest.h>

#include <string>

#include "platform/tessary/host_control.h"
#include "platform/tessary/mod_q.h"

namespace {

TEST(QSubString, FillsEveryKindOfPlaceholder) {
  char out[128];
  // The digit after the caret picks the argument and the letter its type: ^L1 takes the integer 3,
  // ^L2 the integer 20 and ^3 the text. The bytes around ^3 are curly quotes in UTF-8 and pass
  // through unchanged.
  EXPECT_EQ(Q_SubString(out, sizeof out, "Frame ^L1 of ^L2. See export report \xE2\x80\x9C^3\xE2\x80\x9D.", 3, 20, "aR.htm"), 0);
  EXPECT_STREQ(out, "Frame 3 of 20. See export report \xE2\x80\x9C" "aR.htm\xE2\x80\x9D.");
  EXPECT_EQ(Q_SubString(out, sizeof out, "^2 - ^1", "one", "two"), 0);
  EXPECT_STREQ(out, "two - one");
  // Written as a subtraction because 2147483648 does not fit an int. This lowest value has no
  // positive counterpart, so a conversion that negates first would overflow.
  EXPECT_EQ(Q_SubString(out, sizeof out, "^L1", -2147483647 - 1), 0);
  EXPECT_STREQ(out, "-2147483648");
  // A doubled caret yields one caret and uses up both, so the digit after it is plain text.
  EXPECT_EQ(Q_SubString(out, sizeof out, "^^1 is a caret, ^ alone too, ^1 is not", "this"), 0);
  EXPECT_STREQ(out, "^1 is a caret, ^ alone too, this is not");
}

// The digits between the at signs are the least number of whole digits and the exact number of
// fraction digits: 3.1 turns 2.25 into "002.3". The tied values 0.0625, 2.25 and 2.5 are exact in
// binary, so they are real ties; rounding half to even would give 0.062, 2.2 and 2.
TEST(QSubString, FormatsNumbersWithWholeAndFractionDigits) {
  struct Case {
    const char* format;
    double value;
    const char* expected;
  } cases[] = {
      {"^F1@1.3@ Kbps", 40.0, "40.000 Kbps"},  {"^F1@1.3@", 0.0625, "0.063"},  // half away from zero
      {"^F1@1.3@", -0.0625, "-0.063"},         {"^F1@3.1@", 2.25, "002.3"},
      {"^F1@1.0@", 2.5, "3"},                   {"^F1@1.2@", -0.001, "0.00"},  // no negative zero
  };
  for (const Case& c : cases) {
    char out[64];
    EXPECT_EQ(Q_SubString(out, sizeof out, c.format, c.value), 0) << c.format;
    EXPECT_STREQ(out, c.expected) << c.format << " " << c.value;
  }
}

TEST(QSubString, RefusesTextsWhoseArgumentsCannotBeKnown) {
  // The buffer starts with text in it so that the empty result below proves a refusal clears it.
  char out[64] = "x";
  // ^2 without ^1: the first argument's type is unknown; ^1 both as text and as number.
  EXPECT_EQ(Q_SubString(out, sizeof out, "^2", "a", "b"), QX_ERR_PARAMETER);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(Q_SubString(out, sizeof out, "^1 ^L1", "a"), QX_ERR_PARAMETER);
  EXPECT_EQ(Q_SubString(out, sizeof out, "^F1@x@", 1.0), QX_ERR_PARAMETER);
  // Here the caller states the type of the argument, so a placeholder of another type can be
  // detected instead of misreading the value.
  Q_SubArg args[1] = {{Q_SubArg_LONG, nullptr, 5, 0}};
  EXPECT_EQ(Q_SubStringArgs(out, sizeof out, "^1", args, 1), QX_ERR_PARAMETER);  // a number for a text
  EXPECT_EQ(Q_SubStringArgs(out, sizeof out, "n=^L1", args, 1), 0);
  EXPECT_STREQ(out, "n=5");
}

TEST(QSubString, CutsToTheBufferAtACharacterBoundary) {
  char out[5];
  // "abcé" needs five bytes and the terminator a sixth: é is left out whole, not cut in half.
  EXPECT_EQ(Q_SubString(out, sizeof out, "ab^1", "c\xC3\xA9z"), QX_ERR_BUFFER);
  EXPECT_STREQ(out, "abc");
}

TEST(QStrings, CopyConcatAndCharacterKinds) {
  char buf[8] = "abc";
  // The size is that of the whole buffer, not of the room left. "abcdef" and its terminator take 7
  // of 8 bytes, so the next call can add just the "g" and reports the cut.
  EXPECT_EQ(Q_ConcatString("def", sizeof buf, buf), 0);
  EXPECT_STREQ(buf, "abcdef");
  EXPECT_EQ(Q_ConcatString("gh", sizeof buf, buf), QX_ERR_BUFFER);
  EXPECT_STREQ(buf, "abcdefg");
  EXPECT_EQ(Q_CopyString("xy", 3, buf), 0);
  EXPECT_STREQ(buf, "xy");
  // One byte for "a", two for é, then 0xFF, which does not occur in UTF-8. Index 4 is the
  // terminator.
  const char text[] = "a\xC3\xA9\xFF";
  EXPECT_EQ(Q_CharByte(text, 0), Q_CharKind_SINGLE);
  EXPECT_EQ(Q_CharByte(text, 1), Q_CharKind_LEAD);
  EXPECT_EQ(Q_CharByte(text, 2), Q_CharKind_TRAIL);
  EXPECT_EQ(Q_CharByte(text, 3), Q_CharKind_INVALID);
  EXPECT_EQ(Q_CharByte(text, 4), Q_CharKind_END);
  char safe[8];
  uint8_t changed = 0;
  // The invalid byte is dropped while the two-byte é stays whole, and the flag tells the caller
  // that the text differs.
  EXPECT_EQ(Q_MakeDBCSSafeStr(text, sizeof safe, safe, &changed), 0);
  EXPECT_STREQ(safe, "a\xC3\xA9");
  EXPECT_EQ(changed, 1);
}

TEST(QStrings, ConvertsBetweenUtf16AndMultibyte) {
  // The last two units before the zero are a surrogate pair for one character, U+1F600. It must
  // become a single four-byte sequence, not two three-byte ones.
  const char16_t u[] = {u'K', 0xE9, 0xD83D, 0xDE00, 0};
  char mb[16];
  EXPECT_EQ(Q_UTF16ToMBString(u, 0, sizeof mb, mb), 0);
  EXPECT_STREQ(mb, "K\xC3\xA9\xF0\x9F\x98\x80");
  char16_t back[8];
  // The key up to the equals sign is not part of the result, so the text converts back to the same
  // units as the source array.
  EXPECT_EQ(Q_ZStringToUTF16String("$$$/QX/Key=K\xC3\xA9\xF0\x9F\x98\x80", 8, back), 0);
  EXPECT_EQ(std::u16string(back), std::u16string(u));
  EXPECT_EQ(Q_ZStringToMBString("$$$/QX/NOX/UnsupportedShapeLayer=Shape Layer", sizeof mb, mb), 0);
  EXPECT_STREQ(mb, "Shape Layer");
}

TEST(QHandles, AllocateFreeAndRefuseForeignPointers) {
  Q_Handle h = nullptr;
  ASSERT_EQ(Q_AllocateHandleClear(0x13A70006, "JPEG format module info", 42, &h), 0);
  EXPECT_EQ(Q_GetHandleSize(h), 42u);
  // Index 41 is the last of the 42 bytes, so the clearing is checked at the far end of the block.
  EXPECT_EQ(static_cast<unsigned char*>(Q_HandleData(h))[41], 0);
  EXPECT_EQ(Q_SetHandleSize(h, 4), 0);
  EXPECT_EQ(Q_GetHandleSize(h), 4u);
  int local = 0;
  // A pointer that no allocation returned is refused with an error.
  EXPECT_EQ(Q_FreeHandle(reinterpret_cast<Q_Handle>(&local)), QX_ERR_PARAMETER);
  EXPECT_EQ(Q_FreeHandle(h), 0);
  EXPECT_EQ(Q_FreeHandle(h), QX_ERR_PARAMETER);  // twice: refused, not a double free
  EXPECT_EQ(Q_HandleData(h), nullptr);
}

TEST(QHandles, TrackedObjectsAreCountedWhileTheyLive) {
  struct Report : Q_MemTrackedObject {
    char time_text[1024];
  };
  // Counts are compared with a starting value, because objects made elsewhere in the process may
  // still be alive.
  const int before = tessary::CurrentLiveCounts().tracked_objects;
  Report* r = new Report;
  EXPECT_EQ(tessary::CurrentLiveCounts().tracked_objects, before + 1);
  delete r;
  EXPECT_EQ(tessary::CurrentLiveCounts().tracked_objects, before);
}

}  // namespace
