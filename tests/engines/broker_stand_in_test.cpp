// The broker stand-in on its own, through its get-proc only.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/broker/clx_procs.h"
#include "tests/engines/support/broker_fixture.h"

namespace {

MIVStringAtom Atom(const char* text) {
  return BrokerProc<MIVNewStringAtomProc>("MIVStringInterface", "NewStringAtom",
                                          "MIVNewStringAtomProc")(text);
}
void DropAtom(MIVStringAtom a) {
  BrokerProc<MIVDeleteStringAtomProc>("MIVStringInterface", "DeleteStringAtom",
                                      "MIVDeleteStringAtomProc")(a);
}
void Release(MIVContainerHandle c) {
  BrokerProc<MIVContainerReleaseProc>("MIVContainerInterface", "Release",
                                      "MIVReleaseContainerProc")(c);
}
void ReleaseError(MIVErrorHandle e) {
  BrokerProc<MIVErrorReleaseProc>("MIVErrorInterface", "Release", "MIVErrorReleaseProc")(e);
}
// The text is copied into a std::string, so the result stays usable after the caller releases e. A
// null C string becomes an empty string, since building a std::string from null is undefined. The
// error is not released here; that stays with the caller.
std::string ErrorText(MIVErrorHandle e) {
  auto message = BrokerProc<MIVErrorGetMessageProc>("MIVErrorInterface", "GetErrorMessage",
                                                    "MIVErrorGetMessageProc");
  auto text = BrokerProc<MIVGetCStringProc>("MIVStringInterface", "GetCString",
                                            "MIVGetCStringProc");
  const char* t = text(message(e));
  return t ? t : "";
}

// Derives straight from the gtest base, so nothing here starts the client side; the tests talk to
// the broker's get-proc alone. Its job is the balance check around the test body.
class StandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clearing comes first so that a failure armed by an earlier test cannot hit the first calls
    // of this one.
    MIVBrokerTestClearFailures();
    before_ = BrokerCounts::Now();
  }
  void TearDown() override {
    MIVBrokerTestClearFailures();
    // Equality catches both directions: an object left alive raises a count, and one release too
    // many lowers it.
    EXPECT_EQ(BrokerCounts::Now(), before_);
  }
  // Also the base for checks inside the tests, such as before_.errors + 1, which therefore hold
  // even when the process starts a test with objects already alive.
  BrokerCounts before_{};
};

// One good triple is varied a part at a time. The older name without a suffix and the newer V3 are
// both refused, so there is no fallback between versions. A proc name that exists is still refused
// under another selector or another interface, and a null interface name gives null.
TEST_F(StandIn, LookupIsStrictAboutVersionedNames) {
  EXPECT_NE(MIVBrokerGetProc("MIVErrorInterface", "AddRef", "MIVErrorAddRefProcV2"), nullptr);
  EXPECT_EQ(MIVBrokerGetProc("MIVErrorInterface", "AddRef", "MIVErrorAddRefProc"), nullptr);
  EXPECT_EQ(MIVBrokerGetProc("MIVErrorInterface", "AddRef", "MIVErrorAddRefProcV3"), nullptr);
  EXPECT_EQ(MIVBrokerGetProc("MIVErrorInterface", "Release", "MIVErrorAddRefProcV2"), nullptr);
  EXPECT_EQ(MIVBrokerGetProc("MIVMemoryInterface", "AddRef", "MIVErrorAddRefProcV2"), nullptr);
  EXPECT_EQ(MIVBrokerGetProc(nullptr, "AddRef", "MIVErrorAddRefProcV2"), nullptr);
}

