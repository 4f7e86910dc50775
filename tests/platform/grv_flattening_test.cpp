// The flattening port of the graphics engine stand-in, on the exporter's road: settings, a port
// clipped to the page, the artwork played in, ShowPageB into a new display-list port. What comes
// out carries no blending, group alpha or page clip; transparency is resolved by the shapes
// paint really covers: over nothing it keeps its alpha in its colour, over opaque paint it
// becomes the blended opaque colour, over transparent paint it takes the colour and alpha of the
// stack and the paint beneath is cut away there; a group's alpha applies to its paint resolved
// on its own. Progress rises to 1 and a stop from the progress object ends the page early.
#include <gtest/gtest.h>

#include <algorithm>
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
// Twice the signed area of the path's polygons (their curves as chords), in device units.
uint8_t OnPoint(const float* p, void* data) {
  auto* d = static_cast<std::vector<std::vector<float>>*>(data);
  d->back().push_back(p[0]);
  d->back().push_back(p[1]);
  return 1;
}
uint8_t OnMove(const float* p, void* data) {
  static_cast<std::vector<std::vector<float>>*>(data)->emplace_back();
  return OnPoint(p, data);
}
uint8_t OnCurve(const float*, const float*, const float* end, void* data) { return OnPoint(end, data); }
uint8_t OnClose(void*) { return 1; }

// "fill" or "eofill" with the area the path covers (even-odd: the polygons' areas with their
// signs, which for the flattener's own polygons is what they cover). The path is then dropped,
// as a fill drops it.
std::string Filled(MIVContainerHandle port, const char* name) {
  std::vector<std::vector<float>> polygons;
  GrvMethod<GRVGStatePortIteratePathSegsMethod>(port, "IteratePathSegs", "GRVGStatePortIteratePathSegsProc")(
      port, &OnMove, &OnPoint, &OnCurve, &OnClose, &polygons);
  GrvMethod<GRVPortMethod>(port, "NewPath", "GRVPortNewPathProc")(port);
  double twice = 0;
  for (const auto& p : polygons)
    for (size_t i = 0; i + 1 < p.size(); i += 2) {
      const size_t j = (i + 2) % p.size();
      twice += static_cast<double>(p[i]) * p[j + 1] - static_cast<double>(p[j]) * p[i + 1];
    }
  return std::string(name) + " " + std::to_string(std::lround(std::fabs(twice) / 2));
}
MIVErrorHandle OnFill(MIVContainerHandle port) { return gOps->push_back(Filled(port, "fill")), nullptr; }
MIVErrorHandle OnEOFill(MIVContainerHandle port) { return gOps->push_back(Filled(port, "eofill")), nullptr; }
MIVErrorHandle OnStroke(MIVContainerHandle port) {
  GrvMethod<GRVPortMethod>(port, "NewPath", "GRVPortNewPathProc")(port);
  return gOps->push_back("stroke"), nullptr;
}
MIVErrorHandle OnClip(MIVContainerHandle port) {
  GrvMethod<GRVPortMethod>(port, "NewPath", "GRVPortNewPathProc")(port);
  return gOps->push_back("clip"), nullptr;
}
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
    RegisterProgramProc(i, "EOFill", "GRVPortEOFillProcV2", MIVProcPtr(&OnEOFill));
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

