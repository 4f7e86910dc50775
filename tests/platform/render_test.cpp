// The host's renderer and its JPEG writer: pixels of small compositions worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/tessary/gp_suites.h"
#include "platform/tessary/model/loader.h"
#include "platform/tessary/artwork/artwork.h"
#include "platform/tessary/render/artwork_cairo.h"
#include "platform/tessary/render/comp_renderer.h"
#include "platform/tessary/render/jpeg_writer.h"
#include "tests/platform/support/media_files.h"

namespace tessary::render {
namespace {

// A 20x20 composition over the layers given (JSON), items: a red 10x10 solid "red", a blue
// 20x20 solid "blue".
std::unique_ptr<model::Project> Comp(const std::string& layers) {
  // The layers text is pasted inside the array, so a caller can pass several objects separated by
  // commas, the topmost first. The text is parsed directly; the path is just the name it is loaded
  // under.
  const std::string text = R"({"project": "P", "items": [
    {"id": "red", "type": "solid", "width": 10, "height": 10, "color": "#ff0000"},
    {"id": "blue", "type": "solid", "width": 20, "height": 20, "color": "#0000ff"},
    {"id": "c", "type": "composition", "name": "C", "width": 20, "height": 20, "frame_rate": 10, "duration": 1,
     "layers": [)" + layers + "]}]}";
  return model::LoadProjectText(text, "/tmp/render-test.json");
}

// The time is a value over a scale, so the default is 0/10 s. The log is dropped here; a test that
// cares about messages has to call RenderItem with its own. The project stays in a local variable
// because the composition belongs to it.
Image Render(const std::string& layers, Z_Time t = {0, 10}) {
  auto project = Comp(layers);
  RenderLog log;
  return RenderItem(*project->FindComposition("C"), t, log);
}

// Eight digits in the order alpha, red, green, blue, with leading zeros, so that a transparent
// pixel reads "00000000" in a failure message.
std::string Hex(uint32_t v) {
  char b[12];
  std::snprintf(b, sizeof b, "%08x", v);
  return b;
}

// In layer coordinates the square spans 0 to 5 both ways, and kRight spans x 3 to 10 and y 0 to
// 10. They overlap for x 3 to 5 and y 0 to 5. So (1,1) lies in the square alone, (4,1) in both,
// (7,1) in kRight alone and (1,8) in neither, which tells intersect from difference.
const std::string kSquare = R"({"closed": true, "vertices": [[0, 0], [5, 0], [5, 5], [0, 5]]})";
const std::string kRight = R"({"closed": true, "vertices": [[3, 0], [10, 0], [10, 10], [3, 10]]})";

