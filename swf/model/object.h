#pragma once

#include <cstdint>
#include <memory>
#include <string>

class SwfCharacter;
class SwfFrame;
struct SwfMatrix;

// One placed instance of a character: what a PlaceObject2 puts at a depth. It keeps depth,
// placement and colour transform between frames so that a frame can place, move or remove it.
class SwfObject {
public:
  static constexpr uint32_t kOffList = 1;     // not on the display list
  static constexpr uint32_t kIdentified = 2;  // a key or a name was given
  static constexpr uint32_t kAnonymous = 4;
  static constexpr uint32_t kOnList = 8;
  static constexpr uint32_t kChanged = 16;    // changed since it was last placed or moved

  SwfObject();
  virtual ~SwfObject();
  SwfObject(const SwfObject&) = delete;
  SwfObject& operator=(const SwfObject&) = delete;

  void SetDepth(uint32_t depth);
  void SetName(std::string name);
  void SetColorMultiply(float r, float g, float b, float a);
  // Nine floats, row-major, translation in the third row in pixels (stored as twips).
  void SetMatrix(const float m[9]);

  uint32_t SetKey(uint32_t key);
  void SetOrigin(double x, double y);
  void SetPosition(double x, double y);
  void SetPosition(int32_t x, int32_t y);
  void MoveBy(double dx, double dy);
  void MoveBy(int32_t dx, int32_t dy);
  void Scale(float sx, float sy);
  void Rotate(double angle);
  void Rotate(float angle);
  void RotateAbout(float angle, float x, float y);
  void RotateAbout(float angle, int32_t x, int32_t y);
  void SetSkew(float x, float y);
  void SetColorAdd(float r, float g, float b, float a);
  void SetColorAdd(int32_t r, int32_t g, int32_t b, int32_t a);
  void OffsetColorAdd(float r, float g, float b, float a);
  void OffsetColorAdd(int32_t r, int32_t g, int32_t b, int32_t a);
  void ScaleColorMultiply(float r, float g, float b, float a);

  bool HasFlag(uint32_t flag) const { return (mFlags & flag) != 0; }
  SwfCharacter* Character() const { return mCharacter; }
  // The position that a placement writes: position plus offset, in pixels.
  double EffectiveX() const { return mPositionX + mOffsetX; }
  double EffectiveY() const { return mPositionY + mOffsetY; }

  std::unique_ptr<SwfMatrix> mMatrix;
  bool mScaleSet = false;
  bool mPositionSet = false;
  bool mRotationSet = false;
  bool mSkewSet = false;
  uint32_t mFlags = kAnonymous;
  uint32_t mKey = 0;
  std::string mName;
  SwfCharacter* mCharacter = nullptr;
  uint32_t mDepth = 0;
  uint32_t mRatio = 0;
  double mOriginX = 0, mOriginY = 0;
  double mPositionX = 0, mPositionY = 0;
  double mOffsetX = 0, mOffsetY = 0;
  double mScaleX = 1.0, mScaleY = 1.0;
  double mRotation = 0;
  double mSkewX = 0, mSkewY = 0;
  float mMultiply[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  bool mMultiplySet = false;
  float mAdd[4] = {0, 0, 0, 0};
  bool mAddSet = false;
  bool mNameWritten = false;

private:
  void UpdatePositionSet();
};

// A mask placed with a clip depth: the last depth that the mask applies to.
class SwfClippingObject : public SwfObject {
public:
  uint32_t mClipDepth = 0;
};

// An object of a morph shape, played from its first through its last frame.
class SwfMorphingObject : public SwfObject {
public:
  SwfFrame* mFirstFrame = nullptr;
  SwfFrame* mLastFrame = nullptr;
};
