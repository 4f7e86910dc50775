#pragma once
// DefineShape (2), DefineShape2 (22) and DefineShape3 (32): a shape character with its bounds.
#include <cstdint>
#include <memory>

#include "swf/tags/rect.h"
#include "swf/tags/swf_tag.h"
#include "swf/tags/tag_shape.h"

class SwfBitWriter;

class DefineShapeTag : public SwfDefinitionTag {
 public:
  DefineShapeTag(const char* name, uint16_t code);
  ~DefineShapeTag() override;

  // Bounds in twips; the rectangle gets the width its largest coordinate needs.
  void SetBounds(int32_t x_min, int32_t y_min, int32_t x_max, int32_t y_max);
  // Where new styles go: the current new-styles record's shape, else the tag's own shape.
  TagShape* StylesShape();
  TagChangeRecord* NewStylesRecord();

  void Write(SwfBitWriter& writer) override;

  TagShape& Shape() { return *shape_; }
  const SwfRect& Bounds() const { return bounds_; }
  // 1 for DefineShape, 2 for DefineShape2, 3 for DefineShape3 (the only one with RGBA colours).
  uint32_t ShapeVersion() const { return shape_version_; }

 private:
  SwfRect bounds_;
  std::unique_ptr<TagShape> shape_;
  uint32_t shape_version_;
};

// A RECT with the width its largest coordinate needs; one that the 5-bit width field cannot
// describe raises SwfException (field overflow) carrying `owner`.
SwfRect CheckedRect(int32_t x_min, int32_t y_min, int32_t x_max, int32_t y_max, const void* owner);
