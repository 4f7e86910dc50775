// Effect-call records: worlds and their transfer, handles, messages, checks, and the suites an
// effect acquires.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <string>

#include "platform/tessary/effect_call_host.h"
#include "platform/tessary/gp_suites.h"
#include "platform/tessary/host_control.h"

namespace tessary {
namespace {

// Owns one host world and disposes it at scope end, so it must not be copied, or both copies would
// dispose the same pixels. The at method steps rows by width and checks no bounds, so it needs
// rows without padding and coordinates inside the world.
struct World {
  EF_World w{};
  explicit World(int32_t width, int32_t height) {
    EXPECT_EQ(EffectUtilCallbacks()->NewWorld(nullptr, width, height, 0, &w), 0);
  }
  ~World() { EffectUtilCallbacks()->DisposeWorld(nullptr, &w); }
  EF_Pixel& at(int32_t x, int32_t y) { return w.data[y * w.width + x]; }
};

G_Matrix3 Translation(double tx, double ty) {
  G_Matrix3 m;
  G_SetIdentityMatrix(&m);
  G_TranslateMatrix(tx, ty, &m);
  return m;
}

TEST(EffectWorlds, TransferPlacesSourcePixelsThroughTheMatrixAndCompositesOver) {
  const EF_UtilCallbacks* u = EffectUtilCallbacks();
  World src(4, 4), dst(8, 8);
  // Fields run alpha, red, green, blue, and colour is not multiplied by alpha: half-covered blue
  // keeps blue at 255.
  const EF_Pixel red{255, 255, 0, 0}, half_blue{128, 0, 0, 255}, none{0, 0, 0, 0};
  src.at(1, 2) = red;
  ASSERT_EQ(u->FillWorld(nullptr, &half_blue, nullptr, &dst.w), 0);
  // The source pixel at (1, 2) moves by (3, 1) to (4, 3).
  const G_Matrix3 m = Translation(3, 1);
  const EF_Rect rect{0, 0, 8, 8};
  const EF_TransferMode over{EF_Transfer_OVER, 0, 255, 32768};
  ASSERT_EQ(u->TransferWorld(nullptr, &src.w, &m, &rect, &over, &dst.w), 0);
  // Exactly one destination pixel holds the opaque source; the rest keep the half-covered fill.
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) {
      const EF_Pixel p = dst.at(x, y);
      const EF_Pixel want = (x == 4 && y == 3) ? red : half_blue;
      EXPECT_EQ(std::memcmp(&p, &want, 4), 0) << x << "," << y;
    }
  // Half opacity over transparent halves the alpha and keeps the colour; over half-covered blue
  // it mixes; copy replaces.
  World dst2(8, 8);
  const EF_TransferMode half{EF_Transfer_OVER, 0, 128, 32768};
  ASSERT_EQ(u->TransferWorld(nullptr, &src.w, &m, &rect, &half, &dst2.w), 0);
  EXPECT_EQ(dst2.at(4, 3).alpha, 128);
  EXPECT_EQ(dst2.at(4, 3).red, 255);
  ASSERT_EQ(u->FillWorld(nullptr, &half_blue, nullptr, &dst2.w), 0);
  ASSERT_EQ(u->TransferWorld(nullptr, &src.w, &m, &rect, &half, &dst2.w), 0);
  // alpha 128/255 + 128/255 x (1 - 128/255) = 0.75; red 0.502 of it, blue the rest.
  EXPECT_NEAR(dst2.at(4, 3).alpha, 191, 1);
  // The mixed colour is divided by the resulting alpha: 0.502 / 0.752 of 255 is about 170 for red,
  // and 0.250 / 0.752 about 85 for blue.
  EXPECT_NEAR(dst2.at(4, 3).red, 171, 1);
  EXPECT_NEAR(dst2.at(4, 3).blue, 84, 1);
  const EF_TransferMode copy{EF_Transfer_COPY, 0, 255, 32768};
  ASSERT_EQ(u->TransferWorld(nullptr, &src.w, &m, &rect, &copy, &dst.w), 0);
  // Destination (0, 0) maps back to (-3, -1), outside the source, so copying clears it where
  // compositing left the fill.
  EXPECT_EQ(std::memcmp(&dst.at(0, 0), &none, 4), 0);
  // Only the rectangle is touched.
  World dst3(8, 8);
  const EF_Rect elsewhere{0, 0, 4, 3};
  ASSERT_EQ(u->TransferWorld(nullptr, &src.w, &m, &elsewhere, &over, &dst3.w), 0);
  // The pixel the matrix leads to lies outside the rectangle, so it stays transparent.
  EXPECT_EQ(dst3.at(4, 3).alpha, 0);
}

TEST(EffectWorlds, BadWorldsMatricesAndModesAreRefused) {
  const EF_UtilCallbacks* u = EffectUtilCallbacks();
  World a(2, 2), b(2, 2);
  // Its size, row bytes and pixels are all plausible, but NewWorld did not make it. The pixels
  // still belong to a, so this record is never disposed.
  EF_World foreign{2, 2, 8, a.w.data, nullptr};
  G_Matrix3 singular;
  G_SetIdentityMatrix(&singular);
  // An x scale of zero flattens the plane to a line, so the matrix has no inverse.
  G_ScaleMatrix(0, 1, &singular);
  const G_Matrix3 id = Translation(0, 0);
  const EF_Rect r{0, 0, 2, 2};
  const EF_TransferMode over{EF_Transfer_OVER, 0, 255, 32768}, odd{7, 0, 255, 32768};
  EXPECT_EQ(u->TransferWorld(nullptr, &foreign, &id, &r, &over, &b.w), QX_ERR_PARAMETER);
  EXPECT_EQ(u->TransferWorld(nullptr, &a.w, &singular, &r, &over, &b.w), QX_ERR_PARAMETER);
  EXPECT_EQ(u->TransferWorld(nullptr, &a.w, &id, &r, &odd, &b.w), QX_ERR_PARAMETER);
  EF_World w{};
  EXPECT_EQ(u->NewWorld(nullptr, 0, 5, 0, &w), QX_ERR_PARAMETER);
  // Set after a and b exist, so the failure falls on the next NewWorld.
  FailNewWorldAt(1);
  EXPECT_EQ(u->NewWorld(nullptr, 5, 5, 0, &w), QX_ERR_OUT_OF_MEMORY);
  EXPECT_EQ(w.data, nullptr);
  // Disposing a world whose creation failed succeeds, so a caller can clean up without checking
  // first.
  EXPECT_EQ(u->DisposeWorld(nullptr, &w), 0);
}

TEST(EffectCalls, HandlesMessagesRoundingAndChecks) {
  // The counts are shared by the process, so they are compared with the value at the start.
  const int handles_before = CurrentEffectCounts().handles;
  const EF_UtilCallbacks* u = EffectUtilCallbacks();
  EF_Handle h = u->NewHandle(0x6000);
  ASSERT_NE(h, nullptr);
  auto* bytes = static_cast<unsigned char*>(u->LockHandle(h));
  ASSERT_NE(bytes, nullptr);
  // The last byte of the block is read to show that it is zero-filled to the end.
  EXPECT_EQ(bytes[0x5FFF], 0);
  EXPECT_EQ(u->UnlockHandle(h), 0);
  // The single lock has been released, so a second unlock is refused.
  EXPECT_EQ(u->UnlockHandle(h), QX_ERR_PARAMETER);
  EXPECT_EQ(u->DisposeHandle(h), 0);
  EXPECT_EQ(CurrentEffectCounts().handles, handles_before);
  FailNewHandleAt(1);
  EXPECT_EQ(u->NewHandle(16), nullptr);

  EXPECT_EQ(u->RoundUp(2.0001), 3.0);
  // Rounding goes towards positive infinity, not away from zero.
  EXPECT_EQ(u->RoundUp(-1.5), -1.0);
  EF_OutData out{};
  const std::string long_text(400, 'x');
  EXPECT_EQ(u->WriteMessage(out.message, "50% %s %n"), 0);  // text, never a format
  EXPECT_STREQ(out.message, "50% %s %n");
  EXPECT_EQ(u->WriteMessage(out.message, long_text.c_str()), 0);
  // The 400 characters are cut to leave room for the terminating null.
  EXPECT_EQ(std::strlen(out.message), EF_MAX_MESSAGE - 1u);

  // Abort and progress share one count of checks: abort is the first, progress the second and
  // third, and the third cancels. The cancelled call is still recorded, so progress_calls is 2 and
  // the last count 3.
  EffectCall call({.cancel_at_check = 3});
  EF_InData* in = call.in();
  EXPECT_EQ(in->abort(in->effect_ref), 0);
  EXPECT_EQ(in->progress(in->effect_ref, 2, 9), 0);
  EXPECT_EQ(in->progress(in->effect_ref, 3, 9), QX_ERR_USER_CANCEL);
  EXPECT_EQ(call.abort_checks, 1);
  EXPECT_EQ(call.progress_calls, 2);
  EXPECT_EQ(call.last_progress_count, 3);
  EF_EffectRecord stranger{};
  EXPECT_EQ(in->abort(&stranger), QX_ERR_PARAMETER);
}

TEST(EffectCalls, EffectSuitesAnswerForTheRunningCall) {
  EffectCall call;
  const void* s = nullptr;
  ASSERT_EQ(BasicSuite()->AcquireSuite(EF_EFFECT_UI_SUITE, EF_EFFECT_UI_SUITE_VERSION, &s), 0);
  const auto* ui = static_cast<const EF_EffectUISuite1*>(s);
  EXPECT_EQ(ui->SetOptionsButtonName(call.in()->effect_ref, "Fonts..."), 0);
  // The effect reference leads back to this call record, where the name is stored.
  EXPECT_EQ(call.options_button_name, "Fonts...");
  EF_EffectRecord stranger{};
  EXPECT_EQ(ui->SetOptionsButtonName(&stranger, "x"), QX_ERR_PARAMETER);
  EXPECT_EQ(BasicSuite()->ReleaseSuite(EF_EFFECT_UI_SUITE, EF_EFFECT_UI_SUITE_VERSION), 0);
  ASSERT_EQ(BasicSuite()->AcquireSuite(QX_PLUGIN_HELPER_SUITE2, QX_PLUGIN_HELPER_SUITE2_VERSION, &s), 0);
  EXPECT_EQ(static_cast<const QX_PluginHelperSuite2*>(s)->ParseClipboard(), 0);
  EXPECT_EQ(BasicSuite()->ReleaseSuite(QX_PLUGIN_HELPER_SUITE2, QX_PLUGIN_HELPER_SUITE2_VERSION), 0);
}

TEST(EffectCalls, TheTransferHookReadiesTheSampler) {
  EffectCall call;
  World src(2, 2), dst(2, 2);
  // Static, because a lambda with captures could not become the plain function pointer the hook
  // needs.
  static int hooked = 0;
  // The hook's address is kept as an integer in words[2]. TransferWorld calls it with the sampler,
  // and the hook readies that sampler through operations[1].
  call.in()->effect_ref->words[2] = reinterpret_cast<uintptr_t>(+[](EF_Sampler* s) {
    ++hooked;
    s->operations[1](s);
  });
  const int before = CurrentEffectCounts().sampler_readied;
  const G_Matrix3 id = Translation(0, 0);
  const EF_Rect r{0, 0, 2, 2};
  const EF_TransferMode over{EF_Transfer_OVER, 0, 255, 32768};
  // The hook is found through the effect reference, so the call's own one is passed here instead
  // of null.
  ASSERT_EQ(EffectUtilCallbacks()->TransferWorld(call.in()->effect_ref, &src.w, &id, &r, &over, &dst.w), 0);
  EXPECT_EQ(hooked, 1);
  EXPECT_EQ(CurrentEffectCounts().sampler_readied, before + 1);
}

TEST(Matrix3, RectanglesMapToTheBoundingBoxOfTheirCorners) {
  G_Matrix3 m;
  G_SetIdentityMatrix(&m);
  G_ScaleMatrix(0.5, 2, &m);
  // The scale applies first, then the move: x becomes 0.5x + 10 and y becomes 2y - 1. So -2 and 4
  // go to 9 and 12, and 1 and 3 go to 1 and 5.
  G_TranslateMatrix(10, -1, &m);
  G_FloatRect r{-2, 1, 4, 3};
  G_TransformFloatRect(&m, &r);
  EXPECT_DOUBLE_EQ(r.left, 9);
  EXPECT_DOUBLE_EQ(r.top, 1);
  EXPECT_DOUBLE_EQ(r.right, 12);
  EXPECT_DOUBLE_EQ(r.bottom, 5);
  G_Matrix3 inv;
  // Here 1 means success, unlike the host calls, which return 0.
  ASSERT_EQ(G_InvertMatrix(&m, &inv), 1);
  G_FloatRect back{9, 1, 12, 5};
  G_TransformFloatRect(&inv, &back);
  EXPECT_DOUBLE_EQ(back.left, -2);
  EXPECT_DOUBLE_EQ(back.bottom, 3);
}

TEST(PersistentData, DoesKeyExistAnswersForStoredKeysOnly) {
  const void* s = nullptr;
  ASSERT_EQ(BasicSuite()->AcquireSuite(QXGP_PERSISTENT_DATA_SUITE, 1, &s), 0);
  const auto* pd = static_cast<const QXGP_PersistentDataSuite1*>(s);
  // The process id keeps runs side by side from sharing a file.
  const std::string path = testing::TempDir() + "effect-call-prefs-" + std::to_string(getpid()) + ".ini";
  // A file left by an earlier run could already hold the key and spoil the first check.
  std::remove(path.c_str());
  SetPreferencesFile(path);
  QXGP_PersistentBlobH blob = nullptr;
  ASSERT_EQ(pd->GetApplicationBlob(&blob), 0);
  // A start value of 7 is neither answer, so the call must write the result.
  uint8_t exists = 7;
  ASSERT_EQ(pd->DoesKeyExist(blob, "Sec", "Key", &exists), 0);
  EXPECT_EQ(exists, 0);
  ASSERT_EQ(pd->SetString(blob, "Sec", "Key", ""), 0);
  ASSERT_EQ(pd->DoesKeyExist(blob, "Sec", "Key", &exists), 0);
  EXPECT_EQ(exists, 1);
  EXPECT_EQ(BasicSuite()->ReleaseSuite(QXGP_PERSISTENT_DATA_SUITE, 1), 0);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace tessary
