// The host's path-text, waveform and spectrum effects through the plug-in in the host: glyph
// outlines from the font engine against FreeType's own, the size and scale of fill-only and
// stroked text, the one-time handshake message, and one movie clip per frame of a waveform.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <cmath>

#include "platform/broker/tl_stand_in.h"
#include "tests/plugin/support/plugin_fixture.h"
#include "tests/plugin/support/swf_placements.h"
#include "tests/plugin/support/swf_tags.h"

namespace pelagon::testing {
namespace {

// FreeType's exact box of a glyph of DejaVu Sans at size pixels, y down, in twips.
struct Box {
  double xmin, xmax, ymin, ymax;
};
Box GlyphBox(char32_t code, double size) {
  char path[4096];
  EXPECT_TRUE(TLStandInFindFontFile("DejaVu Sans", "", path, sizeof path));
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  EXPECT_EQ(FT_Init_FreeType(&library), 0);
  EXPECT_EQ(FT_New_Face(library, path, 0, &face), 0);
  EXPECT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
  FT_BBox box{};
  FT_Outline_Get_BBox(&face->glyph->outline, &box);
  const double k = size / face->units_per_EM * 20;
  const Box out{box.xMin * k, box.xMax * k, -box.yMax * k, -box.yMin * k};
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return out;
}

class PathTextExport : public PluginTest {
 protected:
  SwfFileInfo Export(const std::string& effect_params, const std::string& match = "KRVN Path Text",
                     const std::string& name = "path.swf", const std::string& extra_layers = "") {
    std::string project = ProjectJson(1, R"([{"name": "P", "source": "red", "effects": [{"match_name": ")" + match +
                                             R"(", "name": "Path Text", "params": )" + effect_params + "}]}" +
                                             extra_layers + "]");
    // A sound footage item for the audio effects.
    project.replace(project.find(R"({"id": "c")"), 0,
                    R"({"id": "tone", "type": "sound", "file": ")" PELAGON_SOURCE_DIR R"(/examples/demo/assets/chord.wav"},
    )");
    LoadProject(project);
    if (!plugin_) {
      EXPECT_EQ(StartPlugin(), 0);
    }
    result_ = RunExport(name).result;
    return ReadSwf(File(name));
  }
  std::vector<const SwfTagBody*> Shapes(const SwfFileInfo& swf) {
    std::vector<const SwfTagBody*> out;
    for (const SwfTagBody& tag : swf.tags)
      if (tag.code == 32) out.push_back(&tag);
    return out;
  }
  QXErr result_ = 0;
};

// "H" and "I" are drawn with straight lines only, so their shapes' bounds are exact.
TEST_F(PathTextExport, FillOnlyCharactersAreOutlinedAtSize100AndScaledToTheirSize) {
  const SwfFileInfo swf = Export(R"({"text": "HI", "size": 24, "mode": "fill", "fill": "#00ff00", "fill_alpha": 0,
                                    "path": [[10, 30], [300, 30]]})");
  ASSERT_EQ(result_, 0);
  ASSERT_TRUE(swf.valid);
  const auto shapes = Shapes(swf);
  ASSERT_EQ(shapes.size(), 3u);  // the characters, then the group's clipping shape
  const char32_t codes[2] = {U'H', U'I'};
  for (int i = 0; i < 2; ++i) {
    const ShapeStyles s = ReadShapeStyles(shapes[i]->body);
    const Box box = GlyphBox(codes[i], 100);
    EXPECT_NEAR(s.xmin, box.xmin, 1) << i;
    EXPECT_NEAR(s.xmax, box.xmax, 1) << i;
    EXPECT_NEAR(s.ymin, box.ymin, 1) << i;
    EXPECT_NEAR(s.ymax, box.ymax, 1) << i;
    ASSERT_EQ(s.fills.size(), 1u);
    EXPECT_EQ(s.fills[0], 0x00ff00ffu);  // an alpha byte of 0 is taken as opaque
    EXPECT_TRUE(s.lines.empty());
  }
  const std::vector<Placement> placed = PlacementsOf(Frames(swf)[0]);
  ASSERT_EQ(placed.size(), 3u);
  EXPECT_EQ(placed[2].clip_depth, 3);  // the group end clips both characters
  EXPECT_NEAR(placed[0].scale_x, 0.24, 1e-4);
  EXPECT_NEAR(placed[0].scale_y, 0.24, 1e-4);
  EXPECT_EQ(placed[0].translate_x, 200);
  EXPECT_EQ(placed[0].translate_y, 600);
  EXPECT_GT(placed[1].translate_x, placed[0].translate_x);
}

