// Broker errors as exceptions and back, and the exception barriers of program procs.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "engines/core/core_calls.h"
#include "engines/core/miv_error.h"
#include "engines/core/registration.h"
#include "tests/engines/support/broker_fixture.h"

namespace {

using MIV_T_NMT::CMIVError;

// Runs with the broker connected, because a CMIVError built from a message gets a handle only
// then; the last test shows the other side.
class Errors : public ConnectedTest {};

// The component and the id decide together: "KST" with 1 becomes std::bad_alloc, while "KST" with
// 2 and "GRV" with 1 stay CMIVError.
struct Mapping {
  const char* component;
  int32_t id;
  const char* message;
  bool badAlloc;
};

TEST_F(Errors, ErrorHandlesBecomeTheRightException) {
  const Mapping cases[] = {
      {"KST", 1, "anything", true},
      {"KST", 2, "not memory", false},
      {"GRV", 1, "engine one", false},
      {"", 0, "", false},
  };
  for (const Mapping& m : cases) {
    SCOPED_TRACE(std::string(m.component) + " " + std::to_string(m.id));
    MIVErrorHandle h = miv_core::ErrorNew(m.message, m.component, m.id, 0, 0);
    try {
      // The handle is the whole input, so the exception's type and text can come only from what
      // the broker stored under it.
      ThrowMIVErrorHandle(h);
    } catch (const std::bad_alloc& e) {
      EXPECT_TRUE(m.badAlloc);
      EXPECT_STREQ(e.what(), "bad allocation");
    } catch (const CMIVError& e) {
      EXPECT_FALSE(m.badAlloc);
      EXPECT_STREQ(e.what(), m.message);
      EXPECT_EQ(e.Handle(), h);
      EXPECT_TRUE(e.Matches(m.component, m.id));
      // The same component with the next id must not match, which shows that Matches compares the
      // id as well as the component.
      EXPECT_FALSE(e.Matches(m.component, m.id + 1));
    }
  }
  // The broker's own out-of-memory error too.
  EXPECT_THROW(ThrowMIVErrorHandle(miv_core::ErrorCore(1)), std::bad_alloc);
}

TEST_F(Errors, AnErrorWithoutHandle) {
  // A default CMIVError holds no handle, so each getter has to answer with a fallback instead of
  // asking the broker.
  CMIVError none;
  EXPECT_STREQ(none.what(), "Invalid CMIVError");
  EXPECT_STREQ(none.GetErrorMessage().Text(), "Invalid CMIVError");
  EXPECT_STREQ(none.GetComponent().Text(), "");
  EXPECT_TRUE(none.Matches("", 0));
  CMIVError copy(none);  // AddRef and Release of 0 are harmless
  EXPECT_EQ(copy.Handle(), nullptr);
  // Here a null result is the plain conversion of "no handle". The error barrier must not pass
  // that on, since null means success there; it puts ErrorCore(0) in its place.
  EXPECT_EQ(MIV_T_NMT::MIVErrorFromException(none), nullptr);
}

TEST_F(Errors, CopiesHoldTheirOwnReference) {
  // Building from text creates a new broker error with one reference, owned by this object. The
  // copy below raises the count to 2 and the end of its block brings it back to 1.
  CMIVError original("message", "TST", 0, 0, 0);
  EXPECT_EQ(MIVBrokerTestErrorRefs(original.Handle()), 1);
  {
    CMIVError copy(original);
    EXPECT_EQ(MIVBrokerTestErrorRefs(original.Handle()), 2);
    EXPECT_STREQ(copy.GetComponent().Text(), "TST");
    EXPECT_STREQ(copy.GetErrorMessage().Text(), "message");
  }
  EXPECT_EQ(MIVBrokerTestErrorRefs(original.Handle()), 1);
}

TEST_F(Errors, StandardExceptionsBecomeBrokerErrors) {
  CMIVError mine("mine", "TST", 0, 0, 0);
  // The conversion hands back the same error with a reference added for the caller, 1 + 1 = 2. The
  // caller must release that one, as is done below; mine drops its own in its destructor.
  MIVErrorHandle same = MIV_T_NMT::MIVErrorFromException(mine);
  EXPECT_EQ(same, mine.Handle());
  EXPECT_EQ(MIVBrokerTestErrorRefs(same), 2);
  miv_core::ErrorRelease(same);

  // Compared by handle, not by text: memory exhaustion maps to the broker's ready-made error, the
  // same one that turns into std::bad_alloc when thrown.
  CMIVError memory{std::bad_alloc()};
  EXPECT_EQ(memory.Handle(), miv_core::ErrorCore(1));

  // A KSTException keeps its text but gets id 0 under "KST", so it cannot be mistaken for "KST" 1,
  // the out-of-memory pair.
  CMIVError text{KSTException("couldn't init CCLX")};
  EXPECT_STREQ(text.what(), "couldn't init CCLX");
  EXPECT_TRUE(text.Matches("KST", 0));
}

// The thrower is a plain function pointer, so a row's lambda may not capture anything.
struct BarrierCase {
  const char* name;
  void (*thrower)();
  const char* message;  // of the returned error
  const char* component;
};

TEST_F(Errors, TheErrorBarrierHandsTheBrokerOneReference) {
  const BarrierCase cases[] = {
      {"bad_alloc", [] { throw std::bad_alloc(); }, "out of memory", "KST"},
      {"int", [] { throw 7; }, "general broker error", "MIV"},
      {"KSTException", [] { throw KSTException("couldn't construct C_NOXPort"); },
       "couldn't construct C_NOXPort", "KST"},
      {"CMIVError", [] { throw CMIVError("own", "GRV", 0, 0, 0); }, "own", "GRV"},
  };
  for (const BarrierCase& c : cases) {
    SCOPED_TRACE(c.name);
    MIVErrorHandle h = MIV_T_NMT::MIVErrorBarrier(c.thrower);
    ASSERT_NE(h, nullptr);
    // Takes over the reference the barrier returned without adding another, so it is given back at
    // the end of each turn.
    CMIVError adopted(h);
    EXPECT_STREQ(adopted.what(), c.message);
    EXPECT_STREQ(adopted.GetComponent().Text(), c.component);
    // This row's lambda creates its own error, so the count is known: the thrown object is gone by
    // now and the one reference left is the barrier's, held by adopted. A count of 2 would mean a
    // leak.
    if (std::string(c.name) == "CMIVError") {
      EXPECT_EQ(MIVBrokerTestErrorRefs(h), 1);
    }
  }
  // Null is the success answer, given when nothing was thrown.
  EXPECT_EQ(MIV_T_NMT::MIVErrorBarrier([] {}), nullptr);
  // An error without handle is still a failure for the broker.
  EXPECT_EQ(MIV_T_NMT::MIVErrorBarrier([] { throw CMIVError(); }), miv_core::ErrorCore(0));
  EXPECT_EQ(MIV_T_NMT::MIVErrorBarrier([] { throw 1; }), miv_core::ErrorCore(0));
}

TEST_F(Errors, TheReportBarrierReportsAndAnswersFalse) {
  EXPECT_FALSE(MIV_T_NMT::MIVReportBarrier(
      []() -> bool { throw KSTException("couldn't construct NewVelinSegment"); }));
  EXPECT_FALSE(MIV_T_NMT::MIVReportBarrier([]() -> bool { throw 3.5; }));
  EXPECT_TRUE(MIV_T_NMT::MIVReportBarrier([] { return true; }));
  // Two of the three calls threw, and the one that returned true must add nothing. The reports are
  // then read in call order; the double carries no text, so it gets the general wording.
  ASSERT_EQ(MIVBrokerTestReportedCount(), 2);
  EXPECT_STREQ(MIVBrokerTestReported(0), "couldn't construct NewVelinSegment");
  EXPECT_STREQ(MIVBrokerTestReported(1), "unknown MIV error");
}

// Uses no fixture, so no broker is connected while it runs.
TEST(ErrorsDisconnected, ReportsAreDroppedAndErrorsHaveNoHandle) {
  // Emptied first, so that the zero below speaks for this test's call alone.
  MIVBrokerTestClearReported();
  MIVReportErrorIfAny("nobody listens");
  EXPECT_EQ(MIVBrokerTestReportedCount(), 0);
  CMIVError e("made while disconnected", "TST", 0, 0, 0);
  EXPECT_EQ(e.Handle(), nullptr);
  // The message has nowhere to live without a broker error, so what() gives the same fallback as a
  // default CMIVError.
  EXPECT_STREQ(e.what(), "Invalid CMIVError");
}

}  // namespace
