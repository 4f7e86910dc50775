// Layer bounds and mask outlines as shape paths, read from the host stand-in's project.
#include <gtest/gtest.h>

#include "platform/tessary/host/host_state.h"
#include "platform/tessary/host_control.h"
#include "platform/tessary/model/loader.h"
#include "platform/tessary/suites/suite_tables.h"
#include "plugin/outlines/mask_outlines.h"
#include "swf/model/animation.h"
#include "swf/model/frame.h"
#include "swf/model/shape.h"

namespace pelagon {
namespace {

// Edges in pixels, in the order in which GetBounds fills them: left, top, right, bottom.
struct Box {
  double xmin, ymin, xmax, ymax;
};

// Each test gets a fresh project, movie and frame. SetUp loads the project before it asks for the
// suites' composition handle, and TearDown checks that the test gave back every host object it
// took.
class MaskOutlines : public ::testing::Test {
 protected:
  void SetUp() override {
    // Layers from the top: a square mask, the same inverted, an open mask, difference masks
    // (two closed, one open), a text layer.
    tessary::SetProject(tessary::model::LoadProjectText(R"({"project": "P", "items": [
      {"id": "red", "type": "solid", "width": 40, "height": 30, "color": "#ff0000"},
      {"id": "c", "type": "composition", "name": "C", "width": 64, "height": 48, "frame_rate": 10, "duration": 1,
       "layers": [
         {"source": "red", "masks": [{"mode": "add", "path": {"vertices": [[2, 3], [12, 3], [12, 9], [2, 9]]}}]},
         {"source": "red", "masks": [{"mode": "add", "inverted": true, "path": {"vertices": [[2, 3], [12, 3], [12, 9], [2, 9]]}}]},
         {"source": "red", "masks": [{"mode": "add", "path": {"closed": false, "vertices": [[5, 5], [8, 5], [8, 8]]}}]},
         {"source": "red", "masks": [
           {"mode": "difference", "path": {"vertices": [[1, 1], [4, 1], [4, 4]]}},
           {"mode": "difference", "path": {"vertices": [[20, 20], [25, 20], [25, 26]]}},
           {"mode": "difference", "path": {"closed": false, "vertices": [[30, 2], [39, 29]]}}]},
         {"type": "text", "text": "Hi"}]}]})", "/tmp/mask-outlines.json"));
    suites_.item = tessary::suites::ItemSuite();
    suites_.comp = tessary::suites::CompSuite();
    suites_.layer = tessary::suites::LayerSuite();
    suites_.stream = tessary::suites::StreamSuite();
    suites_.layer_mask = tessary::suites::LayerMaskSuite();
    suites_.mask_outline = tessary::suites::MaskOutlineSuite();
    // The project knows C as an item, while the layer calls want a composition handle, so the item
    // is converted once here and kept for Layer.
    suites_.comp->GetCompFromItem(tessary::host::ItemHandle(tessary::host::S().project->FindComposition("C")), &comp_);
    movie_.SetFrameSize(64, 48);
    frame_ = movie_.NewFrame(true);
    // Taken last in SetUp, so that whatever loading the project and fetching the composition left
    // alive belongs to the baseline and only the test's own objects count.
    before_ = tessary::CurrentLiveCounts();
  }
  void TearDown() override {
    // Compared while the project is still loaded, as it was when the baseline was taken. Clearing
    // the project first could change the counts for reasons that have nothing to do with the test.
    EXPECT_EQ(tessary::CurrentLiveCounts(), before_);
    tessary::SetProject(nullptr);
  }
  // Index 0 is the topmost layer, in the order of the project text. The result stays null if the
  // host has no such layer.
  QXGP_LayerH Layer(int32_t index) {
    QXGP_LayerH layer = nullptr;
    suites_.layer->GetCompLayerByIndex(comp_, index, &layer);
    return layer;
  }
  SwfShape* NewShape() {
    SwfShape* shape = frame_->NewShape();
    shape->Use();
    return shape;
  }
  static Box Bounds(const SwfShape* shape) {
    Box b{};
    shape->GetBounds(b.xmin, b.ymin, b.xmax, b.ymax);
    return b;
  }
  // The first mask of the layer through AddMaskPath.
  Box FirstMaskPath(int32_t layer_index) {
    // Follows the calls a caller of AddMaskPath has to make: get the mask, open its stream and
    // value with GetMaskStream, add the path, then dispose of value, stream and mask in the
    // reverse order. A missing dispose would show up in the live counts at TearDown. The checks
    // are EXPECT because ASSERT cannot be used in a function that returns a value.
    SwfShape* shape = NewShape();
    QXGP_MaskRefH mask = nullptr;
    EXPECT_EQ(suites_.layer_mask->GetLayerMaskByIndex(Layer(layer_index), 0, &mask), 0);
    QXGP_StreamRefH stream = nullptr;
    QXGP_StreamValue value{};
    // The time is 0 in units of a tenth of a second, the first frame at the composition's rate of
    // 10.
    EXPECT_EQ(GetMaskStream(&suites_, mask, {0, 10}, &stream, &value), 0);
    EXPECT_EQ(AddMaskPath(value, &suites_, Layer(layer_index), mask, shape), 0);
    suites_.stream->DisposeStreamValue(&value);
    suites_.stream->DisposeStream(stream);
    suites_.layer_mask->DisposeMask(mask);
    return Bounds(shape);
  }
  SuiteTable suites_;
  QXGP_CompH comp_ = nullptr;
  SwfAnimation movie_;
  SwfFrame* frame_ = nullptr;
  tessary::LiveCounts before_;
};

void ExpectBox(const Box& got, const Box& want, const char* what) {
  // SWF coordinates are whole twips of 0.05 pixel, so a tolerance of 0.06 accepts an edge that is
  // rounded by one twip but not by two.
  EXPECT_NEAR(got.xmin, want.xmin, 0.06) << what;
  EXPECT_NEAR(got.ymin, want.ymin, 0.06) << what;
  EXPECT_NEAR(got.xmax, want.xmax, 0.06) << what;
  EXPECT_NEAR(got.ymax, want.ymax, 0.06) << what;
}

TEST_F(MaskOutlines, RectanglesAndBounds) {
  SwfShape* rect = NewShape();
  // The host's rectangle starts with top, so 3, 2, 9, 12 is left 2, top 3, right 12, bottom 9.
  // Mixing up the axes would give a box of 6 by 10 instead of 10 by 6.
  AddRectanglePath(HostRect{3, 2, 9, 12}, rect);
  ExpectBox(Bounds(rect), {2, 3, 12, 9}, "rectangle: top, left, bottom, right");
  SwfShape* layer = NewShape();
  ASSERT_EQ(AddLayerBoundsPath(&suites_, Layer(0), layer), 0);
  ExpectBox(Bounds(layer), {0, 0, 40, 30}, "a layer's bounds are its source's");
  SwfShape* text = NewShape();
  ASSERT_EQ(AddLayerBoundsPath(&suites_, Layer(4), text), 0);
  ExpectBox(Bounds(text), {0, 0, 64, 48}, "a text layer's bounds are its composition's");
  SwfShape* comp = NewShape();
  ASSERT_EQ(AddCompBoundsPath(&suites_, comp_, comp), 0);
  ExpectBox(Bounds(comp), {0, 0, 64, 48}, "composition");
}

TEST_F(MaskOutlines, MaskPathsClosedInvertedAndOpen) {
  ExpectBox(FirstMaskPath(0), {2, 3, 12, 9}, "closed mask: its outline");
  // The bounds come from the 40 by 30 layer rectangle, since the mask outline lies inside it and
  // cannot widen them.
  ExpectBox(FirstMaskPath(1), {0, 0, 40, 30}, "inverted: outline and the layer's rectangle");
  ExpectBox(FirstMaskPath(2), {0, 0, 40, 30}, "open mask hides nothing: the rectangle");
}

TEST_F(MaskOutlines, DifferenceMasksBecomeSubPathsOfOneShapeWithoutTheOpenOne) {
  SwfShape* shape = NewShape();
  ASSERT_EQ(MasksToPath(&suites_, Layer(3), {0, 10}, shape), 0);
  // The minimum 1, 1 comes from the first triangle and the maximum 25, 26 from the second, so both
  // must be in the shape. The open path would have pushed the maximum to 39, 29.
  ExpectBox(Bounds(shape), {1, 1, 25, 26}, "two closed outlines; the open one (to 39, 29) is left out");
}

}  // namespace
}  // namespace pelagon
