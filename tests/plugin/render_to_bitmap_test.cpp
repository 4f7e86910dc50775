// The rasteriser against the host stand-in: a composition frame rendered, written through the
// JPEG module into a temporary file, read back and split into an SWF JPEG bitmap.
#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "engines/core/miv_client.h"
#include "platform/broker/miv_broker.h"
#include "platform/broker/miv_broker_test.h"
#include "platform/tessary/host/host_state.h"
#include "platform/tessary/suites/suite_tables.h"
#include "platform/tessary/host_control.h"
#include "platform/tessary/mod_kel.h"
#include "platform/tessary/mod_kel_color.h"
#include "platform/tessary/model/loader.h"
#include "plugin/export_command.h"
#include "plugin/plugin_entry.h"
#include "plugin/raster/render_to_bitmap.h"
#include "swf/model/animation.h"
#include "swf/model/bitmap.h"
#include "swf/model/frame.h"
#include "tests/app/support/run_program.h"

namespace pelagon {
namespace {

// A plain byte search, so a marker text is found wherever it lies in the block, also across what
// would be segment borders.
bool Contains(const std::vector<uint8_t>& bytes, const std::string& text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// SetUp builds everything a render needs and then records what is live, and TearDown demands the
// same numbers. Each test must therefore let go of what its render acquired, apart from what the
// movie itself owns, before its body ends.
class RenderToBitmap : public ::testing::Test {
 protected:
  void SetUp() override {
    // In "Half" the red solid is as wide as the composition but moved 4 pixels right at 50%
    // opacity. Columns 0 to 3 stay empty and columns 4 to 7 are half covered, which gives the
    // alpha test both values to look for.
    tessary::SetProject(tessary::model::LoadProjectText(R"({"project": "P", "items": [
      {"id": "red", "type": "solid", "width": 8, "height": 4, "color": "#ff0000"},
      {"id": "opaque", "type": "composition", "name": "Opaque", "width": 8, "height": 4, "frame_rate": 10,
       "duration": 1, "layers": [{"source": "red"}]},
      {"id": "half", "type": "composition", "name": "Half", "width": 8, "height": 4, "frame_rate": 10,
       "duration": 1, "layers": [{"source": "red", "transform": {"opacity": 50, "position": [4, 0]}}]}]})",
                                                        "/tmp/render-to-bitmap.json"));
    ASSERT_EQ(KEL_GetSigFromType(QX_FOUR_CHAR('J', 'P', 'E', 'G'), -1, 0, 0, &gJpegModuleSig), 0);
    ASSERT_EQ(MakeJpegModuleKey(8), 0);
    suites_.comp = tessary::suites::CompSuite();
    // The answer has to be set before the save call below, which takes its path from it. It points
    // into dir_, the folder that FolderFiles lists.
    tessary::SetSaveDialogAnswer({false, dir_.File("movie.swf")});
    ASSERT_EQ(STOR_CreateLocSaveInteractive(0, "movie.swf", "Save", &movie_file_), 0);
    // The fixed 1234 turns up in the temporary file's name, QX_swf1234.jpg. Tests that occupy that
    // name beforehand depend on it.
    tessary::FixClock(0, 1234);
    ASSERT_EQ(MIVStartup(&MIVBrokerGetProc), 1);  // the colour engine tags the JPEG files
    profiles_ = MIVBrokerTestLiveProfiles();
    movie_.SetFrameSize(8, 4);
    frame_ = movie_.NewFrame(true);
    // Taken last, so that the file spec and whatever else SetUp created belong to the baseline and
    // are not counted as a test's leftovers.
    before_ = tessary::CurrentLiveCounts();
  }
  void TearDown() override {
    // Both comparisons come before the clean-up below. Disposing of movie_file_ first would lower
    // the live counts under a baseline that includes it.
    EXPECT_EQ(tessary::CurrentLiveCounts(), before_);
    EXPECT_EQ(MIVBrokerTestLiveProfiles(), profiles_);
    // The observers set by tests capture locals of the test body by reference, so none may stay
    // installed for a later render.
    tessary::SetOutputFrameObserver(nullptr);
    MIVBrokerTestClearFailures();
    MIVShutdown();
    STOR_Dispose(movie_file_);
    tessary::UnfixClock();
    tessary::SetProject(nullptr);
  }
  QXGP_CompH Comp(const char* name) {
    QXGP_CompH comp = nullptr;
    suites_.comp->GetCompFromItem(tessary::host::ItemHandle(tessary::host::S().project->FindComposition(name)), &comp);
    return comp;
  }
  SwfJPEGBitmap* Render(const char* name, BitmapCache* cache, QXErr* result) {
    SwfJPEGBitmap* bitmap = nullptr;
    *result = RenderItemToBitmap(&suites_, Comp(name), nullptr, {0, 10}, {1, 10}, frame_, movie_file_, cache, &bitmap);
    return bitmap;
  }
  // Sorted because a directory iterator gives no fixed order, while the tests compare the whole
  // list.
  std::vector<std::string> FolderFiles() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  tessary::testing::TempFolder dir_;
  SuiteTable suites_;
  STOR_FileSpecH movie_file_ = nullptr;
  SwfAnimation movie_;
  SwfFrame* frame_ = nullptr;
  tessary::LiveCounts before_;
  int32_t profiles_ = 0;
};

