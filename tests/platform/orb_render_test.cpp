// Rendering through module ORB and output through the JPEG module of KEL, as a plug-in calls them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/tessary/host/host_state.h"
#include "platform/tessary/host_control.h"
#include "platform/tessary/mod_kel_output.h"
#include "platform/tessary/mod_orb_render.h"
#include "platform/tessary/model/loader.h"
#include "tests/platform/support/media_files.h"

namespace {

// Renders a composition of 4 by 2 pixels that holds one orange solid at half opacity, and checks
// after each test that the handles it made were given back.
class OrbRender : public ::testing::Test {
 protected:
  void SetUp() override {
    tessary::SetProject(tessary::model::LoadProjectText(R"({"project": "P", "items": [
      {"id": "red", "type": "solid", "width": 4, "height": 2, "color": "#ff8000"},
      {"id": "c", "type": "composition", "name": "C", "width": 4, "height": 2, "frame_rate": 10, "duration": 1,
       "layers": [{"source": "red", "transform": {"opacity": 50}}]}]})", "/tmp/orb-render.json"));
    // The handle stands for an item of the current project, so it can be taken only once
    // SetProject has run.
    comp_ = tessary::host::ItemHandle(tessary::host::S().project->FindComposition("C"));
    // Counted with the project already in place, so that a difference at the end comes from the
    // test itself.
    before_ = tessary::CurrentLiveCounts();
  }
  void TearDown() override {
    // Compared before the project is removed, so both counts are taken in the same state.
    EXPECT_EQ(tessary::CurrentLiveCounts(), before_);
    tessary::SetProject(nullptr);
  }
  QXGP_ItemH comp_ = nullptr;
  tessary::LiveCounts before_;
};

TEST_F(OrbRender, FramePixelsAreAlphaRedGreenBlueStraightOrPremultiplied) {
  // Matte mode 0 gives straight colour and 1 premultiplied. Half opacity makes alpha about 128;
  // red 255 and green 128 stay as they are in mode 0 and are halved to about 128 and 64 in mode 1.
  for (int32_t matte : {0, 1}) {
    ORB_RenderOptionsH options = nullptr;
    ASSERT_EQ(ORB_NewItemRenderOptions(comp_, &options), 0);
    ASSERT_EQ(ORB_RenderOptionsSetMatteMode(options, matte), 0);
    EXPECT_EQ(ORB_RenderOptionsSetDSF(options, 1, 1), 0);
    EXPECT_EQ(ORB_RenderOptionsSetBitDepth(options, 0), 0);
    // A refused mode must leave the earlier one in force, since the pixel checks below still
    // expect the result of matte.
    EXPECT_EQ(ORB_RenderOptionsSetMatteMode(options, 2), QX_ERR_PARAMETER);
    ORB_FrameH frame = nullptr;
    PX_World* world = nullptr;
    ASSERT_EQ(ORB_CheckoutItemFrame(options, &frame, &world), 0);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->width, 4);
    EXPECT_EQ(world->height, 2);
    // Four pixels of four bytes each, so the rows carry no padding.
    EXPECT_EQ(world->row_bytes, 16);
    const auto* p = static_cast<const uint8_t*>(PXp_GetPixBaseAddr(world));
    EXPECT_NEAR(p[0], 128, 1) << matte;
    EXPECT_NEAR(p[1], matte ? 128 : 255, 1) << matte;
    EXPECT_NEAR(p[2], matte ? 64 : 128, 1) << matte;
    EXPECT_EQ(p[3], 0) << matte;
    // The pixels belong to the checked-out frame, so they are read before this call. Frame and
    // options are then released separately.
    EXPECT_EQ(ORB_CheckinFrame(0, frame), 0);
    EXPECT_EQ(ORB_DisposeRenderOptions(options), 0);
  }
}

