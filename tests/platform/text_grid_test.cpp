// The host's text engine as plug-ins see it: text grids (renderable characters, glyphs, pen
// positions, tracking, lines and justification, animated characters), glyph outlines handed
// over as outline values, and the keys of the text-document stream.
#include <gtest/gtest.h>

#include "platform/tessary/host/host_state.h"
#include "platform/tessary/host_control.h"
#include "platform/tessary/mod_orb_text.h"
#include "platform/tessary/model/loader.h"
#include "platform/tessary/suites/suite_tables.h"
#include "platform/tessary/text/text_engine.h"

namespace tessary {
namespace {

// Builds one-layer projects from JSON and reads the layer's text back through the plug-in
// interfaces, as character grids, glyph outlines and a document stream. Load puts a new project
// into the shared host state and returns a handle to its layer. Grid and the outline calls then
// take that handle and a time, so a project has to be loaded first. Positions are checked by the
// translation of each character's matrix, in a space where y grows downwards. TearDown clears the
// host's project so that none is left for the next test.
class TextGrid : public ::testing::Test {
 protected:
  // The text argument is the JSON value of the "text" key, so it can be a plain document or a
  // keyed one. The extra argument is spliced in right after it, inside the layer object, and
  // therefore has to begin with its own comma.
  QXGP_LayerH Load(const std::string& text, const std::string& extra = "") {
    SetProject(model::LoadProjectText(R"({"project": "P", "items": [
      {"id": "c", "type": "composition", "name": "C", "width": 100, "height": 50, "frame_rate": 10, "duration": 2,
       "layers": [{"type": "text", "text": )" + text + extra + "}]}]}",
                                      "/tmp/text_grid.json"));
    return host::LayerHandle(host::S().project->FindComposition("C")->comp->layers[0].get());
  }
  // The time defaults to 0/1, the start of the composition, which is enough for layers without
  // keys. The caller owns the grid.
  std::unique_ptr<WRD_TextGrid> Grid(QXGP_LayerH layer, Z_Time t = {0, 1}) {
    std::unique_ptr<WRD_TextGrid> grid;
    EXPECT_EQ(ORB_GetTextLayer(layer)->GetTextGrid(t, &grid), 0);
    return grid;
  }
  // Matrices act on row vectors, so the translation sits in the third row: x in mat[2][0] and y in
  // mat[2][1].
  static double PenX(const WRD_GridChar& c) { return c.GetCharAndParentTransform().mat[2][0]; }
  static double PenY(const WRD_GridChar& c) { return c.GetCharAndParentTransform().mat[2][1]; }
  void TearDown() override { SetProject(nullptr); }
};

TEST_F(TextGrid, BlanksAndLineEndsAreInTheGridButNotRenderable) {
  // In the raw string \n is a JSON escape, so the text has six characters: a, b, a space, c, a
  // line end and d.
  const auto grid = Grid(Load(R"({"text": "ab c\nd", "size": 20})"));
  ASSERT_EQ(grid->NumChars(), 6);
  EXPECT_EQ(grid->NumRenderableChars(), 4);
  const bool renderable[6] = {true, true, false, true, false, true};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(grid->GetChar(i).IsRenderable(false), renderable[i]) << i;
  // Index 2 is the space. With true it counts as renderable, with false it did not.
  EXPECT_TRUE(grid->GetChar(2).IsRenderable(true));
  EXPECT_NE(grid->GetChar(0).GetFontDictionary(), nullptr);
  EXPECT_NE(grid->GetChar(0).GetOffsetGlyphID(), 0u);
  EXPECT_NE(grid->GetChar(0).GetOffsetGlyphID(), grid->GetChar(1).GetOffsetGlyphID());
  // The first line's baseline is the origin; the next one 1.2 sizes down and back at x 0.
  EXPECT_EQ(PenX(grid->GetChar(0)), 0);
  EXPECT_GT(PenX(grid->GetChar(1)), 0);
  EXPECT_EQ(PenY(grid->GetChar(3)), 0);
  // Size 20 times 1.2 gives 24.
  EXPECT_DOUBLE_EQ(PenY(grid->GetChar(5)), 24);
  EXPECT_EQ(PenX(grid->GetChar(5)), 0);
}