TEST_F(StandIn, UnregisterCounterStartsAtOneAndGrows) {
  auto addr = BrokerProc<MIVGetUnregisterCountAddrProc>("MIV", "MIVGetUnregisterCountAddr",
                                                        "MIVGetUnregisterCountAddr")();
  // An ASSERT, because the lines below read through the address.
  ASSERT_NE(addr, nullptr);
  EXPECT_GE(*addr, 1);
  // The later checks are relative to this value, since other tests that unregister interfaces may
  // already have moved the counter past 1.
  int32_t start = *addr;
  auto reg = BrokerProc<MIVRegisterProcAddressProc>("MIV", "MIVRegisterProcAddress",
                                                    "MIVRegisterProcAddress");
  auto unregister = BrokerProc<MIVUnregisterInterfaceProc>("MIV", "MIVUnregisterInterface",
                                                           "MIVUnregisterInterface");
  // Only a valid address is needed here. The proc is compared and not called under its new name,
  // so its signature does not matter.
  MIVProcPtr proc = MIVBrokerGetProc("MIV", "MIVIsMultiThreaded", "MIVIsMultiThreaded");
  EXPECT_NE(reg("TestInterface", "Op", "TestOpProc", proc), 0);
  // A null proc is refused with 0 and leaves the earlier registration in place, which the next
  // lookup confirms.
  EXPECT_EQ(reg("TestInterface", "Op", "TestOpProc", nullptr), 0);
  EXPECT_EQ(MIVBrokerGetProc("TestInterface", "Op", "TestOpProc"), proc);
  // Registering does not move the counter. Only the unregister below does, by exactly one, and
  // code that keeps proc tables can compare the counter to notice that they are stale.
  EXPECT_EQ(*addr, start);
  unregister("TestInterface");
  EXPECT_EQ(*addr, start + 1);
  EXPECT_EQ(MIVBrokerGetProc("TestInterface", "Op", "TestOpProc"), nullptr);
}

// Asking twice for the same text gives the same handle with two references, so each request needs
// its own drop.
TEST_F(StandIn, AtomsAreInternedAndCounted) {
  MIVStringAtom a = Atom("stand-in atom");
  MIVStringAtom b = Atom("stand-in atom");
  EXPECT_EQ(a, b);
  EXPECT_EQ(MIVBrokerTestAtomRefs(a), 2);
  auto text = BrokerProc<MIVGetCStringProc>("MIVStringInterface", "GetCString",
                                            "MIVGetCStringProc");
  // Compares pointers, not characters: both handles lead to one stored text.
  EXPECT_EQ(text(a), text(b));
  EXPECT_STREQ(text(a), "stand-in atom");
  DropAtom(a);
  DropAtom(b);
  // With both references dropped the atom is gone, and the test hook answers -1 for its handle
  // instead of a count.
  EXPECT_EQ(MIVBrokerTestAtomRefs(a), -1);
}

TEST_F(StandIn, CoreErrorsAreImmortalAndOthersCounted) {
  auto core = BrokerProc<MIVGetCoreErrorProc>("MIVErrorInterface", "GetCoreError",
                                              "MIVGetCoreErrorProc");
  auto newError = BrokerProc<MIVNewErrorProc>("MIVErrorInterface", "NewError", "MIVNewErrorProc");
  auto id = BrokerProc<MIVErrorGetIDProc>("MIVErrorInterface", "GetID", "MIVErrorGetIDProc");
  MIVErrorHandle e1 = core(1);
  EXPECT_EQ(id(e1), 1);
  // Three releases with no matching reference. A counted error would be gone after the first; the
  // core error must still answer its ID on the next line.
  for (int i = 0; i < 3; ++i) ReleaseError(e1);
  EXPECT_EQ(id(core(1)), 1);
  // Codes 0 and 1 have a core error and code 2 has none, which shows as a null handle and not as a
  // new error.
  EXPECT_NE(core(0), nullptr);
  EXPECT_EQ(core(2), nullptr);
  MIVErrorHandle e = newError("broken", "TST", 7, 0, 0);
  EXPECT_EQ(ErrorText(e), "broken");
  EXPECT_EQ(id(e), 7);
  // Only the error made by newError counts as live. The core errors fetched above add nothing,
  // though the snapshot was taken before them.
  EXPECT_EQ(MIVBrokerTestLiveErrors(), before_.errors + 1);
  ReleaseError(e);
}

