// Drafton artwork layers through `tessary export`, every movie checked by the strict walker: a
// sprite of per-fill shapes on the layer's depth with the paints' colours, the report row and the
// host render of each feature SWF shapes cannot express, one layer chosen by its comments, and
// alpha artwork that converts once flattened, keeping the alpha of what lies over nothing; an
// artwork sequence redefined where its frame shows another file.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/support/run_program.h"
#include "tests/plugin/support/swf_tags.h"

namespace pelagon::testing {
namespace {

using tessary::testing::ProgramResult;
using tessary::testing::RunProgram;

uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8); }

// The first fill style of a DefineShape3 body as RGBA, read after the id and the bit-packed
// bounds; {-1} when the shape has no fill (a stroke).
std::vector<int> FirstFill(const std::vector<uint8_t>& body) {
  const int bits = body.at(2) >> 3;
  const size_t at = 2 + (5 + 4 * bits + 7) / 8;
  if (body.at(at) == 0) return {-1};
  EXPECT_EQ(body.at(at + 1), 0x00);  // a solid fill
  return {body.at(at + 2), body.at(at + 3), body.at(at + 4), body.at(at + 5)};
}

class ArtworkThroughTessary : public ::testing::Test {
 protected:
  // The artwork "Art" (20 x 10, its layers) above a solid, for one second at 4 frames a second.
  ProgramResult Export(const std::string& ops, const std::vector<std::string>& options, const std::string& extra = "") {
    dir_.Write("badge.drafton", R"({"drafton": 1, "ops": [)" + ops + "]}");
    dir_.Write("p.json", R"({"project": "A", "items": [
      {"id": "red", "type": "solid", "name": "Red", "width": 16, "height": 16, "color": "#ff0000"},
      {"id": "art", "type": "artwork", "name": "Badge", "file": "badge.drafton", "width": 20, "height": 10)" +
                             extra + R"(},
      {"id": "c", "type": "composition", "name": "Clip", "width": 64, "height": 48, "frame_rate": 4,
       "duration": 1, "background": "#ffffff", "layers": [
         {"name": "Art", "source": "art", "transform": {"position": [30, 20]}}, {"name": "Back", "source": "red"}]}]})");
    return Run(options);
  }
  // Exports the project p.json of the test's folder to clip.swf.
  ProgramResult Run(const std::vector<std::string>& options) {
    std::vector<std::string> args = {"export", "p.json", "-o", "clip.swf", "--prefs", dir_.File("prefs.ini"),
                                     "--quiet"};
    args.insert(args.end(), options.begin(), options.end());
    return RunProgram(TESSARY_PATH, args, {}, dir_.path());
  }
  SwfFileInfo Movie() {
    const ProgramResult walk = RunProgram(
        PELAGON_PYTHON, {std::string(PELAGON_SOURCE_DIR) + "/tests/tools/swf_walk.py", dir_.File("clip.swf")}, {},
        dir_.path());
    EXPECT_EQ(walk.exit_code, 0) << walk.out << walk.err;
    return ReadSwf(dir_.File("clip.swf"));
  }
  std::string Report() {
    std::ifstream in(dir_.File("clipR.htm"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The sprite placed in the first frame with its depth, and the shapes it places.
  static bool PlacedSprite(const SwfFileInfo& swf, uint16_t* depth, std::vector<PlacedCharacter>* inner) {
    for (const SwfTagBody& t : swf.tags)
      if (t.code == 39)
        for (const PlacedCharacter& p : CharacterPlacements(swf.tags))
          if (p.character == U16(t.body, 0)) {
            *depth = p.depth;
            *inner = CharacterPlacements(SpriteTags(t.body));
            return true;
          }
    return false;
  }
  // The top-level tags of each frame, its ShowFrame last.
  static std::vector<std::vector<SwfTagBody>> Frames(const SwfFileInfo& swf) {
    std::vector<std::vector<SwfTagBody>> frames(1);
    for (const SwfTagBody& t : swf.tags) {
      if (t.code == 0) break;
      frames.back().push_back(t);
      if (t.code == 1) frames.emplace_back();
    }
    frames.pop_back();
    return frames;
  }
  static std::vector<int> ShapeFill(const SwfFileInfo& swf, uint16_t id) {
    for (const SwfTagBody& t : swf.tags)
      if (t.code == 32 && U16(t.body, 0) == id) return FirstFill(t.body);
    return {};
  }
  tessary::testing::TempFolder dir_;
};

const char kRect[] = R"({"op": "rect", "rect": [2, 2, 8, 6]}, )";

TEST_F(ArtworkThroughTessary, ConstantFillsBecomeASpriteOfShapesWithTheirColours) {
  ASSERT_EQ(Export(std::string(R"({"op": "color", "rgb": [1, 0, 0]}, )") + kRect + R"({"op": "fill"},
                   {"op": "color", "gray": 0.5}, )" + kRect + R"({"op": "fill"},
                   {"op": "color", "cmyk": [1, 0, 0, 0]}, )" + kRect + R"({"op": "eofill"},
                   {"op": "color", "rgb": [0, 0, 1]}, )" + kRect + R"({"op": "stroke", "width": 2})",
                   {"--unsupported", "rasterize"})
                .exit_code,
            0);
  const SwfFileInfo swf = Movie();
  EXPECT_EQ(swf.Count(39), 1);  // defined once: the artwork stays as it is
  EXPECT_EQ(swf.Count(21) + swf.Count(35), 0);
  uint16_t depth = 0;
  std::vector<PlacedCharacter> inner;
  ASSERT_TRUE(PlacedSprite(swf, &depth, &inner));
  ASSERT_EQ(inner.size(), 4u);
  const std::vector<std::vector<int>> colours = {{255, 0, 0, 255}, {128, 128, 128, 255}, {0, 255, 255, 255}, {-1}};
  for (size_t i = 0; i < inner.size(); ++i) {
    EXPECT_EQ(inner[i].depth, i + 1);
    EXPECT_EQ(ShapeFill(swf, inner[i].character), colours[i]) << i;
  }
  // The solid below the artwork stands at a lower depth.
  for (const PlacedCharacter& p : CharacterPlacements(swf.tags)) EXPECT_LE(p.depth, depth);
  EXPECT_EQ(Report().find(" - set alpha"), std::string::npos);
}

struct FeatureCase {
  const char* name;
  std::string ops;
  std::vector<const char*> rows;
};

TEST_F(ArtworkThroughTessary, EachUnsupportedFeatureIsReportedAndRasterised) {
  const std::string fill = std::string(R"({"op": "color", "rgb": [0, 0, 1]}, )") + kRect + R"({"op": "fill"})";
  const std::vector<FeatureCase> cases = {
      {"constant alpha", R"({"op": "alpha", "value": 0.5}, )" + fill, {"set alpha"}},
      {"clip", std::string(kRect) + R"({"op": "clip"}, )" + fill, {"clipping path"}},
      {"gradient",
       R"({"op": "gradient", "kind": "axial", "coords": [0, 0, 20, 0], "stops": [{"offset": 0, "rgb": [1, 0, 0]},
          {"offset": 1, "rgb": [0, 0, 1]}]}, )" + std::string(kRect) + R"({"op": "fill"})",
       {"axial shading paint (gradient)", "unknown RGB color space"}},
      {"blend mode", R"({"op": "blend", "mode": "multiply"}, )" + fill, {"blending mode"}},
      {"transparency group", R"({"op": "group_begin"}, )" + fill + R"(, {"op": "group_end"})", {"transparency group"}},
      {"text", fill + R"(, {"op": "text", "text": "Hi", "at": [1, 9], "size": 8})",
       {"show text (text must be converted to outlines)"}},
  };
  for (const FeatureCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Export(c.ops, {"--unsupported", "rasterize"}).exit_code, 0);
    const SwfFileInfo swf = Movie();
    uint16_t depth = 0;
    std::vector<PlacedCharacter> inner;
    EXPECT_FALSE(PlacedSprite(swf, &depth, &inner));
    EXPECT_GE(swf.Count(21) + swf.Count(35), 1);  // the layer's host render
    const std::string report = Report();
    for (const char* row : c.rows) EXPECT_NE(report.find(std::string(" - ") + row), std::string::npos) << row;
    // Under Ignore the feature is left out and the rest converts.
    ASSERT_EQ(Export(c.ops, {"--unsupported", "ignore"}).exit_code, 0);
    EXPECT_TRUE(PlacedSprite(Movie(), &depth, &inner));
  }
}

