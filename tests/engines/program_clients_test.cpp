// Graphics engine objects made from the program's own objects, through the stand-in engine's
// EPS and resource-information factories: the procs forward to the object and never throw.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engines/core/client_state.h"
#include "engines/core/miv_error.h"
#include "engines/grv/grv_program_clients.h"
#include "tests/engines/support/broker_fixture.h"

namespace {

using namespace MIV_T_NMT;

// The record lives outside the object, so deletions can still be counted once the object is gone.
// It must outlive the client, because the destructor writes to it.
struct EPSRecord {
  int deleted = 0;
  int injections = 0;
  bool throwOnInjectionType = false;
  MIVContainerHandle opi = nullptr;  // handed out by GetOPI
};

// Gives fixed answers that the tests can recognise on the far side of the engine, and notes its
// calls in the record.
class TestEPS : public GRVEPSClientObject {
 public:
  TestEPS(int32_t type, EPSRecord& r) : GRVEPSClientObject(type), r_(r) {}
  ~TestEPS() override { ++r_.deleted; }
  bool PlayArtwork(CGRVPort&) override { return false; }
  int32_t GetInjectionType() override {
    if (r_.throwOnInjectionType) throw std::bad_alloc();
    return 7;
  }
  CGRVPrintPSResInfoClient GetEPSResourceServer() override { return {}; }
  // The holder adds a reference of its own, so the one behind the raw handle in the record stays
  // with the test.
  CGRVOPI GetOPI() override { return r_.opi ? CGRVOPI(r_.opi) : CGRVOPI(); }
  MIVContainerBaseGeneric GetFontPSStream() override {
    // The local stream drops its reference on return, so the container lives on only through the
    // holder that was copied from it.
    CMIVPositionableStream stream;
    return stream;  // the holder part: one reference of its own
  }
  void InjectEPSContent(CMIVSimpleStream& stream, MIVContainerHandle) override {
    stream.Write("%!PS", 4);
    ++r_.injections;
  }
  bool PlayEPS(CGRVGStatePort&) override { return false; }

