// Start and stop of the font client together with the engine module's own entry points.
#include <gtest/gtest.h>

#include <string>

#include "fonts/classic/engine_module.h"
#include "fonts/client/tl_classic.h"
#include "platform/broker/miv_broker.h"
#include "platform/broker/tl_engine_module.h"
#include "tests/fonts/support/font_fixture.h"

namespace {

// These tests start the client and the engine together, stop them again, and check that a failed
// start leaves neither running. The fixture notes the live object counts before each test and
// compares them afterwards, so a start without its matching terminate, or a leaked reference,
// fails in TearDown.
class ClassicEngineModule : public ::testing::Test {
 protected:
  void SetUp() override {
    // The refusal switch outlives a test, so it is reset on both sides.
    TLStandInTestEngineRefuseStart(0);
    before_ = ObjectCounts::Now();
  }
  void TearDown() override {
    TLStandInTestEngineRefuseStart(0);
    EXPECT_EQ(TLStandInTestEngineStarted(), 0);
    EXPECT_EQ(ObjectCounts::Now(), before_);
  }
  // A negative length means the engine received a null path, which an empty string could not show.
  std::string Path(int n) {
    char buffer[512];
    return TLStandInTestEnginePath(n, buffer, sizeof buffer) < 0 ? "<null>" : buffer;
  }
  ObjectCounts before_{};
};

TEST_F(ClassicEngineModule, StartsQueriesAndStopsTheEngineWithTheClient) {
  // The engine's answer is 0 until it has been started.
  EXPECT_EQ(tl_classic::CallEngineOrdinal2(), 0u);
  ASSERT_EQ(TL4CLInitWithEngine(&MIVBrokerGetProc, 0, 1, 2), 1);
  EXPECT_EQ(TLStandInTestEngineStarted(), 1);
  EXPECT_EQ(TLStandInTestEngineHadPaths(), 0);
  EXPECT_EQ(tl_classic::CallEngineOrdinal2(), 0x00010000u);
  EXPECT_NE(TLGetPreDefEncoding(0), nullptr);  // the client works; its caches fill
  TL4CLTerminateWithEngine();
  EXPECT_EQ(TLGetPreDefEncoding(0), nullptr);
}

TEST_F(ClassicEngineModule, ARefusedEngineStartLeavesNothingStarted) {
  TLStandInTestEngineRefuseStart(1);
  EXPECT_EQ(TL4CLInitWithEngine(&MIVBrokerGetProc, 0, 1, 2), 0);
  EXPECT_EQ(TLGetPreDefEncoding(0), nullptr);  // the client is shut down again
  EXPECT_EQ(TL4CLInitWithEngine(nullptr, 0, 1, 2), 0);
}

TEST_F(ClassicEngineModule, PathsAreWidenedAndTooLongOnesStartNothing) {
  // The counter runs across tests, so only the difference is compared.
  const int32_t starts = TLStandInTestEngineStarts();
  EXPECT_EQ(TL4CLInitWithEnginePaths(&MIVBrokerGetProc, 0, 1, 2, nullptr), 0);
  // 259 characters is the longest path accepted; one more refuses the start.
  const std::string longest(259, 'p'), tooLong(260, 'p');
  const char* fonts = "/usr/share/fonts/Schriftbände";
  const char* fits = longest.c_str();
  const char* over = tooLong.c_str();
  TL4CLEnginePaths paths{0, {nullptr, &fonts, nullptr, nullptr, &fits}};
  ASSERT_EQ(TL4CLInitWithEnginePaths(&MIVBrokerGetProc, 0, 1, 2, &paths), 1);
  EXPECT_EQ(TLStandInTestEngineHadPaths(), 1);
  EXPECT_EQ(Path(0), "<null>");
  EXPECT_EQ(Path(1), fonts);
  EXPECT_EQ(Path(4), longest);
  TL4CLTerminateWithEngine();
  // A struct full of null paths still counts as paths given, unlike a null struct, which is
  // refused.
  TL4CLEnginePaths none{0, {nullptr, nullptr, nullptr, nullptr, nullptr}};
  ASSERT_EQ(TL4CLInitWithEnginePaths(&MIVBrokerGetProc, 0, 1, 2, &none), 1);
  EXPECT_EQ(TLStandInTestEngineHadPaths(), 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Path(i), "<null>");
  TL4CLTerminateWithEngine();
  // One overlong entry is enough to refuse everything, although the others are still valid.
  paths.paths[2] = &over;
  EXPECT_EQ(TL4CLInitWithEnginePaths(&MIVBrokerGetProc, 0, 1, 2, &paths), 0);
  // Only the two successful calls reached the engine.
  EXPECT_EQ(TLStandInTestEngineStarts(), starts + 2);
}

}  // namespace