TEST_F(ArtworkThroughTessary, TheFootagesLayerIsChosenByTheLayerComments) {
  const std::string ops = std::string(R"({"op": "layer_begin", "name": "Back"}, {"op": "color", "rgb": [1, 0, 0]}, )") +
                          kRect + R"({"op": "fill"}, {"op": "layer_end"},
    {"op": "layer_begin", "name": "Front"}, {"op": "color", "rgb": [0, 1, 0]}, )" + kRect + R"({"op": "fill"}, )" +
                          kRect + R"({"op": "stroke"}, {"op": "layer_end"},
    {"op": "layer_begin", "name": "Glass"}, {"op": "alpha", "value": 0.5}, )" + kRect + R"({"op": "fill"},
    {"op": "layer_end"})";
  ASSERT_EQ(Export(ops, {"--unsupported", "rasterize"}, R"(, "layers": 3, "layer": 1)").exit_code, 0);
  const SwfFileInfo swf = Movie();
  uint16_t depth = 0;
  std::vector<PlacedCharacter> inner;
  ASSERT_TRUE(PlacedSprite(swf, &depth, &inner));
  ASSERT_EQ(inner.size(), 2u);  // Front alone: its fill and its stroke; Glass's alpha not seen
  EXPECT_EQ(ShapeFill(swf, inner[0].character), (std::vector<int>{0, 255, 0, 255}));
  EXPECT_EQ(Report().find(" - set alpha"), std::string::npos);
}

