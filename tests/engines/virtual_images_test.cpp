// Virtual images and flattener events made from program objects: what the procs hand to the
// engine, what the factories do when the engine makes nothing, and the events record.
#include <gtest/gtest.h>

#include <string>

#include "engines/core/miv_error.h"
#include "engines/generated/grv_tables.h"
#include "engines/grv/grv_virtual_images.h"
#include "tests/engines/support/broker_fixture.h"
#include "tests/engines/support/fake_procs.h"

namespace {

using namespace MIV_T_NMT;

// Plays both sides of the virtual image and flattener adapters: it calls the procs as an engine
// would and the factories as a program would. Producer, Iterator and Events are the program's
// objects; the first two count their destruction in an int of the test, and some of their methods
// throw on purpose. Results and exceptions come back from the procs as handles and error handles,
// and reference counts show who owns what. For the events record, a fake settings proc copies the
// record into globals, from which the test calls the procs. Containers the tests make are released
// through the proc that ReleaseTestContainer gets from the broker.
void ReleaseTestContainer(MIVContainerHandle c) {
  BrokerProc<MIVContainerReleaseProc>("MIVContainerInterface", "Release",
                                      "MIVReleaseContainerProc")(c);
}

// The image is borrowed as a bare handle, and each method wraps it in a holder of its own. The
// counter is a reference, so it can still be read once the object is gone and must outlive it.
class Producer : public GRVVirtualImageProducerObject {
 public:
  Producer(int& deleted, MIVContainerHandle image) : deleted_(deleted), image_(image) {}
  ~Producer() override { ++deleted_; }
  void Produce(CGRVImage& image, int32_t a, int32_t b, int32_t c, int32_t d,
               CGRVVirtualImageIterator&, int32_t value, int32_t* out) override {
    image = CGRVImage(image_);
    if (out) *out = a + b + c + d + value;
  }
  MIVContainerBaseGeneric Second() override { return MIVContainerBaseGeneric(image_); }
  // Must come out of the proc as an error handle carrying this message, since an exception may not
  // pass into the engine.
  MIVContainerBaseGeneric Third() override { throw std::runtime_error("no third"); }

 private:
  int& deleted_;
  MIVContainerHandle image_;
};

class VirtualImages : public ConnectedTest {};

TEST_F(VirtualImages, TheProducerProcsHandTheirContainersOutWithoutLosingThem) {
  namespace p = GRVVirtualImageProcs;
  int deleted = 0;
  MIVContainerHandle image = NewTestContainer("TestImage");
  // Not deleted by the test directly: p::Delete below destroys it and raises the counter to 1.
  auto* producer = new Producer(deleted, image);

  MIVContainerHandle got = nullptr;
  MIVContainerHandle iterator = image;  // overwritten: the operation left none
  int32_t out = 0;
  EXPECT_EQ(p::Produce(static_cast<CMIVVirtualClientBase*>(producer), &got, 1, 2, 3, 4,
                       &iterator, 5, &out),
            nullptr);
  EXPECT_EQ(got, image);
  EXPECT_EQ(iterator, nullptr);
  // 1 + 2 + 3 + 4 and the value 5, added up in Produce.
  EXPECT_EQ(out, 15);
  EXPECT_EQ(MIVBrokerTestContainerRefs(image), 1);  // only the test's: the holder's was given up

  EXPECT_EQ(p::Second(static_cast<CMIVVirtualClientBase*>(producer), &got), nullptr);
  EXPECT_EQ(got, image);
  // got still holds the image from Second, so the null checked below shows that a failing proc
  // clears its result.
  MIVErrorHandle error = p::Third(static_cast<CMIVVirtualClientBase*>(producer), &got);
  ASSERT_NE(error, nullptr);
  EXPECT_STREQ(CMIVError(error).what(), "no third");
  EXPECT_EQ(got, nullptr);

  p::Delete(static_cast<CMIVVirtualClientBase*>(producer));
  EXPECT_EQ(deleted, 1);
  ReleaseTestContainer(image);
}

class Iterator : public GRVVirtualImageIteratorObject {
 public:
  explicit Iterator(int& deleted) : deleted_(deleted) {}
  ~Iterator() override { ++deleted_; }
  MIVContainerBaseGeneric Next() override { return {}; }

