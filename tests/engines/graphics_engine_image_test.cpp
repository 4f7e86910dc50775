// Images made from an image record: colour space, indexed space, shared buffer and the
// arguments NewImage receives.
#include <gtest/gtest.h>

#include <cstdint>

#include "engines/core/container.h"
#include "engines/core/miv_error.h"
#include "engines/generated/grv_tables.h"
#include "engines/grv/grv_image.h"
#include "tests/engines/support/fake_procs.h"

namespace {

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

GRVNewColorSpaceBaseProc gRealBase = nullptr;
GRVColorSpaceGetFamilyProc gFamily = nullptr;

MIVErrorHandle Unused() { return nullptr; }

MIVErrorHandle RecordIndexed(MIVContainerHandle* out, MIVContainerHandle, uint32_t, uint32_t,
                             int32_t entryKind, uint32_t high) {
  ++gCall.indexedCalls;
  gCall.indexedEntryKind = entryKind;
  gCall.indexedHigh = high;
  return gRealBase(out, kGRVCsGray, 0);  // stands for the indexed space
}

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
  void SetUp() override {
    ConnectedTest::SetUp();
    gRealBase = BrokerProc<GRVNewColorSpaceBaseProc>(
        "GRVNewColorSpaceInterface", "NewBaseColorSpace", "GRVNewColorSpaceBaseProcV5");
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
  const Case cases[] = {
      {0x11, 0, 0, true, kGRVCsRGB, 0, 0},          {0x0111, 0, 0, true, kGRVCsRGB, 0x100, 0},
      {0x02, 0, 0, true, kGRVCsCMYK, 0, 0},         {0x08, 0, 0, false, -1, 0, 0},
      {0x0111, 5, 0, true, kGRVCsRGB, 0x100, 0},    {0x0111, 0, 5, true, kGRVCsRGB, 0x100, 0},
      {0x0111, 5, 6, true, kGRVCsGray, 0, 1},
  };
  uint32_t pixels[4 * 3] = {};
  for (const Case& c : cases) {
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
    MIV_T_NMT::MIVContainerBaseGeneric none;
    MIV_T_NMT::MIVContainerBaseGeneric image(GRVNewImageFromRecord(record, none, none), true);
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(image.Container() != nullptr, c.image);
    EXPECT_EQ(gCall.calls, c.image ? 1 : 0);
    if (!c.image) continue;
    EXPECT_EQ(gCall.family, c.family);
    EXPECT_EQ(gCall.high, c.high);
    EXPECT_EQ(gCall.indexedCalls, c.indexed);
    if (c.indexed) {
      EXPECT_EQ(gCall.indexedEntryKind, 4);
      EXPECT_EQ(gCall.indexedHigh, 0x100u);
    }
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
  int32_t containers = MIVBrokerTestLiveContainers();
  MIV_T_NMT::MIVContainerBaseGeneric none;
  // The stand-in engine has no images: its error reaches the caller and nothing stays behind.
  EXPECT_THROW(GRVNewImageFromRecord(record, none, none), MIV_T_NMT::CMIVError);
  EXPECT_EQ(MIVBrokerTestLiveContainers(), containers);
  // Unregistered after start-up: a missing interface is an error, and still nothing stays.
  MIVBrokerTestUnregister("GRVNewImageInterface");
  EXPECT_THROW(GRVNewImageFromRecord(record, none, none), MIV_T_NMT::CMIVError);
  EXPECT_EQ(MIVBrokerTestLiveContainers(), containers);
  MIVBrokerTestReregister("GRVNewImageInterface");
}

TEST(ImageFromRecordDisconnected, MakesNothing) {
  GRVImageRecord record;
  record.flags = 0x11;
  MIV_T_NMT::MIVContainerBaseGeneric none;
  LookupCounter lookups;
  EXPECT_EQ(GRVNewImageFromRecord(record, none, none), nullptr);
  EXPECT_EQ(lookups.Count(), 0);
}

}  // namespace