TEST_F(ArtworkThroughTessary, AlphaArtworkConvertsOnceFlattenedKeepingItsAlphaOverNothing) {
  const std::string ops = std::string(R"({"op": "color", "rgb": [1, 1, 0]}, {"op": "alpha", "value": 0.5}, )") +
                          kRect + R"({"op": "fill"})";
  ASSERT_EQ(Export(ops, {"--unsupported", "rasterize", "--flatten"}).exit_code, 0);
  const SwfFileInfo swf = Movie();
  EXPECT_EQ(swf.Count(21) + swf.Count(35), 0);
  uint16_t depth = 0;
  std::vector<PlacedCharacter> inner;
  ASSERT_TRUE(PlacedSprite(swf, &depth, &inner));
  ASSERT_EQ(inner.size(), 1u);
  EXPECT_EQ(Report().find(" - set alpha"), std::string::npos);
  // Yellow at half alpha, so that the solid beneath shows through.
  const std::vector<int> fill = ShapeFill(swf, inner[0].character);
  ASSERT_EQ(fill.size(), 4u);
  EXPECT_EQ(fill[0], 255);
  EXPECT_EQ(fill[1], 255);
  EXPECT_EQ(fill[2], 0);
  EXPECT_NEAR(fill[3], 128, 1);
}