TEST_F(OrbRender, SufficiencyComparesItemTimeQualityAndMatte) {
  ORB_RenderOptionsH a = nullptr, b = nullptr;
  ASSERT_EQ(ORB_NewItemRenderOptions(comp_, &a), 0);
  ASSERT_EQ(ORB_CopyRenderOptions(a, &b), 0);
  uint8_t sufficient = 0;
  ASSERT_EQ(ORB_IsItemROSufficient(comp_, a, b, &sufficient), 0);
  EXPECT_TRUE(sufficient);
  // A tenth of a second is one frame at this composition's rate, enough to make the other render
  // useless for it.
  const Z_Time later{1, 10};
  ORB_RenderOptionsSetTime(b, &later);
  ASSERT_EQ(ORB_IsItemROSufficient(comp_, a, b, &sufficient), 0);
  EXPECT_FALSE(sufficient);
  // Both handles are released here because the variables are reused below; otherwise TearDown
  // would find two too many.
  ORB_DisposeRenderOptions(a);
  ORB_DisposeRenderOptions(b);

  // A solid looks the same at every time: a render made at another time serves.
  const QXGP_ItemH solid = tessary::host::ItemHandle(tessary::host::S().project->items[0].get());
  ASSERT_EQ(ORB_NewItemRenderOptions(solid, &a), 0);
  ASSERT_EQ(ORB_CopyRenderOptions(a, &b), 0);
  ORB_RenderOptionsSetTime(b, &later);
  ASSERT_EQ(ORB_IsItemROSufficient(solid, a, b, &sufficient), 0);
  EXPECT_TRUE(sufficient);
  ORB_DisposeRenderOptions(a);
  ORB_DisposeRenderOptions(b);
}

// Footage of images shows one file for a span of times: a render at any time of that span, or of
// another span showing the same file, serves the others. A composition serves only its own time
// and step.
TEST(OrbRenderFootage, SufficiencyOfImageFootageFollowsTheFileShown) {
  const tessary::testing::TempMediaFolder folder;
  const std::string dir = folder.path();
  // Removes the project however the test ends, also when an assertion returns early. Being
  // declared after the folder, it is destroyed first, so the project goes while the folder object
  // still exists.
  struct Cleanup {
    ~Cleanup() { tessary::SetProject(nullptr); }
  } cleanup;
  for (const char* f : {"/a.png", "/b.png", "/c.png", "/still.png"}) tessary::testing::WritePngHeader(dir + f, 4, 2);
  tessary::SetProject(tessary::model::LoadProjectText(R"({"project": "P", "items": [
    {"id": "seq", "type": "still_sequence", "files": ["a.png", "b.png", "c.png"], "frame_rate": 6},
    {"id": "still", "type": "image", "file": "still.png"},
    {"id": "c", "type": "composition", "name": "C", "width": 4, "height": 2, "frame_rate": 30, "duration": 4,
     "layers": [{"source": "seq"}, {"source": "still"}]},
    {"id": "again", "type": "still_sequence", "files": ["a.png", "b.png", "a.png", "b.png"], "frame_rate": 6}]})",
                                                      dir + "/p.json"));
  // A reference into the current project, good for as long as that project stays set.
  const auto& items = tessary::host::S().project->items;
  struct Case {
    const char* name;
    size_t item;
    // At 6 images a second one image lasts 5 of these units, so the image number is the time
    // divided by 5, rounded down. 4 falls in image 0 and 5 in image 1; 100 and 15 would be images
    // 20 and 3, and both hold the last, number 2.
    int32_t requested, cached;  // thirtieths of a second
    int32_t requested_step = 1;
    uint8_t requested_quality = 0;
    bool sufficient;
  };
  const Case cases[] = {
      {"sequence, one image", 0, 4, 0, 1, 0, true},          // 0.8 and 0 of the first image
      {"sequence, the next image", 0, 5, 4, 1, 0, false},    // the second image from 5/30 s
      {"sequence, other step", 0, 9, 6, 2, 0, true},         // both within the second image
      {"sequence, holding its last", 0, 100, 15, 1, 0, true},  // past 3 images at 6 a second
      {"sequence, better quality asked", 0, 1, 0, 1, 1, false},
      {"still image", 1, 90, 0, 3, 0, true},
      {"composition, another time", 2, 1, 0, 1, 0, false},
      {"composition, same time", 2, 7, 7, 1, 0, true},
      // A sequence that names a file again shows the same picture there: frames 0 and 2 are a.png.
      {"sequence, its file named again", 3, 10, 0, 1, 0, true},
      {"sequence, its other file named again", 3, 15, 5, 1, 0, true},
      {"sequence, another file between", 3, 10, 5, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QXGP_ItemH item = tessary::host::ItemHandle(items[c.item].get());
    ORB_RenderOptionsH requested = nullptr, cached = nullptr;
    ASSERT_EQ(ORB_NewItemRenderOptions(item, &requested), 0);
    ASSERT_EQ(ORB_NewItemRenderOptions(item, &cached), 0);
    // The cached render always has a step of 1/30 s and quality 0; what varies is the request. For
    // footage a different step does not matter, but a higher quality asked for does.
    const Z_Time rt{c.requested, 30}, ct{c.cached, 30}, rs{c.requested_step, 30}, cs{1, 30};
    ORB_RenderOptionsSetTime(requested, &rt);
    ORB_RenderOptionsSetTime(cached, &ct);
    ORB_RenderOptionsSetTimeStep(requested, &rs);
    ORB_RenderOptionsSetTimeStep(cached, &cs);
    ORB_RenderOptionsSetItemQuality(requested, c.requested_quality);
    ORB_RenderOptionsSetItemQuality(cached, 0);
    uint8_t sufficient = 2;
    EXPECT_EQ(ORB_IsItemROSufficient(item, requested, cached, &sufficient), 0);
    EXPECT_EQ(sufficient != 0, c.sufficient);
    ORB_DisposeRenderOptions(requested);
    ORB_DisposeRenderOptions(cached);
  }
}

