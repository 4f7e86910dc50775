#pragma once
// Line style records (LINESTYLE) and their list (LINESTYLEARRAY).
#include <cstdint>
#include <memory>
#include <vector>

#include "swf/tags/color.h"
#include "swf/tags/serializeable.h"

class SwfBitWriter;

class TagLineStyle : public SwfSerializeable {
 public:
  explicit TagLineStyle(bool has_alpha);
  // The colour takes the line style's alpha setting.
  void SetColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
  // Plain RGB: neither the line style nor its colour has alpha from now on.
  void SetColor(uint8_t red, uint8_t green, uint8_t blue);
  void SetWidth(uint16_t twips) { width_ = twips; }

  void Write(SwfBitWriter& writer) override;

  bool HasAlpha() const { return has_alpha_; }
  uint16_t Width() const { return width_; }
  const SwfColor& Color() const { return color_; }

 private:
  bool has_alpha_;
  uint16_t width_ = 0;
  SwfColor color_;
};

class TagLineStyleArray : public SwfSerializeable {
 public:
  explicit TagLineStyleArray(bool has_alpha) : has_alpha_(has_alpha) {}
  // Takes ownership; returns the style. Its index in shape records is its position + 1.
  TagLineStyle* Add(std::unique_ptr<TagLineStyle> style);
  uint32_t Size() const { return static_cast<uint32_t>(styles_.size()); }
  TagLineStyle* At(uint32_t i) const { return styles_.at(i).get(); }
  bool HasAlpha() const { return has_alpha_; }
  void Write(SwfBitWriter& writer) override;

 private:
  bool has_alpha_;
  std::vector<std::unique_ptr<TagLineStyle>> styles_;
};
