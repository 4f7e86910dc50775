// Engine failures reach the classic calls' callers as classic error codes, with every
// reference released on the way out.
#include <gtest/gtest.h>

#include "fonts/client/tl_classic.h"
#include "platform/broker/miv_broker_test.h"
#include "tests/fonts/support/font_fixture.h"

namespace {

class ClassicErrors : public FontClientTest {};

struct ErrorCase {
  const char* component;
  int32_t id;
  uint8_t code;
};

constexpr ErrorCase kCases[] = {
    {"TL", 0, 4},  {"TL", 1, 7},  {"TL", 2, 13},  {"TL", 3, 2}, {"TL", 4, 5},
    {"TL", -1, 5}, {"KST", 1, 5}, {"KST", 0, 5}, {"GRV", 3, 5}, {"", 0, 5},
};

TEST_F(ClassicErrors, EveryCallMapsEngineErrorsToClassicCodes) {
  const uint8_t codes[] = {'A', 'l'};
  for (const ErrorCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.component << " " << c.id);
    // Glyph ids: the font instance fails.
    MIVBrokerTestFailProc("TLFontInstanceNewFontInstanceProcV3", "injected", c.component, c.id);
    TLGlyphRecord records[2] = {};
    uint32_t count = 2;
    EXPECT_EQ(TLGetGlyphIDs(font_, codes, 2, TLGetPreDefEncoding(3), 0, records, &count), c.code);
    EXPECT_EQ(count, 2u);
    int32_t pen[2] = {0, 0};
    EXPECT_EQ(TLGetGlyphLocations(font_, records, 2, nullptr, nullptr, pen, 0), c.code);
    EXPECT_EQ(TLGetGlyphLocationsWithWidthMode(font_, records, 2, nullptr, nullptr, pen, 0, 3), 0);
    MIVBrokerTestClearFailures();

    // Outlines: the extraction fails after the text and the path exist.
    MIVBrokerTestFailProc("TLTextGetOutlines", "injected", c.component, c.id);
    TLOutlineIter* iter = reinterpret_cast<TLOutlineIter*>(&records);
    const int32_t n = 2;
    EXPECT_EQ(TLNewCreateOutlineIter(font_, &iter, nullptr, nullptr, records, &n, 0),
              static_cast<int32_t>(c.code));
    EXPECT_EQ(iter, nullptr);
    MIVBrokerTestClearFailures();
  }
}

TEST_F(ClassicErrors, AFailingWidthLeavesThePenAndKeepsEarlierRecords) {
  MIVBrokerTestFailProc("TLFontInstanceGetWidthProc", "injected", "TL", 1);
  TLGlyphRecord records[2] = {{7, 7, 36, 0}, {7, 7, 79, 0}};
  int32_t pen[2] = {100, 200};
  EXPECT_EQ(TLGetGlyphLocations(font_, records, 2, nullptr, nullptr, pen, 0), 7);
  EXPECT_EQ(records[0].x, 100);  // written before its width was asked
  EXPECT_EQ(records[0].y, 200);
  EXPECT_EQ(records[1].x, 7);
  EXPECT_EQ(pen[0], 100);
  EXPECT_EQ(pen[1], 200);
}

}  // namespace