TEST_F(PathTextExport, StrokedCharactersAreOutlinedAtTheirSizeWithTheStrokeUnscaled) {
  const SwfFileInfo swf = Export(R"({"text": "I", "size": 24, "mode": "stroke", "stroke": "#0000ff", "stroke_width": 2,
                                    "path": [[10, 30], [300, 30]]})");
  ASSERT_EQ(result_, 0);
  const auto shapes = Shapes(swf);
  ASSERT_EQ(shapes.size(), 2u);
  const ShapeStyles s = ReadShapeStyles(shapes[0]->body);
  EXPECT_TRUE(s.fills.empty());
  ASSERT_EQ(s.lines.size(), 1u);
  EXPECT_EQ(s.lines[0].width, 40);
  EXPECT_EQ(s.lines[0].rgba, 0x0000ffffu);
  const Box box = GlyphBox(U'I', 24);
  EXPECT_NEAR(s.xmax - s.xmin, box.xmax - box.xmin + 40, 2);  // the glyph and the line's width
  const std::vector<Placement> placed = PlacementsOf(Frames(swf)[0]);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_FALSE(placed[0].has_scale);
}

TEST_F(PathTextExport, ACodeTheFontDoesNotMapDrawsNothingAndTheExportGoesOn) {
  const SwfFileInfo swf = Export(R"({"text": "\u0001A", "size": 24})");
  ASSERT_EQ(result_, 0);
  const auto shapes = Shapes(swf);
  ASSERT_EQ(shapes.size(), 3u);
  EXPECT_TRUE(ReadShapeStyles(shapes[0]->body).fills.empty());
  EXPECT_EQ(ReadShapeStyles(shapes[1]->body).fills.size(), 1u);
}

TEST_F(PathTextExport, ARefusedHandshakeIsReportedOncePerPluginLifeAndTheLayerIsDrawnPlainly) {
  for (const char* name : {"a.swf", "b.swf"}) {
    const SwfFileInfo swf = Export(R"({"text": "HI", "handshake": 0})", "KRVN Path Text", name);
    ASSERT_EQ(result_, 0);
    const auto shapes = Shapes(swf);
    ASSERT_EQ(shapes.size(), 1u);  // the solid itself
    ASSERT_EQ(ReadShapeStyles(shapes[0]->body).fills.size(), 1u);
    EXPECT_EQ(ReadShapeStyles(shapes[0]->body).fills[0], 0xff0000ffu);
  }
  int shown = 0;
  for (const std::string& m : tessary::Messages()) shown += m.find("Path Text export disabled due to version mismatch.") != std::string::npos;
  EXPECT_EQ(shown, 1);
  EXPECT_NE(Read("bR.htm").find("multiple or unsupported effects"), std::string::npos);
}

TEST_F(PathTextExport, AWaveformIsOneNewMovieClipPerFrame) {
  const SwfFileInfo swf = Export(R"({"audio_layer": "Sound", "start": [0, 24], "end": [64, 24], "points": 16,
                                    "height": 10, "color": "#00ff00", "width": 1})",
                                 "KRVN AudWave", "wave.swf", R"(, {"name": "Sound", "source": "tone"})");
  ASSERT_EQ(result_, 0);
  ASSERT_TRUE(swf.valid);
  const auto frames = Frames(swf);
  ASSERT_EQ(frames.size(), 4u);
  for (size_t f = 0; f < frames.size(); ++f) {
    EXPECT_EQ(CountIn(frames[f], 39), 1) << f;
    EXPECT_EQ(CountIn(frames[f], 32), 1) << f;
    EXPECT_EQ(CountIn(frames[f], 5), f == 0 ? 0 : 1) << f;  // the previous frame's clip goes
    const std::vector<Placement> placed = PlacementsOf(frames[f]);
    ASSERT_EQ(placed.size(), 1u) << f;
    EXPECT_EQ(placed[0].depth, 1);
  }
  // A single-coloured waveform costs one line style.
  for (const auto* shape : Shapes(swf)) EXPECT_EQ(ReadShapeStyles(shape->body).lines.size(), 1u);
}

TEST_F(PathTextExport, AWaveformThatFailsWhileItsClipIsBuiltEndsTheExportWithoutAFile) {
  Export(R"({"audio_layer": "Missing"})", "KRVN AudWave", "fail.swf");
  EXPECT_NE(result_, 0);
  // Neither the movie nor its report, nor any half-written file under another name.
  for (const auto& [name, contents] : tessary::testing::FolderContents(dir_.path()))
    EXPECT_TRUE(name.find(".swf") == std::string::npos && name.find(".htm") == std::string::npos) << name;
  int shown = 0;
  for (const std::string& m : tessary::Messages()) shown += m.find("no layer \"Missing\"") != std::string::npos;
  EXPECT_EQ(shown, 1);
}

}  // namespace
}  // namespace pelagon::testing
