// The flattening port of the graphics engine stand-in, on the exporter's road: settings, a port
// clipped to the page, the artwork played in, ShowPageB into a new display-list port. What comes
// out carries no blending, group or page clip; what is drawn with alpha over nothing keeps it in
// its colour, what may cover earlier paint comes out with its colour baked over white; progress
// rises to 1 and a stop from the progress object ends the page early.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engines/grv/grv_clients.h"
#include "engines/grv/grv_interfaces.h"
#include "tests/platform/support/grv_fixture.h"

namespace {

using MIV_T_NMT::CGRVColorSpace;
using MIV_T_NMT::CGRVDisplayListPort;
using MIV_T_NMT::CGRVFlatteningPort;
using MIV_T_NMT::CGRVPaint;

std::vector<std::string>* gOps = nullptr;

// "rgb r g b", or "rgba r g b a" for a colour with an alpha channel, in hundredths.
std::string Color(MIVContainerHandle paint) {
  CGRVPaint p(paint);
  const float* v = p.GetConstantValues();
  if (v == nullptr) return "paint type " + std::to_string(p.GetType());
  const int32_t n = p.GetColorSpace().NumComponents();
  std::string out = n == 4 ? "rgba" : "rgb";
  for (int i = 0; i < n; ++i) out += " " + std::to_string(std::lround(v[i] * 100));
  return out;
}

// A program's port that writes down the operations it meets.
MIVErrorHandle OnServer(MIVContainerHandle, MIVContainerHandle paint, uintptr_t, uintptr_t) {
  return gOps->push_back(Color(paint)), nullptr;
}
MIVErrorHandle OnFill(MIVContainerHandle) { return gOps->push_back("fill"), nullptr; }
MIVErrorHandle OnStroke(MIVContainerHandle) { return gOps->push_back("stroke"), nullptr; }
MIVErrorHandle OnClip(MIVContainerHandle) { return gOps->push_back("clip"), nullptr; }
MIVErrorHandle OnAlpha(MIVContainerHandle, float a, int32_t) {
  return gOps->push_back("alpha " + std::to_string(std::lround(a * 100))), nullptr;
}
MIVErrorHandle OnBlend(MIVContainerHandle, int32_t) { return gOps->push_back("blend"), nullptr; }
MIVErrorHandle OnGroup(MIVContainerHandle, uint8_t, uint8_t) {
  return gOps->push_back("group"), nullptr;
}
MIVErrorHandle OnSave(MIVContainerHandle) { return gOps->push_back("save"), nullptr; }
MIVErrorHandle OnRestore(MIVContainerHandle) { return gOps->push_back("restore"), nullptr; }

struct Fractions {
  std::vector<float> seen;
  size_t stopAt = 0;  // 0: never
};
int32_t OnProgress(void* object, float fraction, int32_t, int32_t) {
  auto* f = static_cast<Fractions*>(object);
  f->seen.push_back(fraction);
  return f->stopAt != 0 && f->seen.size() >= f->stopAt ? 1 : 0;
}

class GrvFlattening : public GrvTest {
 protected:
  void SetUp() override {
    GrvTest::SetUp();
    gOps = &ops_;
    const char* i = "WatchingPort";
    RegisterProgramProc(i, "SetColorServer", "GRVPortSetColorServerProcV4", MIVProcPtr(&OnServer));
    RegisterProgramProc(i, "Fill", "GRVPortFillProcV2", MIVProcPtr(&OnFill));
    RegisterProgramProc(i, "Stroke", "GRVPortStrokeProcV2", MIVProcPtr(&OnStroke));
    RegisterProgramProc(i, "Clip", "GRVPortClipProcV2", MIVProcPtr(&OnClip));
    RegisterProgramProc(i, "SetAlpha", "GRVPortSetAlphaProc", MIVProcPtr(&OnAlpha));
    RegisterProgramProc(i, "SetBlendingMode", "GRVPortSetBlendingModeProc", MIVProcPtr(&OnBlend));
    RegisterProgramProc(i, "StartTransparencyGroup", "GRVPortStartTransparencyGroupProcV2",
                        MIVProcPtr(&OnGroup));
    RegisterProgramProc(i, "GSave", "GRVPortGSaveProc", MIVProcPtr(&OnSave));
    RegisterProgramProc(i, "GRestore", "GRVPortGRestoreProc", MIVProcPtr(&OnRestore));
  }