// What the renderer draws only approximately reaches the host's warnings, once per project and
// not as a message; a new project says it again.
TEST(OrbRenderWarnings, ApproximationsAreWarnedOncePerProject) {
  std::vector<std::string> sunk;
  // The sink holds a reference to the local vector, so it has to be taken out again before the
  // test returns, as is done at the end.
  tessary::SetWarningSink([&](const std::string& w) { sunk.push_back(w); });
  // Warnings and messages are kept outside the project and may hold entries from earlier tests.
  tessary::ClearWarnings();
  tessary::ClearMessages();
  // Loading the same text again still counts as a new project, which is what the second half of
  // the test relies on.
  const auto load = [] {
    tessary::SetProject(tessary::model::LoadProjectText(R"({"project": "P", "items": [
      {"id": "red", "type": "solid", "width": 4, "height": 2, "color": "#ff8000"},
      {"id": "c", "type": "composition", "name": "C", "width": 4, "height": 2, "frame_rate": 10, "duration": 1,
       "layers": [{"source": "red", "name": "Deep", "3d": true}]}]})", "/tmp/orb-render.json"));
  };
  // An assertion in here leaves just this lambda and not the whole test. The frame is checked out
  // and straight back in, as the warning and not the picture is of interest.
  const auto render = [](const Z_Time& t) {
    ORB_RenderOptionsH options = nullptr;
    ASSERT_EQ(ORB_NewItemRenderOptions(tessary::host::ItemHandle(tessary::host::S().project->FindComposition("C")),
                                       &options),
              0);
    ASSERT_EQ(ORB_RenderOptionsSetTime(options, &t), 0);
    ORB_FrameH frame = nullptr;
    PX_World* world = nullptr;
    EXPECT_EQ(ORB_CheckoutItemFrame(options, &frame, &world), 0);
    EXPECT_EQ(ORB_CheckinFrame(0, frame), 0);
    EXPECT_EQ(ORB_DisposeRenderOptions(options), 0);
  };
  load();
  render({0, 10});
  // Another time, so a second frame is asked for, yet the warning below must still be there once.
  render({1, 10});
  const std::vector<std::string> once = {"layer \"Deep\": 3-D layer drawn as the plain layer"};
  EXPECT_EQ(tessary::Warnings(), once);
  EXPECT_EQ(sunk, once);
  EXPECT_TRUE(tessary::Messages().empty());
  load();
  render({0, 10});
  // The second project adds one more call to the sink, making two in all.
  EXPECT_EQ(sunk.size(), 2u);
  tessary::SetProject(nullptr);
  tessary::SetWarningSink(nullptr);
  tessary::ClearWarnings();
}

