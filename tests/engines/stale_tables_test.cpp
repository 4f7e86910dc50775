// Wrappers that outlive a failed reload of their interface's table: a call through them throws
// the broker's error for the missing proc instead of calling a cleared or stale one, and works
// again once the interface is back.
#include <gtest/gtest.h>

#include <functional>

#include "engines/core/miv_error.h"
#include "engines/generated/grv_tables.h"
#include "engines/grv/grv_clients.h"
#include "engines/grv/grv_factories.h"
#include "tests/engines/support/broker_fixture.h"

namespace {

using MIV_T_NMT::CGRVColorSpace;
using MIV_T_NMT::CGRVDisplayListPort;
using MIV_T_NMT::CGRVPaint;
using MIV_T_NMT::CMIVError;

class StaleTables : public ConnectedTest {};

void ExpectMissingProc(const std::function<void()>& call, const char* what) {
  try {
    call();
    ADD_FAILURE() << what << ": no exception";
  } catch (const CMIVError& e) {
    EXPECT_TRUE(e.Matches("MIV", 0)) << what;
    EXPECT_STREQ(e.what(), "") << what;
  }
}

TEST_F(StaleTables, ACallThroughALiveWrapperAfterAFailedReloadThrowsTheBrokersError) {
  CGRVColorSpace space(kGRVCsRGB, false, true, false, false, false);
  const float rgb[3] = {0.25f, 0.5f, 0.75f};
  CGRVPaint paint(GRVNewConstantServer(space.Container(), rgb), true);
  CGRVDisplayListPort port(CGRVDisplayListPort::NewPort(nullptr), true);
  ASSERT_NE(paint.Container(), nullptr);
  ASSERT_NE(port.Container(), nullptr);

  struct Case {
    const char* interfaceName;
    const char* selector;  // the proc taken away
    std::function<void()> reload;  // another user of the table, whose reload fails
    std::function<void()> call;    // through the live wrapper
  } cases[] = {
      // The first slot is the one a failed load clears.
      {"GRVColorSpaceInterface", "GetFamily", [] { GetGRVColorSpaceInterface(); },
       [&] { space.GetFamily(); }},
      {"GRVPaintInterface", "GetType", [] { GetGRVPaintInterface(); }, [&] { paint.GetType(); }},
      // A later slot keeps the proc the broker no longer hands out.
      {"GRVDisplayListPortInterface", "IsDisplayListPort",
       [] { GetGRVDisplayListPortInterface(); }, [&] { port.PlayDisplayList(port, nullptr); }},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(MIVBrokerTestRemoveProc(c.interfaceName, c.selector), 1) << c.interfaceName;
    EXPECT_THROW(c.reload(), CMIVError) << c.interfaceName;
    ExpectMissingProc(c.call, c.interfaceName);
    ExpectMissingProc(c.call, c.interfaceName);  // tried again, still missing
    MIVBrokerTestReregister(c.interfaceName);
  }
  // Back: the same wrappers reload their tables and reach the engine.
  EXPECT_EQ(space.GetFamily(), kGRVCsRGB);
  EXPECT_EQ(paint.GetType(), kGRVConstantPaintServer);
  EXPECT_NE(port.GetDisplayList().Container(), nullptr);
}

}  // namespace
