#pragma once

#include <cstdint>
#include <memory>

#include "swf/model/character.h"
#include "swf/model/shape_factory.h"

class DefineMorphShapeTag;
class SwfFillStyle;
class SwfMorphingObject;
class SwfShape;

// A start and an end shape with their fills, written as one DefineMorphShape.
class SwfMorph : public SwfCharacter, public SwfShapeFactory {
public:
  static constexpr uint32_t kFillNone = 0;
  static constexpr uint32_t kFillSolid = 1;
  static constexpr uint32_t kFillLinearGradient = 2;
  static constexpr uint32_t kFillRadialGradient = 3;
  static constexpr uint32_t kFillBitmap = 4;

  explicit SwfMorph(SwfAnimation* movie);
  ~SwfMorph() override;

  // One deferred shape that becomes both start and end shape.
  SwfShape* NewShape() override;
  SwfClippingShape* NewClippingShape() override { return nullptr; }
  SwfShape* NewStartShape();
  SwfShape* NewEndShape();
  void SetStartFill(const SwfFillStyle& fill);
  void SetEndFill(const SwfFillStyle& fill);
  SwfMorphingObject* NewMorphingObject();

  void CreateTags() override;
  void ReleaseBuildData() override;

  SwfShape* StartShape() const { return mStart.get(); }
  SwfShape* EndShape() const { return mEnd; }

  uint32_t mFillKind = kFillNone;

private:
  std::unique_ptr<SwfShape> MakeShape();
  bool AcceptFill(const SwfFillStyle& fill);
  bool AddMorphFill();

  std::unique_ptr<SwfShape> mStart;
  std::unique_ptr<SwfShape> mEndOwned;  // null while the start shape is also the end shape
  SwfShape* mEnd = nullptr;
  std::unique_ptr<SwfFillStyle> mStartFill;
  std::unique_ptr<SwfFillStyle> mEndFill;
  DefineMorphShapeTag* mTag = nullptr;
};