TEST_F(StandIn, MemoryCountsLiveBlocksAndCanBeMadeToFail) {
  auto alloc = BrokerProc<MIVMemAllocProc>("MIVMemoryInterface", "Alloc", "MIVMemAllocProc");
  auto realloc = BrokerProc<MIVMemReallocProc>("MIVMemoryInterface", "Realloc", "MIVMemReallocProc");
  auto release = BrokerProc<MIVMemFreeProc>("MIVMemoryInterface", "Free", "MIVMemFreeProc");
  void* a = alloc(10);
  ASSERT_NE(a, nullptr);
  // Blocks must start on a 16-byte boundary.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
  // Ten bytes are the nine digits and the terminator, which fill the block exactly and let the
  // text be compared as a C string after the move.
  std::memcpy(a, "123456789", 10);
  void* b = realloc(a, 1000);
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(static_cast<char*>(b), "123456789");
  // A realloc replaces the block, so one block is alive here and not two. From here on a must not
  // be used; b stands for the memory.
  EXPECT_EQ(MIVBrokerTestLiveBlocks(), before_.blocks + 1);
  // The two armed failures are used up by the alloc and the realloc that follow, so the zero-size
  // alloc after them succeeds.
  MIVBrokerTestFailAllocations(2);
  EXPECT_EQ(alloc(1), nullptr);
  EXPECT_EQ(realloc(b, 2000), nullptr);  // the old block stays
  void* empty = alloc(0);
  // A request for zero bytes gives a real pointer, not null, and that pointer has to be freed like
  // another block.
  EXPECT_NE(empty, nullptr);
  release(empty);
  release(b);
  // Freeing null is accepted and must not disturb the counts checked in TearDown.
  release(nullptr);
}