 private:
  EPSRecord& r_;
};

// Returns a copy of the text, because the pointer from what() is not valid once e is gone.
std::string MessageOf(MIVErrorHandle error) {
  CMIVError e(error);  // adopts: released at the end
  return e.what();
}

class ProgramClients : public ConnectedTest {};

TEST_F(ProgramClients, AnEPSClientAnswersThroughItsContainerAndDiesWithIt) {
  EPSRecord r;
  {
    // The engine owns the object from here on and deletes it when the container's last reference
    // goes, so the test never deletes it.
    CGRVEPSClient eps(new TestEPS(42, r));
    EXPECT_EQ(MIVBrokerTestContainerRefs(eps.Container()), 1);  // the factory's, adopted
    EXPECT_EQ(eps.GetType(), 42);
    EXPECT_EQ(eps.GetInjectionType(), 7);
    EXPECT_EQ(eps.GetOPI().Container(), nullptr);
    EXPECT_EQ(eps.GetEPSResourceServer().Container(), nullptr);

    // The font stream the object made is handed out with its one reference.
    std::unique_ptr<CMIVSimpleStream> font = eps.GetFontPSStream();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(MIVBrokerTestContainerRefs(font->Container()), 1);

    CMIVPositionableStream target;
    eps.InjectEPSContent(target, *font);
    EXPECT_EQ(r.injections, 1);
    // The four bytes written by the object arrived in this very stream, which the call passed on
    // by its container.
    EXPECT_EQ(target.Mark(), 4u);
    font.reset();

    // An operation that reports failure arrives as the client's own message.
    try {
      // The handle must be wrapped as a port before the object can be called. That fails first, so
      // the message is not the one for an operation that returned false.
      eps.PlayArtwork(target.Container());
      FAIL();
    } catch (const CMIVError& e) {
      EXPECT_STREQ(e.what(), "invalid container");  // a stream is no port
    }
    EXPECT_EQ(r.deleted, 0);
  }
  EXPECT_EQ(r.deleted, 1);
}

TEST_F(ProgramClients, AnOPIContainerHandedOutKeepsTheReferenceTheHolderHad) {
  EPSRecord r;
  MIVContainerHandle opi = NewTestContainer("TestOPI");
  // Storing the raw handle adds no reference; the container's only one is still the test's.
  r.opi = opi;
  CGRVEPSClient eps(new TestEPS(1, r));
  {
    CGRVOPI got = eps.GetOPI();
    EXPECT_EQ(got.Container(), opi);
    EXPECT_EQ(MIVBrokerTestContainerRefs(opi), 2);  // the test's and got's
  }
  EXPECT_EQ(MIVBrokerTestContainerRefs(opi), 1);
  // No holder owns the test's reference, so it is given back through the broker's own proc.
  BrokerProc<MIVContainerReleaseProc>("MIVContainerInterface", "Release",
                                      "MIVReleaseContainerProc")(opi);
}

TEST_F(ProgramClients, TheProcsTurnBadArgumentsAndExceptionsIntoErrors) {
  namespace p = GRVEPSClientProcs;
  EPSRecord r;
  // This object is never handed to a factory, so no container will delete it; the Delete call at
  // the end has to.
  auto* object = new TestEPS(3, r);
  int32_t word = -1;
  MIVContainerHandle c = nullptr;
  struct Case {
    MIVErrorHandle error;
    const char* message;
  };
  // All the procs run while this array is being built. The loop afterwards only checks the errors
  // and, through MessageOf, releases them.
  const Case cases[] = {
      {p::GetType(nullptr, &word), "client getType bad params"},
      {p::GetType(object, nullptr), "client getType bad params"},
      {p::GetInjectionType(object, nullptr), "client GetInjectionType bad params"},
      {p::GetEPSResourceServer(nullptr, &c), "client GetEPSResourceServer bad params"},
      {p::GetOPI(object, nullptr), "client GetOPI bad params"},
      {p::GetFontPSStream(nullptr, &c), "client GetFontPSStream bad params"},
      {p::InjectEPSContent(object, nullptr, nullptr), "client InjectEPSContent bad params"},
      {p::PlayArtwork(nullptr, nullptr), "client playEPS failed"},
      {p::PlayEPS(nullptr, nullptr), "client playEPS failed"},
  };
  for (const Case& k : cases) {
    ASSERT_NE(k.error, nullptr) << k.message;
    EXPECT_EQ(MessageOf(k.error), k.message);
  }
  EXPECT_EQ(p::GetType(object, &word), nullptr);
  EXPECT_EQ(word, 3);

  // The object throws from here on, and the proc has to catch that and return it as an error
  // handle.
  r.throwOnInjectionType = true;
  MIVErrorHandle error = p::GetInjectionType(object, &word);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(CMIVError(error).GetID(), 1);  // std::bad_alloc travels as the out-of-memory error

  // Releasing or deleting nothing is no error.
  EXPECT_EQ(p::ReleaseContainer(nullptr, nullptr, nullptr), nullptr);
  p::Delete(nullptr);
  // The object is passed as its base class, and the count of 1 shows that the derived destructor
  // ran.
  p::Delete(static_cast<CMIVVirtualClientBase*>(object));
  EXPECT_EQ(r.deleted, 1);
}

TEST_F(ProgramClients, AFailedFactoryDisposesOfTheObjectExactlyOnce) {
  EPSRecord r;
  // The proc can still be found but answers with an error. The factory then returns null instead
  // of throwing.
  MIVBrokerTestFailProc("GRVNewEPSClientProcV4", "refused", "TST", 0);
  EXPECT_EQ(GRVNewEPSClient(new TestEPS(1, r)), nullptr);
  EXPECT_EQ(r.deleted, 1);  // by the engine, which owned it from the call on
  MIVBrokerTestClearFailures();

  // Before start-up has loaded the tables the interface is simply unavailable.
  MIVBrokerTestUnregister("GRVNewEPSClientInterface");
  // With the flag clear, the failed load is quiet and no engine proc is called. The factory itself
  // must then delete the object, as nobody else has taken it.
  miv_client::State().started = false;
  EXPECT_EQ(GRVNewEPSClient(new TestEPS(1, r)), nullptr);
  // Set again so that the next attempt throws for the missing proc.
  miv_client::State().started = true;
  EXPECT_EQ(r.deleted, 2);
  // After start-up a missing proc is an error, and the object is still not lost.
  EXPECT_THROW(CGRVEPSClient(new TestEPS(1, r)), CMIVError);
  EXPECT_EQ(r.deleted, 3);
  MIVBrokerTestReregister("GRVNewEPSClientInterface");
}

// The methods that return a constant answer with their own slot number, such as 3 for
// ProcSupplied, so a call sent to the wrong slot shows up. The others compute from their
// arguments, to show that these arrive in order.
class TestPSRes : public GRVPrintPSResInfoClientObject {
 public:
  explicit TestPSRes(int& deleted) : deleted_(deleted) {}
  ~TestPSRes() override { ++deleted_; }
  intptr_t FontNeeded(intptr_t a, intptr_t b) override { return 100 + a + b; }
  intptr_t FontSupplied(intptr_t, intptr_t) override { return 1; }
  intptr_t ProcNeeded(intptr_t, intptr_t) override { return 2; }
  intptr_t ProcSupplied(intptr_t, intptr_t) override { return 3; }
  intptr_t Ink(intptr_t a, intptr_t b, intptr_t c) override { return a * b * c; }
  intptr_t NInk(intptr_t, intptr_t, intptr_t) override { throw std::runtime_error("no ink"); }
  intptr_t RGBColor(intptr_t a, intptr_t b, intptr_t c, intptr_t d) override {
    return a + b + c + d;
  }
  intptr_t CMYKCustomColor(intptr_t, intptr_t, intptr_t, intptr_t) override { return 7; }
  intptr_t CMYKProcessColor(intptr_t, intptr_t, intptr_t, intptr_t) override { return 8; }
  intptr_t ProcessColorsUsed(intptr_t, intptr_t) override { return 9; }