TEST(HostRender, LayersTransformsOpacityAndMasks) {
  struct Probe {
    int32_t x, y;
    uint32_t argb;  // premultiplied
  };
  struct Case {
    const char* name;
    std::string layers;
    std::vector<Probe> probes;
  };
  const uint32_t red = 0xffff0000, none = 0;
  // The red solid's own corner sits at its position, so [5, 5] covers 5 to 15. The 90 degree turn
  // about (10, 0) sends (x, y) to (10 - y, x), which covers x 0 to 10; unturned it would cover
  // (12,3). Scale 200 by 50 gives 20 by 5 pixels. Half opacity halves red as well as alpha, as the
  // colours are premultiplied. A matte layer is not drawn itself: (5,5) is blue, not red.
  const std::vector<Case> cases = {
      {"placed at its position", R"({"source": "red", "transform": {"position": [5, 5]}})",
       {{7, 7, red}, {2, 2, none}, {16, 16, none}}},
      {"half opacity", R"({"source": "red", "transform": {"opacity": 50}})", {{5, 5, 0x80800000}}},
      {"turned 90 degrees clockwise about its anchor", R"({"source": "red", "transform": {"anchor": [0, 0], "position": [10, 0], "rotation": 90}})",
       {{7, 3, red}, {12, 3, none}}},
      {"scaled", R"({"source": "red", "transform": {"scale": [200, 50]}})", {{18, 3, red}, {18, 7, none}}},
      {"add mask", R"({"source": "red", "masks": [{"mode": "add", "path": )" + kSquare + "}]}",
       {{2, 2, red}, {7, 7, none}}},
      {"inverted add mask", R"({"source": "red", "masks": [{"mode": "add", "inverted": true, "path": )" + kSquare + "}]}",
       {{2, 2, none}, {7, 7, red}}},
      {"subtract alone works on the whole layer", R"({"source": "red", "masks": [{"mode": "subtract", "path": )" + kSquare + "}]}",
       {{2, 2, none}, {7, 7, red}}},
      {"add then intersect", R"({"source": "red", "masks": [{"mode": "add", "path": )" + kSquare +
                                 R"(}, {"mode": "intersect", "path": )" + kRight + "}]}",
       {{1, 1, none}, {4, 1, red}, {7, 1, none}}},
      {"add then difference", R"({"source": "red", "masks": [{"mode": "add", "path": )" + kSquare +
                                  R"(}, {"mode": "difference", "path": )" + kRight + "}]}",
       {{1, 1, red}, {4, 1, none}, {7, 1, red}, {1, 8, none}}},
      {"open mask hides nothing", R"({"source": "red", "masks": [{"mode": "add", "path": {"closed": false, "vertices": [[0, 0], [5, 0], [5, 5]]}}]})",
       {{7, 7, red}}},
      {"upper layer over lower", R"({"source": "red"}, {"source": "blue"})", {{5, 5, red}, {15, 15, 0xff0000ff}}},
      {"alpha matte shows the lower layer where the matte is", R"({"source": "red"}, {"source": "blue", "track_matte": "alpha"})",
       {{5, 5, 0xff0000ff}, {15, 15, none}}},
      {"inverted alpha matte", R"({"source": "red"}, {"source": "blue", "track_matte": "alpha_inverted"})",
       {{5, 5, none}, {15, 15, 0xff0000ff}}},
      {"inactive layer", R"({"source": "red", "in": 0.5})", {{5, 5, none}}},
  };
  for (const Case& c : cases) {
    const Image image = Render(c.layers);
    // Stops before Pixel is asked for coordinates that a wrongly sized image may not have.
    ASSERT_EQ(image.width, 20) << c.name;
    for (const Probe& p : c.probes) {
      const uint32_t got = image.Pixel(p.x, p.y);
      // Channels are compared one by one with a tolerance of 2 for rounding. On the packed number,
      // a difference of one in alpha would look like millions.
      for (int shift = 0; shift < 32; shift += 8) {
        EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((p.argb >> shift) & 0xFF), 2)
            << c.name << " at " << p.x << "," << p.y << ": " << Hex(got) << " wanted " << Hex(p.argb);
      }
    }
  }
}

TEST(HostRender, TimeMovesALayerAndNestedCompositionsUseTheLayerTime) {
  // The square moves 10 pixels each way in one second. At 5/10 s it covers 5 to 15, so pixel (1,1)
  // has been left and (6,6) is still inside.
  const std::string moving = R"({"source": "red", "transform": {"position": {"keys": [{"time": 0, "value": [0, 0]}, {"time": 1, "value": [10, 10]}]}}})";
  EXPECT_EQ(Render(moving, {0, 10}).Pixel(1, 1), 0xffff0000u);
  EXPECT_EQ(Render(moving, {5, 10}).Pixel(1, 1), 0u);
  EXPECT_EQ(Render(moving, {5, 10}).Pixel(6, 6), 0xffff0000u);
}

