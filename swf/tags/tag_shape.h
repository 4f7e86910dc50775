#pragma once
// The body of a shape: optional fill and line style lists followed by one continuous bit stream
// of shape records (SHAPEWITHSTYLE with lists, SHAPE without: glyphs and morph end shapes).
#include <cstdint>
#include <memory>
#include <vector>

#include "swf/tags/fill_styles.h"
#include "swf/tags/line_styles.h"
#include "swf/tags/shape_records.h"
#include "swf/tags/serializeable.h"

class SwfBitWriter;

class TagShape : public SwfSerializeable {
 public:
  TagShape(bool with_styles, bool has_alpha);
  ~TagShape() override;
  TagShape(const TagShape&) = delete;
  TagShape& operator=(const TagShape&) = delete;

  // Style factories: the style is owned by this shape's list. A shape without style lists has
  // nowhere to keep a style, so these return null for it.
  TagSolidFill* NewSolidFill();
  TagGradientFill* NewGradientFill(bool radial);
  TagTiledBitmapFill* NewTiledBitmapFill();
  TagClippedBitmapFill* NewClippedBitmapFill();
  TagLineStyle* NewLineStyle();

  uint32_t FillStyleCount() const { return fill_styles_ ? fill_styles_->Size() : 0; }
  uint32_t LineStyleCount() const { return line_styles_ ? line_styles_->Size() : 0; }

  TagChangeRecord* NewChangeRecord();
  TagStraightLineRecord* NewStraightEdgeRecord();
  TagCurveRecord* NewCurveRecord();
  TagEndOfShapeRecord* NewEndRecord();
  // A style-change record carrying new style lists; styles added from now on go into it.
  TagChangeRecord* NewStylesRecord();
  // The shape that receives new styles while a new-styles record is current, else null.
  TagShape* CurrentStylesShape() const;

  void Write(SwfBitWriter& writer) override;
  // The style lists (when present) and the fill and line bits, leaving the bit stream open for
  // records. A new-styles record uses it after aligning the stream.
  void WriteStyles(SwfBitWriter& writer);

  bool HasAlpha() const { return has_alpha_; }
  bool HasStyles() const { return fill_styles_ != nullptr; }
  const TagFillStyleArray* FillStyles() const { return fill_styles_.get(); }
  const TagLineStyleArray* LineStyles() const { return line_styles_.get(); }
  const std::vector<std::unique_ptr<TagShapeRecord>>& Records() const { return records_; }

 private:
  template <typename Record>
  Record* Append();
  template <typename Fill, typename... Args>
  Fill* AddFill(Args... args);

  bool has_alpha_;
  std::unique_ptr<TagFillStyleArray> fill_styles_;
  std::unique_ptr<TagLineStyleArray> line_styles_;
  std::vector<std::unique_ptr<TagShapeRecord>> records_;
  TagChangeRecord* current_new_styles_ = nullptr;
};
