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

class OrbRender : public ::testing::Test {
 protected:
  void SetUp() override {
    tessary::SetProject(tessary::model::LoadProjectText(R"({"project": "P", "items": [
      {"id": "red", "type": "solid", "width": 4, "height": 2, "color": "#ff8000"},
      {"id": "c", "type": "composition", "name": "C", "width": 4, "height": 2, "frame_rate": 10, "duration": 1,
       "layers": [{"source": "red", "transform": {"opacity": 50}}]}]})", "/tmp/orb-render.json"));
    comp_ = tessary::host::ItemHandle(tessary::host::S().project->FindComposition("C"));
    before_ = tessary::CurrentLiveCounts();
  }
  void TearDown() override {
    EXPECT_EQ(tessary::CurrentLiveCounts(), before_);
    tessary::SetProject(nullptr);
  }
  QXGP_ItemH comp_ = nullptr;
  tessary::LiveCounts before_;
};

TEST_F(OrbRender, FramePixelsAreAlphaRedGreenBlueStraightOrPremultiplied) {
  for (int32_t matte : {0, 1}) {
    ORB_RenderOptionsH options = nullptr;
    ASSERT_EQ(ORB_NewItemRenderOptions(comp_, &options), 0);
    ASSERT_EQ(ORB_RenderOptionsSetMatteMode(options, matte), 0);
    EXPECT_EQ(ORB_RenderOptionsSetDSF(options, 1, 1), 0);
    EXPECT_EQ(ORB_RenderOptionsSetBitDepth(options, 0), 0);
    EXPECT_EQ(ORB_RenderOptionsSetMatteMode(options, 2), QX_ERR_PARAMETER);
    ORB_FrameH frame = nullptr;
    PX_World* world = nullptr;
    ASSERT_EQ(ORB_CheckoutItemFrame(options, &frame, &world), 0);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->width, 4);
    EXPECT_EQ(world->height, 2);
    EXPECT_EQ(world->row_bytes, 16);
    const auto* p = static_cast<const uint8_t*>(PXp_GetPixBaseAddr(world));
    EXPECT_NEAR(p[0], 128, 1) << matte;
    EXPECT_NEAR(p[1], matte ? 128 : 255, 1) << matte;
    EXPECT_NEAR(p[2], matte ? 64 : 128, 1) << matte;
    EXPECT_EQ(p[3], 0) << matte;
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
  const Z_Time later{1, 10};
  ORB_RenderOptionsSetTime(b, &later);
  ASSERT_EQ(ORB_IsItemROSufficient(comp_, a, b, &sufficient), 0);
  EXPECT_FALSE(sufficient);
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

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(OrbRender, JpegModuleWritesTheFrameAtTheOptionsQualityIntoAnExclusiveFile) {
  const tessary::testing::TempMediaFolder temp;
  const std::string& dir = temp.path();
  tessary::SetSaveDialogAnswer({false, dir + "/frame.jpg"});
  STOR_FileSpecH file = nullptr;
  ASSERT_EQ(STOR_CreateLocSaveInteractive(0, "x.jpg", "Save", &file), 0);
  ASSERT_EQ(STOR_Create(STOR_CREATE_EXCLUSIVE, 0, 0, file), 0);
  EXPECT_EQ(STOR_Create(STOR_CREATE_EXCLUSIVE, 0, 0, file), QX_ERR_FILE);  // it exists now

  KEL_ModuleSig sig = KEL_NO_MODULE;
  ASSERT_EQ(KEL_GetSigFromType(QX_FOUR_CHAR('J', 'P', 'E', 'G'), -1, 0, 0, &sig), 0);
  KEL_OutputSpecDesc desc{};
  desc.file_type = QX_FOUR_CHAR('J', 'P', 'E', 'G');
  desc.module = sig;
  ASSERT_EQ(KEL_GetModuleInfo(sig, &desc.module_info), 0);
  desc.depth = 32;
  KEL_OutputSpecH spec = nullptr;
  EXPECT_EQ(KEL_NewOutputSpec(&desc, &spec), QX_ERR_UNSUPPORTED);
  desc.depth = 24;
  ASSERT_EQ(KEL_NewOutputSpec(&desc, &spec), 0);

  Q_Handle options = nullptr;
  ASSERT_EQ(KEL_GetOutputOptions(spec, &options), 0);
  ASSERT_EQ(Q_GetHandleSize(options), 42u);
  auto* block = static_cast<uint8_t*>(Q_HandleData(options));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 4), "JPEG");
  EXPECT_EQ(block[37], 5);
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
  EXPECT_EQ(KEL_OutputFrame(spec, comp_, frame, 0, 0, 0), 0);
  ORB_CheckinFrame(0, frame);
  const std::vector<uint8_t> jpeg = ReadAll(dir + "/frame.jpg");
  ASSERT_GT(jpeg.size(), 100u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  // Quality 10 is libjpeg's 100: every quantiser of the first table is 1.
  const uint8_t dqt[] = {0xFF, 0xDB};
  auto at = std::search(jpeg.begin(), jpeg.end(), std::begin(dqt), std::end(dqt));
  ASSERT_NE(at, jpeg.end());
  EXPECT_EQ(at[5], 1);
  EXPECT_EQ(at[68], 1);

  KEL_DisposeOutputOptions(options);
  ORB_DisposeRenderOptions(render);
  KEL_DisposeOutputSpec(spec);
  STOR_Delete(file);
  STOR_Dispose(file);
  EXPECT_FALSE(std::filesystem::exists(dir + "/frame.jpg"));
}

}  // namespace