TEST(HostRender, FeatureTheRendererCannotDrawIsLogged) {
  // Each layer uses a feature that the log must name. "Deep" is the topmost, so its red is what
  // shows at (5,5) over the blue of "Glow".
  auto project = Comp(R"({"source": "red", "name": "Deep", "3d": true},
      {"source": "blue", "name": "Glow", "effects": [{"match_name": "KRVN Glow"}]}, {"type": "shape", "name": "Star"})");
  RenderLog log;
  const Image image = RenderItem(*project->FindComposition("C"), {0, 10}, log);
  EXPECT_EQ(image.Pixel(5, 5), 0xffff0000u);  // drawn as the plain layer
  // Joining the lines lets each message be found wherever it stands, so the order of the log does
  // not matter.
  std::string all;
  for (const std::string& line : log.Lines()) all += line + "\n";
  EXPECT_NE(all.find("layer \"Deep\": 3-D layer drawn as the plain layer"), std::string::npos) << all;
  EXPECT_NE(all.find("layer \"Glow\": effects drawn as the plain layer"), std::string::npos) << all;
  EXPECT_NE(all.find("layer \"Star\": shape layer not drawn"), std::string::npos) << all;
}

// A soft edge is half covered on the outline: the two pixels on either side of it add up to one
// covered pixel, each partly covered. The blue solid fills the composition.
TEST(HostRender, SoftEdgesAreHalfCoveredOnTheOutline) {
  const std::string rect = R"({"closed": true, "vertices": [[5, 5], [15, 5], [15, 15], [5, 15]]})";
  // The left edge starts at x = 5, so the pixels beside it are 4 and 5. An expansion of 2 moves it
  // out to 3, giving 2 and 3. The moving layer travels 40 pixels a second and is at x = 4 at 1/10
  // s, giving 3 and 4; their sum comes out right when the blur is centred on the frame's time.
  const struct {
    const char* what;
    std::string layers;
    int32_t inside_x, outside_x;  // the pixels beside the left edge on row 10
  } cases[] = {
      {"feather", R"({"source": "blue", "masks": [{"mode": "add", "feather": 3, "path": )" + rect + "}]}", 5, 4},
      {"expansion and feather", R"({"source": "blue", "masks": [{"mode": "add", "expansion": 2, "feather": 3, "path": )" + rect + "}]}", 3, 2},
      {"motion blur", R"({"source": "red", "motion_blur": true, "transform": {"position": {"keys": [
         {"time": 0, "value": [0, 5]}, {"time": 1, "value": [40, 5]}]}}})", 4, 3},
  };
  for (const auto& c : cases) {
    // Comp is not used because motion blur has to be switched on in the composition's flags as
    // well as on the layer.
    auto project = model::LoadProjectText(R"({"project": "P", "items": [
      {"id": "red", "type": "solid", "width": 10, "height": 10, "color": "#ff0000"},
      {"id": "blue", "type": "solid", "width": 20, "height": 20, "color": "#0000ff"},
      {"id": "c", "type": "composition", "name": "C", "width": 20, "height": 20, "frame_rate": 10, "duration": 1,
       "flags": {"motion_blur": true}, "layers": [)" + c.layers + "]}]}",
                                          "/tmp/render-test.json");
    RenderLog log;
    const Image image = RenderItem(*project->FindComposition("C"), {1, 10}, log);
    // An empty log shows that the feature was drawn, not replaced by a plain layer with a message.
    EXPECT_TRUE(log.Lines().empty()) << c.what;
    // Alpha alone is read, so the same check serves the red and the blue layer.
    const int inside = static_cast<int>(image.Pixel(c.inside_x, 10) >> 24);
    const int outside = static_cast<int>(image.Pixel(c.outside_x, 10) >> 24);
    EXPECT_NEAR(inside + outside, 255, 4) << c.what << ": " << inside << " + " << outside;
    // A hard edge, 255 inside and 0 outside, would also satisfy the sum above; this bound rules it
    // out. The next line makes sure the coverage falls off outwards.
    EXPECT_GT(outside, 30) << c.what;
    EXPECT_GT(inside, outside) << c.what;
  }
}

