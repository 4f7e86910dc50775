/*
 * Encodes the records of a shape outline: style changes with an optional move, straight edges,
 * curves and the end mark. Setters store the values and work out the bit width at once; Write
 * checks that width and then emits the fields. Records are packed bit after bit without alignment,
 * so one wrong width would garble everything after it. Style indices are the exception to
 * self-sizing: their widths come from the enclosing shape and must be set on the record before it
 * is written.
 */
#include "swf/tags/shape_records.h"

#include <algorithm>
#include <cstdio>

#include "swf/tags/bit_writer.h"
#include "swf/tags/bits_needed.h"
#include "swf/tags/field_checks.h"
#include "swf/tags/tag_shape.h"

namespace {

// Edge widths are stored as width - 2 in four bits.
constexpr uint32_t kMaxEdgeWidth = 17;
// Move widths are stored in five bits.
constexpr uint32_t kMaxMoveWidth = 31;

uint32_t SignedWidth(int32_t a, int32_t b) {
  return SignedWidthFor({a, b});
}

void RequireEdgeWidth(uint32_t width, const void* record) {
  // The lower bound keeps width - 2 from wrapping below zero; the upper one is the largest value
  // four bits can express, 15 + 2.
  RequireFits(width >= 2 && width <= kMaxEdgeWidth, record,
              "Edge delta does not fit the 17-bit edge record field.");
}

void RequireIndexFits(uint32_t index, uint32_t bits, const void* record) {
  // With 2 bits, index 3 fits and index 4 does not, since 4 >> 2 is 1. With 0 bits only index 0
  // passes. The first test keeps large widths away from the shift, which is undefined from 64 on.
  const bool fits = bits >= 32 || (static_cast<uint64_t>(index) >> bits) == 0;
  RequireFits(fits, record, "Style index does not fit the shape's style bits.");
}

}  // namespace

// The width must hold the count itself, because indices start at 1 and 0 means no style: three
// fills need 2 bits, four need 3. An empty list still gets one bit, enough for the fill index 1 of
// SetMoveToSingleStyle. The clamp keeps the cast from turning negative.
uint32_t FillBitsFor(uint32_t fill_count) {
  return fill_count == 0 ? 1 : BitsNeeded(static_cast<int32_t>(std::min<uint32_t>(fill_count, 0x7FFFFFFF)));
}

uint32_t LineBitsFor(uint32_t line_count) {
  // Without line styles the index takes no bits at all, so only index 0 can be written.
  return line_count == 0 ? 0 : BitsNeeded(static_cast<int32_t>(std::min<uint32_t>(line_count, 0x7FFFFFFF)));
}

// ---- style change ----

TagChangeRecord::TagChangeRecord(const TagChangeRecord& other)
    : TagShapeRecord(other),
      has_alpha_(other.has_alpha_),
      single_style_(other.single_style_),
      flags_(other.flags_),
      move_width_(other.move_width_),
      move_x_(other.move_x_),
      move_y_(other.move_y_),
      fill_style1_(other.fill_style1_),
      fill_style0_(other.fill_style0_),
      line_style_(other.line_style_),
      fill_style_count_(other.fill_style_count_),
      line_style_count_(other.line_style_count_),
      fill_bits_(other.fill_bits_),
      line_bits_(other.line_bits_) {}

// Defined here, where tag_shape.h is included, because destroying new_styles_ needs the complete
// TagShape.
TagChangeRecord::~TagChangeRecord() = default;

// Returns null when the record has no move. Style selections, counts and index widths are left
// behind; the copy's only flag is the move, so Write does not need them.
std::unique_ptr<TagChangeRecord> TagChangeRecord::CopyMoveOnly() const {
  if ((flags_ & kMoveTo) == 0) return nullptr;
  auto copy = std::make_unique<TagChangeRecord>();
  copy->has_alpha_ = has_alpha_;
  copy->flags_ = kMoveTo;
  copy->move_width_ = move_width_;
  copy->move_x_ = move_x_;
  copy->move_y_ = move_y_;
  return copy;
}

