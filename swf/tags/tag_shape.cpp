/*
 * Builds and writes a shape body: optional style lists, then records in the order they were made.
 * The New... methods keep ownership in the shape and hand out raw pointers that last as long as it
 * does. Write opens the bit stream through WriteStyles, passes the style counts in force to each
 * record, and closes the stream after the last one.
 */
#include "swf/tags/tag_shape.h"

#include "swf/tags/field_checks.h"
#include "swf/tags/swf_exception.h"
#include "swf/tags/bit_writer.h"

namespace {
// Fill bits and line bits are written in four bits each.
constexpr uint32_t kMaxStyleBits = 15;
}  // namespace

// Without styles both lists stay null; the counts then read 0 and the style factories return null.
TagShape::TagShape(bool with_styles, bool has_alpha) : has_alpha_(has_alpha) {
  if (!with_styles) return;
  SwfGuardAlloc(this, [&] {
    fill_styles_ = std::make_unique<TagFillStyleArray>(has_alpha);
    line_styles_ = std::make_unique<TagLineStyleArray>(has_alpha);
  });
}

TagShape::~TagShape() = default;

template <typename Fill, typename... Args>
Fill* TagShape::AddFill(Args... args) {
  if (!fill_styles_) return nullptr;
  return SwfGuardAlloc(this, [&] {
    return static_cast<Fill*>(fill_styles_->Add(std::make_unique<Fill>(args...)));
  });
}

TagSolidFill* TagShape::NewSolidFill() { return AddFill<TagSolidFill>(has_alpha_); }
TagGradientFill* TagShape::NewGradientFill(bool radial) { return AddFill<TagGradientFill>(radial, has_alpha_); }
TagTiledBitmapFill* TagShape::NewTiledBitmapFill() { return AddFill<TagTiledBitmapFill>(has_alpha_); }
TagClippedBitmapFill* TagShape::NewClippedBitmapFill() { return AddFill<TagClippedBitmapFill>(has_alpha_); }

TagLineStyle* TagShape::NewLineStyle() {
  if (!line_styles_) return nullptr;
  return SwfGuardAlloc(this, [&] { return line_styles_->Add(std::make_unique<TagLineStyle>(has_alpha_)); });
}

// The raw pointer is taken before the move empties the unique_ptr. It stays valid when the vector
// grows, because the vector moves the owners and not the records.
template <typename Record>
Record* TagShape::Append() {
  return SwfGuardAlloc(this, [&] {
    auto record = std::make_unique<Record>();
    Record* raw = record.get();
    records_.push_back(std::move(record));
    return raw;
  });
}

TagChangeRecord* TagShape::NewChangeRecord() { return Append<TagChangeRecord>(); }
TagStraightLineRecord* TagShape::NewStraightEdgeRecord() { return Append<TagStraightLineRecord>(); }
TagCurveRecord* TagShape::NewCurveRecord() { return Append<TagCurveRecord>(); }
TagEndOfShapeRecord* TagShape::NewEndRecord() { return Append<TagEndOfShapeRecord>(); }

// The record gets a nested shape with lists of its own and the same alpha setting. It becomes
// current only after that shape exists.
TagChangeRecord* TagShape::NewStylesRecord() {
  TagChangeRecord* record = Append<TagChangeRecord>();
  record->SetHasAlpha(has_alpha_ ? 1 : 0);
  SwfGuardAlloc(record, [&] { record->MakeNewStyles(std::make_unique<TagShape>(true, has_alpha_)); });
  current_new_styles_ = record;
  return record;
}

// The style factories of this shape fill its own lists even while a new-styles record is current,
// so a caller has to add to the shape returned here to reach the new lists.
TagShape* TagShape::CurrentStylesShape() const {
  return current_new_styles_ ? current_new_styles_->NewStylesShape() : nullptr;
}

void TagShape::WriteStyles(SwfBitWriter& writer) {
  if (fill_styles_) fill_styles_->Write(writer);
  if (line_styles_) line_styles_->Write(writer);
  const uint32_t fill_bits = FillBitsFor(FillStyleCount());
  const uint32_t line_bits = LineBitsFor(LineStyleCount());
  // Each width goes into a 4-bit field, so 16 would lose its top bit; the check stands before the
  // widths are written.
  RequireFits(fill_bits <= kMaxStyleBits && line_bits <= kMaxStyleBits, this,
              "Too many styles for the shape's 4-bit style widths.");
  writer.BeginBits();
  writer.PutBits(fill_bits, 4);
  writer.PutBits(line_bits, 4);
}

void TagShape::Write(SwfBitWriter& writer) {
  WriteStyles(writer);
  uint32_t fill_count = FillStyleCount();
  uint32_t line_count = LineStyleCount();
  for (auto& record : records_) {
    record->SetFillStyleCount(fill_count);
    record->SetLineStyleCount(line_count);
    record->Write(writer);
    // The counts change after the record is written, so a new-styles record still goes out with
    // the old ones. With 2 fills at first and 5 in the new lists, that record is given 2 and the
    // next one 5.
    if (const TagShape* styles = record->NewStyles()) {
      fill_count = styles->FillStyleCount();
      line_count = styles->LineStyleCount();
    }
  }
  // Flushing waits until here because the records follow one another without byte alignment.
  writer.FlushBits();
}
