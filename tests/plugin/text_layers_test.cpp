// Text layers through the plug-in in the host: one shape and one object per renderable character,
// characters that appear later, per-character opacity, stroke and the checks of what a movie
// cannot show.
#include <algorithm>

#include "tests/plugin/support/plugin_fixture.h"
#include "tests/plugin/support/swf_placements.h"
#include "tests/plugin/support/swf_tags.h"

namespace pelagon::testing {
namespace {

// Anything defined, placed, moved or removed (the last frame holds the Stop action too).
bool ChangesDisplay(const std::vector<const SwfTagBody*>& frame) {
  return CountIn(frame, 32) + CountIn(frame, 26) + CountIn(frame, 5) > 0;
}

class TextLayerExport : public PluginTest {
 protected:
  // Exports a one-second work area (4 frames) of the one text layer given by its document.
  SwfFileInfo Export(const std::string& document, const std::string& name = "text.swf",
                     const moxlyt::UserScript& user = OkUser()) {
    LoadProject(ProjectJson(1, R"([{"name": "T", "type": "text", "transform": {"position": [4, 30]},
                                    "text": )" + document + "}]"));
    if (!plugin_) {
      EXPECT_EQ(StartPlugin(), 0);
    }
    EXPECT_EQ(RunExport(name, user).result, 0);
    return ReadSwf(File(name));
  }
  static moxlyt::UserScript Rasterize() {
    moxlyt::UserScript s = OkUser();
    moxlyt::UserStep step;
    step.kind = moxlyt::UserStep::kChoosePopupIndex;
    step.identifier = "unsupportedFeaturesPopup";
    step.index = 0;
    s.steps.insert(s.steps.begin(), step);
    return s;
  }
};

TEST_F(TextLayerExport, EveryRenderableCharacterIsOneShapeAndObjectDefinedOnce) {
  const SwfFileInfo swf = Export(R"({"text": "hello world", "size": 12})");
  ASSERT_TRUE(swf.valid);
  const auto frames = Frames(swf);
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(CountIn(frames[0], 32), 10);  // the blank has no item
  const std::vector<Placement> placed = PlacementsOf(frames[0]);
  ASSERT_EQ(placed.size(), 10u);
  // Depth 1 is the layer's group depth; the characters follow bottom-up, each moved to its pen
  // position, left to right.
  for (size_t i = 0; i < placed.size(); ++i) {
    EXPECT_EQ(placed[i].depth, static_cast<int>(i) + 2);
    EXPECT_FALSE(placed[i].move);
    if (i > 0) {
      EXPECT_GT(placed[i].translate_x, placed[i - 1].translate_x) << i;
    }
    EXPECT_EQ(placed[i].translate_y, 30 * 20) << i;
  }
  EXPECT_EQ(placed[0].translate_x, 4 * 20);
  for (size_t f = 1; f < frames.size(); ++f) EXPECT_FALSE(ChangesDisplay(frames[f])) << f;
}

TEST_F(TextLayerExport, CharactersThatAppearLaterHaveItemsFromTheStartAndShowWhenTheyExist) {
  const SwfFileInfo swf =
      Export(R"({"keys": [{"time": 0, "value": "abcde"}, {"time": 0.5, "value": "abcdefghijkl"}]})");
  ASSERT_TRUE(swf.valid);
  const auto frames = Frames(swf);
  ASSERT_EQ(frames.size(), 4u);
  const std::vector<Placement> first = PlacementsOf(frames[0]);
  ASSERT_EQ(first.size(), 12u);
  for (size_t i = 0; i < first.size(); ++i)
    EXPECT_EQ(first[i].alpha_multiplier, i < 5 ? 256 : 0) << i;  // no character yet: invisible
  EXPECT_FALSE(ChangesDisplay(frames[1]));
  // At 0.5 s the seven new characters get their glyphs: redefined, removed and placed again.
  EXPECT_EQ(CountIn(frames[2], 32), 7);
  EXPECT_EQ(CountIn(frames[2], 5), 7);
  const std::vector<Placement> shown = PlacementsOf(frames[2]);
  ASSERT_EQ(shown.size(), 7u);
  for (const Placement& p : shown) {
    EXPECT_GE(p.depth, 7);
    EXPECT_EQ(p.alpha_multiplier, 256);
  }
  EXPECT_FALSE(ChangesDisplay(frames[3]));
}

TEST_F(TextLayerExport, PerCharacterOpacityAndTransformsBecomeEachObjectsPlacement) {
  const SwfFileInfo swf = Export(R"({"text": "abc", "animator": {"range": [1, 2], "opacity": 50, "scale": 200}})");
  ASSERT_TRUE(swf.valid);
  const std::vector<Placement> placed = PlacementsOf(Frames(swf)[0]);
  ASSERT_EQ(placed.size(), 3u);
  EXPECT_EQ(placed[0].alpha_multiplier, 256);
  EXPECT_EQ(placed[1].alpha_multiplier, 128);
  EXPECT_EQ(placed[2].alpha_multiplier, 256);
  EXPECT_FALSE(placed[0].has_scale);
  EXPECT_TRUE(placed[1].has_scale);
  EXPECT_DOUBLE_EQ(placed[1].scale_x, 2.0);
}

TEST_F(TextLayerExport, StrokedTextDrawsItsLineOverItsFillAndUnstrokedTextHasNoLine) {
  const SwfFileInfo stroked = Export(R"({"text": "ab", "fill": "#ffcc00", "stroke": "#ff0000", "stroke_width": 2})");
  ASSERT_TRUE(stroked.valid);
  int shapes = 0;
  for (const SwfTagBody& tag : stroked.tags) {
    if (tag.code != 32) continue;
    const ShapeStyles s = ReadShapeStyles(tag.body);
    ASSERT_EQ(s.fills.size(), 1u);
    EXPECT_EQ(s.fills[0], 0xffcc00ffu);
    // One fill and one line on the same edges: a player draws a shape's lines over its fills.
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.lines[0].width, 40);
    EXPECT_EQ(s.lines[0].rgba, 0xff0000ffu);
    ++shapes;
  }
  EXPECT_EQ(shapes, 2);
  const SwfFileInfo plain = Export(R"({"text": "ab", "stroke_width": 0})", "plain.swf");
  for (const SwfTagBody& tag : plain.tags)
    if (tag.code == 32) {
      EXPECT_TRUE(ReadShapeStyles(tag.body).lines.empty());
    }
}

TEST_F(TextLayerExport, FillOverStrokeAndBlurAreReportedOncePerLayerAndRasteriseTheFrame) {
  const SwfFileInfo swf = Export(R"({"text": "abc", "stroke_width": 1, "stroke_over_fill": false,
                                     "animator": {"blur": [2, 2]}})",
                                 "fx.swf", Rasterize());
  ASSERT_TRUE(swf.valid);
  const auto frames = Frames(swf);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(CountIn(frames[0], 35) + CountIn(frames[0], 21), 1);  // the whole frame as a bitmap
  EXPECT_EQ(CountIn(frames[0], 32), 1);
  const std::string report = Read("fxR.htm");
  const auto count = [&](const std::string& what) {
    int n = 0;
    for (size_t at = report.find(what); at != std::string::npos; at = report.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("unsupported Text Layer option: Fill Over Stroke"), 4);  // one per frame
  EXPECT_EQ(count("unsupported Text Layer option: Blur"), 4);
}