void TagChangeRecord::SetFillStyleCount(uint32_t count) {
  fill_style_count_ = count;
  fill_bits_ = FillBitsFor(count);
}

void TagChangeRecord::SetLineStyleCount(uint32_t count) {
  line_style_count_ = count;
  line_bits_ = LineBitsFor(count);
}

// Sets the widths directly and leaves the counts alone; a later call to either count setter
// computes its width again.
void TagChangeRecord::SetStyleBits(uint32_t fill_bits, uint32_t line_bits) {
  fill_bits_ = fill_bits;
  line_bits_ = line_bits;
}

void TagChangeRecord::SetMoveTo(int32_t x, int32_t y) {
  flags_ |= kMoveTo;
  move_x_ = x;
  move_y_ = y;
  // Both coordinates share one width, set by the larger magnitude plus a sign bit: 100 and 5 need
  // 7 + 1 = 8 bits.
  move_width_ = SignedWidth(x, y);
}

void TagChangeRecord::SetFillStyle0(uint32_t index) {
  // The flag is raised for index 0 as well, so switching a fill off is recorded as a change.
  flags_ |= kFillStyle0;
  fill_style0_ = index;
}

void TagChangeRecord::SetFillStyle1(uint32_t index) {
  flags_ |= kFillStyle1;
  fill_style1_ = index;
}

void TagChangeRecord::SetLineStyle(uint32_t index) {
  flags_ |= kLineStyle;
  line_style_ = index;
}

void TagChangeRecord::SetMoveToSingleStyle(int32_t x, int32_t y) {
  single_style_ = true;
  // Flags are added, not replaced, so a fill style 0 chosen earlier is still written.
  flags_ |= kFillStyle1 | kLineStyle;
  fill_style1_ = 1;
  line_style_ = 0;
  SetMoveTo(x, y);
}

void TagChangeRecord::MakeNewStyles(std::unique_ptr<TagShape> styles) {
  // Replaces all earlier flags and selections, since old indices mean nothing in the new lists.
  // Styles from those lists must therefore be chosen after this call.
  flags_ = kMoveTo | kFillStyle0 | kFillStyle1 | kLineStyle | kNewStyles;
  move_x_ = 0;
  move_y_ = 0;
  // One signed bit is enough for the zero coordinates.
  move_width_ = 1;
  fill_style0_ = fill_style1_ = line_style_ = 0;
  new_styles_ = std::move(styles);
}

void TagChangeRecord::Write(SwfBitWriter& writer) {
  // The index widths are always the enclosing shape's (fill_bits_, line_bits_), so that the
  // indices line up with the widths its header announced.
  // A copied record keeps the flag but not the shape it announces; without the shape the flag
  // would promise style lists that never follow.
  const bool new_styles = (flags_ & kNewStyles) != 0 && new_styles_ != nullptr;
  const uint8_t flags = new_styles ? flags_ : static_cast<uint8_t>(flags_ & ~kNewStyles);

  // A leading 0 marks a record that is not an edge; the five flags then tell a reader which fields
  // follow, in the order written below.
  writer.PutBits(0, 1);
  writer.PutBits(flags, 5);
  if (flags & kMoveTo) {
    // Checked before the width is written, because a value above 31 would not survive in five
    // bits.
    RequireFits(move_width_ <= kMaxMoveWidth, this, "Move coordinate does not fit the 5-bit move width.");
    RequireFits(FitsSigned(move_x_, move_width_) && FitsSigned(move_y_, move_width_), this,
                "Move coordinate does not fit the record's move width.");
    writer.PutBits(move_width_, 5);
    writer.PutSignedBits(move_x_, move_width_);
    writer.PutSignedBits(move_y_, move_width_);
  }
  if (flags & kFillStyle0) {
    RequireIndexFits(fill_style0_, fill_bits_, this);
    writer.PutBits(fill_style0_, fill_bits_);
  }
  if (flags & kFillStyle1) {
    RequireIndexFits(fill_style1_, fill_bits_, this);
    writer.PutBits(fill_style1_, fill_bits_);
  }
  if (flags & kLineStyle) {
    RequireIndexFits(line_style_, line_bits_, this);
    writer.PutBits(line_style_, line_bits_);
  }
  if (new_styles) {
    // The style lists start on a byte boundary, so the partly filled byte is completed first.
    writer.FlushBits();
    new_styles_->WriteStyles(writer);
  }
}