 private:
  int& deleted_;
};

TEST_F(VirtualImages, AnEngineThatMakesNoneStillDisposesOfTheObjectOnce) {
  int deleted = 0;
  // The factory takes the object over even when it returns null, so the test keeps no pointer to
  // delete.
  EXPECT_EQ(GRVNewVirtualImageProducer(new Producer(deleted, nullptr)), nullptr);
  EXPECT_EQ(GRVNewVirtualImageIterator(new Iterator(deleted)), nullptr);
  EXPECT_EQ(GRVNewVirtualImageTile(1, 2), nullptr);
  // One for the producer and one for the iterator. The tile is made from two numbers and has no
  // object to dispose of.
  EXPECT_EQ(deleted, 2);
  // Without the interface after start-up: an error, and the object is not lost either.
  MIVBrokerTestUnregister("GRVNewVirtualImageInterface");
  EXPECT_THROW(GRVNewVirtualImageProducer(new Producer(deleted, nullptr)), CMIVError);
  // Puts the interface back so that the tests that run later find it again.
  MIVBrokerTestReregister("GRVNewVirtualImageInterface");
  EXPECT_EQ(deleted, 3);
  // An empty iterator has no methods to call.
  CGRVVirtualImageIterator empty;
  EXPECT_THROW(empty.GetTile(), CMIVError);
}

class Events : public GRVFlattenerEventsHandler {
 public:
  bool OnImage(CGRVImage& image) override { return image.Container() != nullptr; }
  bool OnValue(int32_t value) override { return value > 0; }
  MIVContainerBaseGeneric Get() override { return MIVContainerBaseGeneric(held); }
  // An int, not a std::exception, so the proc needs a handler that catches any type.
  MIVContainerBaseGeneric GetForValue(int32_t) override { throw 7; }
  MIVContainerBaseGeneric GetForPaint(int32_t, CGRVPaint&) override { return {}; }
  MIVContainerHandle held = nullptr;
};

// gRecord only shows that a record arrived. The words are read from the copy in gSeen, because the
// record itself need not live longer than the call.
const GRVFlattenerEventsRecord* gRecord = nullptr;
GRVFlattenerEventsRecord gSeen{};
void* gHandler = nullptr;
MIVErrorHandle CaptureHandler(MIVContainerHandle, const GRVFlattenerEventsRecord* record,
                              void* handler) {
  gRecord = record;
  gSeen = *record;
  gHandler = handler;
  return nullptr;
}
MIVErrorHandle Unused() { return nullptr; }

TEST_F(VirtualImages, TheFlattenerEventsRecordCarriesFiveProcsThatAnswerSafely) {
  Events events;
  events.held = NewTestContainer("TestEventsHeld");
  {
    FakeInterface flat("GRVFlatSettingsInterface");
    // Fills every selector first; the one handler proc under test is then set over its entry, so
    // it must come after the loop.
    for (int32_t i = 0; i < kGRVFlatSettingsInterfaceCount; ++i)
      flat.Set(kGRVFlatSettingsInterfacePairs[i].selector, kGRVFlatSettingsInterfacePairs[i].procName,
               &Unused);
    flat.Set("SetFlattenerEventsHandler20", "GRVFlatSettingsSetFlattenerEventsHandler20Proc",
             &CaptureHandler);
    // A null settings handle is enough here because CaptureHandler ignores its container.
    GRVFlatSettingsSetFlattenerEventsHandler(nullptr, &events);
  }
  ASSERT_NE(gRecord, nullptr);
  EXPECT_EQ(gHandler, &events);
  // Words 4 to 8 hold the five procs and the other fifteen must be zero. A failure prints the
  // index of the word.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(gSeen.words[i] != 0, i >= 4 && i <= 8) << i;

  auto onValue = reinterpret_cast<GRVFlatEventValueProc>(gSeen.words[5]);
  auto get = reinterpret_cast<GRVFlatEventGetProc>(gSeen.words[6]);
  auto getForValue = reinterpret_cast<GRVFlatEventValueGetProc>(gSeen.words[7]);
  // Neither 0 nor 1, so the 1 below must have been written by the proc: Events answers true for 3,
  // which is greater than 0.
  uint8_t answer = 9;
  EXPECT_EQ(onValue(3, &events, &answer), nullptr);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(onValue(3, nullptr, &answer), nullptr);  // no handler: 0, nothing called
  EXPECT_EQ(answer, 0);
  MIVContainerHandle out = nullptr;
  EXPECT_EQ(get(&events, &out), nullptr);
  EXPECT_EQ(out, events.held);
  // The holder that Get returned gave its reference up again, so out is borrowed and only the
  // test's own reference is left to release.
  EXPECT_EQ(MIVBrokerTestContainerRefs(events.held), 1);
  MIVErrorHandle error = getForValue(1, &events, &out);  // an int thrown stays inside
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(out, nullptr);
  CMIVError adopted(error);
  ReleaseTestContainer(events.held);
}

TEST_F(VirtualImages, SettingTheEventsHandlerReportsTheEnginesError) {
  Events events;
  try {
    GRVFlatSettingsSetFlattenerEventsHandler(nullptr, &events);
    FAIL();
  } catch (const CMIVError& e) {
    EXPECT_STREQ(e.what(), "not available in this engine");
  }
}

}  // namespace
