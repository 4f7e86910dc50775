// Wrappers that outlive a failed reload of their interface's table, or a failed refill of their
// class's cached methods: a call through them throws the broker's error for the missing proc or
// method instead of calling a cleared or stale one, and works again once it is back.
#include <gtest/gtest.h>

#include <functional>

#include "engines/core/miv_client.h"
#include "engines/core/miv_error.h"
#include "engines/core/streams.h"
#include "engines/generated/grv_tables.h"
#include "engines/grv/grv_clients.h"
#include "engines/grv/grv_factories.h"
#include "tests/engines/support/broker_fixture.h"

namespace {

using MIV_T_NMT::CGRVColorSpace;
using MIV_T_NMT::CGRVDisplayListPort;
using MIV_T_NMT::CGRVGStatePort;
using MIV_T_NMT::CGRVPaint;
using MIV_T_NMT::CGRVPort;
using MIV_T_NMT::CMIVError;
using MIV_T_NMT::CMIVPositionableStream;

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

MIVContainerHandle NewGStatePort() {
  MIVContainerHandle port = nullptr;
  EXPECT_EQ(MIVBrokerTestNewGStatePort(&port), nullptr);
  return port;
}

// The broker takes a method away while wrappers of its class live. A refill is stamped even when
// it fails, so the method is fetched again only once the counter has moved after its return.
TEST_F(StaleTables, ACallThroughALiveWrapperAfterAFailedRefillThrowsTheBrokersError) {
  CGRVGStatePort port(NewGStatePort(), true);
  CMIVPositionableStream stream;
  char byte = 0;

  struct Case {
    const char* className;
    const char* selector;          // the method taken away
    std::function<void()> refill;  // another wrapper of the class, whose refill fails; or none
    std::function<void()> call;    // through the live wrapper
  } cases[] = {
      // A refill stops at the missing method: its slot is cleared, the ones after it are stale.
      {"GRVGStatePort", "PortOptions", [&] { CGRVPort other(port.Container()); },
       [&] { port.PortOptions(0, 0); }},
      {"GRVGStatePort", "Clip", [&] { CGRVPort other(port.Container()); },
       [&] { port.PortOptions(0, 0); }},
      {"GRVGStatePort", "GetStrokeParams", [&] { CGRVGStatePort other(port.Container()); },
       [&] { port.GetStrokeLineWidth(); }},
      {"MIVPositionableMemoryStream", "Seek",
       [&] { CMIVPositionableStream other(stream.Container()); }, [&] { stream.Seek(0); }},
      // No other wrapper: the live one refills itself at its next call.
      {"GRVGStatePort", "IteratePathSegs", nullptr,
       [&] { port.IteratePathSegs(nullptr, nullptr, nullptr, nullptr, nullptr); }},
      {"MIVPositionableMemoryStream", "Read", nullptr, [&] { stream.Read(&byte, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selector);
    ASSERT_EQ(MIVBrokerTestRemoveProc(c.className, c.selector), 1);
    if (c.refill) {
      EXPECT_THROW(c.refill(), CMIVError);  // "invalid container"
    }
    ExpectMissingProc(c.call, c.selector);
    ExpectMissingProc(c.call, c.selector);  // still missing, and not fetched again
    MIVBrokerTestReregister(c.className);
    ExpectMissingProc(c.call, c.selector);  // back, but the counter has not moved
    MIVBrokerTestUnregister("UnrelatedInterface");
    EXPECT_NO_THROW(c.call());
  }
  EXPECT_EQ(port.PortOptions(2, 0x4000) & 0x4000, 0x4000u);
  stream.Write("ab", 2);
  stream.Seek(0);
  EXPECT_EQ(stream.Read(&byte, 1), 1);
  EXPECT_EQ(byte, 'a');
}

// Shut-down frees the cached tables: a wrapper that outlives the connection is told so instead
// of reading freed memory, also after the client has connected again.
TEST_F(StaleTables, AWrapperOfAnEarlierConnectionHasNoMethods) {
  CGRVPort port(NewGStatePort(), true);
  MIVShutdown();
  EXPECT_THROW(port.PortOptions(0, 0), CMIVError);
  ASSERT_EQ(MIVStartup(&MIVBrokerGetProc), 1);
  try {
    port.PortOptions(0, 0);
    ADD_FAILURE() << "no exception";
  } catch (const CMIVError& e) {
    EXPECT_STREQ(e.what(), "Missing Interface");
  }
  EXPECT_EQ(CGRVPort(port.Container()).PortOptions(0, 0), 0u);  // a new wrapper has them
}

}  // namespace
