#pragma once
// The four shape records of a shape's bit stream: style change (with the pen move), straight
// edge, curved edge and the end marker. Records are written back to back without byte alignment;
// the enclosing shape (TagShape, TagMorphShape) aligns the stream as a whole.
#include <cstdint>
#include <memory>

#include "swf/tags/serializeable.h"

class SwfBitWriter;
class TagShape;

class TagShapeRecord : public SwfSerializeable {
 public:
  ~TagShapeRecord() override = default;
  // One line on standard output; only diagnostic font dumps use it.
  virtual void Dump() const {}
  // The enclosing shape tells each record the style counts in effect before it is written; only
  // the style-change record needs them (they fix the widths of its style indices).
  virtual void SetFillStyleCount(uint32_t) {}
  virtual void SetLineStyleCount(uint32_t) {}
  // The same, as the widths themselves, for edge lists that announce their own (morph edges).
  virtual void SetStyleBits(uint32_t /*fill_bits*/, uint32_t /*line_bits*/) {}
  // The shape whose style lists replace the enclosing shape's from this record on, or null.
  virtual const TagShape* NewStyles() const { return nullptr; }
};

// Fill bits and line bits of a shape from its style counts: a shape always has at least one
// fill bit, a shape without line styles has no line bits.
uint32_t FillBitsFor(uint32_t fill_count);
uint32_t LineBitsFor(uint32_t line_count);

class TagChangeRecord : public TagShapeRecord {
 public:
  enum Flag : uint8_t { kMoveTo = 1, kFillStyle0 = 2, kFillStyle1 = 4, kLineStyle = 8, kNewStyles = 16 };

  TagChangeRecord() = default;
  // Copies everything but the new-styles shape.
  TagChangeRecord(const TagChangeRecord& other);
  TagChangeRecord& operator=(const TagChangeRecord&) = delete;
  ~TagChangeRecord() override;

  // A record with only this record's move, or null when it has none (morph edge copies).
  std::unique_ptr<TagChangeRecord> CopyMoveOnly() const;

  void SetMoveTo(int32_t x, int32_t y);
  void SetFillStyle0(uint32_t index);
  void SetFillStyle1(uint32_t index);
  void SetLineStyle(uint32_t index);
  // Outlines of shapes without style lists (glyphs, morph end shapes): fill style 1 is 1 and the
  // line style 0; such a shape gives its records one fill bit and no line bits.
  void SetMoveToSingleStyle(int32_t x, int32_t y);
  // Turns this record into a new-styles record owning `styles` (all five flags, move (0, 0)).
  void MakeNewStyles(std::unique_ptr<TagShape> styles);

  void SetFillStyleCount(uint32_t count) override;
  void SetLineStyleCount(uint32_t count) override;
  void SetStyleBits(uint32_t fill_bits, uint32_t line_bits) override;
  const TagShape* NewStyles() const override { return new_styles_.get(); }
  TagShape* NewStylesShape() { return new_styles_.get(); }

  void Write(SwfBitWriter& writer) override;
  void Dump() const override;

  uint8_t Flags() const { return flags_; }
  bool SingleStyle() const { return single_style_; }
  int32_t MoveX() const { return move_x_; }
  int32_t MoveY() const { return move_y_; }
  uint32_t MoveWidth() const { return move_width_; }
  uint32_t FillStyle0() const { return fill_style0_; }
  uint32_t FillStyle1() const { return fill_style1_; }
  uint32_t LineStyle() const { return line_style_; }
  uint32_t FillStyleCount() const { return fill_style_count_; }
  uint32_t LineStyleCount() const { return line_style_count_; }
  void SetHasAlpha(uint8_t has_alpha) { has_alpha_ = has_alpha; }
  uint8_t HasAlpha() const { return has_alpha_; }

 private:
  uint8_t has_alpha_ = 0;
  bool single_style_ = false;
  uint8_t flags_ = 0;
  uint32_t move_width_ = 0;
  int32_t move_x_ = 0;
  int32_t move_y_ = 0;
  uint32_t fill_style1_ = 0;
  uint32_t fill_style0_ = 0;
  uint32_t line_style_ = 0;
  uint32_t fill_style_count_ = 0;
  uint32_t line_style_count_ = 0;
  // Widths of the style indices, from the counts or given directly; a shape without styles has
  // one fill bit and no line bits.
  uint32_t fill_bits_ = 1;
  uint32_t line_bits_ = 0;
  std::unique_ptr<TagShape> new_styles_;
};

class TagStraightLineRecord : public TagShapeRecord {
 public:
  void SetLine(int32_t dx, int32_t dy);
  void SetVertical(int32_t dy);
  void SetHorizontal(int32_t dx);

  void Write(SwfBitWriter& writer) override;
  void Dump() const override;

  uint16_t Width() const { return width_; }
  bool GeneralLine() const { return general_line_; }
  bool Vertical() const { return vertical_; }
  int32_t Dx() const { return dx_; }
  int32_t Dy() const { return dy_; }

 private:
  uint16_t width_ = 0;
  bool general_line_ = false;
  bool vertical_ = false;
  int32_t dx_ = 0;
  int32_t dy_ = 0;
};

class TagCurveRecord : public TagShapeRecord {
 public:
  void SetCurve(int32_t control_dx, int32_t control_dy, int32_t anchor_dx, int32_t anchor_dy);

  void Write(SwfBitWriter& writer) override;
  void Dump() const override;

  uint16_t Width() const { return width_; }

 private:
  uint16_t width_ = 0;
  int32_t control_dx_ = 0;
  int32_t control_dy_ = 0;
  int32_t anchor_dx_ = 0;
  int32_t anchor_dy_ = 0;
};

class TagEndOfShapeRecord : public TagShapeRecord {
 public:
  void Write(SwfBitWriter& writer) override;
};