void TagChangeRecord::Dump() const {
  // Only the move is listed; a record that just changes styles prints nothing.
  if (flags_ & kMoveTo) std::printf("<moveto x=\"%d\" y=\"%d\"/>\n", move_x_, move_y_);
}

// ---- straight edge ----

void TagStraightLineRecord::SetLine(int32_t dx, int32_t dy) {
  general_line_ = true;
  vertical_ = false;
  dx_ = dx;
  dy_ = dy;
  width_ = static_cast<uint16_t>(SignedWidth(dx, dy));
}

void TagStraightLineRecord::SetVertical(int32_t dy) {
  general_line_ = false;
  vertical_ = true;
  dx_ = 0;
  dy_ = dy;
  // Only the one delta that gets written counts towards the width: 300 needs 9 + 1 = 10 bits,
  // stored as 8.
  width_ = static_cast<uint16_t>(BitsNeeded(dy) + 1);
}

void TagStraightLineRecord::SetHorizontal(int32_t dx) {
  general_line_ = false;
  vertical_ = false;
  dx_ = dx;
  dy_ = 0;
  width_ = static_cast<uint16_t>(BitsNeeded(dx) + 1);
}

void TagStraightLineRecord::Write(SwfBitWriter& writer) {
  // Runs before the first bit goes out, so a refused edge leaves no partial record behind.
  RequireEdgeWidth(width_, this);
  const uint32_t width = width_;
  writer.PutBits(1, 1);
  writer.PutBits(1, 1);
  writer.PutBits(width - 2, 4);
  // A general line carries both deltas. Otherwise one more bit names the axis and a single delta
  // follows, which saves space for horizontal and vertical edges.
  writer.PutBits(general_line_ ? 1 : 0, 1);
  if (general_line_) {
    writer.PutSignedBits(dx_, width);
    writer.PutSignedBits(dy_, width);
    return;
  }
  writer.PutBits(vertical_ ? 1 : 0, 1);
  writer.PutSignedBits(vertical_ ? dy_ : dx_, width);
}

void TagStraightLineRecord::Dump() const {
  // The axis setters zero the unused delta, so both values can be printed for every kind of line.
  std::printf("<rlineto x=\"%d\" y=\"%d\"/>\n", dx_, dy_);
}

// ---- curved edge ----

void TagCurveRecord::SetCurve(int32_t control_dx, int32_t control_dy, int32_t anchor_dx, int32_t anchor_dy) {
  control_dx_ = control_dx;
  control_dy_ = control_dy;
  anchor_dx_ = anchor_dx;
  anchor_dy_ = anchor_dy;
  // All four deltas share the widest need: a control of 10, 0 takes 5 bits and an anchor of 200, 3
  // takes 9, so each is written in 9.
  width_ = static_cast<uint16_t>(std::max(SignedWidth(control_dx, control_dy), SignedWidth(anchor_dx, anchor_dy)));
}

void TagCurveRecord::Write(SwfBitWriter& writer) {
  RequireEdgeWidth(width_, this);
  const uint32_t width = width_;
  writer.PutBits(1, 1);
  // This second bit separates the two edge kinds: 0 for a curve, 1 for a straight line.
  writer.PutBits(0, 1);
  writer.PutBits(width - 2, 4);
  writer.PutSignedBits(control_dx_, width);
  writer.PutSignedBits(control_dy_, width);
  writer.PutSignedBits(anchor_dx_, width);
  writer.PutSignedBits(anchor_dy_, width);
}

void TagCurveRecord::Dump() const {
  std::printf("<rcurveto x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\"/>\n", control_dx_, control_dy_, anchor_dx_,
              anchor_dy_);
}

// ---- end ----

void TagEndOfShapeRecord::Write(SwfBitWriter& writer) {
  // The six zero bits read as a non-edge record with no flag set, which is how a reader recognises
  // the end.
  writer.PutBits(0, 6);
}
