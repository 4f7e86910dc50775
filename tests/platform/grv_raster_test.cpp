// Raster ports of the graphics engine stand-in paint into the caller's pixel memory: bytes
// worked out by hand for fills in each colour family, shadings, clips, alpha, blending,
// strokes, dashes and patterns.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engines/grv/grv_clients.h"
#include "engines/grv/grv_factories.h"
#include "engines/grv/grv_image.h"
#include "tests/platform/support/grv_fixture.h"

namespace {

using MIV_T_NMT::MIVContainerBaseGeneric;

// A w x h RGB image with alpha (bytes A, R, G, B) over test memory, and a raster port on it.
class Canvas {
 public:
  // The pixels start as zero, so a pixel that no paint has touched reads {0, 0, 0, 0}, and the
  // tests use that value for "not painted". Width and height are narrowed to 16 bits in the record
  // below, so neither may exceed 32767.
  Canvas(int w, int h) : w_(w), pixels_(static_cast<size_t>(w) * h * 4, 0) {
    GRVImageRecord record;
    record.bottom = static_cast<int16_t>(h);
    record.right = static_cast<int16_t>(w);
    record.baseAddress = pixels_.data();
    // Rows are packed with no padding; At() finds a pixel by the same stride, so the two must
    // change together.
    record.rowBytes = static_cast<uint32_t>(w) * 4;
    record.flags = 0x11;
    record.depth = 32;
    image_ = GRVNewImageFromRecord(record, MIVContainerBaseGeneric(), MIVContainerBaseGeneric());
    EXPECT_NE(image_, nullptr);
    port_ = GRVRasterPortNewImagePort(image_);
    EXPECT_NE(port_, nullptr);
  }
  // The body of a destructor runs before the members go, so the port and then the image are
  // released while pixels_, which the image points into, still exists.
  ~Canvas() {
    Release(port_);
    Release(image_);
  }
  MIVContainerHandle Port() const { return port_; }
  // A, R, G, B of pixel (x, y).
  std::vector<int> At(int x, int y) const {
    // In a canvas 6 wide, pixel (2, 3) begins at byte (3 x 6 + 2) x 4 = 80. Nothing checks the
    // range, so x and y must lie inside the canvas.
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * w_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  // Serves the port methods that take no argument besides the port. A failed ASSERT leaves only
  // this function, so the calling test goes on.
  void Run(const char* sel, const char* name) {
    ASSERT_EQ(GrvMethod<GRVPortMethod>(port_, sel, name)(port_), nullptr);
  }
  void Rect(float x, float y, float w, float h) {
    GrvMethod<GRVPortRectMethod>(port_, "Rect", "GRVPortRectProc")(port_, x, y, w, h);
  }
  // Takes over the caller's reference: the paint is released once it is set, so a new paint can be
  // passed straight in and must not be released again by the test.
  void Paint(MIVContainerHandle paint) {
    ASSERT_EQ(GrvMethod<GRVPortSetServerMethod>(port_, "SetColorServer",
                                                "GRVPortSetColorServerProcV4")(port_, paint, 0, 0),
              nullptr);
    Release(paint);
  }
  void FillRect(float x, float y, float w, float h) {
    Rect(x, y, w, h);
    Run("Fill", "GRVPortFillProcV2");
  }

 private:
  int w_;
  // The image record holds a raw pointer to this storage, so it must not be resized or reallocated
  // after the constructor.
  std::vector<uint8_t> pixels_;
  MIVContainerHandle image_ = nullptr;
  MIVContainerHandle port_ = nullptr;
};

class GrvRaster : public GrvTest {
 protected:
  // Needs one value per component of the kind: one for gray, three for RGB, four for CMYK. The
  // caller owns the returned paint and normally passes it to Canvas::Paint, which releases it.
  static MIVContainerHandle Constant(int32_t kind, std::vector<float> values) {
    MIVContainerHandle space = NewSpace(kind);
    MIVContainerHandle paint = NewConstant(space, values.data());
    Release(space);
    return paint;
  }
};

// Bytes are the component times 255, rounded to nearest: 0.5 gives 127.5 and so 128, 0.2 gives 51,
// and 0.3 gives 76.5 and so 77.
TEST_F(GrvRaster, FillsInEachDeviceFamilyLandInTheCallersBytes) {
  struct Case {
    int32_t kind;
    std::vector<float> values;
    std::vector<int> argb;
  };
  // CMYK by (1 - c)(1 - k): 0.8 x 0.5 = 0.4, 0.6 x 0.5 = 0.3, 1 x 0.5 = 0.5.
  const Case cases[] = {{kGRVCsRGB, {1, 0, 0.5f}, {255, 255, 0, 128}},
                        {kGRVCsGray, {0.2f}, {255, 51, 51, 51}},
                        {kGRVCsCMYK, {0.2f, 0.4f, 0, 0.5f}, {255, 102, 77, 128}}};
  for (const Case& c : cases) {
    Canvas canvas(6, 6);
    canvas.Paint(Constant(c.kind, c.values));
    canvas.FillRect(2, 2, 2, 2);
    EXPECT_EQ(canvas.At(2, 2), c.argb);
    EXPECT_EQ(canvas.At(3, 3), c.argb);
    // The rectangle covers columns 2 and 3. These two pixels touch its left and right edges, so a
    // fill one column too wide on either side fails here.
    EXPECT_EQ(canvas.At(1, 2), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(canvas.At(4, 3), (std::vector<int>{0, 0, 0, 0}));
  }
}

TEST_F(GrvRaster, DerivedColourSpacesConvertThroughTheirBase) {
  MIVContainerHandle cmyk = NewSpace(kGRVCsCMYK), rgb = NewSpace(kGRVCsRGB),
                     gray = NewSpace(kGRVCsGray);
  MIVContainerHandle sep = nullptr, devn = nullptr, indexed = nullptr;
  // The ink at full strength, in CMYK. A tint of 0.5 scales it to (0, 0.5, 0.5, 0), which converts
  // to RGB (1, 0.5, 0.5).
  const float redInk[4] = {0, 1, 1, 0};
  ASSERT_EQ(GRVStandInNewSeparationColorSpace(&sep, "Spot Red", cmyk, redInk), nullptr);
  // Each ink takes away from white in proportion to its tint. Half of the red ink leaves red at 1
  // and lowers green and blue to 0.5; both inks in full would bring green to 1 - 1 - 1 = -1, hence
  // the clamp to 0.
  const float inks[6] = {1, 0, 0, 0, 0, 1};  // red and blue over RGB
  const char* names[2] = {"R", "B"};
  ASSERT_EQ(GRVStandInNewDeviceNColorSpace(&devn, 2, names, rgb, inks), nullptr);
  // Three gray entries, so the valid indices are 0 to 2: 1.4 picks entry 1, which is 0.5, and 9 is
  // held at entry 2, which is 1.
  const float ramp[3] = {0, 0.5f, 1};
  ASSERT_EQ(GRVStandInNewIndexedColorSpace(&indexed, gray, 3, ramp), nullptr);
  struct Case {
    MIVContainerHandle space;
    int32_t family, components;
    std::vector<float> in;
    std::vector<float> rgb;
  };
  const Case cases[] = {
      {sep, kGRVCsSeparation, 1, {0.5f}, {1, 0.5f, 0.5f}},  // half the ink over white paper
      {devn, kGRVCsDeviceN, 2, {0.5f, 0}, {1, 0.5f, 0.5f}},
      {devn, kGRVCsDeviceN, 2, {1, 1}, {0, 0, 0}},          // clamped
      {indexed, kGRVCsIndexed, 1, {1.4f}, {0.5f, 0.5f, 0.5f}},
      {indexed, kGRVCsIndexed, 1, {9}, {1, 1, 1}}};         // clamped to the table
  for (const Case& c : cases) {
    MIV_T_NMT::CGRVColorSpace from(c.space);
    MIV_T_NMT::CGRVColorSpace to(kGRVCsRGB, false, true, false, false, false);
    EXPECT_EQ(from.GetFamily(), c.family);
    EXPECT_EQ(from.NumColorComponents(), c.components);
    // No expected component is negative, so one that the conversion leaves unwritten fails the
    // comparison.
    float out[3] = {-1, -1, -1};
    from.ConvertOneColor(to, c.in.data(), out, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], c.rgb[static_cast<size_t>(i)], 1e-6);
  }
  MIVContainerHandle bad = nullptr;
  // A Separation space is refused as the base of an Indexed one, and the output handle stays null,
  // so there is nothing to release for it.
  EXPECT_EQ(TakeMessage(GRVStandInNewIndexedColorSpace(&bad, sep, 3, ramp)),
            "the base colour space must be gray, RGB or CMYK");
  EXPECT_EQ(bad, nullptr);
  for (MIVContainerHandle c : {cmyk, rgb, gray, sep, devn, indexed}) Release(c);
}

TEST_F(GrvRaster, ShadingsFollowTheirGeometryAndStops) {
  MIVContainerHandle rgb = NewSpace(kGRVCsRGB);
  // Each stop is an offset followed by its R, G and B.
  const float blackToWhite[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  MIVContainerHandle axial = nullptr, radial = nullptr;
  // The axis runs along x from 0 to 10, and colour is taken at pixel centres: column 0 has t = 0.5
  // / 10 = 0.05, and 0.05 x 255 = 12.75 rounds to 13.
  const float line[4] = {0, 0, 10, 0};
  ASSERT_EQ(GRVStandInNewAxialShading(&axial, rgb, line, 2, blackToWhite, 1), nullptr);
  // Two circles, each as centre x, centre y and radius: both centred on (5, 5), growing from
  // radius 0 to 5. The centre of pixel (0, 0) is about 6.36 away, so it stays unpainted.
  const float circles[6] = {5, 5, 0, 5, 5, 5};
  ASSERT_EQ(GRVStandInNewRadialShading(&radial, rgb, circles, 2, blackToWhite, 0), nullptr);
  {
    Canvas canvas(10, 10);
    ASSERT_EQ(GrvMethod<GRVPortObjectMethod>(canvas.Port(), "ShadingFill",
                                             "GRVPortShadingFillProcV2")(canvas.Port(), axial),
              nullptr);
    EXPECT_EQ(canvas.At(0, 3), (std::vector<int>{255, 13, 13, 13}));     // t = 0.05
    EXPECT_EQ(canvas.At(9, 3), (std::vector<int>{255, 242, 242, 242}));  // t = 0.95
  }
  {
    Canvas canvas(10, 10);
    GrvMethod<GRVPortObjectMethod>(canvas.Port(), "ShadingFill", "GRVPortShadingFillProcV2")(
        canvas.Port(), radial);
    // At (7.5, 5.5) the distance is sqrt(6.5) / 5 of the radius; corners lie outside, unextended.
    const int v = static_cast<int>(std::lround(std::sqrt(6.5) / 5 * 255));
    EXPECT_EQ(canvas.At(7, 5), (std::vector<int>{255, v, v, v}));
    EXPECT_EQ(canvas.At(0, 0), (std::vector<int>{0, 0, 0, 0}));
  }
  // The offsets go from 0.5 down to 0.2, so they neither start at 0, nor rise, nor end at 1.
  const float falling[8] = {0.5f, 0, 0, 0, 0.2f, 1, 1, 1};
  MIVContainerHandle bad = nullptr;
  EXPECT_EQ(TakeMessage(GRVStandInNewAxialShading(&bad, rgb, line, 2, falling, 1)),
            "shading stops must rise from 0 to 1");
  for (MIVContainerHandle c : {rgb, axial, radial}) Release(c);
}

TEST_F(GrvRaster, ClipAlphaAndBlendingComposite) {
  Canvas canvas(4, 2);
  canvas.Paint(Constant(kGRVCsRGB, {1, 0.5f, 0}));
  canvas.FillRect(0, 0, 4, 2);
  // The clip, the alpha and the black paint set from here on last only until GRestore. The
  // multiply fill further down relies on that: it paints columns 2 and 3, outside this clip, and
  // expects full strength.
  canvas.Run("GSave", "GRVPortGSaveProc");
  canvas.Rect(0, 0, 2, 2);
  canvas.Run("Clip", "GRVPortClipProcV2");
  GrvMethod<GRVPortSetAlphaMethod>(canvas.Port(), "SetAlpha", "GRVPortSetAlphaProc")(canvas.Port(),
                                                                                     0.5f, 0);
  canvas.Paint(Constant(kGRVCsGray, {0}));
  // Wider than the clip on purpose, so that only the clip can keep columns 2 and 3 orange.
  canvas.FillRect(0, 0, 4, 2);
  canvas.Run("GRestore", "GRVPortGRestoreProc");
  EXPECT_EQ(canvas.At(0, 0), (std::vector<int>{255, 128, 64, 0}));  // half over the orange
  EXPECT_EQ(canvas.At(3, 0), (std::vector<int>{255, 255, 128, 0}));  // outside the clip
  GrvMethod<GRVPortIntMethod>(canvas.Port(), "SetBlendingMode", "GRVPortSetBlendingModeProc")(
      canvas.Port(), kGRVBlendMultiply);
  canvas.Paint(Constant(kGRVCsGray, {0.5f}));
  canvas.FillRect(2, 0, 2, 2);
  // Multiply scales each colour byte of the orange by 0.5: 255 becomes 128 and 128 becomes 64,
  // while alpha stays at 255.
  EXPECT_EQ(canvas.At(3, 1), (std::vector<int>{255, 128, 64, 0}));  // orange times half gray
}

TEST_F(GrvRaster, AConstantColoursAlphaChannelCompositesAsConstantAlphaDoes) {
  auto make = GrvProc<GRVNewColorSpaceBaseProc>("GRVNewColorSpaceInterface", "NewBaseColorSpace",
                                                "GRVNewColorSpaceBaseProcV5");
  MIVContainerHandle rgba = nullptr;
  ASSERT_EQ(make(&rgba, kGRVCsRGB, 0x3), nullptr);
  const float halfRed[4] = {1, 0, 0, 0.5f};
  Canvas canvas(2, 1);
  canvas.Paint(Constant(kGRVCsRGB, {1, 0.5f, 0}));
  canvas.FillRect(0, 0, 2, 1);
  // The left pixel gets its half strength from the fourth component of the colour. The port's
  // alpha is lowered only afterwards, for the right pixel, so the two halves never multiply to a
  // quarter.
  canvas.Paint(NewConstant(rgba, halfRed));
  canvas.FillRect(0, 0, 1, 1);
  GrvMethod<GRVPortSetAlphaMethod>(canvas.Port(), "SetAlpha", "GRVPortSetAlphaProc")(canvas.Port(), 0.5f, 0);
  canvas.Paint(Constant(kGRVCsRGB, {1, 0, 0}));
  canvas.FillRect(1, 0, 1, 1);
  Release(rgba);
  // Green falls from 128 to 64 because red brings none, and red stays at 255 because both colours
  // have it in full.
  EXPECT_EQ(canvas.At(0, 0), (std::vector<int>{255, 255, 64, 0}));  // half red over the orange
  EXPECT_EQ(canvas.At(1, 0), canvas.At(0, 0));
}

// A width of 2 around y = 4 covers y from 3 to 5, which is rows 3 and 4 exactly. Dashes of 2 on
// and 2 off from x = 0 paint columns 0-1, 4-5 and 8-9, with no caps reaching into the gaps.
TEST_F(GrvRaster, StrokesHaveTheirWidthAndDashes) {
  Canvas canvas(12, 8);
  canvas.Paint(Constant(kGRVCsGray, {1}));
  GrvMethod<GRVPortFloatMethod>(canvas.Port(), "SetLineWidth", "GRVPortSetLineWidthProc")(
      canvas.Port(), 2);
  const float dash[2] = {2, 2};
  GrvMethod<GRVPortSetLineDashMethod>(canvas.Port(), "SetLineDash", "GRVPortSetLineDashProc")(
      canvas.Port(), dash, 2, 0);
  auto move = GrvMethod<GRVPortPointMethod>(canvas.Port(), "MoveTo", "GRVPortMoveToProc");
  auto line = GrvMethod<GRVPortPointMethod>(canvas.Port(), "LineTo", "GRVPortLineToProc");
  move(canvas.Port(), 0, 4);
  line(canvas.Port(), 12, 4);
  canvas.Run("Stroke", "GRVPortStrokeProcV2");
  const std::vector<int> on{255, 255, 255, 255}, off{0, 0, 0, 0};
  for (int x : {0, 1, 4, 5, 8, 9}) {
    EXPECT_EQ(canvas.At(x, 3), on) << x;
    EXPECT_EQ(canvas.At(x, 4), on) << x;
  }
  for (int x : {2, 3, 6, 7, 10, 11}) EXPECT_EQ(canvas.At(x, 3), off) << x;
  EXPECT_EQ(canvas.At(0, 2), off);
  EXPECT_EQ(canvas.At(0, 5), off);
}

TEST_F(GrvRaster, PatternsRepeatTheirCell) {
  MIVContainerHandle cell = nullptr;
  ASSERT_EQ(GRVStandInNewRecordingPort(&cell), nullptr);
  MIVContainerHandle gray = NewSpace(kGRVCsGray);
  const float black = 0;
  MIVContainerHandle ink = NewConstant(gray, &black);
  GrvMethod<GRVPortSetServerMethod>(cell, "SetColorServer", "GRVPortSetColorServerProcV4")(cell, ink,
                                                                                        0, 0);
  // One unit square in the corner of a 2 x 2 cell, so a quarter of the canvas is painted: (0, 0),
  // (2, 0), (0, 2) and (2, 2).
  GrvMethod<GRVPortRectMethod>(cell, "Rect", "GRVPortRectProc")(cell, 0, 0, 1, 1);
  GrvMethod<GRVPortMethod>(cell, "Fill", "GRVPortFillProcV2")(cell);
  MIVContainerHandle pattern = nullptr;
  ASSERT_EQ(GRVStandInNewPattern(&pattern, cell, 2, 2), nullptr);
  Canvas canvas(4, 4);
  // Paint releases the pattern, which is why it is absent from the release list at the end.
  canvas.Paint(pattern);
  canvas.FillRect(0, 0, 4, 4);
  // Black ink leaves the colour bytes at 0, the same as unpainted memory, so only the alpha byte
  // tells the two apart.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(canvas.At(x, y)[0], x % 2 == 0 && y % 2 == 0 ? 255 : 0) << x << "," << y;
  for (MIVContainerHandle c : {cell, gray, ink}) Release(c);
}

// The image is built by hand because Canvas makes its port in its constructor, where the failure
// would be thrown before the test could check it.
TEST_F(GrvRaster, TheRasterPortFactoryCanBeMadeToFail) {
  MIVBrokerTestFailProc("GRVRasterPortNewImagePortV3Proc", "no memory", "GRV", 1);
  std::vector<uint8_t> pixels(4);
  GRVImageRecord record;
  record.bottom = record.right = 1;
  record.baseAddress = pixels.data();
  record.rowBytes = 4;
  record.flags = 0x11;
  record.depth = 32;
  MIV_T_NMT::CGRVImage image(GRVNewImageFromRecord(record, MIVContainerBaseGeneric(),
                                                   MIVContainerBaseGeneric()));
  Release(image.Container());  // the holder took its own reference
  // The failure of the factory reaches the caller as an exception, not as a null port.
  EXPECT_THROW(GRVRasterPortNewImagePort(image.Container()), MIV_T_NMT::CMIVError);
}

}  // namespace
