/*
 * Styles are built first and serialised later: callers create a style, hand it to one of the two
 * arrays, which then owns it, and may keep changing it through the returned pointer until Write
 * runs. Fills share a base that holds only the type number, while their data sits in the derived
 * classes.
 */
#pragma once
// Fill and line styles of a morph shape: each style holds its start and its end state.
#include <cstdint>
#include <memory>
#include <vector>

#include "swf/tags/color.h"
#include "swf/tags/tag_matrix.h"
#include "swf/tags/serializeable.h"

class SwfBitWriter;

class TagMorphFillStyle : public SwfSerializeable {
 public:
  // These numbers are written unchanged as the type byte of a fill, so they are part of the file
  // format.
  enum FillType : uint8_t { kSolid = 0, kLinearGradient = 16, kRadialGradient = 18 };

  explicit TagMorphFillStyle(uint8_t type) : type_(type) {}
  uint8_t Type() const { return type_; }

 private:
  // Fixed at construction, because the derived class that chose it also determines the record
  // layout.
  uint8_t type_;
};

// A morph fill of the given type (0, 16, 18), or null for any other type.
std::unique_ptr<TagMorphFillStyle> NewMorphFillStyleOfType(uint32_t type);

class TagMorphSolidFill : public TagMorphFillStyle {
 public:
  TagMorphSolidFill();
  void SetStartColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
  void SetEndColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
  void Write(SwfBitWriter& writer) override;

 private:
  SwfColor start_color_;
  SwfColor end_color_;
};

// One gradient stop with its position and colour in both states. The fields are public because
// AddGradient hands out an empty stop for the caller to complete.
class TagMorphGradient : public SwfSerializeable {
 public:
  TagMorphGradient();
  void Write(SwfBitWriter& writer) override;

  uint8_t startRatio = 0;
  SwfColor startColor;
  uint8_t endRatio = 0;
  SwfColor endColor;
};

class TagMorphGradientFill : public TagMorphFillStyle {
 public:
  // Also keeps the stop count well inside the single byte it is written in.
  static constexpr uint32_t kMaxGradients = 8;

  explicit TagMorphGradientFill(bool radial);
  // An empty stop whose ratios and colours the caller sets; a ninth raises SwfException.
  TagMorphGradient* AddGradient();

  // Matrix operations in pixels: scaling and translation are taken to twips.
  void RotateStart(double angle);
  void RotateEnd(double angle);
  void ScaleStartBy(double sx, double sy);
  void ScaleEndBy(double sx, double sy);
  void TranslateStart(double x, double y);
  void TranslateEnd(double x, double y);

  void Write(SwfBitWriter& writer) override;

  uint8_t GradientCount() const { return static_cast<uint8_t>(gradients_.size()); }
  // Edits made through these references bypass the pixel conversion and the range check of the
  // methods above.
  TagMatrix& StartMatrix() { return start_matrix_; }
  TagMatrix& EndMatrix() { return end_matrix_; }

 private:
  // Shared by both states; it takes the matrix to change as an argument.
  void Translate(TagMatrix& matrix, double x, double y);

  // The matrices are independent: rotating or scaling the start leaves the end as it is, so a
  // caller wanting both changed must make both calls.
  TagMatrix start_matrix_;
  TagMatrix end_matrix_;
  std::vector<std::unique_ptr<TagMorphGradient>> gradients_;
};

class TagMorphLineStyle : public SwfSerializeable {
 public:
  void SetStartColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
  void SetEndColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
  void Write(SwfBitWriter& writer) override;

  // Widths are written exactly as stored, with no conversion from pixels.
  uint16_t startWidth = 0;
  uint16_t endWidth = 0;

 private:
  // Null until set; Write then supplies a substitute colour, so a reader of the record cannot tell
  // the difference.
  std::unique_ptr<SwfColor> start_color_;
  std::unique_ptr<SwfColor> end_color_;
};

class TagMorphFillStyleArray : public SwfSerializeable {
 public:
  TagMorphFillStyle* Add(std::unique_ptr<TagMorphFillStyle> style);
  uint32_t Size() const { return static_cast<uint32_t>(styles_.size()); }
  void Write(SwfBitWriter& writer) override;

 private:
  // The order of insertion is the order in the file.
  std::vector<std::unique_ptr<TagMorphFillStyle>> styles_;
};

class TagMorphLineStyleArray : public SwfSerializeable {
 public:
  TagMorphLineStyle* Add(std::unique_ptr<TagMorphLineStyle> style);
  uint32_t Size() const { return static_cast<uint32_t>(styles_.size()); }
  void Write(SwfBitWriter& writer) override;

 private:
  std::vector<std::unique_ptr<TagMorphLineStyle>> styles_;
};