// Follows one container from creation to its end: its primary record, method lookup through its
// interfaces, an added instance, and the disposal of both instances with the last reference.
TEST_F(StandIn, ContainersKeepTheirRecordMethodsInstancesAndInterfaceStack) {
  auto offset = BrokerProc<MIVGetOffsetToPrimaryInstanceProc>(
      "MIVContainerInterface", "GetOffsetToPrimaryInstance", "MIVGetOffsetToPrimaryInstProc")();
  auto reg = BrokerProc<MIVRegisterProcAddressProc>("MIV", "MIVRegisterProcAddress",
                                                    "MIVRegisterProcAddress");
  auto unregister = BrokerProc<MIVUnregisterInterfaceProc>("MIV", "MIVUnregisterInterface",
                                                           "MIVUnregisterInterface");
  auto getMethod = BrokerProc<MIVGetMethodProc>("MIVContainerInterface", "GetMethod",
                                                "MIVGetMethodV3Proc");
  auto getParent = BrokerProc<MIVGetParentMethodProc>("MIVContainerInterface", "GetParentMethod",
                                                      "MIVGetParentMethodV2Proc");
  auto pushInterface = BrokerProc<MIVRegisterInterfaceProc>(
      "MIVContainerInterface", "RegisterInterface", "MIVRegisterInterfaceV2Proc");
  auto registerInstance = BrokerProc<MIVRegisterInstanceProc>(
      "MIVContainerInterface", "RegisterInstance", "MIVRegisterInstanceV2Proc");
  auto nGetInstance = BrokerProc<MIVNGetInstanceProc>("MIVContainerInterface", "NGetInstance",
                                                      "MIVNGetInstanceProc");
  auto addRef = BrokerProc<MIVContainerAddRefProc>("MIVContainerInterface", "AddRef",
                                                   "MIVAddRefContainerV2Proc");
  // Two broker procs serve as recognisable addresses. They are only compared, so a lookup shows
  // which interface answered: classFill for TestShape, ownFill for TestOverride.
  MIVProcPtr classFill = MIVBrokerGetProc("MIV", "MIVIsMultiThreaded", "MIVIsMultiThreaded");
  MIVProcPtr ownFill = MIVBrokerGetProc("MIV", "MIVReportError", "MIVReportError");
  ASSERT_NE(reg("TestShape", "Fill", "TestFillProcV2", classFill), 0);
  ASSERT_NE(reg("TestOverride", "Fill", "TestFillProcV2", ownFill), 0);

  // Static because the disposal callbacks are plain function pointers, and a lambda that captures
  // cannot become one. The reset below keeps the count right when the test runs more than once in
  // a process.
  static int deleted = 0;
  deleted = 0;
  int object = 0, extra = 0;
  MIVContainerHandle c = NewTestContainer("TestShape", &object, [](void*) { ++deleted; });
  ASSERT_NE(c, nullptr);
  // The handle points at the container itself; the primary record lies offset bytes further on, so
  // the address is worked out in bytes before the cast.
  auto* record = reinterpret_cast<const MIVPrimaryInstanceRecord*>(
      reinterpret_cast<const char*>(c) + offset);
  EXPECT_STREQ(record->typeName, "TestShape");
  EXPECT_STREQ(record->signature, "TestShape");
  EXPECT_EQ(record->instance, &object);

  MIVStringAtom sel = Atom("Fill"), name = Atom("TestFillProcV2"), v3 = Atom("TestFillProcV3");
  MIVProcPtr m = nullptr;
  // The last argument says whether a missing method is an error. With 1 the V3 lookup below
  // returns an error that the caller must release; with 0 the same lookup returns no error and
  // sets the proc to null.
  EXPECT_EQ(getMethod(&m, c, sel, name, 1), nullptr);
  EXPECT_EQ(m, classFill);
  MIVErrorHandle missing = getMethod(&m, c, sel, v3, 1);
  EXPECT_NE(missing, nullptr);
  ReleaseError(missing);
  EXPECT_EQ(getMethod(&m, c, sel, v3, 0), nullptr);
  EXPECT_EQ(m, nullptr);

  // The pushed interface is asked before the class, so the same selector and name now give
  // ownFill.
  EXPECT_EQ(pushInterface(c, "TestOverride"), nullptr);
  EXPECT_EQ(getMethod(&m, c, sel, name, 1), nullptr);
  EXPECT_EQ(m, ownFill);
  // Starts below TestOverride in the stack and so reaches the class's own proc. Unlike getMethod,
  // it takes plain strings and not atoms.
  EXPECT_EQ(getParent(&m, c, "TestOverride", "Fill", "TestFillProcV2"), nullptr);
  EXPECT_EQ(m, classFill);

  MIVStringAtom type = Atom("TestExtra");
  // Starts as a non-null pointer, so the null seen after the call proves that the broker wrote it.
  // An unknown instance type is no error.
  void* found = &object;
  EXPECT_EQ(nGetInstance(&found, c, type), nullptr);
  EXPECT_EQ(found, nullptr);
  // This callback adds 10 and the primary one adds 1, so the final 11 shows that each ran once; a
  // repeated or skipped call would give another sum.
  EXPECT_EQ(registerInstance(c, "TestExtra", &extra, [](void*) { deleted += 10; }), nullptr);
  EXPECT_EQ(nGetInstance(&found, c, type), nullptr);
  EXPECT_EQ(found, &extra);

  EXPECT_EQ(addRef(nullptr), 0);
  EXPECT_NE(addRef(c), 0);
  EXPECT_EQ(MIVBrokerTestContainerRefs(c), 2);
  // Takes the count from 2 to 1, so neither callback may run yet. The second release reaches zero
  // and disposes of both instances.
  Release(c);
  EXPECT_EQ(deleted, 0);
  Release(c);
  EXPECT_EQ(deleted, 11);
  EXPECT_EQ(addRef(c), 0);  // a dead container is refused, not touched
  Release(nullptr);
  for (MIVStringAtom a : {sel, name, v3, type}) DropAtom(a);
  // Registrations outlive the container, so both test interfaces are removed here or later tests
  // would still find them.
  unregister("TestShape");
  unregister("TestOverride");
}

