// Small drawings recorded by the engine and played by it into the two drawing ports, as an
// artwork layer is exported: what the check says and reports, and what the conversion makes.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engines/grv/grv_clients.h"
#include "platform/tessary/mod_g.h"
#include "platform/tessary/mod_px.h"
#include "plugin/artwork/drafton_artwork.h"
#include "plugin/artwork/layer_selection.h"
#include "plugin/artwork/nox_port.h"
#include "plugin/artwork/nox_translate_port.h"
#include "swf/model/animation.h"
#include "swf/model/fill_style.h"
#include "swf/model/frame.h"
#include "swf/model/movie_clip.h"
#include "swf/model/shape.h"
#include "tests/plugin/support/artwork_drawing.h"
#include "tests/plugin/support/artwork_ports.h"

namespace pelagon::testing {
namespace {

using namespace pelagon::artwork;
using MIV_T_NMT::CGRVDisplayListPort;

// An alpha of -1 lies outside the range of a real colour, so a shape without a solid fill cannot
// be mistaken for a transparent one, whose alpha is 0.
struct Rgba {
  float r, g, b, a;
};

// Both helpers play the same recorded drawing, but only Check is handed report_. The rows a test
// reads therefore come from the check, while Convert shows what is made whether or not the check
// approved.
class PlayedDrawings : public ArtworkPortTest {
 protected:
  // The check of the whole drawing (wanted -1) or of one layer.
  bool Check(const Drawing& d, int32_t wanted = -1) {
    // The return code and the answer are separate: a drawing that cannot be converted still has to
    // return 0, with the flag left or set false.
    bool convertible = false;
    EXPECT_EQ(AnalyzeDraftonArtwork(nullptr, &report_, CGRVDisplayListPort(d.Port()), wanted, &convertible), 0);
    return convertible;
  }
  // The shapes the conversion makes, with their fill colours (alpha -1 for a stroke).
  std::vector<Rgba> Convert(const Drawing& d, int32_t wanted = -1) {
    SwfAnimation movie;
    SwfFrame* frame = movie.NewFrame(true);
    SwfMovieClip* clip = frame->NewMovieClip();
    clip->Use();
    PX_World* world = nullptr;
    // One pixel is enough, because the result is read from the frame's definitions and not from
    // the world's pixels.
    const int32_t rect[4] = {0, 0, 1, 1};
    EXPECT_EQ(PX_NewWorld(0, 8, rect, 32, 0, 0, &world), 0);
    {
      // The port is built over the world, so this block ends its life before the world is disposed
      // of below.
      C_NOXTranslatePort port(nullptr, world, clip, frame);
      EXPECT_NE(port.Container(), nullptr);
      if (!port.Container()) return {};
      DraftonLayerSelection selection{wanted, 0};
      // For a single layer the selection is attached and drawing suppressed before playback
      // starts, so that content ahead of the wanted layer makes no shapes. The selection is
      // declared outside this branch because the playback below still needs it.
      if (wanted >= 0) {
        AttachLayerSelection(port.Container(), &selection);
        port.PortOptions(2, kDrawingSuppressed);
      }
      // With wanted at -1 no callback is passed, so layer comments select nothing and the whole
      // drawing is converted.
      CGRVDisplayListPort(d.Port())
          .PlayDisplayList(port, wanted >= 0 ? reinterpret_cast<MIVProcPtr>(&DraftonLayerCallback) : nullptr);
      port.Finish();
    }
    PX_DisposeWorld(world);
    std::vector<Rgba> out;
    // Definitions that are not shapes are skipped. A null fill, or one of another type than
    // SwfSolidFill, gives the -1 entry.
    for (const auto& def : frame->Definitions())
      if (auto* s = dynamic_cast<SwfShape*>(def.get())) {
        const auto* fill = dynamic_cast<const SwfSolidFill*>(s->Fill());
        out.push_back(fill ? Rgba{fill->mR, fill->mG, fill->mB, fill->mA} : Rgba{0, 0, 0, -1});
      }
    // Each shape defined must also be placed in the clip; a shape defined but left out would make
    // the counts differ.
    EXPECT_EQ(clip->UnflushedFrames().front()->PlacedIds().size(), out.size());
    return out;
  }
};

// Rows and shapes are judged independently: a drawing the check turns down may still yield shapes,
// as the clip case does with one row and one shape.
struct Case {
  const char* name;
  std::function<void(Drawing&)> draw;
  std::vector<const char*> rows;  // empty: the drawing converts
  size_t shapes;
};

TEST_F(PlayedDrawings, EachFeatureGivesItsRowAndConstantColoursConvert) {
  const std::vector<Case> cases = {
      {"RGB fill and stroke", [](Drawing& d) { d.Rgb(1, 0, 0).Rect(0, 0, 10, 10).Fill().Rect(0, 0, 5, 5).Stroke(2); },
       {}, 2},
      {"gray and CMYK fills", [](Drawing& d) { d.Gray(0.5f).Rect(0, 0, 4, 4).Fill().Cmyk(1, 0, 0, 0).Rect(4, 0, 4, 4).Fill(); },
       {}, 2},
      {"even-odd fill", [](Drawing& d) { d.Rgb(0, 1, 0).Triangle(0, 0, 8).EOFill(); }, {}, 1},
      {"constant alpha", [](Drawing& d) { d.Rgb(0, 0, 1).Alpha(0.5f).Rect(0, 0, 4, 4).Fill(); }, {"set alpha"}, 1},
      {"clip", [](Drawing& d) { d.Rect(0, 0, 4, 4).Clip().Rgb(0, 0, 1).Rect(0, 0, 8, 8).Fill(); }, {"clipping path"}, 1},
      {"gradient", [](Drawing& d) { d.AxialGradient().Rect(0, 0, 10, 4).Fill(); },
       {"axial shading paint (gradient)", "unknown RGB color space"}, 1},
      {"blend mode", [](Drawing& d) { d.Rgb(1, 0, 0).Blend(kGRVBlendMultiply).Rect(0, 0, 4, 4).Fill(); },
       {"blending mode"}, 1},
      {"transparency group", [](Drawing& d) { d.BeginGroup().Rgb(1, 0, 0).Rect(0, 0, 4, 4).Fill().EndGroup(); },
       {"transparency group"}, 1},
      {"dashed line", [](Drawing& d) { d.Rgb(1, 0, 0).Dash({2, 1}).Rect(0, 0, 4, 4).Stroke(1); }, {"set line dash"}, 1},
      {"text", [](Drawing& d) { d.Rgb(0, 0, 0).Text("Hi"); }, {"show text (text must be converted to outlines)"}, 0},
      {"shading fill", [](Drawing& d) { d.AxialGradient().Rect(0, 0, 4, 4).Clip().ShadingFill(); },
       {"axial shading paint (gradient)", "unknown RGB color space", "clipping path", "shading fill"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture is restarted for each case so that rows of earlier cases are not counted again.
    // Tearing down first keeps the calls paired with the framework's own SetUp before the loop and
    // TearDown after it.
    ArtworkPortTest::TearDown();
    ArtworkPortTest::SetUp();
    {
      Drawing d;
      c.draw(d);
      EXPECT_EQ(Check(d), c.rows.empty());
      EXPECT_EQ(Convert(d).size(), c.shapes);
    }
    const std::string text = ReportText();
    // The total and the single counts work together: a gradient must give two rows, each found
    // once, so an unexpected or repeated row fails the test.
    EXPECT_EQ(CountOf(text, "1: Art - "), static_cast<int>(c.rows.size())) << text;
    for (const char* row : c.rows) EXPECT_EQ(CountOf(text, std::string("1: Art - ") + row), 1) << row;
  }
}

TEST_F(PlayedDrawings, ConvertedColoursAreThoseOfTheConstantPaints) {
  Drawing d;
  d.Gray(0.5f).Rect(0, 0, 4, 4).Fill();
  d.Rgb(0.25f, 0.5f, 1).Rect(0, 0, 4, 4).Fill();
  // Each channel is (1 - ink) * (1 - black): red 1 * 0.5 = 0.5, green 0.5 * 0.5 = 0.25, blue 0 *
  // 0.5 = 0. Adding black to the inks instead would give green 0, so the values tell the two
  // formulas apart.
  d.Cmyk(0, 0.5f, 1, 0.5f).Rect(0, 0, 4, 4).Fill();
  d.Rgb(1, 0, 0).Rect(0, 0, 4, 4).Stroke(1);
  d.AxialGradient().Rect(0, 0, 4, 4).Fill();
  const std::vector<Rgba> shapes = Convert(d);
  ASSERT_EQ(shapes.size(), 5u);
  const Rgba expected[4] = {{0.5f, 0.5f, 0.5f, 1}, {0.25f, 0.5f, 1, 1}, {0.5f, 0.25f, 0, 1}, {0, 0, 0, -1}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(shapes[i].r, expected[i].r);
    EXPECT_FLOAT_EQ(shapes[i].g, expected[i].g);
    EXPECT_FLOAT_EQ(shapes[i].b, expected[i].b);
    EXPECT_FLOAT_EQ(shapes[i].a, expected[i].a);
  }
  // A gradient converted anyway (Ignore) is transparent black.
  EXPECT_FLOAT_EQ(shapes[4].a, 0.0f);
}

// Three layers between layer comments, only the middle one clipped and only the last one with
// two fills: each layer is checked and converted on its own.
TEST_F(PlayedDrawings, LayerCommentsSelectTheWantedLayer) {
  Drawing d;
  d.Comment("%%DF5_BeginLayer Back").Rgb(1, 0, 0).Rect(0, 0, 4, 4).Fill().Comment("%%DF5_EndLayer");
  d.Comment("%%DF5_BeginLayer Mid").Rect(0, 0, 2, 2).Clip().Rect(0, 0, 4, 4).Fill().Comment("%%DF5_EndLayer");
  d.Comment("%%DF5_BeginLayer Top").Rect(0, 0, 4, 4).Fill().Rect(1, 1, 2, 2).Fill().Comment("%%DF5_EndLayer");
  // The clip in Mid fails the whole drawing and layer 1, yet layer 2 passes although it is played
  // later: what another layer sets does not count against the wanted one.
  EXPECT_FALSE(Check(d));
  EXPECT_TRUE(Check(d, 0));
  EXPECT_FALSE(Check(d, 1));
  EXPECT_TRUE(Check(d, 2));
  // One shape each from Back and Mid and two from Top; the clipped layer still makes its shape.
  EXPECT_EQ(Convert(d).size(), 4u);
  EXPECT_EQ(Convert(d, 0).size(), 1u);
  EXPECT_EQ(Convert(d, 2).size(), 2u);
}

// The engine's page (y upward, bounds left, bottom, right, top) in the layer's pixels: the top left
// corner of the bounds at the origin, the bottom right one at the page's width and height.
TEST(ArtworkCorrection, TurnsThePageUprightAtTheTopLeftCornerOfItsBounds) {
  // Bounds are 16.16 fixed point, the points plain units. A layer point is (x - left, top - y):
  // with top 30, page point (5, 28) lands on (5, 2). In the last case a top cut to whole units
  // would put the corner at -0.5 instead of 0.
  const struct {
    int32_t bounds[4];
    double page[2], layer[2];
  } cases[] = {
      {{0, 0, 40 << 16, 30 << 16}, {0, 30}, {0, 0}},
      {{0, 0, 40 << 16, 30 << 16}, {40, 0}, {40, 30}},
      {{0, 0, 40 << 16, 30 << 16}, {5, 28}, {5, 2}},
      {{10 << 16, 4 << 16, 50 << 16, 34 << 16}, {10, 34}, {0, 0}},
      {{10 << 16, 4 << 16, 50 << 16, 34 << 16}, {50, 4}, {40, 30}},
      {{0, 0, 40 << 16, 30 << 16 | 0x8000}, {0, 30.5}, {0, 0}},  // half a unit in 16.16
  };
  for (const auto& c : cases) {
    QXGP_Matrix4 correction{};
    ArtworkCorrection(c.bounds, &correction);
    G_Matrix4 m{};
    // The two matrix types are distinct, so the elements are copied across to let
    // G_TransformPoint4 apply the correction.
    std::memcpy(m.mat, correction.mat, sizeof m.mat);
    double x = 0, y = 0;
    G_TransformPoint4(&m, c.page[0], c.page[1], &x, &y);
    EXPECT_DOUBLE_EQ(x, c.layer[0]) << c.page[0] << ", " << c.page[1];
    EXPECT_DOUBLE_EQ(y, c.layer[1]) << c.page[0] << ", " << c.page[1];
  }
}

}  // namespace
}  // namespace pelagon::testing
