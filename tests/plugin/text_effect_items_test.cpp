// Effect items without the host's effects: the widened segments and line styles of a waveform
// drawing worked out by hand, a failed drawing that leaves its clip to the frame, and the
// path-text holder freed exactly once when the display list cannot be built. Text layer objects:
// the check of the layer's class and the renderable characters' index kept with each grid.
#include <gtest/gtest.h>

#include "platform/tessary/host/host_state.h"
#include "platform/tessary/host_control.h"
#include "platform/tessary/model/loader.h"
#include "platform/tessary/suites/suite_tables.h"
#include "plugin/display_list.h"
#include "plugin/effects/effect_lines.h"
#include "plugin/text/text_layers.h"
#include "swf/model/animation.h"
#include "swf/model/frame.h"
#include "swf/model/movie_clip.h"
#include "swf/model/shape.h"
#include "swf/tags/bit_writer.h"
#include "swf/tags/define_shape_tag.h"
#include "tests/plugin/support/swf_placements.h"

namespace pelagon {
namespace {

class Bytes : public OSwfByteStream {
 public:
  uint32_t Tell() override { return static_cast<uint32_t>(bytes.size()); }
  void WriteByteAt(uint32_t value, uint32_t position) override { bytes.at(position) = static_cast<uint8_t>(value); }
  void PutByte(uint32_t value) override { bytes.push_back(static_cast<uint8_t>(value)); }
  std::vector<uint8_t> bytes;
};

struct Drawing {
  SwfAnimation movie;
  SwfFrame* frame = movie.NewFrame(true);
  SwfMovieClip* clip = frame->NewMovieClip();
  EffectDrawContext context{nullptr, clip, frame};
  SwfShape* shape = nullptr;
  Drawing() {
    clip->Use();
    EXPECT_EQ(context.Begin(), 0);
    shape = context.shape;
  }
  testing::ShapeStyles Finish() {
    EXPECT_EQ(context.End(), 0);
    Bytes out;
    SwfBitWriter writer(&out);
    shape->ShapeTag()->Write(writer);
    return testing::ReadShapeStyles(out.bytes);
  }
};

TEST(EffectLines, SegmentsShorterThanHalfAPixelAreWidenedAboutTheirMiddle) {
  struct Case {
    const char* name;
    double x1, y1, x2, y2;
    double xmin, xmax, ymin, ymax;
  };
  const Case cases[] = {
      {"a point is drawn half a pixel down", 10, 10, 10, 10, 10, 10, 10, 10.5},
      {"0.2 pixels become 0.5 about the middle", 0, 0, 0.2, 0, -0.15, 0.35, 0, 0},
      {"a diagonal of 0.3", 1, 1, 1.3, 1.4, 1.15 - 0.15, 1.15 + 0.15, 1.2 - 0.2, 1.2 + 0.2},
      {"half a pixel and more are drawn as they are", 0, 0, 3, 4, 0, 3, 0, 4},
  };
  const uint8_t green[4] = {255, 0, 255, 0};
  for (const Case& c : cases) {
    Drawing d;
    ASSERT_EQ(DrawEffectLine(&d.context, green, 0, c.x1, c.y1, c.x2, c.y2), 0) << c.name;
    const testing::ShapeStyles s = d.Finish();
    EXPECT_NEAR(s.xmin / 20.0, c.xmin, 0.051) << c.name;
    EXPECT_NEAR(s.xmax / 20.0, c.xmax, 0.051) << c.name;
    EXPECT_NEAR(s.ymin / 20.0, c.ymin, 0.051) << c.name;
    EXPECT_NEAR(s.ymax / 20.0, c.ymax, 0.051) << c.name;
  }
}

TEST(EffectLines, ALineStyleIsAddedOnlyWhenColourOrWidthChange) {
  const uint8_t a[4] = {255, 10, 20, 30}, b[4] = {254, 10, 20, 30};
  Drawing same;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(DrawEffectLine(&same.context, a, 2, 0, i, 10, i), 0);
  EXPECT_EQ(same.Finish().lines.size(), 1u);
  Drawing alpha;
  ASSERT_EQ(DrawEffectLine(&alpha.context, a, 2, 0, 0, 10, 0), 0);
  ASSERT_EQ(DrawEffectLine(&alpha.context, b, 2, 0, 1, 10, 1), 0);
  ASSERT_EQ(DrawEffectLine(&alpha.context, b, 3, 0, 2, 10, 2), 0);
  const testing::ShapeStyles s = alpha.Finish();
  ASSERT_EQ(s.lines.size(), 3u);
  EXPECT_EQ(s.lines[0].rgba, 0x0a141effu);
  EXPECT_EQ(s.lines[1].rgba, 0x0a141efeu);
  EXPECT_EQ(s.lines[2].width, 60);
}

// ---- the display list with a host whose layer suite fails on a chosen call ----

int gSourceCalls = 0, gFailAtCall = 0;
QXErr FailingSourceItem(QXGP_LayerH layer, QXGP_ItemH* source) {
  if (++gSourceCalls == gFailAtCall) return QX_ERR_OUT_OF_MEMORY;
  return tessary::suites::LayerSuite()->GetLayerSourceItem(layer, source);
}

TEST(PathTextItems, TheHolderIsFreedOnceWhetherItemsKeepItOrNot) {
  struct Case {
    const char* name;
    int fail_source_at;       // the n-th layer source query fails (0: none); the first is the
                              // layer's own, asking whether it shows a nested composition
    int64_t inserts_allowed;  // list inserts that succeed (the composition record is the first)
    int32_t items;            // character items left in the list
  };
  const Case cases[] = {
      {"the first character's item cannot be made", 2, -1, 0},
      {"the second character's item cannot be made", 3, -1, 1},
      {"the first character's item cannot be inserted", 0, 1, 0},
      {"the second character's item cannot be inserted", 0, 2, 1},
      {"the group end cannot be inserted", 0, 4, 3},
  };
  for (const Case& c : cases) {
    tessary::SetProject(tessary::model::LoadProjectText(R"({"project": "P", "items": [
      {"id": "red", "type": "solid", "width": 40, "height": 30, "color": "#ff8000"},
      {"id": "c", "type": "composition", "name": "C", "width": 64, "height": 48, "frame_rate": 10, "duration": 1,
       "layers": [{"source": "red", "effects": [{"match_name": "KRVN Path Text", "params": {"text": "abc"}}]}]}]})",
                                                        "/tmp/text_effect_items.json"));
    QXGP_LayerSuite5 layers = *tessary::suites::LayerSuite();
    layers.GetLayerSourceItem = &FailingSourceItem;
    SuiteTable suites;
    suites.item = tessary::suites::ItemSuite();
    suites.comp = tessary::suites::CompSuite();
    suites.layer = &layers;
    suites.footage = tessary::suites::FootageSuite();
    suites.effect = tessary::suites::EffectSuite();
    suites.stream = tessary::suites::StreamSuite();
    suites.layer_mask = tessary::suites::LayerMaskSuite();
    suites.persistent_data = tessary::suites::PersistentDataSuite();
    suites.utility = tessary::suites::UtilitySuite();
    QXGP_CompH comp = nullptr;
    suites.comp->GetCompFromItem(tessary::host::ItemHandle(tessary::host::S().project->FindComposition("C")), &comp);
    const tessary::LiveCounts before = tessary::CurrentLiveCounts();
    gSourceCalls = 0;
    gFailAtCall = c.fail_source_at;
    ARR_ListH list = nullptr;
    ASSERT_EQ(NewDisplayList(&list), 0);
    tessary::FailListInsertsAfter(c.inserts_allowed);
    const QXErr built = BuildDisplayList(&suites, comp, list);
    tessary::FailListInsertsAfter(-1);
    EXPECT_EQ(built, QX_ERR_OUT_OF_MEMORY) << c.name;
    // The items made before the failure hold the one holder between them.
    int32_t items = 0;
    Q_Handle holder = nullptr;
    for (int32_t i = 1; i < ARR_Count(list); ++i) {
      const auto* item = static_cast<const RenderItem*>(ARR_Get(list, i));
      if (item->kind != kItemEffect) continue;
      ++items;
      holder = item->effect_holder;
    }
    EXPECT_EQ(items, c.items) << c.name;
    if (holder) {
      EXPECT_EQ(static_cast<EffectHolder*>(Q_HandleData(holder))->ref_count, items) << c.name;
    }
    EXPECT_EQ(ARR_Dispose(list, &suites), 0) << c.name;
    EXPECT_EQ(tessary::CurrentLiveCounts(), before) << c.name;  // effect given back, holder freed
    tessary::SetProject(nullptr);
  }
}

