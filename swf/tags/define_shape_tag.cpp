#include "swf/tags/define_shape_tag.h"

#include <algorithm>

#include "swf/tags/swf_exception.h"
#include "swf/tags/bit_writer.h"
#include "swf/tags/field_checks.h"

namespace {

uint32_t VersionForCode(uint16_t code) {
  if (code == 2) return 1;
  if (code == 22) return 2;
  return 3;
}

// The first shape tag has no escape for large style counts: a count of 255 or more there would
// be read by players as 255 followed by style data, so such a shape is refused rather than
// written as something else than it says.
void RequireOneByteStyleCounts(const TagShape& shape, const void* owner) {
  RequireFits(shape.FillStyleCount() < 255 && shape.LineStyleCount() < 255, owner,
              "DefineShape holds at most 254 fill and 254 line styles per list; use DefineShape2.");
  for (const auto& record : shape.Records()) {
    if (const TagShape* styles = record->NewStyles()) RequireOneByteStyleCounts(*styles, owner);
  }
}

}  // namespace

SwfRect CheckedRect(int32_t x_min, int32_t y_min, int32_t x_max, int32_t y_max, const void* owner) {
  const uint32_t width = RectWidthFor(x_min, y_min, x_max, y_max);
  RequireFits(width <= 31, owner, "Rectangle coordinate does not fit the 5-bit width field.");
  return SwfRect(width, x_min, y_min, x_max, y_max);
}


DefineShapeTag::DefineShapeTag(const char* name, uint16_t code)
    : SwfDefinitionTag(name, code), bounds_(CheckedRect(0, 0, 0, 0, this)), shape_version_(VersionForCode(code)) {
  SwfGuardAlloc(this, [&] { shape_ = std::make_unique<TagShape>(true, shape_version_ == 3); });
  SetBodyLength(2);
}

DefineShapeTag::~DefineShapeTag() = default;

void DefineShapeTag::SetBounds(int32_t x_min, int32_t y_min, int32_t x_max, int32_t y_max) {
  bounds_ = CheckedRect(x_min, y_min, x_max, y_max, this);
}

TagShape* DefineShapeTag::StylesShape() {
  TagShape* current = shape_->CurrentStylesShape();
  return current ? current : shape_.get();
}

TagChangeRecord* DefineShapeTag::NewStylesRecord() {
  return shape_->NewStylesRecord();
}

void DefineShapeTag::Write(SwfBitWriter& writer) {
  if (shape_version_ == 1) RequireOneByteStyleCounts(*shape_, this);
  writer.PutU16(CharacterId());
  bounds_.Write(writer);
  shape_->Write(writer);
}