 private:
  int& deleted_;
};

TEST_F(ProgramClients, AResourceClientForwardsInSlotOrderAndGivesItsObjectBack) {
  int deleted = 0;
  auto* object = new TestPSRes(deleted);
  {
    CGRVPrintPSResInfoClient client(object);
    struct Case {
      int32_t selector;
      intptr_t a, b, c, d, expected;
    };
    // Slot 0 gives 100 + 1 + 2 = 103, slot 4 gives 2 * 3 * 4 = 24 and slot 6 gives 1 + 2 + 3 + 4 =
    // 10. Slot 5 throws, which reaches the caller as 0.
    const Case cases[] = {{0, 1, 2, 0, 0, 103}, {3, 0, 0, 0, 0, 3}, {4, 2, 3, 4, 0, 24},
                          {5, 1, 1, 1, 0, 0},  // an exception never reaches the engine
                          {6, 1, 2, 3, 4, 10},  {9, 0, 0, 0, 0, 9}};
    for (const Case& k : cases)
      EXPECT_EQ(client.Call(k.selector, k.a, k.b, k.c, k.d), k.expected) << k.selector;
    EXPECT_EQ(client.Ink(2, 3, 4), 24);
    EXPECT_EQ(client.RGBColor(1, 2, 3, 4), 10);
    // This is the plain pointer given to the constructor; the container still owns the object.
    EXPECT_EQ(client.GetClient(), object);
    // The copy holds a second reference to the same container, so the object is deleted once,
    // after both clients are gone.
    CGRVPrintPSResInfoClient copy(client.Container());
    EXPECT_EQ(copy.GetClient(), object);
  }
  EXPECT_EQ(deleted, 1);
}

}  // namespace