// Grids taken from earlier Load calls are still read after later ones have replaced the project,
// so a grid must stay readable without the project it came from.
TEST_F(TextGrid, TrackingJustificationAndAnimatorsMoveCharacters) {
  const auto plain = Grid(Load(R"({"text": "ab", "size": 20})"));
  const auto tracked = Grid(Load(R"({"text": "ab", "size": 20, "tracking": 100})"));
  // Tracking counts thousandths of an em: 100 / 1000 * 20 = 2 units between the pens of a and b.
  EXPECT_DOUBLE_EQ(PenX(tracked->GetChar(1)) - PenX(plain->GetChar(1)), 2.0);  // 0.1 em
  const auto right = Grid(Load(R"({"text": "ab", "size": 20, "justification": "right"})"));
  const auto centred = Grid(Load(R"({"text": "ab", "size": 20, "justification": "center"})"));
  // A right-justified line ends at the origin, a centred one is halved about it; spacing stays.
  EXPECT_DOUBLE_EQ(PenX(right->GetChar(1)) - PenX(right->GetChar(0)), PenX(plain->GetChar(1)));
  // With a line of width w, the first pen is at -w when right-justified and at -w / 2 when
  // centred.
  EXPECT_DOUBLE_EQ(PenX(centred->GetChar(0)), PenX(right->GetChar(0)) / 2);
  // The b still needs its own advance before the line ends at 0, so its pen is left of the origin.
  EXPECT_LT(PenX(right->GetChar(1)), 0);
  // The range [1, 2] is half open and covers only the b. The a before it and the c after it show
  // that the animator reaches neither neighbour.
  const auto animated = Grid(Load(R"({"text": "abc", "size": 20, "animator": {"range": [1, 2], "opacity": 25,
                                      "rotation": 90, "offset": [0, -5], "blur": [1, 2]}})"));
  EXPECT_FLOAT_EQ(animated->GetChar(0).GetOpacity(), 1.0f);
  EXPECT_FLOAT_EQ(animated->GetChar(1).GetOpacity(), 0.25f);
  const G_Matrix3 turned = animated->GetChar(1).GetCharAndParentTransform();
  EXPECT_NEAR(turned.mat[0][0], 0, 1e-12);
  EXPECT_NEAR(turned.mat[0][1], 1, 1e-12);  // x turns to y: clockwise on screen
  // The baseline is at 0, so the offset alone gives -5. The rotation turns the character about its
  // pen and leaves this y as it is.
  EXPECT_DOUBLE_EQ(turned.mat[2][1], -5);
  double bx = 0, by = 0;
  animated->GetChar(1).GetBlur(&bx, &by);
  EXPECT_EQ(bx, 1);
  EXPECT_EQ(by, 2);
  // bx still holds 1 from the b, so the 0 expected next has to be written by this call.
  animated->GetChar(2).GetBlur(&bx, &by);
  EXPECT_EQ(bx, 0);
}