// Gives the bytes of the file unchanged, which needs binary mode. A file that cannot be opened
// gives an empty result, which the caller's check on the size catches.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(OrbRender, JpegModuleWritesTheFrameAtTheOptionsQualityIntoAnExclusiveFile) {
  const tessary::testing::TempMediaFolder temp;
  const std::string& dir = temp.path();
  // Answers the save dialog in advance, so the interactive call below returns this path without
  // asking anyone.
  tessary::SetSaveDialogAnswer({false, dir + "/frame.jpg"});
  STOR_FileSpecH file = nullptr;
  ASSERT_EQ(STOR_CreateLocSaveInteractive(0, "x.jpg", "Save", &file), 0);
  // An exclusive create succeeds only while the file does not exist, so the first call makes the
  // file and the same call repeated has to fail.
  ASSERT_EQ(STOR_Create(STOR_CREATE_EXCLUSIVE, 0, 0, file), 0);
  EXPECT_EQ(STOR_Create(STOR_CREATE_EXCLUSIVE, 0, 0, file), QX_ERR_FILE);  // it exists now

  KEL_ModuleSig sig = KEL_NO_MODULE;
  ASSERT_EQ(KEL_GetSigFromType(QX_FOUR_CHAR('J', 'P', 'E', 'G'), -1, 0, 0, &sig), 0);
  KEL_OutputSpecDesc desc{};
  desc.file_type = QX_FOUR_CHAR('J', 'P', 'E', 'G');
  desc.module = sig;
  ASSERT_EQ(KEL_GetModuleInfo(sig, &desc.module_info), 0);
  // The JPEG module refuses a depth of 32 and takes 24; the same description is used again with
  // nothing but the depth changed.
  desc.depth = 32;
  KEL_OutputSpecH spec = nullptr;
  EXPECT_EQ(KEL_NewOutputSpec(&desc, &spec), QX_ERR_UNSUPPORTED);
  desc.depth = 24;
  ASSERT_EQ(KEL_NewOutputSpec(&desc, &spec), 0);

  Q_Handle options = nullptr;
  ASSERT_EQ(KEL_GetOutputOptions(spec, &options), 0);
  // The options arrive as a block of 42 bytes in a handle that the caller has to dispose of.
  ASSERT_EQ(Q_GetHandleSize(options), 42u);
  auto* block = static_cast<uint8_t*>(Q_HandleData(options));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 4), "JPEG");
  EXPECT_EQ(block[37], 5);
  // Byte 37 carries the quality, 5 unless changed. Writing here alters the caller's block alone;
  // the spec learns of it through KEL_SetOutputOptions.
  block[36] = 0;
  block[37] = 10;
  ASSERT_EQ(KEL_SetOutputOptions(spec, options), 0);
  ASSERT_EQ(KEL_SetOutputFile(spec, file), 0);

  ORB_RenderOptionsH render = nullptr;
  ASSERT_EQ(ORB_NewItemRenderOptions(comp_, &render), 0);
  ORB_RenderOptionsSetMatteMode(render, 1);
  ORB_FrameH frame = nullptr;
  PX_World* world = nullptr;
  ASSERT_EQ(ORB_CheckoutItemFrame(render, &frame, &world), 0);
  // The frame must still be checked out here. The file is read back below while the spec is still
  // open, so the picture has to be completely written when this call returns.
  EXPECT_EQ(KEL_OutputFrame(spec, comp_, frame, 0, 0, 0), 0);
  ORB_CheckinFrame(0, frame);
  const std::vector<uint8_t> jpeg = ReadAll(dir + "/frame.jpg");
  ASSERT_GT(jpeg.size(), 100u);
  // FF D8 is the marker that begins a JPEG stream.
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  // Quality 10 is libjpeg's 100: every quantiser of the first table is 1.
  const uint8_t dqt[] = {0xFF, 0xDB};
  auto at = std::search(jpeg.begin(), jpeg.end(), std::begin(dqt), std::end(dqt));
  ASSERT_NE(at, jpeg.end());
  // After the marker FF DB come two bytes of length and one of precision and table number, so the
  // 64 quantisers fill bytes 5 to 68. The first and the last are checked.
  EXPECT_EQ(at[5], 1);
  EXPECT_EQ(at[68], 1);

  KEL_DisposeOutputOptions(options);
  ORB_DisposeRenderOptions(render);
  KEL_DisposeOutputSpec(spec);
  // Deleting removes the file from disk and needs the handle, so it comes before the handle itself
  // is disposed of. The releases here also bring the live counts back to what TearDown expects.
  STOR_Delete(file);
  STOR_Dispose(file);
  EXPECT_FALSE(std::filesystem::exists(dir + "/frame.jpg"));
}

}  // namespace
