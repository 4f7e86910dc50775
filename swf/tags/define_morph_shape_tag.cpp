/*
 * Holds a morph's bounds, styles and two edge lists and writes them as one tag body. SetStartEdges
 * and SetEndEdges copy the records of ordinary shapes through CopyEdges; the start list can keep
 * style selections, the end list keeps only geometry. Both lists point at the tag's fill array,
 * from which new change records take their fill count. The end edges are found through an offset,
 * measured by counting writes of what lies between the offset field and them.
 */
#include "swf/tags/define_morph_shape_tag.h"

#include <algorithm>

#include "swf/tags/field_checks.h"
#include "swf/tags/swf_exception.h"
#include "swf/tags/bit_writer.h"
#include "swf/tags/define_shape_tag.h"
#include "swf/tags/file_writer.h"
#include "swf/tags/tag_shape.h"

// ---- edge list ----

TagMorphShape::~TagMorphShape() = default;

// The list owns the record; the returned pointer is good until Clear or the destructor drops it.
// The fill count is the one at this moment, but Write sets the list's own widths on the record
// anyway.
TagChangeRecord* TagMorphShape::NewChangeRecord() {
  return SwfGuardAlloc(this, [&] {
    auto record = std::make_unique<TagChangeRecord>();
    record->SetFillStyleCount(fills_ ? fills_->Size() : 0);
    record->SetLineStyleCount(0);
    TagChangeRecord* raw = record.get();
    records_.push_back(std::move(record));
    return raw;
  });
}

void TagMorphShape::Add(std::unique_ptr<TagShapeRecord> record) {
  // CopyEdges passes null for a record type it does not know, and such a record is left out.
  if (!record) return;
  SwfGuardAlloc(this, [&] { records_.push_back(std::move(record)); });
}

void TagMorphShape::SetStyleCounts(uint32_t fill_count, uint32_t line_count) {
  fill_bits_ = FillBitsFor(fill_count);
  line_bits_ = LineBitsFor(line_count);
}

void TagMorphShape::SetBits(uint32_t fill_bits, uint32_t line_bits) {
  fill_bits_ = fill_bits;
  line_bits_ = line_bits;
}

void TagMorphShape::Write(SwfBitWriter& writer) {
  RequireFits(fill_bits_ <= 15 && line_bits_ <= 15, this, "Too many morph styles for the 4-bit style widths.");
  writer.BeginBits();
  writer.PutBits(fill_bits_, 4);
  writer.PutBits(line_bits_, 4);
  for (auto& record : records_) {
    // The indices must be written in the widths this list announces, whatever the source shape
    // of a copied record had.
    record->SetStyleBits(fill_bits_, line_bits_);
    record->Write(writer);
  }
  writer.FlushBits();
}

// ---- tag ----

DefineMorphShapeTag::DefineMorphShapeTag(const char* name, uint16_t code)
    : SwfDefinitionTag(name, code),
      start_bounds_(CheckedRect(0, 0, 0, 0, this)),
      end_bounds_(CheckedRect(0, 0, 0, 0, this)),
      start_edges_(&fill_styles_),
      end_edges_(&fill_styles_) {}

DefineMorphShapeTag::~DefineMorphShapeTag() = default;

void DefineMorphShapeTag::SetStartBounds(int32_t x_min, int32_t y_min, int32_t x_max, int32_t y_max) {
  // CheckedRect throws before the assignment, so bounds that do not fit leave the old ones in
  // place.
  start_bounds_ = CheckedRect(x_min, y_min, x_max, y_max, this);
}

void DefineMorphShapeTag::SetEndBounds(int32_t x_min, int32_t y_min, int32_t x_max, int32_t y_max) {
  end_bounds_ = CheckedRect(x_min, y_min, x_max, y_max, this);
}

void DefineMorphShapeTag::CopyEdges(const TagShape& shape, bool keep_fill, bool keep_line, TagMorphShape& into) {
  // Setting the edges again replaces the earlier copy; pointers to the old records end here.
  into.Clear();
  for (const auto& record : shape.Records()) {
    std::unique_ptr<TagShapeRecord> copy;
    SwfGuardAlloc(this, [&] {
      if (auto* change = dynamic_cast<const TagChangeRecord*>(record.get())) {
        const bool selects_fill = (change->Flags() & TagChangeRecord::kFillStyle1) != 0;
        const bool selects_line = (change->Flags() & TagChangeRecord::kLineStyle) != 0;
        if ((keep_fill && selects_fill) || (keep_line && selects_line)) {
          copy = std::make_unique<TagChangeRecord>(*change);
        } else {
          copy = change->CopyMoveOnly();
        }
      } else if (auto* line = dynamic_cast<const TagStraightLineRecord*>(record.get())) {
        copy = std::make_unique<TagStraightLineRecord>(*line);
      } else if (auto* curve = dynamic_cast<const TagCurveRecord*>(record.get())) {
        copy = std::make_unique<TagCurveRecord>(*curve);
      } else if (dynamic_cast<const TagEndOfShapeRecord*>(record.get())) {
        copy = std::make_unique<TagEndOfShapeRecord>();
      }
    });
    into.Add(std::move(copy));
  }
}

uint32_t DefineMorphShapeTag::ComputeEndEdgesOffset() {
  // Summed in 64 bits so that the check sees the true total. Fills of 20 bytes, lines of 1 and
  // start edges of 40 give 61.
  const uint64_t offset = uint64_t{RecordSize(fill_styles_)} + RecordSize(line_styles_) + RecordSize(start_edges_);
  RequireFits(offset <= 0xFFFFFFFFu, this, "Morph start edges too large for the 32-bit offset.");
  return static_cast<uint32_t>(offset);
}

void DefineMorphShapeTag::SetStartEdges(const TagShape& shape, bool keep_fill, bool keep_line) {
  CopyEdges(shape, keep_fill, keep_line, start_edges_);
  // Add the styles before this call: the widths come from the counts as they are now, and Write
  // renews only the offset. An empty fill list counts as one style.
  start_edges_.SetStyleCounts(std::max<uint32_t>(fill_styles_.Size(), 1), line_styles_.Size());
  end_edges_offset_ = ComputeEndEdgesOffset();
}

void DefineMorphShapeTag::SetEndEdges(const TagShape& shape) {
  CopyEdges(shape, false, false, end_edges_);
  // No copied change record selects a style here, so zero-width indices lose nothing.
  end_edges_.SetBits(0, 0);
}

TagMorphGradientFill* DefineMorphShapeTag::NewGradientFill(bool radial) {
  auto fill = SwfGuardAlloc(this, [&] { return std::make_unique<TagMorphGradientFill>(radial); });
  return static_cast<TagMorphGradientFill*>(fill_styles_.Add(std::move(fill)));
}

void DefineMorphShapeTag::Write(SwfBitWriter& writer) {
  // Styles added after the start edges were set would move the end edges; the offset is taken
  // again so that it always points at them.
  end_edges_offset_ = ComputeEndEdgesOffset();
  writer.PutU16(CharacterId());
  start_bounds_.Write(writer);
  end_bounds_.Write(writer);
  writer.PutU32(end_edges_offset_);
  fill_styles_.Write(writer);
  line_styles_.Write(writer);
  start_edges_.Write(writer);
  end_edges_.Write(writer);
}