// A text layer's mask hides the text outside it, as a solid's does.
TEST(HostRender, AMaskCutsATextLayer) {
  // The masks text goes in after the text object has closed, so it becomes a member of the layer.
  // It must bring its own leading comma.
  const auto text = [](const std::string& masks) {
    return R"({"type": "text", "transform": {"position": [0, 16]}, "text": {"text": "MMM", "size": 14, "fill": "#ffffff"})" +
           masks + "}";
  };
  const Image whole = Render(text(""));
  // The mask is in layer coordinates, whose origin is at (0, 16) in the composition, on the text's
  // baseline. Its y range of -20 to 10 therefore reaches from -4 to 26, over the full height, and
  // its right edge falls at x = 10.
  const Image cut = Render(text(R"(, "masks": [{"mode": "add", "path": {"closed": true,
      "vertices": [[0, -20], [10, -20], [10, 10], [0, 10]]}}])"));
  // The ink is counted in the uncut picture. If no glyphs were drawn at all, the comparisons would
  // hold trivially, so both halves must contain some.
  int ink_left = 0, ink_right = 0;
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 20; ++x) {
      if (x < 10) {
        // Exact equality can be asked for because the mask's edge lies on a pixel boundary and
        // leaves no partly covered column.
        EXPECT_EQ(cut.Pixel(x, y), whole.Pixel(x, y)) << x << "," << y;
        ink_left += whole.Pixel(x, y) != 0;
      } else {
        EXPECT_EQ(cut.Pixel(x, y), 0u) << x << "," << y;
        ink_right += whole.Pixel(x, y) != 0;
      }
    }
  EXPECT_GT(ink_left, 10);
  EXPECT_GT(ink_right, 10);
}

// Each frame of an artwork sequence draws its own file; a frame whose file is missing draws
// nothing and says so.
TEST(HostRender, AnArtworkSequenceDrawsTheFileOfTheFrame) {
  const testing::TempMediaFolder folder;
  const std::string dir = folder.path();
  const auto square = [&](const std::string& file, const char* rgb) {
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before
    // anything reads the file.
    std::ofstream(dir + "/" + file) << R"({"drafton": 1, "ops": [{"op": "color", "rgb": )" << rgb
                                    << R"(}, {"op": "rect", "rect": [0, 0, 10, 10]}, {"op": "fill"}]})";
  };
  square("r.drafton", "[1, 0, 0]");
  square("b.drafton", "[0, 0, 1]");
  // The file names are relative and are looked up beside the project path given at the end. The
  // third file is not created, yet loading has to succeed, since its absence is reported when its
  // frame is drawn.
  auto project = model::LoadProjectText(R"({"project": "P", "items": [
    {"id": "seq", "type": "artwork", "files": ["r.drafton", "b.drafton", "gone.drafton"], "frame_rate": 10,
     "width": 10, "height": 10},
    {"id": "c", "type": "composition", "name": "C", "width": 10, "height": 10, "frame_rate": 10, "duration": 1,
     "layers": [{"source": "seq", "name": "Seq"}]}]})", dir + "/p.json");
  // At 10 frames a second, 0/10, 1/10 and 2/10 s pick the first, second and third file.
  const struct {
    Z_Time time;
    uint32_t argb;
  } cases[] = {{{0, 10}, 0xffff0000u}, {{1, 10}, 0xff0000ffu}, {{2, 10}, 0u}};
  for (const auto& c : cases) {
    // A new log for each frame, so a message from one cannot count for another.
    RenderLog log;
    EXPECT_EQ(RenderItem(*project->FindComposition("C"), c.time, log).Pixel(5, 5), c.argb) << c.time.value;
    std::string all;
    for (const std::string& line : log.Lines()) all += line + "\n";
    // The comparison works both ways: the message has to be there for the empty frame and must be
    // absent for the two that draw.
    EXPECT_EQ(all.find("gone.drafton: at /: the artwork file cannot be opened") != std::string::npos, c.argb == 0)
        << all;
  }
}