TEST_F(TextGrid, GlyphOutlinesAreClosedContoursGivenBackWithTheirArray) {
  const QXGP_LayerH layer = Load(R"({"text": "o l", "size": 50})");
  // Counted after Load, so that the project's own objects are in both counts and only the outlines
  // can make a difference.
  const LiveCounts before = CurrentLiveCounts();
  const QXGP_MaskOutlineSuite2* outlines = suites::MaskOutlineSuite();
  {
    // The arrays live in an inner block: their destructors have to give the outlines back before
    // the counts are compared again.
    ORB_TextShapesArray o, blank, l;
    // Character ranges are half open: 0, 1 is the "o", 1, 2 the space and 2, 3 the "l".
    ASSERT_EQ(ORB_GetTextLayer(layer)->AcquireTextOutlines({0, 1}, 0, 1, true, &o), 0);
    ASSERT_EQ(ORB_GetTextLayer(layer)->AcquireTextOutlines({0, 1}, 1, 2, true, &blank), 0);
    ASSERT_EQ(ORB_GetTextLayer(layer)->AcquireTextOutlines({0, 1}, 2, 3, true, &l), 0);
    EXPECT_EQ(o.Size(), 2);  // outside and hole
    // A blank is no error: the call succeeds and the array is empty.
    EXPECT_EQ(blank.Size(), 0);
    ASSERT_EQ(l.Size(), 1);
    // Starts at 1, so the 0 expected below must come from the call.
    uint8_t open = 1;
    ASSERT_EQ(outlines->IsMaskOutlineOpen(l[0], &open), 0);
    EXPECT_EQ(open, 0);
    int32_t segments = 0;
    ASSERT_EQ(outlines->GetMaskOutlineNumSegments(l[0], &segments), 0);
    EXPECT_EQ(segments, 4);  // the bar of an "l" is a rectangle
    // Starts on the baseline. The smallest y is the highest point, because y grows downwards.
    double top = 0;
    for (int32_t i = 0; i < segments; ++i) {
      QXGP_MaskVertex v{};
      ASSERT_EQ(outlines->GetMaskOutlineVertexInfo(l[0], i, &v), 0);
      top = std::min(top, v.y);
    }
    // The font has 2048 units to the em, so the top is at about -37.99 for size 50.
    EXPECT_NEAR(top, -50 * 1556.0 / 2048, 1e-9);  // DejaVu Sans' ascender line, y up is negative
    // The text has three characters, so an end of 4 is refused rather than cut to 3.
    EXPECT_EQ(ORB_GetTextLayer(layer)->AcquireTextOutlines({0, 1}, 2, 4, true, &l), QX_ERR_PARAMETER);
  }
  EXPECT_EQ(CurrentLiveCounts(), before);
}

// Compares exactly, without a tolerance: a shared layout has to hold the same numbers as a fresh
// one, not merely close ones.
bool SameChar(const WRD_GridChar& a, const WRD_GridChar& b) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (a.char_transform.mat[r][c] != b.char_transform.mat[r][c] ||
          a.glyph_transform.mat[r][c] != b.glyph_transform.mat[r][c])
        return false;
  for (int i = 0; i < 4; ++i)
    if (a.fill[i] != b.fill[i] || a.stroke[i] != b.stroke[i]) return false;
  return a.code == b.code && a.blank == b.blank && a.font == b.font && a.glyph == b.glyph && a.opacity == b.opacity &&
         a.stroke_width == b.stroke_width && a.stroke_over_fill == b.stroke_over_fill;
}

