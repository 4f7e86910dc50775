// The demo project loads and holds what it is meant to show.
#include <gtest/gtest.h>

#include "platform/tessary/gp_suites.h"
#include "platform/tessary/model/loader.h"

namespace {

TEST(DemoProject, LoadsWithSolidsAnImageMasksTextMarkersAndSound) {
  const auto p = tessary::model::LoadProjectFile(PELAGON_SOURCE_DIR "/examples/demo/demo.json");
  const tessary::model::Item* demo = p->FindComposition("");
  ASSERT_NE(demo, nullptr);
  int solids = 0, masks = 0, markers = 0, texts = 0, images = 0, sounds = 0;
  for (const auto& layer : demo->comp->layers) {
    masks += static_cast<int>(layer->masks.size());
    markers += static_cast<int>(layer->markers.size());
    // Text is counted before the source check, so a text layer without a source is still included.
    texts += layer->object_type == QXGP_ObjectType_TEXT;
    if (!layer->source) continue;
    solids += layer->source->kind == tessary::model::Item::Kind::kSolid;
    images += layer->source->kind == tessary::model::Item::Kind::kImage;
    sounds += layer->source->kind == tessary::model::Item::Kind::kSound;
  }
  // Solids, masks and markers have lower bounds, so the demo can gain more of them. Text, image
  // and sound layers must number exactly one. The counts are of layers, so a solid used by two
  // layers counts twice.
  EXPECT_GE(solids, 2);
  EXPECT_GE(masks, 2);
  EXPECT_GE(markers, 2);
  EXPECT_EQ(texts, 1);
  EXPECT_EQ(images, 1);
  EXPECT_EQ(sounds, 1);
}

}  // namespace
