/*
 * Builds fill styles and writes each as a type byte followed by the body its class supplies: a
 * colour, a matrix with gradient stops, or a bitmap id with a matrix. The alpha setting is fixed
 * when a fill is made and is handed on to its colours. TagFillStyleArray owns the fills and writes
 * their count, then the fills in the order they were added.
 */
#include "swf/tags/fill_styles.h"

#include "swf/tags/field_checks.h"
#include "swf/tags/swf_exception.h"
#include "swf/tags/bit_writer.h"
#include "swf/tags/style_count.h"

void TagFillStyle::Write(SwfBitWriter& writer) {
  writer.PutU8(type_);
  WriteBody(writer);
}

std::unique_ptr<TagFillStyle> NewFillStyleOfType(uint32_t type, bool has_alpha) {
  // The return type is spelled out because the branches return pointers to different classes, from
  // which none could be deduced.
  return SwfGuardAlloc(nullptr, [&]() -> std::unique_ptr<TagFillStyle> {
    switch (type) {
      case TagFillStyle::kSolid:
        return std::make_unique<TagSolidFill>(has_alpha);
      case TagFillStyle::kLinearGradient:
        return std::make_unique<TagGradientFill>(false, has_alpha);
      case TagFillStyle::kRadialGradient:
        return std::make_unique<TagGradientFill>(true, has_alpha);
      case TagFillStyle::kTiledBitmap:
        return std::make_unique<TagTiledBitmapFill>(has_alpha);
      case TagFillStyle::kClippedBitmap:
        return std::make_unique<TagClippedBitmapFill>(has_alpha);
      default:
        return nullptr;
    }
  });
}

// ---- solid ----

TagSolidFill::TagSolidFill(bool has_alpha) : TagFillStyle(kSolid, has_alpha) {
  color_.hasAlpha = has_alpha;
}

void TagSolidFill::SetColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
  color_.red = red;
  color_.green = green;
  color_.blue = blue;
  color_.alpha = alpha;
  // Set again here because the three-argument form turns it off.
  color_.hasAlpha = HasAlpha();
}

void TagSolidFill::SetColor(uint8_t red, uint8_t green, uint8_t blue) {
  color_.red = red;
  color_.green = green;
  color_.blue = blue;
  color_.hasAlpha = false;
}

void TagSolidFill::WriteBody(SwfBitWriter& writer) {
  color_.Write(writer);
}

// ---- gradient ----

void TagGradient::Write(SwfBitWriter& writer) {
  writer.PutU8(ratio_);
  color_.Write(writer);
}

TagGradientFill::TagGradientFill(bool radial, bool has_alpha)
    : TagFillStyle(radial ? kRadialGradient : kLinearGradient, has_alpha) {}

void TagGradientFill::AddGradient(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha, uint8_t ratio) {
  // Checked before the append, so a refused ninth stop leaves the first eight as they were.
  RequireFits(gradients_.size() < kMaxGradients, this, "A gradient fill holds at most eight gradients.");
  SwfGuardAlloc(this, [&] {
    SwfColor color;
    color.red = red;
    color.green = green;
    color.blue = blue;
    color.alpha = HasAlpha() ? alpha : 0;
    color.hasAlpha = HasAlpha();
    gradients_.push_back(std::make_unique<TagGradient>(ratio, color));
  });
}

void TagGradientFill::WriteBody(SwfBitWriter& writer) {
  matrix_.Write(writer);
  // Never above 8, as AddGradient is the only place that adds stops.
  writer.PutU8(static_cast<uint32_t>(gradients_.size()));
  for (auto& gradient : gradients_) gradient->Write(writer);
}

// ---- bitmap ----

void TagBitmapFill::WriteBody(SwfBitWriter& writer) {
  writer.PutU16(bitmapId);
  matrix_.Write(writer);
}

// ---- list ----

TagFillStyle* TagFillStyleArray::Add(std::unique_ptr<TagFillStyle> style) {
  // Taken before the move empties style. The style must not be null, as Write calls through each
  // entry; NewFillStyleOfType returns null for an unknown type.
  TagFillStyle* raw = style.get();
  SwfGuardAlloc(this, [&] { styles_.push_back(std::move(style)); });
  return raw;
}

void TagFillStyleArray::Write(SwfBitWriter& writer) {
  WriteStyleCount(writer, styles_.size(), this);
  for (auto& style : styles_) style->Write(writer);
}