TEST_F(RenderToBitmap, OpaqueFrameGivesTablesAndImageWithoutAlphaOrHostSegments) {
  QXErr result = -1;
  SwfJPEGBitmap* bitmap = Render("Opaque", nullptr, &result);
  ASSERT_EQ(result, 0);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_TRUE(bitmap->mAlphaData.empty());
  // An assertion that stops the test, since the reads of the first two bytes and of the last one
  // need a block that is long enough.
  ASSERT_GE(bitmap->mTableData.size(), 4u);
  // FF D8 is the JPEG start-of-image marker, and D9 ends the end-of-image marker FF D9. The tables
  // thus form a complete stream of their own, apart from the image data.
  EXPECT_EQ(bitmap->mTableData[0], 0xFF);
  EXPECT_EQ(bitmap->mTableData[1], 0xD8);
  EXPECT_EQ(bitmap->mTableData.back(), 0xD9);
  for (const auto* block : {&bitmap->mTableData, &bitmap->mImageData}) {
    EXPECT_FALSE(Contains(*block, "JFIF"));
    EXPECT_FALSE(Contains(*block, "Tessary"));
    EXPECT_FALSE(Contains(*block, "Written by"));
  }
  EXPECT_EQ(FolderFiles(), std::vector<std::string>{});  // no temporary file left
}

TEST_F(RenderToBitmap, SemiTransparentFrameCarriesItsAlphaPlane) {
  QXErr result = -1;
  SwfJPEGBitmap* bitmap = Render("Half", nullptr, &result);
  ASSERT_EQ(result, 0);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_FALSE(bitmap->mAlphaData.empty());
  // One byte more than the 32 expected. A plane that is too long then shows up as a size of 33 or
  // as a zlib error, instead of being cut to a size that looks right.
  std::vector<uint8_t> alpha(8 * 4 + 1);
  uLongf size = alpha.size();
  ASSERT_EQ(uncompress(alpha.data(), &size, bitmap->mAlphaData.data(), bitmap->mAlphaData.size()), Z_OK);
  ASSERT_EQ(size, 8u * 4u);
  // Half of 255 is 127.5, so 128 with a tolerance of 1 accepts rounding either way. The loop
  // covers all 32 pixels, which also catches a plane with swapped or shifted rows.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_NEAR(alpha[y * 8 + x], x < 4 ? 0 : 128, 1) << x << "," << y;
}

