// The display list of a composition: kinds, depths, flags and masks of the layers' items, and the
// group ends that clip them (clipping objects are on unless the preferences say otherwise).
#include <gtest/gtest.h>

#include "platform/tessary/host/host_state.h"
#include "platform/tessary/host_control.h"
#include "platform/tessary/model/loader.h"
#include "platform/tessary/suites/suite_tables.h"
#include "plugin/display_list.h"

namespace pelagon {
namespace {

// Each test loads a small project from JSON text, builds the display list of composition C through
// the suite table and compares it with rows of this struct. A row stands for one list entry after
// the composition record, in list order, which runs from the bottom layer up.
struct Expected {
  int16_t kind;
  int32_t index;
  uint16_t flags;
  // Only the presence of a mask pointer is compared, not the mask's path or mode.
  bool has_mask;
  // For a group end this is the last depth its group uses; the other items expected here have 0.
  int32_t clip_depth;
};

class DisplayListTest : public ::testing::Test {
 protected:
  // items: more items, before the composition C.
  void Load(const std::string& layers, const std::string& items = "") {
    // The items text is pasted between two array elements, so a non-empty one must end with a
    // comma. Layers are given without the enclosing brackets, topmost first.
    tessary::SetProject(tessary::model::LoadProjectText(R"({"project": "P", "items": [
      {"id": "red", "type": "solid", "name": "Red", "width": 40, "height": 30, "color": "#ff8000"},)" + items + R"(
      {"id": "c", "type": "composition", "name": "C", "width": 64, "height": 48, "frame_rate": 10, "duration": 1,
       "layers": [)" + layers + "]}]}",
                                                        "/tmp/display_list.json"));
    // The tables are taken directly, not acquired through the basic suite, so TearDown has nothing
    // to release.
    suites_.item = tessary::suites::ItemSuite();
    suites_.comp = tessary::suites::CompSuite();
    suites_.layer = tessary::suites::LayerSuite();
    suites_.footage = tessary::suites::FootageSuite();
    suites_.effect = tessary::suites::EffectSuite();
    suites_.stream = tessary::suites::StreamSuite();
    suites_.layer_mask = tessary::suites::LayerMaskSuite();
    suites_.persistent_data = tessary::suites::PersistentDataSuite();
    // The handle belongs to the project just set, so it is looked up again on every Load.
    suites_.comp->GetCompFromItem(tessary::host::ItemHandle(tessary::host::S().project->FindComposition("C")), &comp_);
  }
  void TearDown() override {
    // The list is null when a test has already disposed of it. Otherwise it goes while its project
    // is still set.
    if (list_) {
      EXPECT_EQ(ARR_Dispose(list_, &suites_), 0);
    }
    tessary::SetProject(nullptr);
  }
  // Overwrites list_ without disposing of the old one, so a test that builds twice must dispose of
  // the list in between. A failed ASSERT leaves only this helper; the test itself goes on.
  void Build() {
    ASSERT_EQ(NewDisplayList(&list_), 0);
    ASSERT_EQ(BuildDisplayList(&suites_, comp_, list_), 0);
  }
  void ExpectItems(const std::vector<Expected>& expected) {
    // Entry 0 is always the composition record, so n expected rows mean n + 1 entries and row i is
    // found at i + 1.
    ASSERT_EQ(ARR_Count(list_), static_cast<int32_t>(expected.size()) + 1);
    const auto* record = static_cast<const RenderItem*>(ARR_Get(list_, 0));
    EXPECT_EQ(record->kind, kItemComposition);
    EXPECT_EQ(record->severity, 2);
    for (size_t i = 0; i < expected.size(); ++i) {
      const auto* item = static_cast<const RenderItem*>(ARR_Get(list_, static_cast<int32_t>(i) + 1));
      EXPECT_EQ(item->kind, expected[i].kind) << i;
      EXPECT_EQ(item->index, expected[i].index) << i;
      EXPECT_EQ(item->flags, expected[i].flags) << i;
      EXPECT_EQ(item->mask != nullptr, expected[i].has_mask) << i;
      EXPECT_EQ(item->clip_depth, expected[i].clip_depth) << i;
    }
  }
  SuiteTable suites_;
  QXGP_CompH comp_ = nullptr;
  ARR_ListH list_ = nullptr;
};

const std::string kSquare = R"({"closed": true, "vertices": [[0, 0], [8, 0], [8, 8], [0, 8]]})";

std::string Mask(const std::string& mode) { return R"({"mode": ")" + mode + R"(", "path": )" + kSquare + "}"; }

TEST_F(DisplayListTest, SwitchedOffLayersLeaveTheCompositionRecordAlone) {
  Load(R"({"source": "red", "video": false}, {"source": "red", "video": false})");
  Build();
  ExpectItems({});
}

