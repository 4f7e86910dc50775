// Images made from an image record: colour space, indexed space, shared buffer and the
// arguments NewImage receives.
#include <gtest/gtest.h>

#include <cstdint>

#include "engines/core/container.h"
#include "engines/core/miv_error.h"
#include "engines/generated/grv_tables.h"
#include "engines/grv/grv_clients.h"
#include "engines/grv/grv_image.h"
#include "platform/broker/grv_stand_in.h"
#include "tests/engines/support/fake_procs.h"

namespace {

// What the fakes saw on the last image made. The counts start at 0 and the family at -1, so a call
// that never happened cannot look like one with real values.
struct NewImageCall {
  int calls = 0;
  int32_t family = -1;
  uint32_t high = 0, rowBytes = 0, passThrough = 0;
  int32_t depth = 0;
  int32_t bounds[4] = {};
  bool hadBuffer = false;
  int32_t liveBuffers = 0;
  int indexedCalls = 0;
  int32_t indexedEntryKind = 0;
  uint32_t indexedHigh = 0;
} gCall;

// The engine's own proc, looked up before a fake interface is set in front of it, so that the
// fakes can still make real spaces.
GRVNewColorSpaceBaseProc gRealBase = nullptr;
GRVColorSpaceGetFamilyProc gFamily = nullptr;

MIVErrorHandle Unused() { return nullptr; }

// Gives back a real gray space. A record with both palettes asks for RGB, so the gray family seen
// later by RecordNewImage proves that the indexed space, and not its base, went into the image.
MIVErrorHandle RecordIndexed(MIVContainerHandle* out, MIVContainerHandle, uint32_t, uint32_t,
                             int32_t entryKind, uint32_t high) {
  ++gCall.indexedCalls;
  gCall.indexedEntryKind = entryKind;
  gCall.indexedHigh = high;
  return gRealBase(out, kGRVCsGray, 0);  // stands for the indexed space
}

// Asks for the family and counts the live buffers during the call, because the space and the
// buffer belong to the caller and may be gone once it returns. It takes no reference to the
// pixels, so the buffer's life depends on the caller alone.
MIVErrorHandle RecordNewImage(MIVContainerHandle* out, MIVContainerHandle cs,
                              const int32_t* bounds, int32_t depth, MIVSharedBufferHandle pixels,
                              uint32_t rowBytes, uint32_t high, uint32_t passThrough, uintptr_t,
                              MIVContainerHandle, uintptr_t) {
  ++gCall.calls;
  gCall.family = gFamily(cs);
  for (int i = 0; i < 4; ++i) gCall.bounds[i] = bounds[i];
  gCall.depth = depth;
  gCall.hadBuffer = pixels != nullptr;
  gCall.liveBuffers = MIVBrokerTestLiveSharedBuffers();
  gCall.rowBytes = rowBytes;
  gCall.high = high;
  gCall.passThrough = passThrough;
  *out = NewTestContainer("TestImage");
  return nullptr;
}

class ImageFromRecord : public ConnectedTest {
 protected:
  // The lookups must come before any test builds its fakes. Looked up afterwards, gRealBase would
  // be the recording proc itself, and RecordBase would call itself without end.
  void SetUp() override {
    ConnectedTest::SetUp();
    gRealBase = BrokerProc<GRVNewColorSpaceBaseProc>(
        "GRVNewColorSpaceInterface", "NewBaseColorSpace", "GRVNewColorSpaceBaseProcV5");
    // The interface that answers for the family is not faked in these tests, so this stays the
    // engine's own answer.
    gFamily = BrokerProc<GRVColorSpaceGetFamilyProc>("GRVColorSpaceInterface", "GetFamily",
                                                    "GRVColorSpaceGetFamilyProc");
    gCall = {};
  }
};

TEST_F(ImageFromRecord, RecordFieldsReachTheEngine) {
  FakeInterface images("GRVNewImageInterface");
  for (int i = 0; i < kGRVNewImageInterfaceCount; ++i)
    images.Set(kGRVNewImageInterfacePairs[i].selector, kGRVNewImageInterfacePairs[i].procName,
               &Unused);
  images.Set("NewImage", "GRVNewImageProcV6", &RecordNewImage);
  FakeInterface spaces("GRVNewColorSpaceInterface");
  for (int i = 0; i < kGRVNewColorSpaceInterfaceCount; ++i)
    spaces.Set(kGRVNewColorSpaceInterfacePairs[i].selector,
               kGRVNewColorSpaceInterfacePairs[i].procName, &Unused);
  // Base spaces are really made, so that RecordNewImage can ask them for their family; only the
  // indexed call is replaced.
  spaces.Set("NewBaseColorSpace", "GRVNewColorSpaceBaseProcV5", gRealBase);
  spaces.Set("NewIndexedColorSpace", "GRVNewColorSpaceIndexedProcV5", &RecordIndexed);

  struct Case {
    uint16_t flags;
    uint32_t paletteA, paletteB;
    bool image;
    int32_t family;
    uint32_t high;
    int indexed;
  };
  // The low bits of the flags choose the family: 0x01 gives RGB and 0x02 CMYK, while 0x08 makes no
  // image. Bit 0x0100 is passed on as 0x100. An indexed space needs both palettes to be nonzero,
  // so 5 with 0 stays plain RGB. With 5 and 6 the 0x100 goes to the indexed space instead, and the
  // image gets 0.
  const Case cases[] = {
      {0x11, 0, 0, true, kGRVCsRGB, 0, 0},          {0x0111, 0, 0, true, kGRVCsRGB, 0x100, 0},
      {0x02, 0, 0, true, kGRVCsCMYK, 0, 0},         {0x08, 0, 0, false, -1, 0, 0},
      {0x0111, 5, 0, true, kGRVCsRGB, 0x100, 0},    {0x0111, 0, 5, true, kGRVCsRGB, 0x100, 0},
      {0x0111, 5, 6, true, kGRVCsGray, 0, 1},
  };
  // Four pixels of 4 bytes make the row of 16 bytes set below, and there are three rows.
  uint32_t pixels[4 * 3] = {};
  for (const Case& c : cases) {
    // Cleared for each row, or the counts would add up over the table.
    gCall = {};
    GRVImageRecord record;
    record.bottom = 3;
    record.right = 4;
    record.baseAddress = pixels;
    record.rowBytes = 16;
    record.flags = c.flags;
    record.depth = 32;
    record.passThrough = 77;
    record.paletteA = c.paletteA;
    record.paletteB = c.paletteB;
    // An empty holder stands for "none given", both for the profile and for the last argument.
    MIV_T_NMT::MIVContainerBaseGeneric none;
    // The returned handle carries one reference, which the holder takes over; a null result simply
    // leaves it empty.
    MIV_T_NMT::MIVContainerBaseGeneric image(GRVNewImageFromRecord(record, none, none), true);
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(image.Container() != nullptr, c.image);
    EXPECT_EQ(gCall.calls, c.image ? 1 : 0);
    // Without an image the engine was never called, so there are no arguments to compare.
    if (!c.image) continue;
    EXPECT_EQ(gCall.family, c.family);
    EXPECT_EQ(gCall.high, c.high);
    EXPECT_EQ(gCall.indexedCalls, c.indexed);
    if (c.indexed) {
      EXPECT_EQ(gCall.indexedEntryKind, 4);
      EXPECT_EQ(gCall.indexedHigh, 0x100u);
    }
    // The engine gets bottom before right: a record with bottom 3 and right 4 arrives as {0, 0, 3,
    // 4}.
    const int32_t bounds[4] = {0, 0, 3, 4};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(gCall.bounds[i], bounds[i]);
    EXPECT_EQ(gCall.depth, 32);
    EXPECT_EQ(gCall.rowBytes, 16u);
    EXPECT_EQ(gCall.passThrough, 77u);
    EXPECT_TRUE(gCall.hadBuffer);
    EXPECT_EQ(gCall.liveBuffers, 1);  // one reference held across NewImage
    EXPECT_EQ(MIVBrokerTestLiveSharedBuffers(), 0);  // the fake image keeps none
  }
}

TEST_F(ImageFromRecord, WithoutAnImageEngineNothingIsMade) {
  GRVImageRecord record;
  record.flags = 0x11;
  record.depth = 32;
  // Counted beforehand because a colour space is made for the image before the engine is asked for
  // it. When that last step throws, the space must be released again, or the count would be one
  // higher.
  int32_t containers = MIVBrokerTestLiveContainers();
  MIV_T_NMT::MIVContainerBaseGeneric none;
  // The stand-in engine has no images: its error reaches the caller and nothing stays behind.
  EXPECT_THROW(GRVNewImageFromRecord(record, none, none), MIV_T_NMT::CMIVError);
  EXPECT_EQ(MIVBrokerTestLiveContainers(), containers);
  // Unregistered after start-up: a missing interface is an error, and still nothing stays.
  MIVBrokerTestUnregister("GRVNewImageInterface");
  EXPECT_THROW(GRVNewImageFromRecord(record, none, none), MIV_T_NMT::CMIVError);
  EXPECT_EQ(MIVBrokerTestLiveContainers(), containers);
  // Puts the interface back, since the registration outlives this test and the later ones make
  // images through it.
  MIVBrokerTestReregister("GRVNewImageInterface");
}

// Without a broker the answer is a null handle, not an exception as with a connected broker that
// lacks the interface. The lookup count of 0 shows that no interface was even asked for.
TEST(ImageFromRecordDisconnected, MakesNothing) {
  GRVImageRecord record;
  record.flags = 0x11;
  MIV_T_NMT::MIVContainerBaseGeneric none;
  LookupCounter lookups;
  EXPECT_EQ(GRVNewImageFromRecord(record, none, none), nullptr);
  EXPECT_EQ(lookups.Count(), 0);
}

// The colour space an image record asks for: a base space with option 0x2 (and 0x1 for the
// record's alpha bit), or, when a profile is given, a calibrated space from it with 0x1 alone.
struct SpaceCall {
  // How often each way of making a space was taken, and with what. The mask starts with all its
  // bits set, which no row expects, so a call that was never made cannot pass the comparison.
  int base = 0, cal = 0;
  int32_t kind = -1;
  uint32_t mask = 0xFFFFFFFFu;
  MIVContainerHandle profile = nullptr;
} gSpace;

// Looked up by the one test that needs it, again before its fake is set up.
GRVNewColorSpaceCalProc gRealCal = nullptr;

// Records and then forwards, so the image is built on a real space and the count of live
// containers means something.
MIVErrorHandle RecordBase(MIVContainerHandle* out, int32_t kind, uint32_t mask) {
  ++gSpace.base;
  gSpace.kind = kind;
  gSpace.mask = mask;
  return gRealBase(out, kind, mask);
}

// Keeps the profile as a bare handle, enough to compare which one arrived without changing its
// reference count.
MIVErrorHandle RecordCal(MIVContainerHandle* out, MIVContainerHandle profile, uint32_t mask) {
  ++gSpace.cal;
  gSpace.profile = profile;
  gSpace.mask = mask;
  return gRealCal(out, profile, mask);
}

TEST_F(ImageFromRecord, BaseSpaceMaskAndTheCalibratedPath) {
  // Has to stand before the fake interface below, which takes over the same name.
  gRealCal = BrokerProc<GRVNewColorSpaceCalProc>("GRVNewColorSpaceInterface", "NewCalColorSpace",
                                                 "GRVNewColorSpaceCalProcV5");
  FakeInterface spaces("GRVNewColorSpaceInterface");
  for (int i = 0; i < kGRVNewColorSpaceInterfaceCount; ++i)
    spaces.Set(kGRVNewColorSpaceInterfacePairs[i].selector,
               kGRVNewColorSpaceInterfacePairs[i].procName, &Unused);
  spaces.Set("NewBaseColorSpace", "GRVNewColorSpaceBaseProcV5", &RecordBase);
  spaces.Set("NewCalColorSpace", "GRVNewColorSpaceCalProcV5", &RecordCal);
  MIVContainerHandle made = nullptr;
  ASSERT_EQ(GRVStandInNewColorProfile(&made, kGRVCsRGB), nullptr);
  const MIV_T_NMT::MIVContainerBaseGeneric profile(made, true);
  const MIV_T_NMT::MIVContainerBaseGeneric none;

  struct Case {
    uint16_t flags;
    bool withProfile;
    int base, cal;
    int32_t kind;
    uint32_t mask;
  };
  // For a base space the mask is 0x2, plus 0x1 when flag 0x10 is set: 0x11 gives 0x3 and 0x01
  // gives 0x2. With a profile only the alpha part remains, so the same flags give 0x1 and 0x0.
  // Flag 0x10 without a family bit means gray. The kind stays -1 on the profile rows because no
  // base space is asked for.
  const Case cases[] = {
      {0x11, false, 1, 0, kGRVCsRGB, 0x3},  {0x01, false, 1, 0, kGRVCsRGB, 0x2},
      {0x02, false, 1, 0, kGRVCsCMYK, 0x2}, {0x10, false, 1, 0, kGRVCsGray, 0x3},
      {0x11, true, 0, 1, -1, 0x1},          {0x01, true, 0, 1, -1, 0x0},
  };
  uint32_t pixels[2 * 2] = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flags << (c.withProfile ? " with profile" : ""));
    gSpace = {};
    GRVImageRecord record;
    record.bottom = 2;
    record.right = 2;
    record.baseAddress = pixels;
    record.rowBytes = 8;
    record.flags = c.flags;
    // The gray row uses 8 bits a pixel because the engine refuses gray at 32, as the last test of
    // the file shows.
    record.depth = c.flags == 0x10 ? 8 : 32;
    // Taken inside the loop, after the shared profile exists, so that any difference belongs to
    // this turn's image and space.
    const int32_t containers = MIVBrokerTestLiveContainers();
    {
      // The inner block destroys the image before the containers are counted again.
      MIV_T_NMT::CGRVImage image(record, c.withProfile ? profile : none, none);
      EXPECT_NE(image.Container(), nullptr);
      EXPECT_NE(image.Table(), nullptr);
    }
    EXPECT_EQ(MIVBrokerTestLiveContainers(), containers);  // the image and its space are gone
    EXPECT_EQ(gSpace.base, c.base);
    EXPECT_EQ(gSpace.cal, c.cal);
    EXPECT_EQ(gSpace.mask, c.mask);
    if (c.base) {
      EXPECT_EQ(gSpace.kind, c.kind);
    }
    if (c.cal) {
      // The profile's own container reaches the engine, not a copy made on the way.
      EXPECT_EQ(gSpace.profile, profile.Container());
    }
  }
}