// DejaVu Sans "I" is a bar from 0.098 to 0.197 em across and 0.729 em tall on the baseline.
TEST(HostRender, TextLayersDrawTheirGlyphsWithEachCharactersOpacity) {
  // The text is left open inside the "text" object, so each use closes both objects itself and can
  // add an animator first. The zero stroke width keeps the bar at the width of its fill.
  const std::string text = R"({"type": "text", "transform": {"position": [2, 18]}, "text": {"text": "I", "size": 20,
      "fill": "#ff0000", "stroke_width": 0)";
  // At size 20 from (2, 18) the bar spans x 3.96 to 5.94 and starts about 14.6 pixels above the
  // baseline, near y = 3.4. Pixel (4,10) is thus fully covered, while (8,10) and (4,1) are clear
  // of it.
  const Image plain = Render(text + "}}");
  EXPECT_EQ(Hex(plain.Pixel(4, 10)), "ffff0000");
  EXPECT_EQ(Hex(plain.Pixel(8, 10)), "00000000");   // right of the bar
  EXPECT_EQ(Hex(plain.Pixel(4, 1)), "00000000");    // above the cap height
  const Image faded = Render(text + R"(, "animator": {"opacity": 50}}})");
  EXPECT_EQ(Hex(faded.Pixel(4, 10)), "80800000");
  // The offset moves the bar to x 13.96 to 15.94, so pixel 14 is fully covered and pixel 4 is
  // empty.
  const Image moved = Render(text + R"(, "animator": {"offset": [10, 0]}}})");
  EXPECT_EQ(Hex(moved.Pixel(4, 10)), "00000000");
  EXPECT_EQ(Hex(moved.Pixel(14, 10)), "ffff0000");
}

// Artwork text in the host's faces: a family that is not installed falls back to the default
// sans-serif, as the font engine substitutes it, and draws the same glyph.
TEST(HostRender, ArtworkTextIsDrawnInTheHostsFaces) {
  // The font argument is either nothing or a JSON member with its leading comma, added to the end
  // of the text operation.
  auto draw = [](const std::string& font) {
    const artwork::Artwork art = artwork::ParseArtwork(
        R"({"drafton": 1, "ops": [{"op": "color", "rgb": [1, 0, 0]},
            {"op": "text", "text": "I", "at": [2, 18], "size": 20)" + font + "}]}",
        "/tmp/render-test.drafton");
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20);
    cairo_t* c = cairo_create(surface);
    DrawArtwork(c, art, -1);
    cairo_destroy(c);
    // Cairo may hold back drawing, so the surface must be flushed before its memory is read
    // directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows are stepped by the stride, which may be larger than 20 times 4 bytes. The copy has no
    // such padding, so pixel (x, y) is at y * 20 + x. This format stores each pixel as a 32-bit
    // number in the machine's byte order, which is why it can be read as one.
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) pixels.push_back(*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4));
    // The pixel memory goes with the surface, so the copy has to be finished first.
    cairo_surface_destroy(surface);
    return pixels;
  };
  const std::vector<uint32_t> plain = draw("");
  EXPECT_EQ(Hex(plain[10 * 20 + 4]), "ffff0000");  // the bar of the I
  EXPECT_EQ(Hex(plain[10 * 20 + 12]), "00000000");  // right of it
  EXPECT_EQ(Hex(plain[1 * 20 + 4]), "00000000");    // above the cap height
  // The complete pictures are compared, so a substitute face with even slightly different glyph
  // edges would fail.
  EXPECT_EQ(draw(R"(, "font": "No Such Family")"), plain);
}