TEST_F(RenderToBitmap, SameItemAndOptionsComeFromTheCache) {
  QXErr result = -1;
  {
    BitmapCache cache;
    SwfJPEGBitmap* first = Render("Opaque", &cache, &result);
    ASSERT_EQ(result, 0);
    std::filesystem::create_directory(dir_.File("QX_swf1234.jpg"));  // a second render would fail here
    SwfJPEGBitmap* second = Render("Opaque", &cache, &result);
    EXPECT_EQ(result, 0);
    // The same pointer, not merely equal content, shows that the second call made no new bitmap.
    EXPECT_EQ(second, first);
    EXPECT_EQ(cache.size(), 1u);
    std::filesystem::remove(dir_.File("QX_swf1234.jpg"));
  }
}

// With the clock fixed, the two names occupied here are known in advance, so the renderer has to
// find a further one. The braces close each stream, so the text is on disk before rendering
// starts.
TEST_F(RenderToBitmap, TemporaryFileNeverTakesOrRemovesAUsersFile) {
  { std::ofstream(dir_.File("QX_swf1234.jpg")) << "the user's own"; }
  { std::ofstream(dir_.File("QX_swf1234-1.jpg")) << "another"; }
  QXErr result = -1;
  ASSERT_NE(Render("Opaque", nullptr, &result), nullptr);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(tessary::testing::ReadFile(dir_.File("QX_swf1234.jpg")), "the user's own");
  EXPECT_EQ(tessary::testing::ReadFile(dir_.File("QX_swf1234-1.jpg")), "another");
  // The exact list also proves that the renderer's own temporary file is gone.
  EXPECT_EQ(FolderFiles(), (std::vector<std::string>{"QX_swf1234-1.jpg", "QX_swf1234.jpg"}));
}

TEST_F(RenderToBitmap, TheJpegFileIsWrittenInTheColourEnginesSrgbProfile) {
  std::vector<tessary::OutputFrameColor> seen;
  int32_t code = 0, live = 0;
  // The profile is examined inside the callback, while the file is being written. Once Render has
  // returned its reference may be gone, so only the copied code and count are checked later.
  tessary::SetOutputFrameObserver([&](const tessary::OutputFrameColor& color) {
    seen.push_back(color);
    code = MIVBrokerTestProfileCode(color.profile);
    live = MIVBrokerTestLiveProfiles();
  });
  QXErr result = -1;
  ASSERT_NE(Render("Opaque", nullptr, &result), nullptr);
  EXPECT_EQ(result, 0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].has_settings);
  EXPECT_EQ(code, 0x73524742);  // "sRGB"
  EXPECT_EQ(live, profiles_ + 1);  // one reference, shared by the settings and the spec
  EXPECT_EQ(seen[0].linear_light, 0);
  EXPECT_FALSE(seen[0].in_working_space);
  // TearDown: the reference is given back with the spec.
}

TEST_F(RenderToBitmap, WithoutTheSrgbProfileNothingIsRenderedOrLeftBehind) {
  struct Case {
    const char* what;
    bool connected;
  };
  // The order matters: the second case shuts the colour engine down and nothing in the loop starts
  // it again.
  for (const Case c : {Case{"the profile call fails", true}, Case{"the colour engine cannot be reached", false}}) {
    SCOPED_TRACE(c.what);
    if (c.connected) {
      MIVBrokerTestFailProc("CLX_ProfileFromCodeProc2", "", "", 0);
    } else {
      // Drops the failure set by the first case, so that only the lost connection can explain the
      // second error.
      MIVBrokerTestClearFailures();
      MIVShutdown();
    }
    bool rendered = false;
    tessary::SetOutputFrameObserver([&](const tessary::OutputFrameColor&) { rendered = true; });
    QXErr result = -1;
    EXPECT_EQ(Render("Opaque", nullptr, &result), nullptr);
    EXPECT_EQ(result, QX_ERR_COLOR_ENGINE);
    EXPECT_FALSE(rendered);
    EXPECT_EQ(FolderFiles(), std::vector<std::string>{});
    EXPECT_EQ(MIVBrokerTestLiveProfiles(), profiles_);
  }
}

}  // namespace
}  // namespace pelagon
