/*
 * Builds and writes the styles of a morph shape, in which each record carries a start and an end
 * state side by side. A factory picks the fill class from the type number, setters fill in both
 * states, and the lists write a count followed by their records in insertion order. Every colour
 * is given an alpha component before it is written. Gradient fills keep one matrix per state, and
 * each edit touches only the state it names.
 */
#include "swf/tags/morph_styles.h"

#include <cmath>

#include "swf/tags/field_checks.h"
#include "swf/tags/swf_exception.h"
#include "swf/tags/bit_writer.h"
#include "swf/tags/style_count.h"

namespace {

// The single source of colours for the fill and line setters, so hasAlpha is set in one place.
SwfColor Rgba(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
  SwfColor color;
  color.red = red;
  color.green = green;
  color.blue = blue;
  color.alpha = alpha;
  color.hasAlpha = true;
  return color;
}

// Morph gradient matrices start from the gradient square of 32768 twips mapped to one unit.
constexpr double kGradientUnit = 1.0 / 32768.0;

}  // namespace

std::unique_ptr<TagMorphFillStyle> NewMorphFillStyleOfType(uint32_t type) {
  return SwfGuardAlloc(nullptr, [&]() -> std::unique_ptr<TagMorphFillStyle> {
    switch (type) {
      case TagMorphFillStyle::kSolid:
        return std::make_unique<TagMorphSolidFill>();
      case TagMorphFillStyle::kLinearGradient:
        return std::make_unique<TagMorphGradientFill>(false);
      case TagMorphFillStyle::kRadialGradient:
        return std::make_unique<TagMorphGradientFill>(true);
      default:
        // An unknown type is reported as null, not as an exception, so the caller must test the
        // result before using it.
        return nullptr;
    }
  });
}

// ---- solid ----

TagMorphSolidFill::TagMorphSolidFill()
    : TagMorphFillStyle(kSolid), start_color_(Rgba(0, 0, 0, 0)), end_color_(Rgba(0, 0, 0, 0)) {}

void TagMorphSolidFill::SetStartColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
  start_color_ = Rgba(red, green, blue, alpha);
}

void TagMorphSolidFill::SetEndColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
  end_color_ = Rgba(red, green, blue, alpha);
}

// The type byte comes first because it tells a reader which layout follows.
void TagMorphSolidFill::Write(SwfBitWriter& writer) {
  writer.PutU8(Type());
  start_color_.Write(writer);
  end_color_.Write(writer);
}

// ---- gradient ----

TagMorphGradient::TagMorphGradient() : startColor(Rgba(0, 0, 0, 0)), endColor(Rgba(0, 0, 0, 0)) {}

void TagMorphGradient::Write(SwfBitWriter& writer) {
  // The colours are public and may have been replaced by ones without alpha, so the mark is forced
  // again before writing.
  startColor.hasAlpha = true;
  endColor.hasAlpha = true;
  writer.PutU8(startRatio);
  startColor.Write(writer);
  writer.PutU8(endRatio);
  endColor.Write(writer);
}

TagMorphGradientFill::TagMorphGradientFill(bool radial) : TagMorphFillStyle(radial ? kRadialGradient : kLinearGradient) {
  // Both states start at the same scale, so a fill whose matrices are never touched does not
  // change size during the morph.
  start_matrix_.SetScale(kGradientUnit, kGradientUnit);
  end_matrix_.SetScale(kGradientUnit, kGradientUnit);
}

TagMorphGradient* TagMorphGradientFill::AddGradient() {
  // The limit is tested before the allocation, so a refused call leaves the list as it was.
  RequireFits(gradients_.size() < kMaxGradients, this, "A morph gradient holds at most eight gradients.");
  return SwfGuardAlloc(this, [&] {
    auto gradient = std::make_unique<TagMorphGradient>();
    TagMorphGradient* raw = gradient.get();
    gradients_.push_back(std::move(gradient));
    return raw;
  });
}