TEST_F(StandIn, MemoryStreamsAndClientStreams) {
  auto make = BrokerProc<MIVNewPositionableMemoryStreamProc>(
      "MIVStreamFactoryInterface", "NewPositionableMemoryStream",
      "MIVNewPositionableMemoryStreamProc");
  auto write = BrokerProc<MIVSimpleStreamWriteMethod>("MIVPositionableMemoryStream", "Write",
                                                      "MIVSimpleStreamWriteProc");
  auto read = BrokerProc<MIVSimpleStreamReadMethod>("MIVPositionableMemoryStream", "Read",
                                                    "MIVSimpleStreamReadProc");
  auto seek = BrokerProc<MIVPositionableStreamSeekMethod>(
      "MIVPositionableMemoryStream", "Seek", "MIVPositionableStreamSeekProc");
  // Reused further down as the output of the refused client stream.
  MIVContainerHandle s = nullptr;
  ASSERT_EQ(make(&s), nullptr);
  EXPECT_EQ(write(s, "abcdef", 6), nullptr);
  // The stream holds six bytes, so from position 2 a read of 8 yields only 4, "cdef". A short read
  // is no error. The buffer was zeroed, which ends the text for the string comparison.
  uint64_t pos = 2;
  EXPECT_EQ(seek(s, &pos), nullptr);
  char buffer[8] = {};
  int32_t n = 0;
  EXPECT_EQ(read(s, &n, buffer, 8), nullptr);
  EXPECT_EQ(n, 4);
  EXPECT_STREQ(buffer, "cdef");
  // One past the six-byte length plus one more step: position 7 lies outside the stream and the
  // seek answers with an error.
  pos = 7;
  MIVErrorHandle beyond = seek(s, &pos);
  EXPECT_NE(beyond, nullptr);
  ReleaseError(beyond);
  Release(s);

  // A client stream that fails its creation still disposes of the object once.
  static int disposed = 0;
  disposed = 0;
  auto client = BrokerProc<MIVNewClientSimpleStreamProc>(
      "MIVStreamFactoryInterface", "NewClientSimpleStream", "MIVNewClientSimpleStreamProc");
  // Arms a failure for this one proc name, with the text, component and code that the resulting
  // error carries.
  MIVBrokerTestFailProc("MIVNewClientSimpleStreamProc", "refused", "TST", 3);
  // The three null callbacks are not reached because creation is refused; only the disposal
  // callback matters here.
  MIVErrorHandle refused = client(&s, nullptr, nullptr, nullptr, [](void*) { ++disposed; });
  EXPECT_EQ(ErrorText(refused), "refused");
  EXPECT_EQ(disposed, 1);
  // Before the call s still held the handle of the stream released above, so null shows that the
  // failing call cleared its output.
  EXPECT_EQ(s, nullptr);
  ReleaseError(refused);
}

TEST_F(StandIn, SharedBuffersAndProgress) {
  auto newBuffer = BrokerProc<MIVSharedBuffNewBufferProc>(
      "MIVSharedBuffInterface", "NewBuffer", "MIVSharedBuffNewBufferV2Proc");
  auto releaseBuffer = BrokerProc<MIVSharedBuffReleaseProc>(
      "MIVSharedBuffInterface", "Release", "MIVSharedBuffReleaseProc");
  auto size = BrokerProc<MIVSharedBuffGetSizeProc>("MIVSharedBuffInterface", "GetSize",
                                                   "MIVSharedBuffGetSizeProc");
  static int released = 0;
  released = 0;
  char memory[4];
  // No memory and no callback are passed for the first buffer. The second wraps the local array
  // and carries a callback, which is how its owner learns that the memory is no longer in use.
  MIVSharedBufferHandle own = newBuffer(64, nullptr, nullptr, 0);
  MIVSharedBufferHandle over = newBuffer(4, memory, [](void*) { ++released; }, 0);
  EXPECT_EQ(size(own), 64u);
  EXPECT_EQ(MIVBrokerTestLiveSharedBuffers(), before_.buffers + 2);
  releaseBuffer(own);
  releaseBuffer(over);
  // Releasing both buffers runs one callback, the one given with the wrapped array.
  EXPECT_EQ(released, 1);

  auto newProgress = BrokerProc<MIVProgressNewClientProgressProc>(
      "MIVProgressInterface", "NewClientProgress", "MIVProgressNewClientProgressProc");
  auto update = BrokerProc<MIVProgressUpdateProc>("MIVProgressInterface", "Update",
                                                  "MIVProgressUpdateProc");
  auto releaseProgress = BrokerProc<MIVProgressReleaseProc>("MIVProgressInterface", "Release",
                                                            "MIVProgressReleaseProc");
  // The callback asks to stop above one half, so 0.25 answers 0 and 0.75 answers 1, showing that
  // update passes the client's result through.
  MIVProgressHandle p = newProgress(
      nullptr, [](void*, float f, int32_t, int32_t) -> int32_t { return f > 0.5f; },
      [](void*) { ++released; });
  EXPECT_EQ(update(p, 0.25f, 0, 0), 0);
  EXPECT_EQ(update(p, 0.75f, 0, 0), 1);
  releaseProgress(p);
  // The progress disposal shares the counter with the buffer callback, which had brought it to 1.
  EXPECT_EQ(released, 2);
}