  // Artwork with alpha, a group inside, a blending mode and a clip of its own.
  static CGRVDisplayListPort Artwork() {
    CGRVDisplayListPort art(CGRVDisplayListPort::NewPort(nullptr), true);
    MIVContainerHandle a = art.Container();
    MIVContainerHandle rgb = NewSpace(kGRVCsRGB), gray = NewSpace(kGRVCsGray);
    const float red[3] = {1, 0, 0}, black = 0;
    MIVContainerHandle redPaint = NewConstant(rgb, red), blackPaint = NewConstant(gray, &black);
    auto server = GrvMethod<GRVPortSetServerMethod>(a, "SetColorServer", "GRVPortSetColorServerProcV4");
    auto rect = GrvMethod<GRVPortRectMethod>(a, "Rect", "GRVPortRectProc");
    auto run = [a](const char* sel, const char* name) { GrvMethod<GRVPortMethod>(a, sel, name)(a); };
    server(a, redPaint, 0, 0);
    GrvMethod<GRVPortSetAlphaMethod>(a, "SetAlpha", "GRVPortSetAlphaProc")(a, 0.5f, 0);
    GrvMethod<GRVPortIntMethod>(a, "SetBlendingMode", "GRVPortSetBlendingModeProc")(a, kGRVBlendScreen);
    rect(a, 0, 0, 10, 10);
    run("Fill", "GRVPortFillProcV2");
    GrvMethod<GRVPortStartGroupMethod>(a, "StartTransparencyGroup",
                                       "GRVPortStartTransparencyGroupProcV2")(a, 1, 0);
    server(a, blackPaint, 0, 0);
    GrvMethod<GRVPortSetAlphaMethod>(a, "SetAlpha", "GRVPortSetAlphaProc")(a, 0.5f, 0);
    rect(a, 2, 2, 2, 2);
    run("Fill", "GRVPortFillProcV2");
    run("EndTransparencyGroup", "GRVPortEndTransparencyGroupProcV2");
    rect(a, 1, 1, 3, 3);
    run("Clip", "GRVPortClipProcV2");
    for (MIVContainerHandle c : {rgb, gray, redPaint, blackPaint}) Release(c);
    return art;
  }

  // The exporter's flattening road, into a new display-list port.
  static CGRVDisplayListPort Flatten(const CGRVDisplayListPort& art, Fractions* fractions) {
    CGRVFlatSettings settings(97, 150.0f, 300.0f, 2.0f, 800.0f, 36.0f);
    settings.ApplyRegionPreferences(0xFFFF, 0);
    CGRVColorSpace rgb(kGRVCsRGB, false, true, false, false, false);
    const float bounds[4] = {0, 0, 20, 20};
    CGRVFlatteningPort flat(settings.Container(), rgb.Container(), bounds);
    flat.Rect(0, 0, 20, 20);
    flat.Clip();
    flat.NewPath();
    art.PlayDisplayList(flat, nullptr);
    CGRVDisplayListPort out(CGRVDisplayListPort::NewPort(nullptr), true);
    auto newProgress = GrvProc<MIVProgressNewClientProgressProc>(
        "MIVProgressInterface", "NewClientProgress", "MIVProgressNewClientProgressProc");
    auto release = GrvProc<MIVProgressReleaseProc>("MIVProgressInterface", "Release",
                                                   "MIVProgressReleaseProc");
    MIVProgressHandle progress = newProgress(fractions, &OnProgress, nullptr);
    EXPECT_TRUE(flat.ShowPageB(out, progress));
    release(progress);
    return out;
  }

