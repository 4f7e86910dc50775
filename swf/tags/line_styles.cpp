/*
 * Holds line styles as a width plus a colour and writes them as a counted list. The list owns its
 * styles, and the alpha setting of a style decides the hasAlpha mark of its colour.
 */
#include "swf/tags/line_styles.h"

#include "swf/tags/swf_exception.h"
#include "swf/tags/bit_writer.h"
#include "swf/tags/style_count.h"

TagLineStyle::TagLineStyle(bool has_alpha) : has_alpha_(has_alpha) {
  color_.hasAlpha = has_alpha;
}

void TagLineStyle::SetColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
  color_.red = red;
  color_.green = green;
  color_.blue = blue;
  color_.alpha = alpha;
  // Passing an alpha value does not switch alpha on: after the RGB overload has cleared
  // has_alpha_, it stays off.
  color_.hasAlpha = has_alpha_;
}

void TagLineStyle::SetColor(uint8_t red, uint8_t green, uint8_t blue) {
  color_.red = red;
  color_.green = green;
  color_.blue = blue;
  has_alpha_ = false;
  color_.hasAlpha = false;
}

void TagLineStyle::Write(SwfBitWriter& writer) {
  writer.PutU16(width_);
  color_.Write(writer);
}

TagLineStyle* TagLineStyleArray::Add(std::unique_ptr<TagLineStyle> style) {
  // The pointer is taken first because the move leaves `style` empty.
  TagLineStyle* raw = style.get();
  SwfGuardAlloc(this, [&] { styles_.push_back(std::move(style)); });
  return raw;
}

void TagLineStyleArray::Write(SwfBitWriter& writer) {
  WriteStyleCount(writer, styles_.size(), this);
  for (auto& style : styles_) style->Write(writer);
}
