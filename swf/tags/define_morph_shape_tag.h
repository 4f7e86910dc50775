#pragma once
// DefineMorphShape (46): start and end bounds, the morph styles and the two edge lists.
#include <cstdint>
#include <memory>
#include <vector>

#include "swf/tags/morph_styles.h"
#include "swf/tags/rect.h"
#include "swf/tags/shape_records.h"
#include "swf/tags/serializeable.h"
#include "swf/tags/swf_tag.h"

class SwfBitWriter;
class TagShape;

// One edge list of a morph (SHAPE): fill bits, line bits and the records.
class TagMorphShape : public SwfSerializeable {
 public:
  // `fills` gives the morph's fill-style count to new change records; it may be null.
  explicit TagMorphShape(const TagMorphFillStyleArray* fills = nullptr) : fills_(fills) {}
  ~TagMorphShape() override;

  // A change record whose fill index is written in the bits the morph's fill count needs.
  TagChangeRecord* NewChangeRecord();
  void Add(std::unique_ptr<TagShapeRecord> record);
  void Clear() { records_.clear(); }

  // The widths announced in front of the records and used for their style indices: from the
  // morph's style counts, or given directly.
  void SetStyleCounts(uint32_t fill_count, uint32_t line_count);
  void SetBits(uint32_t fill_bits, uint32_t line_bits);

  void Write(SwfBitWriter& writer) override;

  uint32_t FillBits() const { return fill_bits_; }
  uint32_t LineBits() const { return line_bits_; }
  const std::vector<std::unique_ptr<TagShapeRecord>>& Records() const { return records_; }

 private:
  const TagMorphFillStyleArray* fills_;
  uint32_t fill_bits_ = 0;
  uint32_t line_bits_ = 0;
  std::vector<std::unique_ptr<TagShapeRecord>> records_;
};

class DefineMorphShapeTag : public SwfDefinitionTag {
 public:
  DefineMorphShapeTag(const char* name, uint16_t code);
  ~DefineMorphShapeTag() override;

  void SetStartBounds(int32_t x_min, int32_t y_min, int32_t x_max, int32_t y_max);
  void SetEndBounds(int32_t x_min, int32_t y_min, int32_t x_max, int32_t y_max);
  // Copies the start shape's edges: a change record is kept whole when it selects fill style 1
  // (with keep_fill) or a line style (with keep_line), else only its move is kept.
  void SetStartEdges(const TagShape& shape, bool keep_fill, bool keep_line);
  // Copies the end shape's edges, keeping only the moves of its change records.
  void SetEndEdges(const TagShape& shape);
  TagMorphGradientFill* NewGradientFill(bool radial);

  void Write(SwfBitWriter& writer) override;

  // Distance from the byte after the offset field to the end edges.
  uint32_t EndEdgesOffset() const { return end_edges_offset_; }
  TagMorphFillStyleArray& FillStyles() { return fill_styles_; }
  TagMorphLineStyleArray& LineStyles() { return line_styles_; }
  TagMorphShape& StartEdges() { return start_edges_; }
  TagMorphShape& EndEdges() { return end_edges_; }

 private:
  void CopyEdges(const TagShape& shape, bool keep_fill, bool keep_line, TagMorphShape& into);
  uint32_t ComputeEndEdgesOffset();

  SwfRect start_bounds_;
  SwfRect end_bounds_;
  uint32_t end_edges_offset_ = 0;
  TagMorphFillStyleArray fill_styles_;
  TagMorphLineStyleArray line_styles_;
  TagMorphShape start_edges_;
  TagMorphShape end_edges_;
};