TEST(TextLayerObjects, ALayerThatIsNoTextLayerIsReportedAndRefusedWithCode3) {
  tessary::SetProject(tessary::model::LoadProjectText(R"({"project": "P", "items": [
    {"id": "red", "type": "solid", "width": 4, "height": 4, "color": "#ff0000"},
    {"id": "c", "type": "composition", "name": "C", "width": 8, "height": 8, "frame_rate": 10, "duration": 1,
     "layers": [{"source": "red"}, {"type": "text", "text": "x"}]}]})",
                                                      "/tmp/text_objects.json"));
  tessary::ClearMessages();
  const auto& layers = tessary::host::S().project->FindComposition("C")->comp->layers;
  QXGP_LayerH solid = tessary::host::LayerHandle(layers[0].get()), text = tessary::host::LayerHandle(layers[1].get());
  EXPECT_NE(TextLayerOf(text), nullptr);
  try {
    TextLayerOf(solid);
    ADD_FAILURE() << "no error";
  } catch (QXErr code) {
    EXPECT_EQ(code, 3);
  }
  // A marker stream is a stream of another class than the text document's.
  const int32_t id = NVX_StreamID(ORB_StreamName_MARKER);
  NVX_StreamPath path = nullptr;
  ASSERT_EQ(NVX_StreamIDPath(1, &id, &path), 0);
  NVX_Stream markers = nullptr;
  ASSERT_EQ(ORB_GetStream(text, path, &markers), 0);
  NVX_DisposeStreamIDPath(path);
  EXPECT_THROW(CheckedDynamicCast(markers, 0x13A70015, "invalid text doc stream."), QXErr);
  std::string shown;
  for (const std::string& m : tessary::Messages()) shown += m + "\n";
  EXPECT_NE(shown.find("invalid text layer."), std::string::npos) << shown;
  EXPECT_NE(shown.find("invalid text doc stream."), std::string::npos) << shown;
  tessary::SetProject(nullptr);
}

