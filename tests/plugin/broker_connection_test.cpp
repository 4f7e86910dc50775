// The plug-in's connection to the component-interface broker: made at start-up through the
// host's broker access, given back by the death hook, and missed without harm.
#include <functional>
#include <vector>

#include "platform/broker/miv_broker.h"
#include "platform/broker/miv_broker_test.h"
#include "platform/broker/miv_core_procs.h"
#include "platform/tessary/fx_suites.h"
#include "tests/plugin/support/plugin_fixture.h"

namespace pelagon::testing {
namespace {

struct BrokerObjects {
  int32_t containers, blocks, atoms, errors, buffers, progress, profiles;
  static BrokerObjects Now() {
    return {MIVBrokerTestLiveContainers(),    MIVBrokerTestLiveBlocks(),   MIVBrokerTestLiveAtoms(),
            MIVBrokerTestLiveErrors(),        MIVBrokerTestLiveSharedBuffers(), MIVBrokerTestLiveProgress(),
            MIVBrokerTestLiveProfiles()};
  }
  bool operator==(const BrokerObjects&) const = default;
};

void PrintTo(const BrokerObjects& o, std::ostream* os) {
  *os << "{containers " << o.containers << ", blocks " << o.blocks << ", atoms " << o.atoms << ", errors "
      << o.errors << ", buffers " << o.buffers << ", progress " << o.progress << ", profiles " << o.profiles << "}";
}

// Atoms the connected client holds: the names of its two data-store interfaces and the 18
// colour-conversion option keys.
constexpr int32_t kClientAtoms = 2 + 18;

// The broker's unregister counter: every interface taken away advances it.
int32_t UnregisterCount() {
  auto get = reinterpret_cast<MIVGetUnregisterCountAddrProc>(
      MIVBrokerGetProc("MIV", "MIVGetUnregisterCountAddr", "MIVGetUnregisterCountAddr"));
  return get ? *get() : -1;
}

// The eight module checks of start-up, written out from the minimum versions the exporter needs.
std::vector<tessary::VersionCheck> ExpectedVersionChecks() {
  const uint32_t api = 0x13A70001u;
  return {{"CHR", api, 3}, {"Q", api, 61}, {"STOR", api, 39}, {"G", api, 18},
          {"HV", api, 20}, {"Z", api, 2},  {"KEL", api, 51},  {"ORB", api, 263}};
}

class BrokerConnection : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    MIVBrokerTestClearFailures();
    tessary::ClearVersionChecks();
    objects_ = BrokerObjects::Now();
  }
  void TearDown() override {
    PluginTest::TearDown();
    MIVBrokerTestClearFailures();
    EXPECT_EQ(BrokerObjects::Now(), objects_);
  }

  BrokerObjects objects_{};
};

TEST_F(BrokerConnection, IsMadeAtStartUpAndGivenBackByTheDeathHook) {
  const int32_t lookups = MIVBrokerTestLookupCount();
  const int32_t unregistered = UnregisterCount();
  ASSERT_EQ(StartPlugin(), 0);
  EXPECT_GT(MIVBrokerTestLookupCount(), lookups);
  // Connected: the client's two data-store interfaces are registered under names the broker
  // keeps as atoms, and the colour-conversion keys are made.
  EXPECT_EQ(MIVBrokerTestLiveAtoms(), objects_.atoms + kClientAtoms);
  EXPECT_EQ(UnregisterCount(), unregistered);
  // The drawing ports are registered under their fixed names.
  EXPECT_NE(MIVBrokerGetProc("NewNOXPortInterface", "NewNOXPort", "NewNOXPortProc"), nullptr);
  EXPECT_NE(MIVBrokerGetProc("NOXPortInterface", "ShadingFill", "GRVPortShadingFillProcV2"), nullptr);
  EXPECT_NE(MIVBrokerGetProc("NewNOXTranslatePortInterface", "NewNOXTranslatePort", "NewNOXTranslatePortProc"),
            nullptr);
  EXPECT_NE(MIVBrokerGetProc("NOXTranslatePortInterface", "Stroke", "GRVPortStrokeProcV2"), nullptr);
  EXPECT_EQ(tessary::VersionChecks(), ExpectedVersionChecks());
  EXPECT_EQ(tessary::MenuCommands().size(), 1u);

  EXPECT_EQ(plugin_->Shutdown(), 0);
  // Taken back: the two data-store interfaces and the two interfaces of each drawing port.
  EXPECT_EQ(UnregisterCount(), unregistered + 6);
  for (const char* name : {"NewNOXPortInterface", "NOXPortInterface", "NewNOXTranslatePortInterface",
                           "NOXTranslatePortInterface"})
    EXPECT_EQ(MIVBrokerGetProc(name, "Fill", "GRVPortFillProcV2"), nullptr) << name;
  EXPECT_EQ(BrokerObjects::Now(), objects_);
  const int32_t lookups_after = MIVBrokerTestLookupCount();
  plugin_.reset();  // unloading after the death hook touches the broker no more
  EXPECT_EQ(MIVBrokerTestLookupCount(), lookups_after);
  EXPECT_EQ(BrokerObjects::Now(), objects_);
}