// Half-transparent blue over half of an opaque red, and a half-transparent green over half of a
// half-transparent yellow: once flattened, each part over paint has the stack's colour, and the
// yellow beneath the green's stack is cut away, so no transparent shape lies over another.
TEST_F(ArtworkThroughTessary, FlattenedTransparencyOverPaintTakesTheColoursOfTheStack) {
  const std::string ops = R"({"op": "color", "rgb": [1, 0, 0]}, {"op": "rect", "rect": [0, 0, 8, 4]}, {"op": "fill"},
    {"op": "alpha", "value": 0.5}, {"op": "color", "rgb": [0, 0, 1]}, {"op": "rect", "rect": [4, 0, 8, 4]}, {"op": "fill"},
    {"op": "color", "rgb": [1, 1, 0]}, {"op": "rect", "rect": [0, 6, 8, 4]}, {"op": "fill"},
    {"op": "color", "rgb": [0, 1, 0]}, {"op": "rect", "rect": [4, 6, 8, 4]}, {"op": "fill"})";
  ASSERT_EQ(Export(ops, {"--unsupported", "rasterize", "--flatten"}).exit_code, 0);
  const SwfFileInfo swf = Movie();
  EXPECT_EQ(swf.Count(21) + swf.Count(35), 0);
  uint16_t depth = 0;
  std::vector<PlacedCharacter> inner;
  ASSERT_TRUE(PlacedSprite(swf, &depth, &inner));
  std::vector<std::vector<int>> fills;
  for (const PlacedCharacter& p : inner) fills.push_back(ShapeFill(swf, p.character));
  // Red; the blue's part over nothing and its part over the red (opaque purple); the yellow
  // beside the green; the green's part over nothing and the stack of the two, 3/4 opaque.
  EXPECT_EQ(fills, (std::vector<std::vector<int>>{{255, 0, 0, 255},
                                                  {0, 0, 255, 128},
                                                  {128, 0, 128, 255},
                                                  {255, 255, 0, 128},
                                                  {0, 255, 0, 128},
                                                  {85, 255, 0, 191}}));
}

// Frames of an artwork sequence at its own rate: three drawings, a second frame on the first
// drawing's file, and a file that is not there.
TEST_F(ArtworkThroughTessary, AnArtworkSequenceIsDefinedAgainWhenItsFrameShowsAnotherFile) {
  const auto drawing = [&](const std::string& file, const std::string& color) {
    dir_.Write(file, R"({"drafton": 1, "ops": [{"op": "color", "rgb": )" + color + "}, " + kRect + R"({"op": "fill"}]})");
  };
  drawing("red.drafton", "[1, 0, 0]");
  drawing("green.drafton", "[0, 1, 0]");
  drawing("blue.drafton", "[0, 0, 1]");
  dir_.Write("p.json", R"({"project": "A", "items": [
    {"id": "art", "type": "artwork", "name": "Walk", "width": 20, "height": 10, "frame_rate": 5,
     "files": ["red.drafton", "red.drafton", "green.drafton", "gone.drafton", "blue.drafton"]},
    {"id": "c", "type": "composition", "name": "Clip", "width": 64, "height": 48, "frame_rate": 5,
     "duration": 1, "background": "#ffffff", "layers": [{"name": "Art", "source": "art"}]}]})");
  struct Shown {
    int sprites, bitmaps;
    std::vector<int> fill;  // of the sprite's shape
  };
  const std::vector<Shown> shown = {
      {1, 0, {255, 0, 0, 255}}, {0, 0, {}}, {1, 0, {0, 255, 0, 255}}, {0, 1, {}}, {1, 0, {0, 0, 255, 255}}};
  // A missing frame is the host's render under either setting, as missing footage always is.
  for (const char* mode : {"rasterize", "ignore"}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(Run({"--unsupported", mode}).exit_code, 0);
    const SwfFileInfo swf = Movie();
    const std::vector<std::vector<SwfTagBody>> frames = Frames(swf);
    ASSERT_EQ(frames.size(), shown.size());
    for (size_t f = 0; f < frames.size(); ++f) {
      SCOPED_TRACE("frame " + std::to_string(f));
      int sprites = 0, bitmaps = 0;
      for (const SwfTagBody& t : frames[f]) {
        sprites += t.code == 39;
        bitmaps += t.code == 21 || t.code == 35;
        if (t.code == 39) {
          const std::vector<PlacedCharacter> inner = CharacterPlacements(SpriteTags(t.body));
          ASSERT_EQ(inner.size(), 1u);
          EXPECT_EQ(ShapeFill(swf, inner[0].character), shown[f].fill);
        }
      }
      EXPECT_EQ(sprites, shown[f].sprites);
      EXPECT_EQ(bitmaps, shown[f].bitmaps);
    }
    // The frame on the same file defines, moves and removes nothing.
    ASSERT_EQ(frames[1].size(), 1u);
    EXPECT_EQ(frames[1][0].code, 1);
  }
}

