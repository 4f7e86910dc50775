// The flattening port holder: arguments reaching the engine and the references it keeps.
#include <gtest/gtest.h>

#include "engines/core/miv_error.h"
#include "engines/generated/grv_tables.h"
#include "engines/grv/grv_clients.h"
#include "engines/grv/grv_interfaces.h"
#include "tests/engines/support/fake_procs.h"

namespace {

// What the fake procs were last given, plus the port RecordNew handed out. The handles are bare
// copies that hold no references, so they do not disturb the counts under test.
struct Seen {
  MIVContainerHandle settings = nullptr, colorSpace = nullptr, port = nullptr;
  MIVContainerHandle destination = nullptr;
  MIVProgressHandle progress = nullptr;
  float bounds[4] = {};
} gSeen;

MIVErrorHandle Unused() { return nullptr; }
// Copies the four bounds instead of keeping the pointer. The port comes from the broker's own test
// helper, so its references can be counted, and the first one passes to the caller through out.
MIVErrorHandle RecordNew(MIVContainerHandle settings, MIVContainerHandle cs, const float* b,
                         MIVContainerHandle* out) {
  gSeen.settings = settings;
  gSeen.colorSpace = cs;
  for (int i = 0; i < 4; ++i) gSeen.bounds[i] = b[i];
  MIVErrorHandle e = MIVBrokerTestNewGStatePort(out);
  gSeen.port = *out;
  return e;
}
// Checks that the call arrives on the port RecordNew made, then notes where it was to be shown.
MIVErrorHandle RecordShow(MIVContainerHandle port, MIVContainerHandle dest,
                          MIVProgressHandle progress) {
  EXPECT_EQ(port, gSeen.port);
  gSeen.destination = dest;
  gSeen.progress = progress;
  return nullptr;
}

class FlatteningPort : public ConnectedTest {};

TEST_F(FlatteningPort, HoldsOneReferenceAndPassesItsArgumentsOn) {
  FakeInterface fake("GRVFlatteningPortInterface");
  // Each selector gets the filler first; the two recorders set afterwards replace it for the calls
  // this test follows.
  for (int i = 0; i < kGRVFlatteningPortInterfaceCount; ++i)
    fake.Set(kGRVFlatteningPortInterfacePairs[i].selector,
             kGRVFlatteningPortInterfacePairs[i].procName, &Unused);
  fake.Set("NewFlatPort", "GRVFlatteningPortNewPortProc", &RecordNew);
  fake.Set("ShowPageB", "GRVFlatteningPortShowPageBProcV2", &RecordShow);
  // Cleared because it is global and would otherwise keep values from an earlier run of the test.
  gSeen = {};
  MIV_T_NMT::CGRVColorSpace rgb(kGRVCsRGB, false, true, false, false, false);
  MIVContainerHandle destHandle = nullptr;
  ASSERT_EQ(MIVBrokerTestNewGStatePort(&destHandle), nullptr);
  // With true the holder takes over the reference the helper returned, so no separate release is
  // needed.
  MIV_T_NMT::CGRVPort destination(destHandle, true);
  const float bounds[4] = {0, 0, 320, 240};
  {
    // Null settings are accepted here. The new port's one reference moves into the holder, so the
    // count stays at 1 instead of rising to 2.
    MIV_T_NMT::CGRVFlatteningPort flat(nullptr, rgb.Container(), bounds);
    EXPECT_EQ(flat.Container(), gSeen.port);
    EXPECT_EQ(MIVBrokerTestContainerRefs(flat.Container()), 1);
    EXPECT_EQ(gSeen.colorSpace, rgb.Container());
    EXPECT_EQ(gSeen.bounds[2], 320);
    EXPECT_EQ(gSeen.bounds[3], 240);
    // The fake returned no error, which the wrapper turns into true.
    EXPECT_TRUE(flat.ShowPageB(destination, nullptr));
    EXPECT_EQ(gSeen.destination, destHandle);
  }
  // The handle serves only as a key for the test helper here, which answers -1 once the container
  // is gone.
  EXPECT_EQ(MIVBrokerTestContainerRefs(gSeen.port), -1);  // released with the holder
}

// Against the stand-in engine: a port made from a container, its copies, and what it was made
// with read back.
TEST_F(FlatteningPort, CopiesKeepOnlyFlatteningPortsAndReadBackTheirMaking) {
  // The fake of the test above was local to it, so these calls reach the registered engine.
  CGRVFlatSettings settings(97, 150.0f, 300.0f, 2.0f, 800.0f, 36.0f);
  MIV_T_NMT::CGRVColorSpace rgb(kGRVCsRGB, false, true, false, false, false);
  const float bounds[4] = {0, 0, 320, 240};
  MIV_T_NMT::CGRVFlatteningPort made(settings.Container(), rgb.Container(), bounds);
  ASSERT_NE(made.Container(), nullptr);
  EXPECT_EQ(MIVBrokerTestContainerRefs(made.Container()), 1);

  // Building from a bare container shares it and adds a reference, as does copying a holder: made,
  // fromContainer and copy give the count of 3 below.
  MIV_T_NMT::CGRVFlatteningPort fromContainer(made.Container());
  EXPECT_EQ(fromContainer.Container(), made.Container());
  MIV_T_NMT::CGRVFlatteningPort copy(fromContainer);
  EXPECT_EQ(copy.Container(), made.Container());
  EXPECT_EQ(MIVBrokerTestContainerRefs(made.Container()), 3);

  {
    // The getters return holders on the very objects the port was made with, not duplicates, hence
    // the comparison by handle. The block ends their references before the settings are counted
    // again.
    MIV_T_NMT::CGRVColorSpace space = copy.GetCompositeColorSpace();
    EXPECT_EQ(space.Container(), rgb.Container());
    EXPECT_EQ(space.GetFamily(), kGRVCsRGB);
    CGRVFlatSettings back = copy.GetSettings();
    EXPECT_EQ(back.Container(), settings.Container());
    EXPECT_EQ(MIVBrokerTestContainerRefs(settings.Container()), 3);  // holder, port, back
    back.SetPlanarMapOptions(7);  // the settings read back drive the same object
  }
  // The holder read back has gone, which leaves the settings variable and the port.
  EXPECT_EQ(MIVBrokerTestContainerRefs(settings.Container()), 2);

  // A port of another class is not kept: the copy is empty and its reference gone again.
  MIVContainerHandle plainHandle = nullptr;
  ASSERT_EQ(MIVBrokerTestNewGStatePort(&plainHandle), nullptr);
  // Takes over the helper's reference, so plain is the one owner and the count below must come
  // back to 1 after the refused conversion.
  MIV_T_NMT::CGRVGStatePort plain(plainHandle, true);
  MIV_T_NMT::CGRVFlatteningPort notFlat(plain);
  EXPECT_EQ(notFlat.Container(), nullptr);
  EXPECT_EQ(MIVBrokerTestContainerRefs(plainHandle), 1);
  // Copying a holder that is empty gives another empty one and must not try to add a reference.
  MIV_T_NMT::CGRVFlatteningPort emptyCopy(notFlat);
  EXPECT_EQ(emptyCopy.Container(), nullptr);
}

}  // namespace
