/*
 * Records the placement and colour state of one placed instance; nothing is written here, and
 * kChanged tells later code that a placement is out of date. Position has two parts, a base set by
 * SetPosition and an offset changed by MoveBy and RotateAbout, and their sum is what counts.
 * Scale, rotation and the colour offsets and factors build up over calls, while the Set methods
 * replace what was there.
 */
#include "swf/model/object.h"

#include <cmath>

#include "swf/geometry/matrix.h"
#include "swf/tags/swf_exception.h"

SwfObject::SwfObject() = default;
SwfObject::~SwfObject() = default;

void SwfObject::SetDepth(uint32_t depth) {
  mDepth = depth;
  mFlags |= kChanged;
}

void SwfObject::SetName(std::string name) {
  mName = std::move(name);
  mFlags = (mFlags & ~kAnonymous) | kIdentified;
}

void SwfObject::SetColorMultiply(float r, float g, float b, float a) {
  mMultiply[0] = r;
  mMultiply[1] = g;
  mMultiply[2] = b;
  mMultiply[3] = a;
  mMultiplySet = true;
  mFlags |= kChanged;
}

// Only the translation entries are converted, so 10 pixels are stored as 200 twips. The new matrix
// is complete before it replaces the old one, which therefore survives a failed allocation.
void SwfObject::SetMatrix(const float m[9]) {
  auto matrix = SwfGuardAlloc(this, [&] {
    return std::make_unique<SwfMatrix>(m[0], m[1], m[2], m[3], m[4], m[5], m[6] * 20.0f,
                                       m[7] * 20.0f, m[8]);
  });
  mMatrix = std::move(matrix);
}

uint32_t SwfObject::SetKey(uint32_t key) {
  mKey = key;
  mFlags = (mFlags & ~kAnonymous) | kIdentified;
  return key;
}

// Takes effect in the next SetPosition; an object already positioned does not move.
void SwfObject::SetOrigin(double x, double y) {
  mOriginX = x;
  mOriginY = y;
}

void SwfObject::UpdatePositionSet() {
  // Tests the parts and not their sum: a position of 5 with an offset of -5 still counts as set.
  mPositionSet = mPositionX != 0 || mPositionY != 0 || mOffsetX != 0 || mOffsetY != 0;
}

// The origin lands on the given point: with an origin of 50, x = 200 stores 150. Earlier moves are
// forgotten because the offset is cleared.
void SwfObject::SetPosition(double x, double y) {
  mPositionX = x - mOriginX;
  mPositionY = y - mOriginY;
  mOffsetX = 0;
  mOffsetY = 0;
  UpdatePositionSet();
  mFlags |= kChanged;
}

void SwfObject::SetPosition(int32_t x, int32_t y) {
  SetPosition(static_cast<double>(x), static_cast<double>(y));
}

void SwfObject::MoveBy(double dx, double dy) {
  if (dx == 0 && dy == 0) return;
  mOffsetX += dx;
  mOffsetY += dy;
  UpdatePositionSet();
  mFlags |= kChanged;
}

void SwfObject::MoveBy(int32_t dx, int32_t dy) {
  MoveBy(static_cast<double>(dx), static_cast<double>(dy));
}

void SwfObject::Scale(float sx, float sy) {
  if (sx == 1.0f && sy == 1.0f) return;
  mScaleX *= sx;
  mScaleY *= sy;
  mScaleSet = true;
  mFlags |= kChanged;
}

void SwfObject::Rotate(double angle) {
  if (angle == 0) return;
  mRotation += angle;
  mRotationSet = true;
  mFlags |= kChanged;
}

void SwfObject::Rotate(float angle) { Rotate(static_cast<double>(angle)); }

// The angle is in radians. The distance to the pivot is turned and the offset is solved from the
// result, leaving the base position alone. An object at (30, 10) turned a quarter about (10, 10)
// has dx 20 and dy 0, which become 0 and 20, so it ends at about (10, 30).
void SwfObject::RotateAbout(float angle, float x, float y) {
  double dx = EffectiveX() - x;
  double dy = EffectiveY() - y;
  Rotate(static_cast<double>(angle));
  double c = std::cos(static_cast<double>(angle));
  double s = std::sin(static_cast<double>(angle));
  double rx = dx * c - dy * s;
  double ry = dx * s + dy * c;
  mOffsetX = rx + x - mPositionX;
  mOffsetY = ry + y - mPositionY;
  UpdatePositionSet();
  mFlags |= kChanged;
}

void SwfObject::RotateAbout(float angle, int32_t x, int32_t y) {
  RotateAbout(angle, static_cast<float>(x), static_cast<float>(y));
}

void SwfObject::SetSkew(float x, float y) {
  // A pair of zeros is ignored, so it does not clear an earlier skew.
  if (x == 0 && y == 0) return;
  mSkewX = x;
  mSkewY = y;
  mSkewSet = true;
  mFlags |= kChanged;
}

void SwfObject::SetColorAdd(float r, float g, float b, float a) {
  mAdd[0] = r;
  mAdd[1] = g;
  mAdd[2] = b;
  mAdd[3] = a;
  mAddSet = true;
  mFlags |= kChanged;
}

void SwfObject::SetColorAdd(int32_t r, int32_t g, int32_t b, int32_t a) {
  SetColorAdd(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

void SwfObject::OffsetColorAdd(float r, float g, float b, float a) {
  mAdd[0] += r;
  mAdd[1] += g;
  mAdd[2] += b;
  mAdd[3] += a;
  mAddSet = true;
  mFlags |= kChanged;
}

void SwfObject::OffsetColorAdd(int32_t r, int32_t g, int32_t b, int32_t a) {
  OffsetColorAdd(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

void SwfObject::ScaleColorMultiply(float r, float g, float b, float a) {
  mMultiply[0] *= r;
  mMultiply[1] *= g;
  mMultiply[2] *= b;
  mMultiply[3] *= a;
  mMultiplySet = true;
  mFlags |= kChanged;
}