// One sequence on two layers at different frames: each layer shows the file of its own frame,
// whatever file the other layer's frame showed just before.
TEST_F(ArtworkThroughTessary, TwoLayersOfOneSequenceEachChangeWithTheFileTheyShow) {
  const std::vector<std::string> colours = {"[1, 0, 0]", "[0, 1, 0]", "[0, 0, 1]"};
  for (size_t i = 0; i < colours.size(); ++i)
    dir_.Write("c" + std::to_string(i) + ".drafton",
               R"({"drafton": 1, "ops": [{"op": "color", "rgb": )" + colours[i] + "}, " + kRect + R"({"op": "fill"}]})");
  // A from 0 s, B from 0.2 s (showing the first file before), one file a frame.
  dir_.Write("p.json", R"({"project": "A", "items": [
    {"id": "art", "type": "artwork", "name": "Walk", "width": 20, "height": 10, "frame_rate": 5,
     "files": ["c0.drafton", "c1.drafton", "c2.drafton", "c0.drafton", "c1.drafton"]},
    {"id": "c", "type": "composition", "name": "Clip", "width": 64, "height": 48, "frame_rate": 5,
     "duration": 1, "background": "#ffffff", "layers": [
       {"name": "A", "source": "art"},
       {"name": "B", "source": "art", "start": 0.2, "transform": {"position": [30, 20]}}]}]})");
  const std::vector<int> red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, blue = {0, 0, 255, 255};
  const std::vector<std::vector<int>> shownByA = {red, green, blue, red, green};
  const std::vector<std::vector<int>> shownByB = {red, red, green, blue, red};
  ASSERT_EQ(Run({"--unsupported", "rasterize"}).exit_code, 0);
  const SwfFileInfo swf = Movie();
  std::map<uint16_t, std::vector<int>> spriteFill;
  for (const SwfTagBody& t : swf.tags)
    if (t.code == 39) {
      const std::vector<PlacedCharacter> inner = CharacterPlacements(SpriteTags(t.body));
      ASSERT_EQ(inner.size(), 1u);
      spriteFill[U16(t.body, 0)] = ShapeFill(swf, inner[0].character);
    }
  const std::vector<std::vector<SwfTagBody>> frames = Frames(swf);
  ASSERT_EQ(frames.size(), 5u);
  std::map<uint16_t, uint16_t> spriteAt;  // by depth; the layers' clipping objects are not sprites
  for (size_t f = 0; f < frames.size(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    for (const SwfTagBody& t : frames[f])
      if (t.code == 5 || t.code == 28) spriteAt.erase(U16(t.body, t.code == 5 ? 2 : 0));
    for (const PlacedCharacter& p : CharacterPlacements(frames[f]))
      if (spriteFill.count(p.character)) spriteAt[p.depth] = p.character;
    ASSERT_EQ(spriteAt.size(), 2u);
    // The list goes bottom-up: B's depth is the lower one.
    EXPECT_EQ(spriteFill[spriteAt.begin()->second], shownByB[f]) << "B";
    EXPECT_EQ(spriteFill[spriteAt.rbegin()->second], shownByA[f]) << "A";
  }
}

}  // namespace
}  // namespace pelagon::testing