// The blank and the line end of "ab c\nd" are not renderable: the four letters are grid
// characters 0, 1, 3 and 5, worked out by hand.
TEST(TextLayerObjects, RenderableCharactersAreIndexedOncePerGridAndAFramePassKeepsEachLayersGrid) {
  tessary::SetProject(tessary::model::LoadProjectText(R"({"project": "P", "items": [
    {"id": "c", "type": "composition", "name": "C", "width": 8, "height": 8, "frame_rate": 10, "duration": 1,
     "layers": [{"type": "text", "text": {"keys": [{"time": 0, "value": "ab c\nd"}, {"time": 0.5, "value": "x"}]}},
                {"type": "text", "text": "ab c\nd"}]}]})",
                                                      "/tmp/text_grids.json"));
  const auto& layers = tessary::host::S().project->FindComposition("C")->comp->layers;
  const ORB_TextLayer* keyed = TextLayerOf(tessary::host::LayerHandle(layers[0].get()));
  const ORB_TextLayer* plain = TextLayerOf(tessary::host::LayerHandle(layers[1].get()));
  const Z_Time start{0, 10}, later{6, 10};
  const auto grid = TextGridAt(*keyed, start);
  ASSERT_EQ(grid->Grid().NumChars(), 6);
  const int32_t letters[] = {0, 1, 3, 5};
  for (int32_t n = 0; n < 4; ++n) EXPECT_EQ(FindRenderableCharIndex(*grid, n), letters[n]) << n;
  EXPECT_EQ(FindRenderableCharIndex(*grid, 4), -1);
  EXPECT_EQ(FindRenderableCharIndex(*grid, -1), -1);
  EXPECT_EQ(FindRenderableCharIndex(*TextGridAt(*keyed, later), 0), 0);
  EXPECT_EQ(FindRenderableCharIndex(*TextGridAt(*keyed, later), 1), -1);

  // Outside a frame pass every request asks the host anew.
  EXPECT_NE(TextGridAt(*keyed, start).get(), TextGridAt(*keyed, start).get());
  std::shared_ptr<const IndexedTextGrid> kept;
  {
    const TextGridScope frame_pass;
    kept = TextGridAt(*keyed, start);
    EXPECT_EQ(TextGridAt(*keyed, start).get(), kept.get());
    EXPECT_NE(TextGridAt(*keyed, later).get(), kept.get());
    EXPECT_NE(TextGridAt(*plain, start).get(), kept.get());
    EXPECT_EQ(TextGridAt(*plain, start).get(), TextGridAt(*plain, start).get());
    {
      const TextGridScope inner;
      EXPECT_EQ(TextGridAt(*keyed, start).get(), kept.get());
    }
    EXPECT_EQ(TextGridAt(*keyed, start).get(), kept.get());  // the inner scope's end keeps them
  }
  // The next frame pass asks again: nothing is kept from one to the next.
  const TextGridScope next;
  EXPECT_NE(TextGridAt(*keyed, start).get(), kept.get());
  tessary::SetProject(nullptr);
}

}  // namespace
}  // namespace pelagon