TEST_F(GrvFlattening, AlphaOverNothingStaysAndWhatCoversPaintTakesTheColourOfTheStack) {
  Fractions fractions;
  CGRVDisplayListPort page = Flatten(Artwork(), &fractions);
  Watch(page);
  // Red at half alpha over nothing, its screen mode dropped, is cut where the group's black (half
  // alpha in a group at half alpha) lies over it; the black there is the stack of the two, 62.5 %
  // dark red. The group is a save and restore; the artwork's own clip stays, the page clip does
  // not.
  EXPECT_EQ(ops_, (std::vector<std::string>{"save", "rgba 100 0 0 50", "eofill 96", "restore", "save", "save",
                                            "rgba 60 0 0 63", "eofill 4", "restore", "restore", "clip"}));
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

// What paint covers goes by its shape, a stroke's by its width and caps: paint over nothing
// keeps its alpha and is drawn as it came; paint over earlier paint is split into the parts over
// nothing and over each colour, drawn as polygons; transparent paint beneath a transparent stack
// is cut away there.
TEST_F(GrvFlattening, WhatCoversEarlierPaintIsToldByTheShapes) {
  struct Step {
    float alpha;
    float rgb[3];
    float x, y, w, h;   // a rectangle, or with stroke a line from (x, y) to (x + w, y + h)
    float stroke = 0;   // line width
    int group = 0;      // 1: a group at this alpha begins before it, -1: the group ends after it
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> expected;
    bool turned = false;  // drawn under a matrix that turns the page over, as artwork is
  };
  const float red[3] = {1, 0, 0}, blue[3] = {0, 0, 1}, green[3] = {0, 1, 0}, yellow[3] = {1, 1, 0};
  auto step = [](float alpha, const float* rgb, float x, float y, float w, float h, float stroke = 0, int group = 0) {
    return Step{alpha, {rgb[0], rgb[1], rgb[2]}, x, y, w, h, stroke, group};
  };
  const std::vector<Case> cases = {
      {"apart", {step(0.5f, blue, 0, 0, 4, 4), step(0.5f, red, 10, 10, 4, 4)},
       {"rgba 0 0 100 50", "fill 16", "rgba 100 0 0 50", "fill 16"}},
      {"edge to edge", {step(0.5f, blue, 0, 0, 4, 4), step(0.5f, red, 4, 0, 4, 4)},
       {"rgba 0 0 100 50", "fill 16", "rgba 100 0 0 50", "fill 16"}},
      // The first square's corner inside the L's notch: their bounds meet, the shapes do not.
      {"in the notch of an L", {step(1, blue, 0, 0, 10, 2), step(1, blue, 0, 2, 2, 8), step(0.5f, red, 3, 3, 6, 6)},
       {"rgb 0 0 100", "fill 20", "rgb 0 0 100", "fill 16", "rgba 100 0 0 50", "fill 36"}},
      {"transparent over transparent", {step(0.5f, blue, 0, 0, 6, 6), step(0.5f, red, 4, 4, 6, 6)},
       {"save", "rgba 0 0 100 50", "eofill 32", "restore",
        "save", "rgba 100 0 0 50", "eofill 32", "rgba 67 0 33 75", "eofill 4", "restore"}},
      {"over opaque paint", {step(1, red, 0, 0, 10, 10), step(0.25f, blue, 2, 2, 2, 2)},
       {"rgb 100 0 0", "fill 100", "save", "rgb 75 0 25", "eofill 4", "restore"}},
      {"opaque over transparent", {step(0.5f, red, 0, 0, 10, 10), step(1, blue, 2, 2, 2, 2)},
       {"rgba 100 0 0 50", "fill 100", "rgb 0 0 100", "fill 4"}},
      // The green's parts: over the red alone, and over the blue over the red.
      {"a stack of three", {step(1, red, 0, 0, 10, 10), step(0.5f, blue, 0, 0, 6, 6), step(0.5f, green, 4, 4, 6, 6)},
       {"rgb 100 0 0", "fill 100", "save", "rgb 50 0 50", "eofill 36", "restore",
        "save", "rgb 50 50 0", "eofill 32", "rgb 25 50 25", "eofill 4", "restore"}},
      // Butt caps: the stroke covers x 3.5 to 5.5, half a unit of it over the red.
      {"a stroke over the fill's edge", {step(1, red, 0, 0, 4, 4), step(0.5f, blue, 4.5f, 0, 0, 4, 2)},
       {"rgb 100 0 0", "fill 16", "save", "rgba 0 0 100 50", "eofill 6", "rgb 50 0 50", "eofill 2", "restore"}},
      {"turned over", {step(1, red, 0, 0, 4, 4), step(0.5f, blue, 4.5f, 0, 0, 4, 2)},
       {"rgb 100 0 0", "fill 16", "save", "rgba 0 0 100 50", "eofill 6", "rgb 50 0 50", "eofill 2", "restore"}, true},
      {"a stroke beside the fill", {step(1, red, 0, 0, 4, 4), step(0.5f, blue, 6, 0, 0, 4, 2)},
       {"rgb 100 0 0", "fill 16", "rgba 0 0 100 50", "stroke"}},
      // A group at 70 %: its green hides its yellow first, then both go on the page at 70 %.
      {"a group with overlapping paint", {step(1, yellow, 0, 0, 6, 6, 0, 1), step(1, green, 4, 4, 6, 6, 0, -1)},
       {"save", "save", "rgba 100 100 0 70", "eofill 32", "restore", "rgba 0 100 0 70", "fill 36", "restore"}},
      // The same group over a red: its yellow and green over the red blend into opaque colours.
      {"a group over paint", {step(1, red, 0, 0, 10, 10), step(1, yellow, 0, 0, 6, 6, 0, 1), step(1, green, 4, 4, 6, 6, 0, -1)},
       {"rgb 100 0 0", "fill 100", "save", "save", "rgb 100 70 0", "eofill 32", "restore",
        "save", "rgb 30 70 0", "eofill 36", "restore", "restore"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ops_.clear();
    CGRVDisplayListPort art(CGRVDisplayListPort::NewPort(nullptr), true);
    MIVContainerHandle a = art.Container();
    MIVContainerHandle rgb = NewSpace(kGRVCsRGB);
    const float turn[6] = {1, 0, 0, -1, 0, 20};
    if (c.turned) GrvMethod<GRVPortConcatMethod>(a, "Concat", "GRVPortConcatProc")(a, turn);
    for (const Step& s : c.steps) {
      auto alpha = GrvMethod<GRVPortSetAlphaMethod>(a, "SetAlpha", "GRVPortSetAlphaProc");
      if (s.group == 1) {
        alpha(a, 0.7f, 0);
        GrvMethod<GRVPortStartGroupMethod>(a, "StartTransparencyGroup", "GRVPortStartTransparencyGroupProcV2")(a, 1, 0);
      }
      MIVContainerHandle paint = NewConstant(rgb, s.rgb);
      GrvMethod<GRVPortSetServerMethod>(a, "SetColorServer", "GRVPortSetColorServerProcV4")(a, paint, 0, 0);
      Release(paint);
      alpha(a, s.alpha, 0);
      if (s.stroke > 0) {
        GrvMethod<GRVPortFloatMethod>(a, "SetLineWidth", "GRVPortSetLineWidthProc")(a, s.stroke);
        GrvMethod<GRVPortPointMethod>(a, "MoveTo", "GRVPortMoveToProc")(a, s.x, s.y);
        GrvMethod<GRVPortPointMethod>(a, "LineTo", "GRVPortLineToProc")(a, s.x + s.w, s.y + s.h);
        GrvMethod<GRVPortMethod>(a, "Stroke", "GRVPortStrokeProcV2")(a);
      } else {
        GrvMethod<GRVPortRectMethod>(a, "Rect", "GRVPortRectProc")(a, s.x, s.y, s.w, s.h);
        GrvMethod<GRVPortMethod>(a, "Fill", "GRVPortFillProcV2")(a);
      }
      if (s.group == -1) GrvMethod<GRVPortMethod>(a, "EndTransparencyGroup", "GRVPortEndTransparencyGroupProcV2")(a);
    }
    Release(rgb);
    Fractions fractions;
    Watch(Flatten(art, &fractions));
    EXPECT_EQ(ops_, c.expected);
  }
}

// Every square over many others splits into ever more parts, a shape each where the page is
// drawn: past a limit the page stops splitting, and the rest is drawn as it came, with its alpha.
TEST_F(GrvFlattening, APageTooComplexToSplitDrawsTheRestAsItCame) {
  CGRVDisplayListPort art(CGRVDisplayListPort::NewPort(nullptr), true);
  MIVContainerHandle a = art.Container();
  MIVContainerHandle rgb = NewSpace(kGRVCsRGB);
  const int squares = 300;
  for (int i = 0; i < squares; ++i) {
    const float colour[3] = {static_cast<float>(i % 7) / 6, static_cast<float>(i % 5) / 4, static_cast<float>(i % 3) / 2};
    MIVContainerHandle paint = NewConstant(rgb, colour);
    GrvMethod<GRVPortSetServerMethod>(a, "SetColorServer", "GRVPortSetColorServerProcV4")(a, paint, 0, 0);
    Release(paint);
    GrvMethod<GRVPortSetAlphaMethod>(a, "SetAlpha", "GRVPortSetAlphaProc")(a, 0.5f, 0);
    GrvMethod<GRVPortRectMethod>(a, "Rect", "GRVPortRectProc")(a, static_cast<float>(i * 37 % 150),
                                                              static_cast<float>(i * 53 % 150), 50, 50);
    GrvMethod<GRVPortMethod>(a, "Fill", "GRVPortFillProcV2")(a);
  }
  Release(rgb);
  Fractions fractions;
  Watch(Flatten(art, &fractions));
  const auto fills = std::count_if(ops_.begin(), ops_.end(), [](const std::string& op) { return op.find("fill") != std::string::npos; });
  EXPECT_GT(fills, squares);
  EXPECT_LT(fills, squares + 2 * 2048 + 64);
  ASSERT_GE(ops_.size(), 2u);
  EXPECT_EQ(ops_.back(), "fill 2500");
  EXPECT_EQ(ops_[ops_.size() - 2].substr(0, 5), "rgba ");
}

// A pattern has no one colour: it keeps its alpha, set around it, and transparent paint over it
// keeps its own, drawn over it as it came.
TEST_F(GrvFlattening, APaintOfNoOneColourKeepsItsAlphaAndSoDoesPaintOverIt) {
  CGRVDisplayListPort art(CGRVDisplayListPort::NewPort(nullptr), true);
  MIVContainerHandle a = art.Container();
  MIVContainerHandle cell = nullptr, pattern = nullptr;
  ASSERT_EQ(GRVStandInNewRecordingPort(&cell), nullptr);
  ASSERT_EQ(GRVStandInNewPattern(&pattern, cell, 4, 4), nullptr);
  auto server = GrvMethod<GRVPortSetServerMethod>(a, "SetColorServer", "GRVPortSetColorServerProcV4");
  auto alpha = GrvMethod<GRVPortSetAlphaMethod>(a, "SetAlpha", "GRVPortSetAlphaProc");
  auto rect = GrvMethod<GRVPortRectMethod>(a, "Rect", "GRVPortRectProc");
  auto fill = GrvMethod<GRVPortMethod>(a, "Fill", "GRVPortFillProcV2");
  server(a, pattern, 0, 0);
  alpha(a, 0.25f, 0);
  rect(a, 0, 0, 8, 8);
  fill(a);
  MIVContainerHandle rgb = NewSpace(kGRVCsRGB);
  const float blue[3] = {0, 0, 1};
  MIVContainerHandle paint = NewConstant(rgb, blue);
  server(a, paint, 0, 0);
  alpha(a, 0.5f, 0);
  rect(a, 2, 2, 4, 4);
  fill(a);
  for (MIVContainerHandle c : {cell, pattern, rgb, paint}) Release(c);
  Fractions fractions;
  Watch(Flatten(art, &fractions));
  EXPECT_EQ(ops_, (std::vector<std::string>{"paint type 3", "alpha 25", "fill 64", "alpha 100", "rgba 0 0 100 50",
                                            "fill 16"}));
}

}  // namespace