void TagMorphGradientFill::RotateStart(double angle) { start_matrix_.Rotate(angle); }
void TagMorphGradientFill::RotateEnd(double angle) { end_matrix_.Rotate(angle); }
// The factors are multiplied by 20, the number of twips in a pixel: a call with 2, 2 passes 40, 40
// to ScaleBy.
void TagMorphGradientFill::ScaleStartBy(double sx, double sy) { start_matrix_.ScaleBy(sx * 20.0, sy * 20.0); }
void TagMorphGradientFill::ScaleEndBy(double sx, double sy) { end_matrix_.ScaleBy(sx * 20.0, sy * 20.0); }
void TagMorphGradientFill::TranslateStart(double x, double y) { Translate(start_matrix_, x, y); }
void TagMorphGradientFill::TranslateEnd(double x, double y) { Translate(end_matrix_, x, y); }

// Sets the translation in whole twips, dropping any fraction: 1.29 pixels are 25.8 twips and
// become 25.
void TagMorphGradientFill::Translate(TagMatrix& matrix, double x, double y) {
  const double tx = std::trunc(x * 20.0);
  const double ty = std::trunc(y * 20.0);
  // The translation is a signed field of at most 31 bits.
  constexpr double kLimit = 1073741823.0;
  // The test runs on doubles because converting an out-of-range double to int32_t is undefined.
  // The limit is 2^30 - 1 twips, about 53.6 million pixels either way; a NaN fails the comparison
  // and is refused too.
  RequireFits(std::fabs(tx) <= kLimit && std::fabs(ty) <= kLimit, this,
              "Gradient translation does not fit the matrix field.");
  matrix.SetTranslate(static_cast<int32_t>(tx), static_cast<int32_t>(ty));
}

void TagMorphGradientFill::Write(SwfBitWriter& writer) {
  writer.PutU8(Type());
  start_matrix_.Write(writer);
  end_matrix_.Write(writer);
  // AddGradient stops at eight entries, so the count fits its byte.
  writer.PutU8(static_cast<uint32_t>(gradients_.size()));
  for (auto& gradient : gradients_) gradient->Write(writer);
}

// ---- line ----

void TagMorphLineStyle::SetStartColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
  // The colour is held by pointer so that Write can tell one never set from one set to black;
  // calling again replaces it.
  SwfGuardAlloc(this, [&] { start_color_ = std::make_unique<SwfColor>(Rgba(red, green, blue, alpha)); });
}

void TagMorphLineStyle::SetEndColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
  SwfGuardAlloc(this, [&] { end_color_ = std::make_unique<SwfColor>(Rgba(red, green, blue, alpha)); });
}

void TagMorphLineStyle::Write(SwfBitWriter& writer) {
  writer.PutU16(startWidth);
  writer.PutU16(endWidth);
  // Both colours are part of the record's layout; one never set is written as transparent black
  // so that the records after it stay where a player looks for them.
  SwfColor none = Rgba(0, 0, 0, 0);
  (start_color_ ? *start_color_ : none).Write(writer);
  (end_color_ ? *end_color_ : none).Write(writer);
}

// ---- lists ----

TagMorphFillStyle* TagMorphFillStyleArray::Add(std::unique_ptr<TagMorphFillStyle> style) {
  // The raw pointer is taken before the move and stays valid while the list lives, since vector
  // growth moves only the owning pointers.
  TagMorphFillStyle* raw = style.get();
  SwfGuardAlloc(this, [&] { styles_.push_back(std::move(style)); });
  return raw;
}

void TagMorphFillStyleArray::Write(SwfBitWriter& writer) {
  WriteStyleCount(writer, styles_.size(), this);
  for (auto& style : styles_) style->Write(writer);
}

TagMorphLineStyle* TagMorphLineStyleArray::Add(std::unique_ptr<TagMorphLineStyle> style) {
  // Ownership works as in the fill list: the caller may go on editing the style through the
  // returned pointer until the list is destroyed.
  TagMorphLineStyle* raw = style.get();
  SwfGuardAlloc(this, [&] { styles_.push_back(std::move(style)); });
  return raw;
}

void TagMorphLineStyleArray::Write(SwfBitWriter& writer) {
  WriteStyleCount(writer, styles_.size(), this);
  for (auto& style : styles_) style->Write(writer);
}