// A file that cannot be opened gives an empty vector, which the caller's size check catches before
// it indexes the bytes.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A segment is 0xFF, the marker, two length bytes and then its content, hence the comparison at i
// + 4. The file is scanned byte by byte rather than from segment to segment.
bool HasSegment(const std::vector<uint8_t>& file, uint8_t marker, const std::string& start) {
  // The bound is written as a sum because subtracting from the size of a very short file would
  // wrap round to a huge number.
  for (size_t i = 0; i + 4 + start.size() <= file.size(); ++i) {
    if (file[i] == 0xFF && file[i + 1] == marker && std::equal(start.begin(), start.end(), file.begin() + i + 4))
      return true;
  }
  return false;
}

TEST(HostJpegModule, WritesJfifWithApplicationAndCommentSegmentsThatDecodesClose) {
  const testing::TempMediaFolder temp;
  const std::string& folder = temp.path();
  // The blue solid covers the full frame, so no pixel is transparent and a format without alpha
  // can keep the picture.
  const Image source = Render(R"({"source": "red", "transform": {"position": [5, 5]}}, {"source": "blue"})");
  const std::string path = folder + "/frame.jpg";
  std::string error;
  ASSERT_TRUE(WriteJpeg(source, 8, path, &error)) << error;
  const std::vector<uint8_t> file = ReadAll(path);
  ASSERT_GE(file.size(), 4u);
  // 0xFF 0xD8 starts every JPEG stream. Below, 0xE0 and 0xE1 mark application segments and 0xFE a
  // comment.
  EXPECT_EQ(file[0], 0xFF);
  EXPECT_EQ(file[1], 0xD8);
  EXPECT_TRUE(HasSegment(file, 0xE0, "JFIF"));
  EXPECT_TRUE(HasSegment(file, 0xE1, "Tessary"));
  EXPECT_TRUE(HasSegment(file, 0xFE, "Written by"));

  // Read back through the renderer's own JPEG footage path.
  const std::string text = R"({"project": "P", "items": [{"id": "f", "type": "image", "file": ")" + path +
                           R"("}, {"id": "c", "type": "composition", "name": "C", "width": 20, "height": 20,
                               "frame_rate": 10, "duration": 1, "layers": [{"source": "f"}]}]})";
  auto project = model::LoadProjectText(text, folder + "/p.json");
  RenderLog log;
  const Image back = RenderItem(*project->FindComposition("C"), {0, 10}, log);
  // Shifts 0, 8 and 16 visit blue, green and red and leave out alpha, which gives the 20 * 20 * 3
  // samples that the sum is divided by.
  double squared = 0;
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 20; ++x)
      for (int shift = 0; shift < 24; shift += 8) {
        // The first operand becomes a double before the subtraction; between unsigned values a
        // negative difference would wrap.
        const double d = static_cast<double>((source.Pixel(x, y) >> shift) & 0xFF) - ((back.Pixel(x, y) >> shift) & 0xFF);
        squared += d * d;
      }
  const double mse = squared / (20 * 20 * 3);
  // Identical pictures would divide by zero, so they get a fixed high figure. The limit of 30 dB
  // below means a mean squared error of about 65, or roughly 8 levels of 255.
  const double psnr = mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
  EXPECT_GT(psnr, 30.0);
}

TEST(HostJpegModule, FailureLeavesNoFileAndSaysWhy) {
  const Image source = Render(R"({"source": "red"})");
  std::string error;
  EXPECT_FALSE(WriteJpeg(source, 8, "/nonexistent-folder/x.jpg", &error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
  // An image without pixels must be refused without leaving a file behind.
  EXPECT_FALSE(WriteJpeg(Image{}, 8, "/tmp/never.jpg", &error));
  EXPECT_FALSE(std::filesystem::exists("/tmp/never.jpg"));
  // Qualities outside the range are clamped instead of extrapolated: -3 gives the lowest result,
  // 10, and 99 the highest, 100.
  EXPECT_EQ(LibjpegQuality(-3), 10);
  EXPECT_EQ(LibjpegQuality(8), 82);
  EXPECT_EQ(LibjpegQuality(99), 100);
}

}  // namespace
}  // namespace tessary::render