TEST_F(TextLayerExport, ALayerThatStartsLaterCountsItsCharactersAtItsOwnTimes) {
  // The longer text's key stands at layer time 0.5: composition time 0.75 for a layer that starts
  // at 0.25 (inside the one-second work area), 1.1 for one that starts at 0.6 (past it).
  const std::string keys = R"({"keys": [{"time": 0, "value": "ab"}, {"time": 0.5, "value": "abcdef"}]})";
  for (const auto& [start, items] : {std::pair{"0.25", 6u}, std::pair{"0.6", 2u}}) {
    LoadProject(ProjectJson(1, std::string(R"([{"type": "text", "start": )") + start + R"(, "text": )" + keys + "}]"));
    if (!plugin_) {
      ASSERT_EQ(StartPlugin(), 0);
    }
    ASSERT_EQ(RunExport("late.swf").result, 0);
    EXPECT_EQ(PlacementsOf(Frames(ReadSwf(File("late.swf")))[0]).size(), items) << start;
  }
}

TEST_F(TextLayerExport, AnInvisibleFillGivesNoFillButTheStrokeStays) {
  const SwfFileInfo swf = Export(R"({"text": "a", "fill_alpha": 0, "stroke": "#00ff00", "stroke_width": 1})");
  int shapes = 0;
  for (const SwfTagBody& tag : swf.tags) {
    if (tag.code != 32) continue;
    const ShapeStyles s = ReadShapeStyles(tag.body);
    EXPECT_TRUE(s.fills.empty());
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.lines[0].rgba, 0x00ff00ffu);
    EXPECT_GT(s.xmax - s.xmin, 100);  // the glyph's outline is there
    ++shapes;
  }
  EXPECT_EQ(shapes, 1);
}

TEST_F(TextLayerExport, AMaskOnATextLayerIsReportedAndGivenBackOnce) {
  LoadProject(ProjectJson(0.5, R"([{"name": "T", "type": "text", "text": "ab", "masks": [{"mode": "add",
      "path": {"closed": true, "vertices": [[0, 0], [8, 0], [8, 8], [0, 8]]}}]}])"));
  ASSERT_EQ(StartPlugin(), 0);
  ASSERT_EQ(RunExport("masked.swf").result, 0);
  EXPECT_NE(Read("maskedR.htm").find("rendered masks on a text layer."), std::string::npos);
}

}  // namespace
}  // namespace pelagon::testing
