#pragma once
#include <cstdint>
#include <vector>

class SwfOutline;

// Alternating dash and gap lengths in pixels, walked round and round by the dashing of
// outline segments.
class SwfDashPattern {
 public:
    // The next length in twips; the position wraps after the last length and is never reset.
    // An empty pattern answers 0.
    float NextLength();
    void Append(float length);
    void Clear();

    // Dashing walks the pattern until the segments are used up; a pattern whose whole cycle is
    // shorter than a twip (no positive length at all, in particular) never gets there. Such a
    // pattern raises SwfException (invalid geometry) carrying `object`.
    void RequireProgress(const void* object) const;

    int32_t Index() const { return mIndex; }
    const std::vector<float>& Lengths() const { return mLengths; }

 private:
    friend class SwfLineStyle;
    int32_t mIndex = -1;  // -1: no pattern
    std::vector<float> mLengths;
};

// A stroke of a shape: colour as floats 0 to 1, width in pixels, and an optional dash pattern.
class SwfLineStyle {
 public:
    explicit SwfLineStyle(SwfOutline* owner) : mOwner(owner) {}

    void SetColor(int32_t r, int32_t g, int32_t b, int32_t a);
    // Appends a dash and a gap (pixels); a gap of 0 adds nothing. Lengths that are negative or
    // not finite raise SwfException (invalid geometry).
    void AddDash(float on, float off);
    void AddDash(int32_t on, int32_t off);
    // Copies the pattern's position and lengths; a pattern that cannot advance is refused.
    void SetDashPattern(const SwfDashPattern& pattern);

    // Its line-style record goes into the owner's current record group, and a style-change
    // record selects it.
    void AddToShape();

    bool IsSolid() const { return mSolid != 0; }
    SwfDashPattern& DashPattern() { return mDashPattern; }
    SwfOutline* Owner() const { return mOwner; }

    float mR = 0.0f;
    float mG = 0.0f;
    float mB = 0.0f;
    float mA = 0.0f;
    float mWidth = 0.0f;  // pixels

 private:
    SwfOutline* mOwner;
    uint8_t mSolid = 1;
    SwfDashPattern mDashPattern;
};

// Record width in twips of a line `width` pixels wide: widths above 0 and below one twip
// become one twip so that hairlines stay visible; 0 stays 0.
uint16_t LineWidthTwips(float width);
