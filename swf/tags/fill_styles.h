#pragma once
// Fill style records (FILLSTYLE) and their list (FILLSTYLEARRAY). Solid fills and clipped
// bitmap fills are what exported shapes use; gradients and tiled bitmaps serve the model.
#include <cstdint>
#include <memory>
#include <vector>

#include "swf/tags/color.h"
#include "swf/tags/tag_matrix.h"
#include "swf/tags/serializeable.h"

class SwfBitWriter;

class TagFillStyle : public SwfSerializeable {
 public:
  enum FillType : uint8_t {
    kSolid = 0,
    kLinearGradient = 16,
    kRadialGradient = 18,
    kTiledBitmap = 64,
    kClippedBitmap = 65,
  };

  TagFillStyle(uint8_t type, bool has_alpha) : type_(type), has_alpha_(has_alpha) {}
  ~TagFillStyle() override = default;

  void Write(SwfBitWriter& writer) override;

  uint8_t Type() const { return type_; }
  bool HasAlpha() const { return has_alpha_; }

 protected:
  // What follows the type byte.
  virtual void WriteBody(SwfBitWriter& writer) = 0;

 private:
  uint8_t type_;
  bool has_alpha_;
};

// A fill style of the given type (0, 16, 18, 64, 65), or null for any other type.
std::unique_ptr<TagFillStyle> NewFillStyleOfType(uint32_t type, bool has_alpha);

class TagSolidFill : public TagFillStyle {
 public:
  explicit TagSolidFill(bool has_alpha);
  // The colour takes the fill's alpha setting.
  void SetColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
  // Plain RGB: the colour is written without alpha.
  void SetColor(uint8_t red, uint8_t green, uint8_t blue);
  const SwfColor& Color() const { return color_; }

 protected:
  void WriteBody(SwfBitWriter& writer) override;

 private:
  SwfColor color_;
};

class TagGradient : public SwfSerializeable {
 public:
  TagGradient(uint8_t ratio, const SwfColor& color) : ratio_(ratio), color_(color) {}
  void Write(SwfBitWriter& writer) override;
  uint8_t Ratio() const { return ratio_; }
  const SwfColor& Color() const { return color_; }

 private:
  uint8_t ratio_;
  SwfColor color_;
};

class TagGradientFill : public TagFillStyle {
 public:
  static constexpr uint32_t kMaxGradients = 8;

  TagGradientFill(bool radial, bool has_alpha);
  // Appends a gradient stop; the alpha value is dropped unless the fill has alpha. A ninth stop
  // does not fit the format's gradient count and raises SwfException.
  void AddGradient(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha, uint8_t ratio);
  TagMatrix& Matrix() { return matrix_; }
  uint8_t GradientCount() const { return static_cast<uint8_t>(gradients_.size()); }

 protected:
  void WriteBody(SwfBitWriter& writer) override;

 private:
  TagMatrix matrix_;
  std::vector<std::unique_ptr<TagGradient>> gradients_;
};

// Tiled (type 64) and clipped (type 65) bitmap fills share one layout.
class TagBitmapFill : public TagFillStyle {
 public:
  TagMatrix& Matrix() { return matrix_; }
  uint16_t bitmapId = 0;

 protected:
  TagBitmapFill(uint8_t type, bool has_alpha) : TagFillStyle(type, has_alpha) {}
  void WriteBody(SwfBitWriter& writer) override;

 private:
  TagMatrix matrix_;
};

class TagTiledBitmapFill : public TagBitmapFill {
 public:
  explicit TagTiledBitmapFill(bool has_alpha) : TagBitmapFill(kTiledBitmap, has_alpha) {}
};

class TagClippedBitmapFill : public TagBitmapFill {
 public:
  explicit TagClippedBitmapFill(bool has_alpha) : TagBitmapFill(kClippedBitmap, has_alpha) {}
};

class TagFillStyleArray : public SwfSerializeable {
 public:
  explicit TagFillStyleArray(bool has_alpha) : has_alpha_(has_alpha) {}
  // Takes ownership; returns the style. Its index in shape records is its position + 1.
  TagFillStyle* Add(std::unique_ptr<TagFillStyle> style);
  uint32_t Size() const { return static_cast<uint32_t>(styles_.size()); }
  TagFillStyle* At(uint32_t i) const { return styles_.at(i).get(); }
  bool HasAlpha() const { return has_alpha_; }
  void Write(SwfBitWriter& writer) override;

 private:
  bool has_alpha_;
  std::vector<std::unique_ptr<TagFillStyle>> styles_;
};
