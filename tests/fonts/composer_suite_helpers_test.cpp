// Suites acquired and released from inside an effect call, and the failure report in the output
// record.
#include <gtest/gtest.h>

#include "fonts/composer/suite_helpers.h"
#include "platform/tessary/effect_call_host.h"
#include "platform/tessary/host_control.h"

namespace composer {
namespace {

// Drives the acquire and release calls and the two one-operation wrappers against a simulated
// effect host. Every test makes its own EffectCall, whose in and out records carry the request and
// collect the flags and message. Held and enabled suites are tracked by the host instead, so a
// test that disables one has to enable it again.
const char* const kPersistent = "QXGP Persistent Data Suite";

TEST(ComposerSuites, AcquireAndReleaseBalanceWithTheHost) {
  tessary::EffectCall call;
  const void* suite = nullptr;
  ASSERT_EQ(SuiteAcquire(call.in(), call.out(), kPersistent, 1, nullptr, &suite), 0);
  EXPECT_NE(suite, nullptr);
  EXPECT_EQ(SuiteRelease(call.in(), call.out(), kPersistent, 1, nullptr), 0);
  EXPECT_TRUE(tessary::HeldSuites().empty());
  EXPECT_EQ(call.out()->out_flags, 0u);
  // A release of what was never acquired still reports success: the host's answer is not ours.
  EXPECT_EQ(SuiteRelease(call.in(), call.out(), "No Such Suite", 1, nullptr), 0);
}

TEST(ComposerSuites, FailuresSetTheDisplayFlagAndTheMessage) {
  struct Case {
    bool basic_suite;
    bool acquire;
    const char* message;
    const char* shown;
  } cases[] = {
      {true, true, nullptr, "Not able to acquire QXFX Suite."},
      {true, true, "Fonts are not available.", "Fonts are not available."},
      {false, true, nullptr, "Not able to acquire QXFX Suite."},
      {false, false, nullptr, "Not able to release QXFX Suite."},
      {false, false, "Bye %s", "Bye %s"},
  };
  for (const Case& c : cases) {
    tessary::EffectCall call({.basic_suite = c.basic_suite});
    // Any non-null start value would do: the check at the end of the loop then proves that a
    // failed acquire clears the pointer.
    const void* suite = &c;
    const QXErr err = c.acquire ? SuiteAcquire(call.in(), call.out(), "No Such Suite", 1, c.message, &suite)
                                : SuiteRelease(call.in(), call.out(), kPersistent, 1, c.message);
    EXPECT_EQ(err, 516) << c.shown;
    EXPECT_EQ(call.out()->out_flags & EF_OutFlag_DISPLAY_MESSAGE, 0x100u) << c.shown;
    // The text Bye %s must come back unchanged, so a caller's message is shown as it stands and
    // not used as a format.
    EXPECT_STREQ(call.out()->message, c.shown);
    if (c.acquire) {
      EXPECT_EQ(suite, nullptr);
    }
  }
}

TEST(ComposerSuites, OneOperationWrappersPassTheHostsAnswers) {
  tessary::EffectCall call;
  EXPECT_EQ(CallEffectUISuite(call.in(), call.out(), "Text Options"), 0);
  EXPECT_EQ(call.options_button_name, "Text Options");
  EXPECT_EQ(CallEffectUISuite(call.in(), call.out(), nullptr), QX_ERR_PARAMETER);
  EXPECT_EQ(CallPluginHelperSuite(call.in(), call.out()), 0);
  // This also covers the refused null name just above: the suite is given back even when the
  // operation inside fails.
  EXPECT_TRUE(tessary::HeldSuites().empty());

  tessary::SetSuiteEnabled("QX Plugin Helper Suite2", 2, false);
  EXPECT_EQ(CallPluginHelperSuite(call.in(), call.out()), 516);
  tessary::EnableAllSuites();
}

}  // namespace
}  // namespace composer
