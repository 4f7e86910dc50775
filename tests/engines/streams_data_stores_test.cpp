// Broker streams, program streams, and the data-store protocol.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engines/core/client_state.h"
#include "engines/core/container.h"
#include "engines/core/data_stores.h"
#include "engines/core/miv_client.h"
#include "engines/core/miv_error.h"
#include "engines/core/streams.h"
#include "engines/generated/tl_tables.h"
#include "tests/engines/support/broker_fixture.h"

namespace {

using MIV_T_NMT::CMIVError;

class Streams : public ConnectedTest {};

TEST_F(Streams, AMemoryStreamWrapperHoldsExactlyOneReference) {
  int32_t containers = MIVBrokerTestLiveContainers();
  {
    MIV_T_NMT::CMIVPositionableStream stream;
    EXPECT_EQ(MIVBrokerTestContainerRefs(stream.Container()), 1);
    stream.Write("hello, world", 12);
    EXPECT_EQ(stream.Mark(), 12u);
    stream.Seek(7);
    char text[8] = {};
    // Seven bytes are asked for, but from offset 7 of the 12 only five are left, so the read is
    // short and returns 5. The zero-filled buffer ends the text.
    EXPECT_EQ(stream.Read(text, 7), 5);
    EXPECT_STREQ(text, "world");
    stream.Rewind();
    EXPECT_EQ(stream.Mark(), 0u);
    EXPECT_THROW(stream.Seek(13), CMIVError);
  }
  EXPECT_EQ(MIVBrokerTestLiveContainers(), containers);
}

class Recorder : public MIV_T_NMT::MIVClientSimpleStream {
 public:
  // The count has to be readable after the object itself is gone, so it is static; the tests set
  // it back to 0 before they use it.
  static inline int deleted = 0;
  static inline bool fail = false;
  std::vector<char> written;
  ~Recorder() override { ++deleted; }
  int32_t Read(void* buffer, int32_t count) override {
    if (fail) throw KSTException("read on write-only stream");
    std::memset(buffer, 'r', static_cast<size_t>(count));
    return count;
  }
  void Write(const void* buffer, int32_t count) override {
    const char* b = static_cast<const char*>(buffer);
    written.insert(written.end(), b, b + count);
  }
};

TEST_F(Streams, TheBrokerReadsAndWritesAProgramStream) {
  Recorder::deleted = 0;
  auto* recorder = new Recorder();
  MIVContainerHandle handle = MIVNewClientSimpleStream(recorder);
  ASSERT_NE(handle, nullptr);
  // The wrapper adopts the reference that came with the handle, so the count stays at 1. A second
  // reference would keep the container, and with it the recorder, alive past this scope.
  MIV_T_NMT::CMIVSimpleStream stream(handle, true);
  EXPECT_EQ(MIVBrokerTestContainerRefs(handle), 1);
  char buffer[4];
  EXPECT_EQ(stream.Read(buffer, 4), 4);
  EXPECT_EQ(buffer[3], 'r');
  stream.Write("abc", 3);
  EXPECT_EQ(std::string(recorder->written.begin(), recorder->written.end()), "abc");
  // The exception thrown in the recorder passes through the broker as an error and comes out of
  // the wrapper's Read as a CMIVError with the same text. The flag is static, so it must be
  // cleared again for later tests.
  Recorder::fail = true;
  try {
    stream.Read(buffer, 4);
    FAIL();
  } catch (const CMIVError& e) {
    EXPECT_STREQ(e.what(), "read on write-only stream");
  }
  Recorder::fail = false;
  EXPECT_EQ(Recorder::deleted, 0);
}

TEST_F(Streams, AProgramStreamIsDeletedOnceWhenTheFactoryIsMissing) {
  Recorder::deleted = 0;
  // Two ways to fail follow. With the factory gone the broker does not get the recorder, so the
  // client has to delete it; when the proc is there but refuses, the deletion is the broker's.
  // Each attempt adds exactly one to the count.
  MIVBrokerTestUnregister("MIVStreamFactoryInterface");
  EXPECT_THROW(MIVNewClientSimpleStream(new Recorder()), CMIVError);
  EXPECT_EQ(Recorder::deleted, 1);
  MIVBrokerTestReregister("MIVStreamFactoryInterface");
  MIVBrokerTestFailProc("MIVNewClientSimpleStreamProc", "refused", "TST", 0);
  EXPECT_THROW(MIVNewClientSimpleStream(new Recorder()), CMIVError);
  EXPECT_EQ(Recorder::deleted, 2);  // the broker owned it from the call on
}

TEST_F(Streams, AProgramStreamIsDeletedAndNoStreamMadeWhileMissingProcsAreQuiet) {
  // Before start-up has loaded the core tables a missing proc is no error: the factory is
  // then simply unavailable.
  Recorder::deleted = 0;
  auto* recorder = new Recorder();
  MIVBrokerTestUnregister("MIVStreamFactoryInterface");
  miv_client::State().started = false;
  EXPECT_EQ(MIVNewClientSimpleStream(recorder), nullptr);
  miv_client::State().started = true;
  MIVBrokerTestReregister("MIVStreamFactoryInterface");
  EXPECT_EQ(Recorder::deleted, 1);
}

// Owner references, counted.
int gOwnerRefs = 0;
// A non-zero add takes a reference and zero gives one back. The owner value is not used, since one
// counter serves all blocks.
void CountRefs(uintptr_t, int32_t add) { gOwnerRefs += add ? 1 : -1; }

class DataStores : public ConnectedTest {
 protected:
  void SetUp() override {
    ConnectedTest::SetUp();
    gOwnerRefs = 0;
    // Each byte holds its index modulo 256, so offset 499 reads 499 - 256 = 243.
    for (int i = 0; i < 500; ++i) bytes_[i] = static_cast<unsigned char>(i);
  }
  MIVDataBlockRecord Block(uint32_t length) {
    return MIVDataBlockRecord{reinterpret_cast<uintptr_t>(this), &CountRefs, bytes_, length};
  }
  // A program store in a broker container, then the broker's own copy of it.
  MIVContainerHandle PersistentCopy(uint32_t length) {
    // The wrapper owns the program store's container until this function returns, and the broker
    // makes its copy before that. The caller receives the handle of the copy and has to release
    // it.
    MIV_T_NMT::MIVContainerBaseGeneric store(
        MIV_T_NMT::MIVDataStoreImpl::NewContainer(new MIV_T_NMT::MIVDataBlockStore(Block(length)),
                                                  0),
        true);
    auto make = MIVProcAs<MIVNewPersistDataStoreProc>(
        GetMIVPersistDataStoreInterface()[MIVPersistDataStoreInterfaceSel::New]);
    MIVContainerHandle copy = nullptr;
    MIVErrorHandle error = make(&copy, store.Container());
    EXPECT_EQ(error, nullptr) << CMIVError(error).what();
    return copy;
  }
  unsigned char bytes_[500];
};

struct Answer {
  uintptr_t owner = 0;
  MIVBlockOwnerRefProc ref = nullptr;
  const void* data = nullptr;
  uint32_t length = 0;
  bool PastTheEnd() const {
    return owner == MIV_PAST_THE_END_OWNER && ref == nullptr && data == nullptr && length == 0;
  }
  void Drop() {
    // An answer past the end carries no ref proc, and its owner is a marker value, so there is no
    // reference to give back.
    if (ref && owner != MIV_PAST_THE_END_OWNER) ref(owner, 0);
  }
};

template <typename Store>
Answer Get(Store& store, uint64_t offset) {
  Answer a;
  store.GetBlock(&a.owner, &a.ref, &a.data, &a.length, &offset);
  return a;
}

TEST_F(DataStores, ABlockStoreServesItsBlockAndTakesOwnerReferences) {
  {
    MIV_T_NMT::MIVDataBlockStore store(Block(100));
    // The store itself holds one reference, and an answer adds another until it is dropped: 1,
    // then 2, then 1 again, and 0 once the store is destroyed.
    EXPECT_EQ(gOwnerRefs, 1);
    Answer at1 = Get(store, 1);
    EXPECT_EQ(at1.data, bytes_ + 1);
    EXPECT_EQ(at1.length, 99u);
    EXPECT_EQ(gOwnerRefs, 2);
    at1.Drop();
    // Offset 100 is the first one outside the block. The next offset, 2^32, has only zeros in its
    // low 32 bits and would look like offset 0 if those alone were read.
    EXPECT_TRUE(Get(store, 100).PastTheEnd());
    EXPECT_TRUE(Get(store, 1ull << 32).PastTheEnd());  // a high half counts as beyond
    EXPECT_EQ(gOwnerRefs, 1);
  }
  EXPECT_EQ(gOwnerRefs, 0);
}

TEST_F(DataStores, TheBrokerCopiesAProgramStoreThroughTheRegisteredProc) {
  MIV_T_NMT::MIVContainerBaseGeneric copy(PersistentCopy(500), true);
  EXPECT_EQ(gOwnerRefs, 0);  // the program store is gone, every block handed back
  MIV_T_NMT::MIVDataStoreClient client = MIV_T_NMT::MIVLookupDataStore(copy.Container(), true);
  uint64_t size = 0;
  EXPECT_EQ(client.GetSize(&size), nullptr);
  EXPECT_EQ(size, 500u);
  Answer a;
  uint64_t offset = 499;
  EXPECT_EQ(client.GetBlock(&a.owner, &a.ref, &a.data, &a.length, &offset), nullptr);
  EXPECT_EQ(a.length, 1u);
  EXPECT_EQ(*static_cast<const unsigned char*>(a.data), static_cast<unsigned char>(499));
  a.Drop();
}

struct Window {
  uint64_t start, end;
  uint64_t clippedEnd;
};

TEST_F(DataStores, SizedSubRangesAreClippedToTheUnderlyingStore) {
  MIV_T_NMT::MIVContainerBaseGeneric copy(PersistentCopy(500), true);
  MIV_T_NMT::MIVDataStoreClient client = MIV_T_NMT::MIVLookupDataStore(copy.Container(), true);
  // The first window has its end cut from 1000 to 500, which leaves 490 bytes. The second starts
  // behind the store's end, so its end becomes its start, 600, and its size is 0 instead of a
  // negative difference wrapped round. The third fits and stays as it is.
  const Window windows[] = {{10, 1000, 500}, {600, 700, 600}, {0, 100, 100}};
  for (const Window& w : windows) {
    MIV_T_NMT::MIVSizedSubRangeDataStore range(client, w.start, w.end);
    EXPECT_EQ(range.Start(), w.start);
    EXPECT_EQ(range.End(), w.clippedEnd);
    EXPECT_EQ(range.GetSize(), w.clippedEnd - w.start);
    Answer first = Get(range, 0);
    if (w.clippedEnd == w.start) {
      EXPECT_TRUE(first.PastTheEnd());
    } else {
      EXPECT_EQ(first.length, w.clippedEnd - w.start);  // shortened to the window
      EXPECT_EQ(*static_cast<const unsigned char*>(first.data),
                static_cast<unsigned char>(w.start));
    }
    first.Drop();
    EXPECT_TRUE(Get(range, w.clippedEnd - w.start).PastTheEnd());
  }
  // Offset 5 is byte 25 of the store, with 5 bytes left before the end at 30. Adding UINT64_MAX to
  // the start of 20 would wrap round to 19.
  MIV_T_NMT::MIVSubRangeDataStore plain(client, 20, 30);
  Answer a = Get(plain, 5);
  EXPECT_EQ(a.length, 5u);
  a.Drop();
  EXPECT_TRUE(Get(plain, UINT64_MAX).PastTheEnd());  // no wrap past 2^64
}

TEST_F(DataStores, ASizedProgramStoreAnswersGetSizeThroughTheBroker) {
  MIV_T_NMT::MIVContainerBaseGeneric copy(PersistentCopy(500), true);
  MIV_T_NMT::MIVDataStoreClient client = MIV_T_NMT::MIVLookupDataStore(copy.Container(), true);
  MIV_T_NMT::MIVContainerBaseGeneric sized(
      MIV_T_NMT::MIVSizedDataStoreImpl::NewContainer(
          new MIV_T_NMT::MIVSizedSubRangeDataStore(client, 100, 150), 0),
      true);
  MIV_T_NMT::MIVDataStoreClient own = MIV_T_NMT::MIVLookupDataStore(sized.Container(), true);
  uint64_t size = 0;
  EXPECT_EQ(own.GetSize(&size), nullptr);
  EXPECT_EQ(size, 50u);
  Answer a;
  // Offset 10 in the window from 100 to 150 is byte 110 of the store, and 150 - 110 = 40 bytes
  // remain.
  uint64_t offset = 10;
  EXPECT_EQ(own.GetBlock(&a.owner, &a.ref, &a.data, &a.length, &offset), nullptr);
  EXPECT_EQ(a.length, 40u);
  EXPECT_EQ(*static_cast<const unsigned char*>(a.data), 110);
  a.Drop();
  // A container that is no program store: the registered proc answers with an error.
  MIVErrorHandle error =
      MIVDataStoreGetBlockProcV2(&a.owner, &a.ref, &a.data, &a.length, copy.Container(), &offset);
  EXPECT_NE(error, nullptr);
  // TearDown counts live errors too, so the returned handle needs an owner that releases it.
  CMIVError adopted(error);
  EXPECT_STREQ(adopted.what(), "invalid container");
}

}  // namespace