TEST_F(BrokerConnection, ConnectsAgainWhenThePlugInIsLoadedAgain) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(StartPlugin(), 0);
    EXPECT_EQ(MIVBrokerTestLiveAtoms(), objects_.atoms + kClientAtoms);
    EXPECT_EQ(plugin_->Shutdown(), 0);
    plugin_.reset();
    EXPECT_EQ(BrokerObjects::Now(), objects_);
  }
}

// Without a working broker start-up gives 1 and says nothing, still runs every version check,
// inserts no command and leaves the broker as it was.
struct NoBrokerCase {
  const char* name;
  std::function<void()> arrange;
};

TEST_F(BrokerConnection, WithoutABrokerStartUpGivesOneAfterTheVersionChecks) {
  const std::vector<NoBrokerCase> cases = {
      {"no broker access", [] { tessary::SetBrokerAccessEnabled(false); }},
      {"no text MIV suite",
       [] { tessary::SetSuiteEnabled(QXFX_TEXT_MIV_SUITE, QXFX_TEXT_MIV_SUITE_VERSION, false); }},
      // The broker refuses the second data-store registration: the first one and everything
      // start-up took must be given back.
      {"registration refused", [] { MIVBrokerTestRefuseRegistration("MIVDataStoreGetBlockProcV2"); }},
      {"memory interface missing", [] { MIVBrokerTestUnregister("MIVMemoryInterface"); }},
      // A drawing port refused part way: what was registered of it is taken back too.
      {"checking port refused", [] { MIVBrokerTestRefuseRegistration("GRVPortShadingFillProcV2"); }},
      {"converting port refused", [] { MIVBrokerTestRefuseRegistration("NewNOXTranslatePortProc"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    tessary::ClearVersionChecks();
    tessary::ClearMessages();
    EXPECT_EQ(StartPlugin(), 1);
    EXPECT_EQ(tessary::VersionChecks(), ExpectedVersionChecks());
    EXPECT_TRUE(tessary::MenuCommands().empty());
    EXPECT_TRUE(tessary::Messages().empty()) << ::testing::PrintToString(tessary::Messages());
    EXPECT_TRUE(tessary::HeldSuites().empty());
    EXPECT_EQ(BrokerObjects::Now(), objects_);
    EXPECT_EQ(MIVBrokerGetProc("NewNOXPortInterface", "NewNOXPort", "NewNOXPortProc"), nullptr);
    EXPECT_EQ(MIVBrokerGetProc("NOXPortInterface", "NewPath", "GRVPortNewPathProc"), nullptr);
    plugin_.reset();
    tessary::EnableAllSuites();
    MIVBrokerTestReregister("MIVMemoryInterface");
    MIVBrokerTestClearFailures();
  }
  // The broker is whole again: the next start connects.
  EXPECT_EQ(StartPlugin(), 0);
  EXPECT_EQ(MIVBrokerTestLiveAtoms(), objects_.atoms + kClientAtoms);
}

TEST_F(BrokerConnection, TheFontClientStartsAndStopsWithThePlugIn) {
  ASSERT_EQ(StartPlugin(), 0);
  // The font client's four cache heads live in broker memory from start-up to the death hook.
  EXPECT_EQ(MIVBrokerTestLiveBlocks(), objects_.blocks + 4);
  EXPECT_EQ(plugin_->Shutdown(), 0);
  EXPECT_EQ(MIVBrokerTestLiveBlocks(), objects_.blocks);
}

// The font client's only way to fail is broker memory running out while it makes its caches:
// start-up then says so, gives 1 and still leaves the broker as it found it.
TEST_F(BrokerConnection, AFontClientThatCannotStartIsReported) {
  tessary::ClearMessages();
  MIVBrokerTestFailBlockAllocations(1);
  EXPECT_EQ(StartPlugin(), 1);
  ASSERT_EQ(tessary::Messages().size(), 1u);
  EXPECT_NE(tessary::Messages()[0].find("TL4CLInit failed in SWF Exporter."), std::string::npos);
  EXPECT_EQ(tessary::VersionChecks(), ExpectedVersionChecks());
  EXPECT_TRUE(tessary::MenuCommands().empty());
  EXPECT_TRUE(tessary::HeldSuites().empty());
}

TEST_F(BrokerConnection, TheHostHandsOverTheBrokersGetProcUnlessSwitchedOff) {
  const void* raw = nullptr;
  ASSERT_EQ(tessary::BasicSuite()->AcquireSuite(QXFX_TEXT_MIV_SUITE, QXFX_TEXT_MIV_SUITE_VERSION, &raw), 0);
  const auto* suite = static_cast<const QXFX_TextMIVSuite1*>(raw);
  QXFX_MIVGetProcFunc access = nullptr;
  EXPECT_EQ(suite->GetMIVAccess(&access), 0);
  EXPECT_EQ(access, &MIVBrokerGetProc);
  tessary::SetBrokerAccessEnabled(false);
  EXPECT_EQ(suite->GetMIVAccess(&access), 0);
  EXPECT_EQ(access, nullptr);
  tessary::EnableAllSuites();
  EXPECT_TRUE(tessary::BrokerAccessEnabled());
  EXPECT_NE(suite->GetMIVAccess(nullptr), 0);
  tessary::BasicSuite()->ReleaseSuite(QXFX_TEXT_MIV_SUITE, QXFX_TEXT_MIV_SUITE_VERSION);
}

}  // namespace
}  // namespace pelagon::testing