TEST_F(StandIn, EnginesAnswerNotAvailableAndTheColourEngineKnowsSRGB) {
  using Factory = MIVErrorHandle (*)(MIVContainerHandle*);
  auto emptyList = BrokerProc<Factory>("TLNewTextWithCTMListInterface", "NewEmptyTextList",
                                       "TLNewTextWithCTMListEmptyProc");
  ASSERT_NE(emptyList, nullptr);
  MIVContainerHandle out = nullptr;
  MIVErrorHandle e = emptyList(&out);
  EXPECT_EQ(ErrorText(e), "not available in this engine");
  ReleaseError(e);
  // These two are only looked up, not called: the check is that the names resolve.
  EXPECT_NE(MIVBrokerGetProc("GRVPaintInterface", "GetType", "GRVPaintGetTypeProc"), nullptr);
  EXPECT_NE(MIVBrokerGetProc("GRVImageInterface", "GetSharedBuffer", "GRVImageGetSharedBuffer"),
            nullptr);

  auto fromCode = BrokerProc<CLXProfileFromCodeProc>("CLXInterface2", "ProfileFromCode",
                                                     "CLX_ProfileFromCodeProc2");
  auto ref = BrokerProc<CLXReferenceProfileProc>("CLXInterface2", "ReferenceProfile",
                                                 "CLX_ReferenceProfileProc2");
  auto unref = BrokerProc<CLXUnReferenceProfileProc>("CLXInterface2", "UnReferenceProfile",
                                                     "CLX_UnReferenceProfileProc2");
  CLXProfileHandle profile = nullptr;
  // The code is the four ASCII characters of sRGB, the profile this engine can make.
  EXPECT_EQ(fromCode(&profile, 0x73524742u), 0);
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(MIVBrokerTestLiveProfiles(), before_.profiles + 1);
  // The count goes from 1 to 2, back to 1 and then to 0. The profile must stay alive after the
  // first unref and disappear after the second.
  EXPECT_EQ(ref(profile), 0);
  EXPECT_EQ(unref(profile), 0);
  EXPECT_EQ(MIVBrokerTestLiveProfiles(), before_.profiles + 1);
  EXPECT_EQ(unref(profile), 0);
  EXPECT_EQ(MIVBrokerTestLiveProfiles(), before_.profiles);
  CLXProfileHandle other = nullptr;
  // A code without a profile gives an error number and leaves the output null, so there is nothing
  // to release.
  EXPECT_EQ(fromCode(&other, 0x41646F62u), CLX_ERR_UNKNOWN_PROFILE);
  EXPECT_EQ(other, nullptr);
  using CLXAny = int32_t (*)();
  EXPECT_EQ(BrokerProc<CLXAny>("CLXInterface2", "MakeLinearRGB", "CLX_MakeLinearRGBProc2")(),
            CLX_ERR_NOT_AVAILABLE);
}

}  // namespace