TEST_F(DisplayListTest, LayersBottomUpEachWithItsGroupDepth) {
  // Top: two add masks; then a solid without masks; bottom: add, difference, difference.
  Load(R"({"source": "red", "masks": [)" + Mask("add") + "," + Mask("add") + R"(]},
          {"source": "red"},
          {"source": "red", "masks": [)" + Mask("add") + "," + Mask("difference") + "," + Mask("difference") + "]}");
  Build();
  // Every layer takes one depth for its group and then one per item. The bottom layer has 1 and 2,
  // the plain solid 3 and 4, the top layer 5, 6 and 7. A group end repeats the group's depth as
  // its index and clips up to the last item, hence 5 and 7 at the top. With kItemAllMasks the item
  // has no mask pointer of its own, although the layer has three masks.
  ExpectItems({
      {kItemSolid, 2, kItemAllMasks, false, 0},  // bottom layer: one item for all masks together
      {kItemGroupEnd, 1, 0, false, 2},
      {kItemSolid, 4, 0, false, 0},  // the plain solid reserves depth 3 but needs no group end
      {kItemSolid, 6, 0, true, 0},
      {kItemSolid, 7, 0, true, 0},
      {kItemGroupEnd, 5, 0, false, 7},
  });
  // Entry 3 is the plain solid, after the record, the bottom solid and its group end. Its colour
  // #ff8000 gives 255 / 255 for red and 0x80 / 255 for green.
  const auto* solid = static_cast<const RenderItem*>(ARR_Get(list_, 3));
  EXPECT_DOUBLE_EQ(solid->solid_color.red, 1.0);
  EXPECT_NEAR(solid->solid_color.green, 128 / 255.0, 1e-9);
}

TEST_F(DisplayListTest, MasksOfModeNoneGiveNoItems) {
  Load(R"({"source": "red", "masks": [)" + Mask("none") + "," + Mask("add") + "]}");
  Build();
  // The skipped mask uses up no depth either: the add mask still gets 2, right after the group's
  // 1.
  ExpectItems({{kItemSolid, 2, 0, true, 0}, {kItemGroupEnd, 1, 0, false, 2}});
}

TEST_F(DisplayListTest, EffectsThatAreNotExportedMarkTheItem) {
  Load(R"({"source": "red", "effects": [{"match_name": "KRVN Blur"}, {"match_name": "KRVN Glow"}]},
          {"source": "red", "effects": [{"match_name": "KRVN Slider Control"}]})");
  Build();
  // The bottom layer has only an expression control, which leaves its flags at 0; Blur and Glow
  // above it set the flag. Without masks neither layer gets a group end, but the depths still
  // advance by two.
  ExpectItems({{kItemSolid, 2, 0, false, 0}, {kItemSolid, 4, kItemEffectsNotExported, false, 0}});
}

// A nested composition with nothing to draw gets no item (its sound is the composition's all the
// same); one that draws, however deep, or whose layer has effects that may draw, is rendered.
TEST_F(DisplayListTest, NestedCompositionsWithNothingToDrawGiveNoItems) {
  const std::string comp = R"("type": "composition", "width": 16, "height": 16, "frame_rate": 10, "duration": 1)";
  // All five compositions are loaded in every round, and only the layer of C changes. The deep
  // ones nest the earlier ones by id, so both outcomes are also tested two levels down.
  const std::string nested = R"({"id": "empty", "name": "Empty", )" + comp + R"(, "layers": []},
    {"id": "dark", "name": "Dark", )" + comp + R"(, "layers": [{"source": "red", "video": false}]},
    {"id": "lit", "name": "Lit", )" + comp + R"(, "layers": [{"source": "red"}]},
    {"id": "deep_dark", "name": "DeepDark", )" + comp + R"(, "layers": [{"source": "dark"}, {"source": "empty"}]},
    {"id": "deep_lit", "name": "DeepLit", )" + comp + R"(, "layers": [{"source": "dark"}, {"source": "lit"}]},)";
  // The last case repeats "dark", which gives no item by itself, with an effect added: the effect
  // alone makes the difference.
  struct Case {
    const char* layer;
    bool item;
  } const cases[] = {
      {R"({"source": "empty"})", false},
      {R"({"source": "dark"})", false},
      {R"({"source": "deep_dark"})", false},
      {R"({"source": "lit"})", true},
      {R"({"source": "deep_lit"})", true},
      {R"({"source": "dark", "effects": [{"match_name": "KRVN Glow"}]})", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layer);
    Load(c.layer, nested);
    Build();
    if (c.item) {
      // Two entries are the composition record and a single rendered item, however many layers the
      // nested composition has.
      ASSERT_EQ(ARR_Count(list_), 2);
      EXPECT_EQ(static_cast<const RenderItem*>(ARR_Get(list_, 1))->kind, kItemRendered);
    } else {
      EXPECT_EQ(ARR_Count(list_), 1);
    }
    // The next round builds a new list, and the null pointer keeps TearDown from disposing of this
    // one twice.
    EXPECT_EQ(ARR_Dispose(list_, &suites_), 0);
    list_ = nullptr;
  }
}

// A trailing space or a different letter case is enough to make a name an ordinary effect.
TEST(ExpressionControls, AreMatchedExactly) {
  EXPECT_TRUE(IsExpressionControl("KRVN Point Control"));
  EXPECT_TRUE(IsExpressionControl("KRVN Layer Control"));
  EXPECT_FALSE(IsExpressionControl("KRVN Point Control "));
  EXPECT_FALSE(IsExpressionControl("krvn slider control"));
}

}  // namespace
}  // namespace pelagon