// The layer is laid out once per time and shared by its characters' grids, yet every grid and
// outline is what laying the document at that time out afresh gives, whichever time was asked
// before and whichever project held a layer at the same place.
TEST_F(TextGrid, SharedLayoutsFollowTheDocumentAcrossTimesAndProjects) {
  const std::string keys = R"({"keys": [{"time": 0, "value": {"text": "Hi", "size": 20}},
                                        {"time": 0.5, "value": {"text": "Hello", "size": 30, "tracking": 50}}]})";
  // The second round loads an unkeyed layer over the keyed one. A layout kept from the first
  // project would show here as the wrong text or size.
  for (const std::string& variant : {keys, std::string(R"({"text": "Ho", "size": 25})")}) {
    const QXGP_LayerH layer = Load(variant);
    const model::Layer& l = *host::FindLayer(layer);
    // Times are revisited after others were asked for, and 1/4 comes after 3/4, so a layout kept
    // for one time and handed out for another would be noticed.
    for (const Z_Time t : {Z_Time{0, 1}, Z_Time{1, 2}, Z_Time{0, 1}, Z_Time{3, 4}, Z_Time{1, 4}, Z_Time{1, 2}}) {
      const model::TextDocument document = l.text.At(t);
      // The reference is laid out straight from the document, without going through the layer.
      const std::vector<WRD_GridChar> fresh = text::LayOut(document);
      const auto grid = Grid(layer, t);
      ASSERT_EQ(grid->NumChars(), static_cast<int32_t>(fresh.size())) << document.text;
      for (int32_t i = 0; i < grid->NumChars(); ++i) {
        EXPECT_TRUE(SameChar(grid->GetChar(i), fresh[static_cast<size_t>(i)])) << document.text << " " << i;
        ORB_TextShapesArray outlines;
        ASSERT_EQ(ORB_GetTextLayer(layer)->AcquireTextOutlines(t, i, i + 1, true, &outlines), 0);
        // The expected paths come from the fresh character, so the outlines are checked
        // independently of the grid.
        const std::vector<model::MaskPath> paths = text::GlyphOutlines(document, fresh[static_cast<size_t>(i)]);
        ASSERT_EQ(outlines.Size(), static_cast<int32_t>(paths.size())) << document.text << " " << i;
        for (int32_t k = 0; k < outlines.Size(); ++k) {
          int32_t segments = 0;
          ASSERT_EQ(suites::MaskOutlineSuite()->GetMaskOutlineNumSegments(outlines[k], &segments), 0);
          ASSERT_EQ(segments, static_cast<int32_t>(paths[static_cast<size_t>(k)].vertices.size()));
          QXGP_MaskVertex v{};
          ASSERT_EQ(suites::MaskOutlineSuite()->GetMaskOutlineVertexInfo(outlines[k], 0, &v), 0);
          EXPECT_EQ(v.x, paths[static_cast<size_t>(k)].vertices[0].x);
          EXPECT_EQ(v.y, paths[static_cast<size_t>(k)].vertices[0].y);
        }
      }
      // Two grids of one time share the characters rather than laying them out again.
      EXPECT_EQ(&Grid(layer, t)->GetChar(0), &Grid(layer, t)->GetChar(0));
    }
  }
}

TEST_F(TextGrid, TheDocumentStreamFindsKeysAtOrAfterATime) {
  const QXGP_LayerH layer =
      Load(R"({"keys": [{"time": 0.5, "value": "a"}, {"time": 1, "value": "ab"}]})", R"(, "name": "K")");
  // The path runs from the group to the stream in it: first the text group, then the document.
  const int32_t ids[2] = {NVX_StreamID(ORB_StreamGroupName_TEXT), NVX_StreamID(ORB_StreamName_TEXT_DOCUMENT)};
  NVX_StreamPath path = nullptr;
  ASSERT_EQ(NVX_StreamIDPath(2, ids, &path), 0);
  NVX_Stream stream = nullptr;
  ASSERT_EQ(ORB_GetStream(layer, path, &stream), 0);
  // The path is needed only to find the stream, which stays in use afterwards.
  NVX_DisposeStreamIDPath(path);
  auto* document = dynamic_cast<ORB_TextDocumentStream*>(NVX_GetStreamObject(stream));
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->GetStreamFlags() & 1, 0);
  EXPECT_EQ(document->GetLinkedRecord(), nullptr);
  struct Case {
    Z_Time at;
    bool found;
    Z_Time key;
  };
  // With keys at 1/2 and 1, time 0 finds 1/2, time 1/2 finds the key it stands on, 3/4 finds 1,
  // and 3/2 lies past the last key and finds none.
  for (const Case& c : {Case{{0, 1}, true, {1, 2}}, Case{{1, 2}, true, {1, 2}}, Case{{3, 4}, true, {1, 1}},
                        Case{{3, 2}, false, {0, 1}}}) {
    // Starts non-zero, so the case past the last key passes only if the call writes 0.
    uint8_t found = 9;
    Z_Time key{0, 1};
    ASSERT_EQ(NVX_FindKeyTime(stream, &c.at, 0, 0, &found, 0, &key), 0);
    EXPECT_EQ(found != 0, c.found) << c.at.value << "/" << c.at.scale;
    if (c.found) {
      // Cross-multiplied, so equal times under different scales match: 5/10 against 1/2 gives 5 *
      // 2 = 1 * 10. The products are taken in 64 bits to keep them from overflowing.
      EXPECT_EQ(key.value * static_cast<int64_t>(c.key.scale), c.key.value * static_cast<int64_t>(key.scale));
    }
  }
}

}  // namespace
}  // namespace tessary
