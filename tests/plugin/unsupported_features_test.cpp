// The unsupported-feature checks of one item at one frame: rows of the report and severities.
#include <gtest/gtest.h>

#include "platform/tessary/host/host_state.h"
#include "platform/tessary/host_control.h"
#include "platform/tessary/model/loader.h"
#include "platform/tessary/suites/suite_tables.h"
#include "plugin/export_report.h"
#include "plugin/export_settings.h"
#include "plugin/localized_strings.h"
#include "plugin/unsupported/unsupported_features.h"
#include "tests/app/support/run_program.h"
#include "tests/plugin/support/plugin_strings.h"

namespace pelagon {
namespace {

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Runs the checks directly against a loaded project and a report on disk, without an export. SetUp
// prepares the table and the row time, a test passes in items from Item(), and Report() closes
// everything and reads it back, so it must follow the last check.
class UnsupportedFeatures : public ::testing::Test {
 protected:
  void SetUp() override {
    // Layer 0: 3-D, motion blur (composition's on), two masks: subtract inverted, add feathered.
    // Layer 1: an empty name (named by its source), difference masks with feather and expansion.
    // Layer 2: a name of 57 two-byte characters, the longest the host keeps.
    tessary::SetProject(tessary::model::LoadProjectText(R"({"project": "P", "items": [
      {"id": "red", "type": "solid", "name": "Red Solid", "width": 40, "height": 30, "color": "#ff0000"},
      {"id": "c", "type": "composition", "name": "C", "width": 64, "height": 48, "frame_rate": 10, "duration": 1,
       "flags": {"motion_blur": true}, "layers": [
         {"name": "Deep", "source": "red", "3d": true, "motion_blur": true, "masks": [
           {"name": "Cut", "mode": "subtract", "inverted": true, "path": {"vertices": [[0, 0], [5, 0], [5, 5]]}},
           {"name": "Soft", "mode": "add", "feather": 2, "path": {"vertices": [[0, 0], [5, 0], [5, 5]]}}]},
         {"source": "red", "masks": [
           {"mode": "difference", "feather": 3, "path": {"vertices": [[0, 0], [5, 0], [5, 5]]}},
           {"mode": "difference", "expansion": 1, "path": {"vertices": [[0, 0], [5, 0], [5, 5]]}}]},
         {"name": ")" + Repeat("\xC3\xA9", 57) + R"(", "source": "red", "transfer_mode": "screen"}]}]})",
                                                        "/tmp/unsupported.json"));
    suites_.comp = tessary::suites::CompSuite();
    suites_.layer = tessary::suites::LayerSuite();
    suites_.stream = tessary::suites::StreamSuite();
    suites_.layer_mask = tessary::suites::LayerMaskSuite();
    suites_.comp->GetCompFromItem(tessary::host::ItemHandle(tessary::host::S().project->FindComposition("C")), &comp_);
    // The baseline is taken with the project loaded but before the file spec and any mask
    // reference exist, so TearDown must give those back before it compares.
    before_ = tessary::CurrentLiveCounts();
    // Answers the save dialog in advance, so the interactive call below yields a spec for
    // movie.swf in the temporary folder.
    tessary::SetSaveDialogAnswer({false, dir_.File("movie.swf")});
    ASSERT_EQ(STOR_CreateLocSaveInteractive(0, "movie.swf", "Save", &movie_), 0);
    ASSERT_EQ(report_.Open(movie_), 0);
    ASSERT_EQ(report_.ResetUnsupportedTable(), 0);
    ASSERT_EQ(report_.SetRowTime("0:00"), 0);
    // gExportSettings is global and outlives the fixture; the old flags are kept so that one
    // test's choice, such as Ignore, does not reach the next.
    saved_flags_ = gExportSettings.flags;
    gExportSettings.flags = 0;  // Rasterize
  }
  // Order matters: masks, report and file spec are released first, then the live counts must equal
  // the baseline while the project is still loaded, as it was when the baseline was taken.
  void TearDown() override {
    gExportSettings.flags = saved_flags_;
    for (QXGP_MaskRefH m : masks_) suites_.layer_mask->DisposeMask(m);
    report_.Close();
    STOR_Dispose(movie_);
    EXPECT_EQ(tessary::CurrentLiveCounts(), before_);
    tessary::SetProject(nullptr);
  }
  QXGP_LayerH Layer(int32_t index) {
    QXGP_LayerH layer = nullptr;
    suites_.layer->GetCompLayerByIndex(comp_, index, &layer);
    return layer;
  }
  // With mask at -1 no mask is fetched and item.mask keeps its default. A fetched reference also
  // goes into masks_, so it stays valid for the whole test and TearDown disposes of it.
  RenderItem Item(int32_t layer, int32_t mask = -1, uint16_t flags = 0) {
    RenderItem item;
    item.layer = Layer(layer);
    item.flags = flags;
    if (mask >= 0) {
      suites_.layer_mask->GetLayerMaskByIndex(Layer(layer), mask, &item.mask);
      masks_.push_back(item.mask);
    }
    return item;
  }
  // Ends the open row and table and commits before reading, because the text comes from the
  // finished file, movieR.htm beside movie.swf.
  std::string Report() {
    report_.EndRow();
    report_.CloseUnsupportedTable();
    report_.Close();
    report_.CommitFiles();
    return tessary::testing::ReadFile(dir_.File("movieR.htm"));
  }
  testing::PluginStrings strings_;
  tessary::testing::TempFolder dir_;
  SuiteTable suites_;
  QXGP_CompH comp_ = nullptr;
  STOR_FileSpecH movie_ = nullptr;
  ExportReport report_;
  uint32_t saved_flags_ = 0;
  std::vector<QXGP_MaskRefH> masks_;
  tessary::LiveCounts before_;
};

