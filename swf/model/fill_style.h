#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "swf/geometry/matrix.h"

class DefineShapeTag;
class SwfCharacter;
class TagShape;

// How a shape is painted. The model keeps colours as floats 0 to 1 and placements in pixels;
// when the shape is finished the fill adds its record, in SWF units, to the shape's current
// record group and selects it with a style-change record.
class SwfFillStyle {
 public:
    static constexpr uint32_t kSideFill1 = 0;  // selected as fill style 1
    static constexpr uint32_t kSideFill0 = 1;  // selected as fill style 0

    SwfFillStyle() = default;
    SwfFillStyle(const SwfFillStyle&) = default;
    SwfFillStyle& operator=(const SwfFillStyle&) = default;
    virtual ~SwfFillStyle() = default;

    void AddToShape(DefineShapeTag& tag);

    uint32_t mSide = kSideFill1;  // any other value selects nothing

 protected:
    // Appends the fill record to the container; false when the fill adds nothing at all.
    virtual bool AddRecord(TagShape& records) = 0;
};

class SwfSolidFill : public SwfFillStyle {
 public:
    SwfSolidFill(int32_t r, int32_t g, int32_t b, int32_t a);
    SwfSolidFill(float r, float g, float b, float a);

    float mR = 0.0f;
    float mG = 0.0f;
    float mB = 0.0f;
    float mA = 0.0f;

 protected:
    bool AddRecord(TagShape& records) override;
};

// Placement of a bitmap or gradient: rotation, scale and translation combined as
// scale x rotation x translation, or a whole matrix set directly.
struct SwfFillPlacement {
    SwfMatrix rotation;
    SwfMatrix scale;
    SwfMatrix translation;
    SwfMatrix combined;

    void Recombine() { combined = scale.Multiply(rotation).Multiply(translation); }
};

class SwfBitmapFill : public SwfFillStyle {
 public:
    // `tiled` 0 gives a clipped bitmap fill, anything else a tiled one.
    SwfBitmapFill(const SwfCharacter& bitmap, uint8_t tiled);

    void Rotate(double angle);
    void Scale(double sx, double sy);
    void Translate(double x, double y);  // pixels
    // Nine floats, row-major, translation in pixels; becomes the placement directly.
    void SetPlacement(const float (&m)[9]);

    uint32_t mBitmapId = 0;
    uint8_t mTiled = 0;
    double mRotation = 0.0;
    double mScaleX = 1.0;
    double mScaleY = 1.0;
    float mTranslateX = 0.0f;  // twips
    float mTranslateY = 0.0f;
    SwfFillPlacement mPlacement;

 protected:
    bool AddRecord(TagShape& records) override;
};

struct SwfGradientEntry {
    SwfGradientEntry(float r_, float g_, float b_, float a_, uint16_t ratio_)
        : r(r_), g(g_), b(b_), a(a_), ratio(ratio_) {}
    SwfGradientEntry(int32_t r_, int32_t g_, int32_t b_, int32_t a_, uint16_t ratio_);

    float r, g, b, a;
    uint16_t ratio;  // written as a byte
};

class SwfGradientFill : public SwfFillStyle {
 public:
    static constexpr int32_t kMaxEntries = 8;

    explicit SwfGradientFill(uint8_t kind);

    // Inserted before the first entry of a greater ratio; a ninth entry is ignored.
    void AddEntry(float r, float g, float b, float a, uint16_t ratio);
    void AddEntry(int32_t r, int32_t g, int32_t b, int32_t a, uint16_t ratio);
    void CopyEntries(std::vector<SwfGradientEntry>& out) const { out = mEntries; }

    void Rotate(double angle);
    void Translate(double x, double y);  // pixels
    void SetPlacement(const float (&m)[9]);
    // Radial gradients (kind non-zero) span twice the size of linear ones.
    void SetSize(double s);

    uint8_t mKind = 0;
    double mRotation = 0.0;
    double mSize = 0.0;
    float mTranslateX = 0.0f;
    float mTranslateY = 0.0f;
    std::vector<SwfGradientEntry> mEntries;
    SwfFillPlacement mPlacement;

 protected:
    bool AddRecord(TagShape& records) override;

 private:
    void Insert(const SwfGradientEntry& entry);
};

// A copy of the fill made by its kind (gradient, bitmap or solid), or null for another kind.
std::unique_ptr<SwfFillStyle> CloneFill(const SwfFillStyle& fill);
