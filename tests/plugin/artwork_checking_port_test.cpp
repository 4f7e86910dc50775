// The checking drawing port driven as the engine drives it: which operations keep an artwork
// convertible, what each one counts, and the report row each kind of problem adds once.
#include <functional>
#include <vector>

#include "engines/grv/grv_factories.h"
#include "plugin/artwork/layer_selection.h"
#include "engines/core/miv_error.h"
#include "plugin/artwork/nox_port.h"
#include "plugin/artwork/nox_translate_port.h"
#include "tests/plugin/support/artwork_ports.h"

namespace pelagon::testing {
namespace {

using namespace pelagon::artwork;
using namespace port_procs;

using AlphaProc = E (*)(H, float, int32_t);
using ModeProc = E (*)(H, int32_t);
using DashProc = E (*)(H, const float*, int32_t, float);
using ObjectProc = E (*)(H, H);
using ShowProc = E (*)(H, const char*, int32_t, float, float, float, const char*);
using GroupProc = E (*)(H, uint8_t, uint8_t);

// A checking port over an engine port: the state attached as the factory attaches it.
class CheckingPort : public ArtworkPortTest {
 protected:
  // The port goes into ports_ and is released by TearDown, so tests release by hand only what they
  // make themselves. A null report is allowed: the port then checks and counts without adding
  // rows.
  H NewPort(ExportReport* report) {
    H port = NewEnginePort();
    auto* impl = new NOXPortImpl(report);
    AttachNOXPortImpl(port, impl);
    ports_.push_back(port);
    return port;
  }
  // The ports go first, while what the base fixture set up is still there.
  void TearDown() override {
    for (H p : ports_) ReleaseContainer(p);
    ArtworkPortTest::TearDown();
  }
  // Only for ports that have a state attached, as those from NewPort do: the lookup's result is
  // dereferenced unchecked.
  static NOXPortImpl& State(H port) { return *FindNOXPortImpl(port); }
  std::vector<H> ports_;
};

// A constant colour server of a base colour space, as the engine hands one to the port.
H NewConstantPaint(int32_t family, std::vector<float> values) {
  // The values must hold one number for each component of the family, such as 1 for gray, 3 for
  // RGB and 4 for CMYK. The caller owns the paint returned.
  H space = GRVNewColorSpaceBase(family, false, true, false, false, false);
  H paint = GRVNewConstantServer(space, values.data());
  ArtworkPortTest::ReleaseContainer(space);  // the paint holds its own
  return paint;
}

// One drawing and what it must leave behind in the port's state and in the report.
struct Case {
  const char* name;
  std::function<void(H)> draw;
  bool translatable;
  CheckedFeature feature;  // the counter the drawing touches
  int32_t count;
  const char* row;  // the report text, once; null for none
};

const float kDashes[2] = {3, 1};

TEST_F(CheckingPort, EachFeatureCountsAndReportsItsRowOnce) {
  const std::vector<Case> cases = {
      {"opaque alpha", [](H p) { CallPort<AlphaProc>(p, "SetAlpha", "GRVPortSetAlphaProc", 1.0f, 0); },
       true, kCheckAlpha, 0, nullptr},
      {"alpha of another mode", [](H p) { CallPort<AlphaProc>(p, "SetAlpha", "GRVPortSetAlphaProc", 1.0f, 1); },
       false, kCheckAlpha, 1, "set alpha"},
      {"constant alpha twice",
       [](H p) {
         // Two calls raise the counter to 2, yet the report must hold a single row.
         CallPort<AlphaProc>(p, "SetAlpha", "GRVPortSetAlphaProc", 0.5f, 0);
         CallPort<AlphaProc>(p, "SetAlpha", "GRVPortSetAlphaProc", 0.25f, 0);
       },
       false, kCheckAlpha, 2, "set alpha"},
      {"alpha server", [](H p) { CallPort<ServerProc>(p, "SetAlphaServer", "GRVPortSetAlphaServerProcV4", H{}, 0, 0); },
       false, kCheckAlpha, 1, "set alpha"},
      {"clips of both rules",
       [](H p) {
         // Both clip rules share one counter, so two Clip calls and one EOClip make 3.
         CallPort<NoArgs>(p, "Clip", "GRVPortClipProcV2");
         CallPort<NoArgs>(p, "Clip", "GRVPortClipProcV2");
         CallPort<NoArgs>(p, "EOClip", "GRVPortEOClipProcV2");
       },
       false, kCheckClip, 3, "clipping path"},
      {"clip to a path object", [](H p) { CallPort<ObjectProc>(p, "ClipPath", "GRVPortClipPathProc", H{}); },
       false, kCheckClip, 1, "clipping path"},
      {"transparency group",
       [](H p) {
         CallPort<GroupProc>(p, "StartTransparencyGroup", "GRVPortStartTransparencyGroupProcV2", uint8_t{1},
                             uint8_t{0});
         // Only the start of a group counts, so the pair adds 1.
         CallPort<NoArgs>(p, "EndTransparencyGroup", "GRVPortEndTransparencyGroupProcV2");
       },
       false, kCheckGroup, 1, "transparency group"},
      {"normal blending", [](H p) { CallPort<ModeProc>(p, "SetBlendingMode", "GRVPortSetBlendingModeProc", 0); },
       true, kCheckBlend, 0, nullptr},
      {"multiply blending", [](H p) { CallPort<ModeProc>(p, "SetBlendingMode", "GRVPortSetBlendingModeProc", 2); },
       false, kCheckBlend, 1, "blending mode"},
      {"solid line", [](H p) { CallPort<DashProc>(p, "SetLineDash", "GRVPortSetLineDashProc", nullptr, 0, 0.0f); },
       true, kCheckDash, 0, nullptr},
      {"dashed line", [](H p) { CallPort<DashProc>(p, "SetLineDash", "GRVPortSetLineDashProc", kDashes, 2, 0.0f); },
       false, kCheckDash, 1, "set line dash"},
      {"even-odd fill", [](H p) { CallPort<NoArgs>(p, "EOFill", "GRVPortEOFillProcV2"); }, true,
       kCheckEvenOddFill, 1, nullptr},
      {"image", [](H p) { CallPort<ObjectProc>(p, "Image", "GRVPortImageProcV2", H{}); }, false, kCheckImage, 1,
       "raster image"},
      {"shading fill", [](H p) { CallPort<ObjectProc>(p, "ShadingFill", "GRVPortShadingFillProcV2", H{}); }, false,
       kCheckShadingFill, 1, "shading fill"},
      {"text", [](H p) { CallPort<ShowProc>(p, "Show", "GRVPortShowProcV5", "Hi", 2, 0.0f, 0.0f, 12.0f, nullptr); },
       false, kCheckText, 1,
       "show text (text must be converted to outlines)"},
      {"text clip", [](H p) { CallPort<ObjectProc>(p, "TextClip", "GRVPortTextListClipProc", H{}); }, false,
       kCheckClip, 1, "clipping path"},
      {"path object filled and stroked",
       [](H p) {
         // Filling and stroking a path object share the path-fill counter and its row, hence 2 and
         // one row.
         CallPort<ObjectProc>(p, "FillPath", "GRVPortFillPathProc", H{});
         CallPort<ObjectProc>(p, "StrokePath", "GRVPortStrokePathProc", H{});
       },
       false, kCheckPathFill, 2, "path fill"},
      {"path, fill and stroke",
       [](H p) {
         // Plain path building, painting and state saving must leave the port convertible. The
         // clip counter stands in here as one that has to stay at 0.
         CallPort<NoArgs>(p, "NewPath", "GRVPortNewPathProc");
         CallPort<NoArgs>(p, "Fill", "GRVPortFillProcV2");
         CallPort<NoArgs>(p, "Stroke", "GRVPortStrokeProcV2");
         CallPort<NoArgs>(p, "GSave", "GRVPortGSaveProc");
         CallPort<NoArgs>(p, "GRestore", "GRVPortGRestoreProc");
       },
       true, kCheckClip, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case on a port of its own, with a report of its own, and once without a report.
    ArtworkPortTest::TearDown();
    // Renews the base fixture so that each case starts with an empty report. The base versions are
    // called by name because ports_ is emptied at the end of each round, and the last SetUp is
    // matched by the fixture's own TearDown.
    ArtworkPortTest::SetUp();
    H port = NewPort(&report_);
    H bare = NewPort(nullptr);
    c.draw(port);
    // The same drawing without a report: the flag and the counters must not depend on having one.
    c.draw(bare);
    for (H p : {port, bare}) {
      EXPECT_EQ(State(p).translatable, c.translatable);
      EXPECT_EQ(State(p).counters[c.feature], c.count);
    }
    const std::string text = ReportText();
    // Counts rows by their common prefix first, so an extra row of another kind fails too. The
    // check after it then tells whether the one row is the right one.
    EXPECT_EQ(CountOf(text, "1: Art - "), c.row ? 1 : 0) << text;
    if (c.row) {
      EXPECT_EQ(CountOf(text, std::string("1: Art - ") + c.row), 1) << text;
    }
    // Released before the next round tears the base fixture down, and cleared so that TearDown
    // does not release them a second time.
    for (H p : ports_) ReleaseContainer(p);
    ports_.clear();
  }
}

// One constant colour. The row also decides the count: a colour with a row must be counted once,
// one without it not at all.
struct PaintCase {
  const char* name;
  int32_t family;
  std::vector<float> values;
  bool translatable;
  CheckedFeature feature;
  const char* row;
};

// The ports of all four cases write to the same report, which is read once at the end: Lab alone
// may have added a row.
TEST_F(CheckingPort, OnlyConstantGrayRGBAndCMYKColoursConvert) {
  const std::vector<PaintCase> cases = {
      {"gray", kGRVCsGray, {0.5f}, true, kCheckGraySpace, nullptr},
      {"RGB", kGRVCsRGB, {1, 0, 0}, true, kCheckRGBSpace, nullptr},
      {"CMYK", kGRVCsCMYK, {0, 1, 1, 0}, true, kCheckRGBSpace, nullptr},
      {"Lab", kGRVCsLab, {50, 0, 0}, false, kCheckLabSpace, "Lab color space"},
  };
  for (const PaintCase& c : cases) {
    SCOPED_TRACE(c.name);
    H port = NewPort(&report_);
    H paint = NewConstantPaint(c.family, c.values);
    EXPECT_EQ(CallPort<ServerProc>(port, "SetColorServer", "GRVPortSetColorServerProcV4", paint, 0, 0), nullptr);
    EXPECT_EQ(State(port).translatable, c.translatable);
    // A convertible colour leaves its counter at 0. Only the refused space is counted.
    EXPECT_EQ(State(port).counters[c.feature], c.row ? 1 : 0);
    // The paint is the test's own, while the port stays in ports_ until TearDown.
    ReleaseContainer(paint);
  }
  const std::string text = ReportText();
  EXPECT_EQ(CountOf(text, "1: Art - "), 1) << text;
  EXPECT_EQ(CountOf(text, "1: Art - Lab color space"), 1) << text;
}

// The colour-server proc's result is read by the engine: a failure comes back as an error,
// never as an undefined value, and leaves the port unconvertible rather than passing.
TEST_F(CheckingPort, AColourServerThatIsNoPaintAnswersAnError) {
  H port = NewPort(&report_);
  // A container of the wrong kind: a port handed over where a paint is expected.
  H notAPaint = NewEnginePort();
  EXPECT_NE(TakeErrorText(CallPort<ServerProc>(port, "SetColorServer", "GRVPortSetColorServerProcV4", notAPaint,
                                               0, 0)),
            "");
  EXPECT_FALSE(State(port).translatable);
  // The alpha server proc takes the same container without an error, unlike the colour server proc
  // above.
  EXPECT_EQ(CallPort<ServerProc>(port, "SetAlphaServer", "GRVPortSetAlphaServerProcV4", notAPaint, 0, 0), nullptr);
  ReleaseContainer(notAPaint);
}

TEST_F(CheckingPort, OnlyTheWantedLayerIsChecked) {
  H port = NewPort(&report_);
  // Layer 2 is wanted and the counter starts at layer 0. The port is given the address, so moving
  // the counter below changes which layer it believes is being drawn.
  DraftonLayerSelection selection{2, 0};
  AttachLayerSelection(port, &selection);
  // Both operations would make the port unconvertible on the wanted layer. Drawn on layers 0 and 1
  // they must leave no trace.
  for (int32_t layer : {0, 1}) {
    selection.counter = layer;
    CallPort<NoArgs>(port, "Clip", "GRVPortClipProcV2");
    CallPort<AlphaProc>(port, "SetAlpha", "GRVPortSetAlphaProc", 0.5f, 0);
  }
  EXPECT_TRUE(State(port).translatable);
  EXPECT_EQ(State(port).counters[kCheckClip], 0);
  // The same clip on the wanted layer now counts, which shows that the calls before were skipped
  // because of their layer.
  selection.counter = 2;
  CallPort<NoArgs>(port, "Clip", "GRVPortClipProcV2");
  EXPECT_FALSE(State(port).translatable);
  EXPECT_EQ(State(port).counters[kCheckClip], 1);
  // Layers after the wanted one are skipped as well, so the count stays at 1.
  selection.counter = 3;
  CallPort<NoArgs>(port, "Clip", "GRVPortClipProcV2");
  EXPECT_EQ(State(port).counters[kCheckClip], 1);
}

// Without a recording port from the engine the factory makes no port: the exporter gets an
// empty holder to report, not an exception, and nothing is left in the broker.
TEST_F(CheckingPort, AFactoryWithoutARecordingPortGivesAnEmptyHolder) {
  // Makes the engine's port-making proc fail, with an empty message of its own. The text reported
  // below therefore comes from the factory.
  MIVBrokerTestFailProc("GRVDisplayListPortNewPortProcV7", "", "", 0);
  C_NOXPort port(&report_);
  EXPECT_EQ(port.Container(), nullptr);
  // Exactly one report: the failure must not be told a second time on its way out to the holder.
  ASSERT_EQ(MIVBrokerTestReportedCount(), 1);
  EXPECT_STREQ(MIVBrokerTestReported(0), "couldn't make a display-list port");
}

// Without the factory interface there is nothing to hold: the holders say so by name.
TEST_F(CheckingPort, HoldersWithoutTheirFactoryInterfaceThrow) {
  // Both interfaces are taken out of the broker, so each holder fails at finding its factory,
  // before any port is made.
  MIVBrokerTestUnregister(kNewNOXPortInterface);
  MIVBrokerTestUnregister(kNewNOXTranslatePortInterface);
  try {
    C_NOXPort port(&report_);
    // Reached only if the constructor did not throw.
    ADD_FAILURE() << "made a port";
  } catch (const KSTException& e) {
    EXPECT_STREQ(e.what(), "couldn't construct C_NOXPort");
  }
  try {
    // Null arguments will do, since the constructor has to throw for want of the interface.
    C_NOXTranslatePort port(nullptr, nullptr, nullptr, nullptr);
    ADD_FAILURE() << "made a port";
  } catch (const KSTException& e) {
    EXPECT_STREQ(e.what(), "couldn't construct C_NOXTranslatePort");
  }
  // The broker's registrations outlast this test, so both interfaces are put back for the tests
  // that follow.
  MIVBrokerTestReregister(kNewNOXPortInterface);
  MIVBrokerTestReregister(kNewNOXTranslatePortInterface);
}

// The client tables of the ports' interfaces: the factories' tables load from their pairs, and a
// checking port's own methods are the procs the program registered, in registration order.
TEST_F(CheckingPort, ClientTablesComeFromThePairLists) {
  EXPECT_EQ(LoadNewNOXPortInterface(), 1);
  EXPECT_EQ(LoadNewNOXTranslatePortInterface(), 1);
  C_NOXPort port(&report_);
  ASSERT_NE(port.Container(), nullptr);
  // An engine port without the checking procs, to compare the methods against.
  H plain = NewEnginePort();
  // Starts as all nulls, so the last loop shows that loading filled each slot.
  MIVProcPtr methods[kNOXPortMethodCount] = {};
  ASSERT_TRUE(LoadNOXPortInterface(port.Container(), true, methods));
  // Samples from the start, the middle and the end of the table. Each slot is the method's place
  // in registration order, so inserting or moving a registered proc shifts the numbers after it.
  const struct {
    int32_t slot;
    const char* selector;
    const char* procName;
  } slots[] = {{0, "NewPath", "GRVPortNewPathProc"},
               {8, "Clip", "GRVPortClipProcV2"},
               {30, "Fill", "GRVPortFillProcV2"},
               {34, "ShadingFill", "GRVPortShadingFillProcV2"},
               {41, "TextClipNoList", "GRVPortTextNoListClipProc"}};
  for (const auto& s : slots) {
    // The table must hold the very proc the port answers with for that selector.
    EXPECT_EQ(methods[s.slot], PortMethod(port.Container(), s.selector, s.procName)) << s.selector;
    // It must also differ from the plain port's, which shows that the program's proc has taken the
    // place of the engine's.
    EXPECT_NE(methods[s.slot], PortMethod(plain, s.selector, s.procName)) << s.selector;
  }
  for (MIVProcPtr m : methods) EXPECT_NE(m, nullptr);
  // This port never went into ports_, so TearDown would not release it.
  ReleaseContainer(plain);
}

TEST_F(CheckingPort, TheTranslatableAnswerOfAPortWithoutStateIsNo) {
  H plain = NewEnginePort();
  // 7 is neither answer, so the 0 below must have been written even though the port has no state.
  uint8_t answer = 7;
  IsPortTranslatable(plain, &answer);
  EXPECT_EQ(answer, 0);
  // A port with a fresh state, on which nothing has been drawn, answers yes, and it needs no
  // report for that.
  H port = NewPort(nullptr);
  IsPortTranslatable(port, &answer);
  EXPECT_EQ(answer, 1);
  ReleaseContainer(plain);
}

}  // namespace
}  // namespace pelagon::testing
