// Flattening settings: what the engine receives, and the references the holder keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engines/core/miv_error.h"
#include "engines/generated/grv_tables.h"
#include "engines/grv/grv_interfaces.h"
#include "tests/engines/support/fake_procs.h"

namespace {

// One line of text for each recorded call, in call order. It is global because the fake procs are
// plain functions and have no object to write to.
std::vector<std::string> gCalls;
// The container RecordNew made last, kept as a bare handle without a reference of its own, so that
// RecordRegions can check which settings it was called on.
MIVContainerHandle gSettings = nullptr;

// Fills the selectors no test looks at: it ignores its arguments and reports success.
MIVErrorHandle Unused() { return nullptr; }
// Logs the floats cut to whole numbers, so 150.0f reads "150"; the tests pass whole values to lose
// nothing. The new container's single reference goes to the caller through out.
MIVErrorHandle RecordNew(uint32_t flags, float f1, float f2, float f3, float f4, float f5,
                         MIVContainerHandle* out) {
  gCalls.push_back("new " + std::to_string(flags) + " " + std::to_string(int(f1)) + " " +
                   std::to_string(int(f2)) + " " + std::to_string(int(f3)) + " " +
                   std::to_string(int(f4)) + " " + std::to_string(int(f5)));
  *out = gSettings = NewTestContainer("TestFlatSettings");
  return nullptr;
}
MIVErrorHandle RecordRegions(MIVContainerHandle s, uint8_t use, int32_t threshold, uint8_t clip) {
  EXPECT_EQ(s, gSettings);
  gCalls.push_back("regions " + std::to_string(use) + " " + std::to_string(threshold) + " " +
                   std::to_string(clip));
  return nullptr;
}
MIVErrorHandle RecordPlanar(MIVContainerHandle, uint32_t value) {
  gCalls.push_back("planar " + std::to_string(value));
  return nullptr;
}

class FlatSettings : public ConnectedTest {
 protected:
  // The connection comes first, then the filler for each selector, and the three recorders last,
  // because a later Set replaces the filler under the same selector.
  void SetUp() override {
    ConnectedTest::SetUp();
    gCalls.clear();
    fake_ = std::make_unique<FakeInterface>("GRVFlatSettingsInterface");
    for (int i = 0; i < kGRVFlatSettingsInterfaceCount; ++i)
      fake_->Set(kGRVFlatSettingsInterfacePairs[i].selector,
                 kGRVFlatSettingsInterfacePairs[i].procName, &Unused);
    fake_->Set("NewSettings", "GRVFlatSettingsNewSettingsProc", &RecordNew);
    fake_->Set("SetUseComplexRegions", "GRVFlatSettingsSetUseComplexRegionsProc",
               &RecordRegions);
    fake_->Set("SetPlanarMapOptions", "GRVFlatSettingsSetPlanarMapOptionsProc", &RecordPlanar);
  }
  // Undoes SetUp in reverse: the fake interface goes while the broker is still connected.
  void TearDown() override {
    fake_.reset();
    ConnectedTest::TearDown();
  }
  std::unique_ptr<FakeInterface> fake_;
};

// The low 16 bits of the threshold are passed on, and 65535 turns complex regions off: 200 gives
// "regions 1 200", while 0x1FFFF is cut to 65535 and gives "regions 0 65535". A clip of 3 sets the
// last flag to 1 and adds a planar map call with 3; 0x10000 is cut to 0 and adds none.
TEST_F(FlatSettings, PreferencesBecomeRegionAndPlanarMapCalls) {
  struct Case {
    uint32_t threshold, clip;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {65535, 0, {"regions 0 65535 0"}},
      {0x1FFFF, 0x10000, {"regions 0 65535 0"}},  // only the low 16 bits count
      {200, 0, {"regions 1 200 0"}},
      {65535, 3, {"regions 0 65535 1", "planar 3"}},
  };
  for (const Case& c : cases) {
    CGRVFlatSettings settings(97, 150.0f, 300.0f, 2.0f, 800.0f, 36.0f);
    EXPECT_EQ(MIVBrokerTestContainerRefs(settings.Container()), 1);
    // Drops the "new" entry the constructor logged, leaving just the calls made by
    // ApplyRegionPreferences.
    gCalls.clear();
    settings.ApplyRegionPreferences(c.threshold, c.clip);
    EXPECT_EQ(gCalls, c.calls) << c.threshold << " " << c.clip;
  }
}

TEST_F(FlatSettings, TheEngineReceivesFlagsAndValuesInOrder) {
  // The six values all differ, so two arguments passed in the wrong order would change the logged
  // text.
  CGRVFlatSettings settings(97, 150.0f, 300.0f, 2.0f, 800.0f, 36.0f);
  // Asserted before indexing, and it also shows that construction makes no further recorded call.
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0], "new 97 150 300 2 800 36");
}

}  // namespace
