/*
 * Records drawings by calling methods on a recording port, one chainable step at a time. Each step
 * goes through Call, which looks the method up by selector and procedure name and fails the test
 * if it is missing or returns an error. Colours take a longer way: Paint builds a colour space and
 * a constant server, and Server sets that on the port and gives up the reference. AxialGradient
 * also keeps its shading in the object, where ShadingFill expects it. Steps act on the port's
 * current state, so colour, path and clip must be set before the painting step that uses them.
 */
#include "tests/plugin/support/artwork_drawing.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engines/grv/grv_factories.h"
#include "platform/broker/miv_broker.h"
#include "platform/broker/miv_core_procs.h"
#include "tests/plugin/support/artwork_ports.h"

namespace pelagon::testing {

namespace {

void Release(MIVContainerHandle c) { ArtworkPortTest::ReleaseContainer(c); }

}  // namespace

Drawing::Drawing() { EXPECT_EQ(GRVStandInNewRecordingPort(&port_), nullptr); }

// Port() hands out the handle without adding a reference, so a test must keep the Drawing alive
// while it uses the port.
Drawing::~Drawing() {
  Release(shading_);
  Release(port_);
}

// F has to be the method's true signature, because the looked-up pointer is simply cast to it. The
// fatal assertion returns from Call alone, so after a failure the chain goes on with its next
// step.
template <typename F, typename... A>
void Drawing::Call(const char* selector, const char* procName, A... args) {
  MIVProcPtr method = GRVStandInPortMethod(port_, selector, procName);
  ASSERT_NE(method, nullptr) << selector;
  EXPECT_EQ(TakeErrorText(reinterpret_cast<F>(method)(port_, args...)), "") << selector;
}

Drawing& Drawing::Rect(float x, float y, float w, float h) {
  Call<GRVPortMethod>("NewPath", "GRVPortNewPathProc");
  Call<GRVPortRectMethod>("Rect", "GRVPortRectProc", x, y, w, h);
  return *this;
}

// The path is left open after two lines: with x and y 0 and size 5 it runs (0,0), (5,0), (0,5).
// Filling closes it implicitly, while a stroke would draw just two sides.
Drawing& Drawing::Triangle(float x, float y, float size) {
  Call<GRVPortMethod>("NewPath", "GRVPortNewPathProc");
  Call<GRVPortPointMethod>("MoveTo", "GRVPortMoveToProc", x, y);
  Call<GRVPortPointMethod>("LineTo", "GRVPortLineToProc", x + size, y);
  Call<GRVPortPointMethod>("LineTo", "GRVPortLineToProc", x, y + size);
  return *this;
}

// Call returns nothing, so the comma expression supplies the *this that keeps the chain going.
Drawing& Drawing::Fill() { return Call<GRVPortMethod>("Fill", "GRVPortFillProcV2"), *this; }
Drawing& Drawing::EOFill() { return Call<GRVPortMethod>("EOFill", "GRVPortEOFillProcV2"), *this; }
Drawing& Drawing::Stroke(float width) {
  Call<GRVPortFloatMethod>("SetLineWidth", "GRVPortSetLineWidthProc", width);
  return Call<GRVPortMethod>("Stroke", "GRVPortStrokeProcV2"), *this;
}
Drawing& Drawing::Clip() { return Call<GRVPortMethod>("Clip", "GRVPortClipProcV2"), *this; }
Drawing& Drawing::Alpha(float alpha) {
  return Call<GRVPortSetAlphaMethod>("SetAlpha", "GRVPortSetAlphaProc", alpha, 0), *this;
}
Drawing& Drawing::Blend(int32_t mode) {
  return Call<GRVPortIntMethod>("SetBlendingMode", "GRVPortSetBlendingModeProc", mode), *this;
}
Drawing& Drawing::BeginGroup() {
  return Call<GRVPortStartGroupMethod>("StartTransparencyGroup", "GRVPortStartTransparencyGroupProcV2",
                                       uint8_t{1}, uint8_t{0}),
         *this;
}
Drawing& Drawing::EndGroup() {
  return Call<GRVPortMethod>("EndTransparencyGroup", "GRVPortEndTransparencyGroupProcV2"), *this;
}
Drawing& Drawing::Dash(std::initializer_list<float> lengths) {
  std::vector<float> l(lengths);
  return Call<GRVPortSetLineDashMethod>("SetLineDash", "GRVPortSetLineDashProc", l.data(),
                                        static_cast<int32_t>(l.size()), 0.0f),
         *this;
}
Drawing& Drawing::Save() { return Call<GRVPortMethod>("GSave", "GRVPortGSaveProc"), *this; }
Drawing& Drawing::Restore() { return Call<GRVPortMethod>("GRestore", "GRVPortGRestoreProc"), *this; }

// Consumes the caller's reference: once the port has been given the paint, the one held here is
// dropped, so the caller must not release it again.
Drawing& Drawing::Server(MIVContainerHandle paint) {
  EXPECT_NE(paint, nullptr);
  Call<GRVPortSetColorServerMethod>("SetColorServer", "GRVPortSetColorServerProcV4", paint, uintptr_t{0},
                                    uintptr_t{0});
  Release(paint);
  return *this;
}

// The number of values has to suit the family, one for gray and four for CMYK, as nothing here
// checks it. The space is released as soon as the server has been made from it.
Drawing& Drawing::Paint(int32_t family, std::vector<float> values) {
  MIVContainerHandle space = GRVNewColorSpaceBase(family, false, true, false, false, false);
  MIVContainerHandle paint = GRVNewConstantServer(space, values.data());
  Release(space);
  return Server(paint);
}

Drawing& Drawing::Gray(float g) { return Paint(kGRVCsGray, {g}); }
Drawing& Drawing::Rgb(float r, float g, float b) { return Paint(kGRVCsRGB, {r, g, b}); }
Drawing& Drawing::Cmyk(float c, float m, float y, float k) { return Paint(kGRVCsCMYK, {c, m, y, k}); }
Drawing& Drawing::Lab(float l, float a, float b) { return Paint(kGRVCsLab, {l, a, b}); }

Drawing& Drawing::AxialGradient() {
  MIVContainerHandle space = GRVNewColorSpaceBase(kGRVCsRGB, false, true, false, false, false);
  // The axis runs from (0,0) to (10,0), so the colour changes along x only. Each stop is an offset
  // followed by red, green and blue: 0 with 1,0,0 and 1 with 0,0,1.
  const float coords[4] = {0, 0, 10, 0};
  const float stops[8] = {0, 1, 0, 0, 1, 0, 0, 1};
  MIVContainerHandle shading = nullptr;
  EXPECT_EQ(GRVStandInNewAxialShading(&shading, space, coords, 2, stops, 1), nullptr);
  Release(space);
  // Gives back the shading of an earlier call, so a drawing may use several gradients. ShadingFill
  // then paints the latest.
  Release(shading_);
  shading_ = shading;
  // Two references are needed: one stays in shading_ until the destructor, the other is used up by
  // Server.
  ArtworkPortTest::AddRef(shading);
  return Server(shading);
}

// Needs an AxialGradient earlier in the chain, since shading_ is null until then.
Drawing& Drawing::ShadingFill() {
  return Call<GRVPortObjectMethod>("ShadingFill", "GRVPortShadingFillProcV2", shading_), *this;
}

Drawing& Drawing::Text(const char* text) {
  return Call<GRVPortShowMethod>("Show", "GRVPortShowProcV5", text, static_cast<int32_t>(std::strlen(text)), 0.0f,
                                 10.0f, 12.0f, static_cast<const char*>(nullptr)),
         *this;
}

Drawing& Drawing::Comment(const char* text) {
  return Call<GRVPortAddCommentMethod>("AddComment", "GRVGStatePortAddCommentProc", text), *this;
}

}  // namespace pelagon::testing