  void Watch(const CGRVDisplayListPort& page) {
    MIVContainerHandle target = nullptr;
    ASSERT_EQ(MIVBrokerTestNewGStatePort(&target), nullptr);
    PushInterface(target, "WatchingPort");
    MIV_T_NMT::CGRVPort holder(target, true);
    page.PlayDisplayList(holder, nullptr);
  }
  std::vector<std::string> ops_;
};

TEST_F(GrvFlattening, AlphaOverNothingStaysAndWhatCoversPaintIsBakedOverWhite) {
  Fractions fractions;
  CGRVDisplayListPort page = Flatten(Artwork(), &fractions);
  Watch(page);
  // Red at half alpha over nothing, its screen mode dropped; black at half the group's half
  // over the red, baked over white; the group is a save and restore; the artwork's own clip
  // stays, the page clip does not.
  EXPECT_EQ(ops_, (std::vector<std::string>{"rgba 100 0 0 50", "fill", "save", "rgb 75 75 75",
                                            "fill", "restore", "clip"}));
  ASSERT_GE(fractions.seen.size(), 2u);
  for (size_t i = 1; i < fractions.seen.size(); ++i)
    EXPECT_LT(fractions.seen[i - 1], fractions.seen[i]);
  EXPECT_EQ(fractions.seen.back(), 1.0f);
}

TEST_F(GrvFlattening, AStopFromTheProgressEndsThePageThere) {
  Fractions all, stopped;
  const int32_t whole = GRVStandInRecordedCount(Flatten(Artwork(), &all).Container());
  stopped.stopAt = 3;
  CGRVDisplayListPort page = Flatten(Artwork(), &stopped);
  EXPECT_EQ(stopped.seen.size(), 3u);
  EXPECT_GT(GRVStandInRecordedCount(page.Container()), 0);
  EXPECT_LT(GRVStandInRecordedCount(page.Container()), whole);
}

// Whether a transparent fill or stroke covers earlier paint goes by their bounds, a stroke's
// widened by its width and joins.
TEST_F(GrvFlattening, WhatCoversEarlierPaintIsToldByTheBounds) {
  struct Shape {
    float alpha;
    float x, y, w, h;   // a rectangle, or with stroke a line from (x, y) to (x + w, y + h)
    float stroke = 0;   // line width
  };
  struct Case {
    const char* name;
    std::vector<Shape> shapes;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"apart", {{0.5f, 0, 0, 4, 4}, {0.5f, 10, 10, 4, 4}}, {"rgba 0 0 100 50", "fill", "rgba 0 0 100 50", "fill"}},
      {"edge to edge", {{0.5f, 0, 0, 4, 4}, {0.5f, 4, 0, 4, 4}}, {"rgba 0 0 100 50", "fill", "rgba 0 0 100 50", "fill"}},
      {"overlapping", {{0.5f, 0, 0, 6, 6}, {0.5f, 4, 4, 6, 6}}, {"rgba 0 0 100 50", "fill", "rgb 50 50 100", "fill"}},
      {"over opaque paint", {{1, 0, 0, 10, 10}, {0.25f, 2, 2, 2, 2}}, {"rgb 0 0 100", "fill", "rgb 75 75 100", "fill"}},
      {"opaque over transparent", {{0.5f, 0, 0, 10, 10}, {1, 2, 2, 2, 2}}, {"rgba 0 0 100 50", "fill", "rgb 0 0 100", "fill"}},
      {"a stroke over the fill's edge", {{1, 0, 0, 4, 4}, {0.5f, 4.5f, 0, 0, 4, 2}},
       {"rgb 0 0 100", "fill", "rgb 50 50 100", "stroke"}},
      {"a stroke beside the fill", {{1, 0, 0, 4, 4}, {0.5f, 8, 0, 0, 4, 2}},
       {"rgb 0 0 100", "fill", "rgba 0 0 100 50", "stroke"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ops_.clear();
    CGRVDisplayListPort art(CGRVDisplayListPort::NewPort(nullptr), true);
    MIVContainerHandle a = art.Container();
    MIVContainerHandle rgb = NewSpace(kGRVCsRGB);
    const float blue[3] = {0, 0, 1};
    MIVContainerHandle paint = NewConstant(rgb, blue);
    GrvMethod<GRVPortSetServerMethod>(a, "SetColorServer", "GRVPortSetColorServerProcV4")(a, paint, 0, 0);
    for (const Shape& shape : c.shapes) {
      GrvMethod<GRVPortSetAlphaMethod>(a, "SetAlpha", "GRVPortSetAlphaProc")(a, shape.alpha, 0);
      if (shape.stroke > 0) {
        GrvMethod<GRVPortFloatMethod>(a, "SetLineWidth", "GRVPortSetLineWidthProc")(a, shape.stroke);
        GrvMethod<GRVPortPointMethod>(a, "MoveTo", "GRVPortMoveToProc")(a, shape.x, shape.y);
        GrvMethod<GRVPortPointMethod>(a, "LineTo", "GRVPortLineToProc")(a, shape.x + shape.w, shape.y + shape.h);
        GrvMethod<GRVPortMethod>(a, "Stroke", "GRVPortStrokeProcV2")(a);
      } else {
        GrvMethod<GRVPortRectMethod>(a, "Rect", "GRVPortRectProc")(a, shape.x, shape.y, shape.w, shape.h);
        GrvMethod<GRVPortMethod>(a, "Fill", "GRVPortFillProcV2")(a);
      }
    }
    Release(rgb);
    Release(paint);
    Fractions fractions;
    Watch(Flatten(art, &fractions));
    EXPECT_EQ(ops_, c.expected);
  }
}

TEST_F(GrvFlattening, APaintWhoseColoursCannotBeBakedKeepsItsAlpha) {
  CGRVDisplayListPort art(CGRVDisplayListPort::NewPort(nullptr), true);
  MIVContainerHandle a = art.Container();
  MIVContainerHandle cell = nullptr, pattern = nullptr;
  ASSERT_EQ(GRVStandInNewRecordingPort(&cell), nullptr);
  ASSERT_EQ(GRVStandInNewPattern(&pattern, cell, 4, 4), nullptr);
  GrvMethod<GRVPortSetServerMethod>(a, "SetColorServer", "GRVPortSetColorServerProcV4")(a, pattern, 0, 0);
  GrvMethod<GRVPortSetAlphaMethod>(a, "SetAlpha", "GRVPortSetAlphaProc")(a, 0.25f, 0);
  GrvMethod<GRVPortRectMethod>(a, "Rect", "GRVPortRectProc")(a, 0, 0, 8, 8);
  GrvMethod<GRVPortMethod>(a, "Fill", "GRVPortFillProcV2")(a);
  Release(cell);
  Release(pattern);
  Fractions fractions;
  Watch(Flatten(art, &fractions));
  EXPECT_EQ(ops_, (std::vector<std::string>{"paint type 3", "alpha 25", "fill", "alpha 100"}));
}

}  // namespace