// Against the stand-in alone: the profile, not the record's colour kind, fixes the image's
// layout, and the engine draws into the caller's pixels.
TEST_F(ImageFromRecord, ACalibratedImageTakesItsLayoutFromTheProfile) {
  MIVContainerHandle made = nullptr;
  ASSERT_EQ(GRVStandInNewColorProfile(&made, kGRVCsRGB), nullptr);
  const MIV_T_NMT::MIVContainerBaseGeneric profile(made, true);
  // Declared before the image and so destroyed after it, which matters because the image works
  // directly on this memory.
  uint32_t pixels[3 * 2] = {};
  GRVImageRecord record;
  record.bottom = 2;
  record.right = 3;
  record.baseAddress = pixels;
  // Three pixels of 4 bytes each, which fits the RGB profile at 32 bits.
  record.rowBytes = 12;
  record.flags = 0x10;  // gray with alpha, but the profile is RGB
  record.depth = 32;
  MIV_T_NMT::CGRVImage image(record, profile, MIV_T_NMT::MIVContainerBaseGeneric());
  ASSERT_NE(image.Container(), nullptr);
  int32_t width = 0, height = 0, depth = 0;
  uint32_t rowBytes = 0;
  // The same address comes back, so the engine uses the caller's array rather than a copy of it.
  // The width of 3 comes from right and the height of 2 from bottom.
  EXPECT_EQ(GRVStandInImagePixels(image.Container(), &width, &height, &depth, &rowBytes), pixels);
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
  EXPECT_EQ(depth, 32);
  // A gray profile cannot lay out 32 bits a pixel: the engine's error reaches the caller.
  ASSERT_EQ(GRVStandInNewColorProfile(&made, kGRVCsGray), nullptr);
  // The variable made could be reused because profile already owns the first handle; this holder
  // takes the second.
  const MIV_T_NMT::MIVContainerBaseGeneric gray(made, true);
  // The first image and both profiles are alive at this point and are part of the count, so the
  // failed attempt has to give back just what it made itself.
  const int32_t containers = MIVBrokerTestLiveContainers();
  EXPECT_THROW(MIV_T_NMT::CGRVImage(record, gray, MIV_T_NMT::MIVContainerBaseGeneric()),
               MIV_T_NMT::CMIVError);
  EXPECT_EQ(MIVBrokerTestLiveContainers(), containers);
}

}  // namespace