int Count(const std::string& text, const std::string& piece) {
  int n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

TEST_F(UnsupportedFeatures, LayerRowsOncePerLayerMaskRowsPerItem) {
  uint32_t reported = 0;
  int32_t severity = -1;
  // reported starts at 0 and is shared by both calls: the first sets the motion blur and 3D bits,
  // and the second finds them set and leaves those rows out.
  ASSERT_EQ(CheckUnsupportedFeatures({0, 10}, &report_, &suites_, Item(0, 0), nullptr, &reported, &severity), 0);
  EXPECT_EQ(severity, 2);
  // severity is set afresh by each call, not kept at its highest: it drops from 2 to 1 because
  // only the feather of mask 1 is left to report.
  ASSERT_EQ(CheckUnsupportedFeatures({0, 10}, &report_, &suites_, Item(0, 1), nullptr, &reported, &severity), 0);
  EXPECT_EQ(severity, 1);  // the layer's own rows were given with the first item
  EXPECT_EQ(reported, uint32_t{kReportedMotionBlur | kReported3D});
  const std::string r = Report();
  EXPECT_EQ(Count(r, "1: Deep - motion blur"), 1) << r;
  EXPECT_EQ(Count(r, "1: Deep - 3D layer"), 1) << r;
  EXPECT_EQ(Count(r, "1: Deep/Cut - unsupported mask mode"), 1) << r;
  EXPECT_EQ(Count(r, "1: Deep/Cut - inverted non-add mode mask"), 1) << r;
  EXPECT_EQ(Count(r, "1: Deep/Soft - non-zero mask feather"), 1) << r;
}

TEST_F(UnsupportedFeatures, DifferenceMasksTogetherAndASourceNameAndIgnore) {
  gExportSettings.flags = kOptionIgnoreUnsupported;
  uint32_t reported = 0;
  int32_t severity = -1;
  ASSERT_EQ(CheckUnsupportedFeatures({0, 10}, &report_, &suites_, Item(1, -1, 0x1), nullptr, &reported, &severity), 0);
  EXPECT_EQ(severity, 0);  // Ignore: the rows are written, the frame stays vector
  const std::string r = Report();
  // One row covers both masks: the feather comes from the first (3), the expansion from the second
  // (1). The prefix is layer index 1 plus one, then the source's name, as the layer has none.
  EXPECT_NE(r.find("2: Red Solid - a difference mode mask has non-zero mask feather, non-zero mask expansion"),
            std::string::npos) << r;
}

TEST_F(UnsupportedFeatures, TheLongestLayerNameStaysWholeInLayerRows) {
  ItemReportName full, layer_level;
  ASSERT_EQ(GetItemReportName(&suites_, Item(2), true, false, "/", full, &layer_level), 0);
  // 3 bytes of prefix and 57 two-byte characters make 117 bytes.
  const std::string name(layer_level);
  // Whole: not cut to a short buffer, and never inside a character.
  EXPECT_EQ(name, "3: " + Repeat("\xC3\xA9", 57));
  uint32_t reported = 0;
  int32_t severity = -1;
  ASSERT_EQ(CheckUnsupportedFeatures({0, 10}, &report_, &suites_, Item(2), nullptr, &reported, &severity), 0);
  // The screen transfer mode alone gives this severity; the layer has no masks, motion blur or 3D.
  EXPECT_EQ(severity, 2);
  const std::string r = Report();
  EXPECT_NE(r.find(Repeat("\xC3\xA9", 57) + " - unsupported layer mode"), std::string::npos);
}

}  // namespace
}  // namespace pelagon
