// The converting drawing port driven as the engine drives it: every fill and stroke becomes one
// shape at its own depth in the clip's frame, with the colour of the current paint, and the
// operation still reaches the raster port below.
#include <string>
#include <vector>

#include "engines/core/registration.h"
#include "engines/grv/grv_factories.h"
#include "platform/broker/miv_broker.h"
#include "platform/broker/miv_core_procs.h"
#include "plugin/artwork/nox_translate_port.h"
#include "plugin/artwork/port_containers.h"
#include "swf/model/animation.h"
#include "swf/model/fill_style.h"
#include "swf/model/frame.h"
#include "swf/model/movie_clip.h"
#include "swf/geometry/segments.h"
#include "swf/model/shape.h"
#include "tests/plugin/support/artwork_ports.h"

namespace pelagon::testing {
namespace {

using namespace pelagon::artwork;
using namespace port_procs;
using Xy = E (*)(H, float, float);
using Curve = E (*)(H, float, float, float, float, float, float);

// What reached the port below the converting procs.
std::vector<std::string> gRaster;
E RasterFill(H) { return gRaster.push_back("fill"), nullptr; }
E RasterEOFill(H) { return gRaster.push_back("eofill"), nullptr; }
E RasterStroke(H) { return gRaster.push_back("stroke"), nullptr; }

class ConvertingPort : public ArtworkPortTest {
 protected:
  void SetUp() override {
    ArtworkPortTest::SetUp();
    gRaster.clear();
    const MIVProcEntry raster[] = {{"Fill", "GRVPortFillProcV2", reinterpret_cast<MIVProcPtr>(&RasterFill)},
                                   {"EOFill", "GRVPortEOFillProcV2", reinterpret_cast<MIVProcPtr>(&RasterEOFill)},
                                   {"Stroke", "GRVPortStrokeProcV2", reinterpret_cast<MIVProcPtr>(&RasterStroke)}};
    ASSERT_EQ(MIVRegisterProcArray(raster, 3, "ArtworkTestRaster"), 1);
    frame_ = movie_.NewFrame(true);
    clip_ = frame_->NewMovieClip();
    clip_->Use();
    port_ = NewEnginePort();
    // The engine's port with a raster of the test's below the converting procs.
    RegisterPortInterface(port_, "ArtworkTestRaster");
    impl_ = new NOXTranslatePortImpl(clip_, frame_);
    AttachNOXTranslatePortImpl(port_, impl_);
  }
  void TearDown() override {
    ReleaseContainer(port_);
    MIVUnregisterInterfaceIfConnected("ArtworkTestRaster");
    ArtworkPortTest::TearDown();
  }
  void Triangle() {
    CallPort<NoArgs>(port_, "NewPath", "GRVPortNewPathProc");
    CallPort<Xy>(port_, "MoveTo", "GRVPortMoveToProc", 10.0f, 10.0f);
    CallPort<Xy>(port_, "LineTo", "GRVPortLineToProc", 30.0f, 10.0f);
    CallPort<Xy>(port_, "LineTo", "GRVPortLineToProc", 30.0f, 40.0f);
  }
  void SetPaint(int32_t family, std::vector<float> values, bool alpha = false) {
    H space = GRVNewColorSpaceBase(family, alpha, true, false, false, false);
    H paint = GRVNewConstantServer(space, values.data());
    EXPECT_EQ(CallPort<ServerProc>(port_, "SetColorServer", "GRVPortSetColorServerProcV4", paint, 0, 0), nullptr);
    ReleaseContainer(paint);
    ReleaseContainer(space);
  }
  E Draw(const char* selector, const char* procName) { return CallPort<NoArgs>(port_, selector, procName); }
  // The shapes the port made, in the order made.
  std::vector<SwfShape*> Shapes() const {
    std::vector<SwfShape*> out;
    for (const auto& d : frame_->Definitions())
      if (auto* s = dynamic_cast<SwfShape*>(d.get())) out.push_back(s);
    return out;
  }
  // A square as a closed subpath of the current path.
  void Square(float x, float y, float side) {
    CallPort<Xy>(port_, "MoveTo", "GRVPortMoveToProc", x, y);
    CallPort<Xy>(port_, "LineTo", "GRVPortLineToProc", x + side, y);
    CallPort<Xy>(port_, "LineTo", "GRVPortLineToProc", x + side, y + side);
    CallPort<Xy>(port_, "LineTo", "GRVPortLineToProc", x, y + side);
    CallPort<NoArgs>(port_, "ClosePath", "GRVPortClosePathProc");
  }
  // Straight segments, curved segments and moves of a shape's outline.
  struct Kinds {
    size_t straight = 0, curved = 0, moves = 0;
  };
  Kinds SegmentKinds(const SwfShape* shape) const {
    Kinds kinds;
    for (const auto& path : shape->Outline().Paths())
      for (const auto& segment : path->segments) {
        if (dynamic_cast<const SwfStraightSegment*>(segment.get())) ++kinds.straight;
        if (dynamic_cast<const SwfCurveSegment*>(segment.get())) ++kinds.curved;
        if (dynamic_cast<const SwfDisplacement*>(segment.get())) ++kinds.moves;
      }
    return kinds;
  }
  size_t Segments(const SwfShape* shape) const {
    size_t n = 0;
    for (const auto& path : shape->Outline().Paths()) n += path->segments.size();
    return n;
  }
  const SwfFrame& ClipFrame() const { return *clip_->UnflushedFrames().front(); }

