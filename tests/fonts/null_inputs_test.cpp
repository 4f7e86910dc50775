// A missing output, count or non-empty array reaches the glyph calls and the font server's
// slots over them as the classic failure code, never as a crash; empty arrays may be absent.
#include <gtest/gtest.h>

#include <functional>

#include "fonts/classic/tl_classic_calls.h"
#include "fonts/classic/tl_font_calls.h"
#include "fonts/classic/tl_servers.h"
#include "fonts/client/tl_classic.h"
#include "tests/fonts/support/font_fixture.h"

namespace {

// Feeds null pointers to the glyph calls, both directly and through the font server's methods, and
// checks the code that comes back. The fixture makes a font set and a server over it for each
// test. A null array paired with a non-zero length is refused with 5, while one paired with a zero
// length is accepted, so the count decides whether an absent array is an error.
class NullInputs : public FontClientTest {
 protected:
  void SetUp() override {
    FontClientTest::SetUp();
    set_ = TLNewFontSet();
    ASSERT_NE(set_, nullptr);
    server_ = NewTLServer(set_, nullptr, nullptr);
    ASSERT_NE(server_, nullptr);
  }
  void TearDown() override {
    // TearDown runs even when an assertion in SetUp has failed, in which case the server may not
    // exist.
    if (server_) {
      // A count of 0 shows the test held the last reference; the set the server was made from is
      // disposed only afterwards.
      EXPECT_EQ(server_->Release(), 0u);
    }
    TLDisposeFontSet(set_);
    FontClientTest::TearDown();
  }
  MIVContainerHandle set_ = nullptr;
  TLServer* server_ = nullptr;
};

TEST_F(NullInputs, EveryMissingArrayOrOutputAnswersFive) {
  const uint8_t codes[] = {'A', 'l'};
  TLGlyphRecord records[2] = {{0, 0, 36, 0}, {0, 0, 79, 0}};
  int32_t pen[2] = {0, 0};
  float floatPen[2] = {0, 0};
  uint32_t two = 2;
  const int32_t n = 2;
  TLOutlineIter* iter = nullptr;
  const TLEncodingRecord* encoding = TLGetPreDefEncoding(3);
  struct Case {
    const char* name;
    // Capturing by reference delays each call until the loop runs it, so it sees the values two
    // and iter hold at that moment.
    std::function<int32_t()> call;
  } cases[] = {
      {"glyph ids, no count",
       [&] { return TLGetGlyphIDs(font_, codes, 2, encoding, 0, records, nullptr); }},
      {"glyph ids, no codes",
       [&] { return TLGetGlyphIDs(font_, nullptr, 2, encoding, 0, records, &two); }},
      {"glyph ids, no records",
       [&] { return TLGetGlyphIDs(font_, codes, 2, encoding, 0, nullptr, &two); }},
      {"locations, no pen",
       [&] { return TLGetGlyphLocations(font_, records, 2, nullptr, nullptr, nullptr, 0); }},
      {"locations, no records",
       [&] { return TLGetGlyphLocations(font_, nullptr, 2, nullptr, nullptr, pen, 0); }},
      {"outline iterator, no out pointer",
       [&] { return TLNewCreateOutlineIter(font_, nullptr, nullptr, nullptr, records, &n, 0); }},
      {"outline iterator, no count",
       [&] { return TLNewCreateOutlineIter(font_, &iter, nullptr, nullptr, records, nullptr, 0); }},
      {"outline iterator, no records",
       [&] { return TLNewCreateOutlineIter(font_, &iter, nullptr, nullptr, nullptr, &n, 0); }},
      {"slot 22, no count",
       [&] { return server_->GetGlyphIDs(font_, codes, 2, encoding, 0, records, nullptr); }},
      {"slot 22, no records",
       [&] { return server_->GetGlyphIDs(font_, codes, 2, encoding, 0, nullptr, &two); }},
      {"slot 23, no pen",
       [&] { return server_->GetGlyphLocations(font_, records, 2, nullptr, nullptr, nullptr, 0); }},
      {"slot 23, no records",
       [&] { return server_->GetGlyphLocations(font_, nullptr, 2, nullptr, nullptr, floatPen, 0); }},
      {"slot 74, no count",
       [&] {
         return server_->NewCreateOutlineIter(font_, &iter, nullptr, nullptr, records, nullptr, 0);
       }},
      {"slot 74, no records",
       [&] { return server_->NewCreateOutlineIter(font_, &iter, nullptr, nullptr, nullptr, &n, 0); }},
  };
  for (const Case& c : cases) {
    // Set again for every case, so a count changed by one call could not disturb the next.
    two = 2;
    EXPECT_EQ(c.call(), 5) << c.name;
    EXPECT_EQ(iter, nullptr) << c.name;
    EXPECT_EQ(two, 2u) << c.name;
  }
  // Nothing was written into the records or the pens.
  EXPECT_EQ(records[0].glyphID, 36u);
  EXPECT_EQ(records[1].x, 0);
  EXPECT_EQ(pen[0], 0);
  EXPECT_EQ(floatPen[0], 0.0f);
}

TEST_F(NullInputs, EmptyArraysMayBeAbsent) {
  // No records and a count of 0 ask for the run's glyph count.
  const uint8_t codes[] = {'A', 'l'};
  uint32_t count = 0;
  // Here the missing array is legitimate because count offers no room: the call answers 6 and
  // reports 2, which a caller can use to size the records for a second call.
  EXPECT_EQ(TLGetGlyphIDs(font_, codes, 2, TLGetPreDefEncoding(3), 0, nullptr, &count), 6);
  EXPECT_EQ(count, 2u);
  int32_t pen[2] = {5, 6};
  EXPECT_EQ(TLGetGlyphLocations(font_, nullptr, 0, nullptr, nullptr, pen, 0), 0);
  EXPECT_EQ(pen[0], 5);
  const int32_t none = 0;
  TLOutlineIter* iter = nullptr;
  // An iterator over no glyphs is still a real object: its first step reports the end, and it has
  // to be freed.
  ASSERT_EQ(TLNewCreateOutlineIter(font_, &iter, nullptr, nullptr, nullptr, &none, 0), 0);
  int32_t p[6];
  EXPECT_EQ(TLOutlineIterNext(iter, p, p + 1, p + 2, p + 3, p + 4, p + 5), kTLOutlineEndContour);
  TLFreeOutlineIter(iter);
}

}  // namespace
