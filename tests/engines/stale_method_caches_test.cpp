// Wrappers that outlive a failed refill of their class's cached methods: the broker took a method
// away while they lived. A call through them throws the broker's error for the missing method
// (before, it called the method the refill had cleared, a null address); it works again once
// the method is back and the unregister counter has moved (a failed fetch is stamped, so it is
// not tried again before).
#include <gtest/gtest.h>

#include <functional>

#include "engines/core/miv_client.h"
#include "engines/core/miv_error.h"
#include "engines/core/streams.h"
#include "engines/grv/grv_clients.h"
#include "tests/engines/support/broker_fixture.h"

namespace {

using MIV_T_NMT::CGRVGStatePort;
using MIV_T_NMT::CGRVPort;
using MIV_T_NMT::CMIVError;
using MIV_T_NMT::CMIVPositionableStream;
using MIV_T_NMT::CMIVSimpleStream;

class StaleMethodCaches : public ConnectedTest {};

void ExpectMissingMethod(const std::function<void()>& call, const char* what) {
  try {
    call();
    ADD_FAILURE() << what << ": no exception";
  } catch (const CMIVError& e) {
    EXPECT_TRUE(e.Matches("MIV", 0)) << what;
    EXPECT_STREQ(e.what(), "") << what;
  }
}

MIVContainerHandle NewGStatePort() {
  MIVContainerHandle port = nullptr;
  EXPECT_EQ(MIVBrokerTestNewGStatePort(&port), nullptr);
  return port;
}

TEST_F(StaleMethodCaches, ACallThroughALiveWrapperAfterAFailedRefillThrowsTheBrokersError) {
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
    ExpectMissingMethod(c.call, c.selector);
    ExpectMissingMethod(c.call, c.selector);  // still missing, and not fetched again
    MIVBrokerTestReregister(c.className);
    ExpectMissingMethod(c.call, c.selector);  // back, but the counter has not moved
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
TEST_F(StaleMethodCaches, AWrapperOfAnEarlierConnectionHasNoMethods) {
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