  SwfAnimation movie_;
  SwfFrame* frame_ = nullptr;
  SwfMovieClip* clip_ = nullptr;
  H port_ = nullptr;
  NOXTranslatePortImpl* impl_ = nullptr;
};

TEST_F(ConvertingPort, EachFillIsOneShapePlacedAtItsOwnDepthWhenTheNextStarts) {
  for (int i = 0; i < 3; ++i) {
    Triangle();
    EXPECT_EQ(Draw("Fill", "GRVPortFillProcV2"), nullptr);
    // The shape of the latest fill waits for the next one (or the port's end) to be placed.
    EXPECT_EQ(ClipFrame().PlacedIds().size(), static_cast<size_t>(i));
  }
  impl_->Finish();
  impl_->Finish();  // the port's end after an explicit finish places nothing twice
  const std::vector<SwfShape*> shapes = Shapes();
  ASSERT_EQ(shapes.size(), 3u);
  ASSERT_EQ(ClipFrame().PlacedIds().size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(ClipFrame().PlacedIds()[i], shapes[i]->CharacterId());
  EXPECT_EQ(impl_->nextDepth, 4);
  EXPECT_EQ(gRaster, (std::vector<std::string>{"fill", "fill", "fill"}));
}

TEST_F(ConvertingPort, AFillIsClosedAStrokeIsNotAndEvenOddFillsConvertToo) {
  Triangle();
  Draw("Fill", "GRVPortFillProcV2");
  Triangle();
  Draw("EOFill", "GRVPortEOFillProcV2");
  Triangle();
  Draw("Stroke", "GRVPortStrokeProcV2");
  const std::vector<SwfShape*> shapes = Shapes();
  ASSERT_EQ(shapes.size(), 3u);
  // A move and two lines drawn: a fill adds the closing line, a stroke leaves the path open.
  EXPECT_EQ(Segments(shapes[2]), 3u);
  EXPECT_NE(shapes[0]->Fill(), nullptr);
  EXPECT_NE(shapes[1]->Fill(), nullptr);
  EXPECT_EQ(shapes[2]->Fill(), nullptr);
  EXPECT_EQ(gRaster, (std::vector<std::string>{"fill", "eofill", "stroke"}));
  impl_->Finish();
}

// SWF fills by crossing, so overlapping subpaths of a non-zero fill become the outline of what
// they cover; an even-odd fill, and a non-zero fill without overlap, keep their segments.
TEST_F(ConvertingPort, OverlappingSubpathsOfANonZeroFillBecomeTheirOutline) {
  CallPort<NoArgs>(port_, "NewPath", "GRVPortNewPathProc");
  Square(0, 0, 20);
  Square(10, 10, 20);
  Draw("Fill", "GRVPortFillProcV2");
  CallPort<NoArgs>(port_, "NewPath", "GRVPortNewPathProc");
  Square(0, 0, 20);
  Square(10, 10, 20);
  Draw("EOFill", "GRVPortEOFillProcV2");
  CallPort<NoArgs>(port_, "NewPath", "GRVPortNewPathProc");
  Square(0, 0, 20);
  Square(40, 0, 20);
  CallPort<Xy>(port_, "MoveTo", "GRVPortMoveToProc", 70.0f, 0.0f);
  CallPort<Curve>(port_, "CurveTo", "GRVPortCurveToProc", 80.0f, 0.0f, 90.0f, 10.0f, 90.0f, 20.0f);
  Draw("Fill", "GRVPortFillProcV2");
  const std::vector<SwfShape*> shapes = Shapes();
  ASSERT_EQ(shapes.size(), 3u);
  // The union of the squares: one polygon of eight corners.
  EXPECT_EQ(SegmentKinds(shapes[0]).straight, 8u);
  EXPECT_EQ(SegmentKinds(shapes[0]).curved, 0u);
  // Two squares of four sides each, as drawn: one move more.
  EXPECT_EQ(SegmentKinds(shapes[1]).straight, 8u);
  EXPECT_EQ(SegmentKinds(shapes[1]).moves, SegmentKinds(shapes[0]).moves + 1);
  // Apart: the squares and the curve as drawn, the curve's subpath closed by a line.
  EXPECT_EQ(SegmentKinds(shapes[2]).straight, 9u);
  EXPECT_GE(SegmentKinds(shapes[2]).curved, 1u);
  EXPECT_EQ(gRaster, (std::vector<std::string>{"fill", "eofill", "fill"}));
  impl_->Finish();
}

TEST_F(ConvertingPort, AFillOfAnOpenPathGetsItsClosingLine) {
  Triangle();
  Draw("Fill", "GRVPortFillProcV2");
  ASSERT_EQ(Shapes().size(), 1u);
  EXPECT_EQ(Segments(Shapes()[0]), 4u);
  impl_->Finish();
}

struct ColorCase {
  const char* name;
  int32_t family;
  std::vector<float> values;
  float r, g, b, a;
  bool alpha_channel = false;  // the space holds the colour's alpha after its colour components
};

TEST_F(ConvertingPort, FillColoursComeFromTheConstantPaint) {
  const std::vector<ColorCase> cases = {
      {"gray", kGRVCsGray, {0.5f}, 0.5f, 0.5f, 0.5f, 1.0f},
      {"RGB", kGRVCsRGB, {0.25f, 0.5f, 1.0f}, 0.25f, 0.5f, 1.0f, 1.0f},
      // Converted by the engine: r = (1 - c)(1 - k) and so on.
      {"CMYK", kGRVCsCMYK, {0.0f, 0.5f, 1.0f, 0.5f}, 0.5f, 0.25f, 0.0f, 1.0f},
      // Not a colour SWF can take: transparent black.
      {"Lab", kGRVCsLab, {50, 0, 0}, 0, 0, 0, 0},
      {"RGB with alpha", kGRVCsRGB, {0.25f, 0.5f, 1.0f, 0.5f}, 0.25f, 0.5f, 1.0f, 0.5f, true},
      {"gray with alpha", kGRVCsGray, {0.5f, 0.25f}, 0.5f, 0.5f, 0.5f, 0.25f, true},
  };
  for (const ColorCase& c : cases) {
    SetPaint(c.family, c.values, c.alpha_channel);
    Triangle();
    Draw("Fill", "GRVPortFillProcV2");
  }
  const std::vector<SwfShape*> shapes = Shapes();
  ASSERT_EQ(shapes.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const auto* fill = dynamic_cast<const SwfSolidFill*>(shapes[i]->Fill());
    ASSERT_NE(fill, nullptr);
    EXPECT_FLOAT_EQ(fill->mR, cases[i].r);
    EXPECT_FLOAT_EQ(fill->mG, cases[i].g);
    EXPECT_FLOAT_EQ(fill->mB, cases[i].b);
    EXPECT_FLOAT_EQ(fill->mA, cases[i].a);
  }
  impl_->Finish();
}

// Drawn before any colour was set: the engine paints its default, opaque black.
TEST_F(ConvertingPort, WithoutAColourServerAFillIsOpaqueBlack) {
  Triangle();
  Draw("Fill", "GRVPortFillProcV2");
  ASSERT_EQ(Shapes().size(), 1u);
  const auto* fill = dynamic_cast<const SwfSolidFill*>(Shapes()[0]->Fill());
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(std::vector<float>({fill->mR, fill->mG, fill->mB, fill->mA}), std::vector<float>({0, 0, 0, 1}));
  impl_->Finish();
}

TEST_F(ConvertingPort, AStrokeTakesTheLineWidth) {
  using Width = E (*)(H, float);
  CallPort<Width>(port_, "SetLineWidth", "GRVPortSetLineWidthProc", 3.5f);
  Triangle();
  Draw("Stroke", "GRVPortStrokeProcV2");
  ASSERT_EQ(Shapes().size(), 1u);
  EXPECT_FLOAT_EQ(Shapes()[0]->WidestLineWidth(), 3.5f);
  impl_->Finish();
}

TEST_F(ConvertingPort, WhileDrawingIsSuppressedNothingConvertsButTheRasterStillDraws) {
  using Options = uint32_t (*)(H, int32_t, uint32_t);
  auto options = reinterpret_cast<Options>(PortMethod(port_, "PortOptions", "GRVPortOptionsProcV3"));
  options(port_, 2, kDrawingSuppressed);
  Triangle();
  Draw("Fill", "GRVPortFillProcV2");
  Draw("Stroke", "GRVPortStrokeProcV2");
  EXPECT_TRUE(Shapes().empty());
  options(port_, 3, kDrawingSuppressed);
  Triangle();
  Draw("Fill", "GRVPortFillProcV2");
  EXPECT_EQ(Shapes().size(), 1u);
  EXPECT_EQ(gRaster, (std::vector<std::string>{"fill", "stroke", "fill"}));
  impl_->Finish();
}

// A converting port's own methods are the program's Fill, Stroke and EOFill, in that order.
TEST_F(ConvertingPort, ItsClientMethodTableHoldsTheRegisteredProcs) {
  MIVProcPtr methods[kNOXTranslatePortMethodCount] = {};
  ASSERT_TRUE(LoadNOXTranslatePortInterface(port_, true, methods));
  EXPECT_EQ(methods[0], PortMethod(port_, "Fill", "GRVPortFillProcV2"));
  EXPECT_EQ(methods[1], PortMethod(port_, "Stroke", "GRVPortStrokeProcV2"));
  EXPECT_EQ(methods[2], PortMethod(port_, "EOFill", "GRVPortEOFillProcV2"));
  for (MIVProcPtr m : methods) EXPECT_NE(m, nullptr);
  Triangle();
  EXPECT_EQ(reinterpret_cast<E (*)(H)>(methods[0])(port_), nullptr);  // the program's own fill
  EXPECT_EQ(Shapes().size(), 1u);
  impl_->Finish();
}

// The port's death places the last shape when the exporter did not finish it first.
TEST_F(ConvertingPort, ThePortsEndPlacesTheLastShape) {
  Triangle();
  Draw("Fill", "GRVPortFillProcV2");
  ReleaseContainer(port_);
  port_ = nullptr;
  EXPECT_EQ(ClipFrame().PlacedIds().size(), 1u);
}

// Without an image or a raster port from the engine, the user is told and no port is made.
TEST_F(ConvertingPort, WithoutARasterTheFactoryMakesNoPort) {
  MIVBrokerTestFailProc("GRVNewImageProcV6", "no image", "GRV", 4);
  uint32_t pixel = 0;
  const PX_World world{1, 1, &pixel, 4};
  C_NOXTranslatePort port(nullptr, &world, clip_, frame_);
  EXPECT_EQ(port.Container(), nullptr);
}

}  // namespace
}  // namespace pelagon::testing
