/*
 * Holds a line's width, colour and dashes and writes the style into its owner's shape records.
 * Lengths and widths are kept in pixels and turned into twips, 20 to the pixel, when they are read
 * or written. A dash pattern also carries its own read position, which advances with each length
 * handed out.
 */
#include "swf/model/line_style.h"

#include <cmath>

#include "swf/geometry/geometry_errors.h"
#include "swf/geometry/outline.h"
#include "swf/model/color_byte.h"
#include "swf/tags/number_formats.h"
#include "swf/tags/swf_exception.h"
#include "swf/tags/tag_shape.h"

// Hands out the lengths in turn and starts over at the end: 5 and 3 give 100, 60, 100 twips. An
// empty pattern gives 0.
float SwfDashPattern::NextLength() {
    if (mLengths.empty()) return 0.0f;
    if (mIndex < 0 || static_cast<size_t>(mIndex) >= mLengths.size()) mIndex = 0;
    const float length = mLengths[static_cast<size_t>(mIndex)] * 20.0f;
    ++mIndex;
    if (static_cast<size_t>(mIndex) >= mLengths.size()) mIndex = 0;
    return length;
}

void SwfDashPattern::Append(float length) {
    SwfGuardAlloc(this, [&] { mLengths.push_back(length); });
    // -1 marks an empty pattern; the first length makes the position valid.
    if (mIndex < 0) mIndex = 0;
}

void SwfDashPattern::Clear() {
    mLengths.clear();
    mIndex = -1;
}

// Makes sure that one pass through the pattern moves along the line. An empty pattern is refused,
// and so is 0.02 with 0.02, which adds up to only 0.8 twip.
void SwfDashPattern::RequireProgress(const void* object) const {
    double cycle = 0.0;
    for (float length : mLengths) {
        if (!std::isfinite(length) || length < 0.0f) {
            ThrowInvalidGeometry("A dash length must be a finite number of zero or more.",
                                 object);
        }
        cycle += static_cast<double>(length) * 20.0;
    }
    if (!(cycle >= 1.0)) {
        ThrowInvalidGeometry("A dash pattern needs lengths that add up to at least one twip.",
                             object);
    }
}

// Maps 0 to 255 onto 0 to 1 without limiting; AddToShape turns the terms back into bytes.
void SwfLineStyle::SetColor(int32_t r, int32_t g, int32_t b, int32_t a) {
    mR = static_cast<float>(r) / 255.0f;
    mG = static_cast<float>(g) / 255.0f;
    mB = static_cast<float>(b) / 255.0f;
    mA = static_cast<float>(a) / 255.0f;
}

void SwfLineStyle::AddDash(float on, float off) {
    if (!std::isfinite(on) || !std::isfinite(off) || on < 0.0f || off < 0.0f) {
        ThrowInvalidGeometry("A dash length must be a finite number of zero or more.", this);
    }
    // Without a gap there is nothing to dash, so the call is ignored. An `on` of 0 with a real gap
    // is accepted.
    if (off == 0.0f) return;
    mSolid = 0;
    mDashPattern.Append(on);
    mDashPattern.Append(off);
}

void SwfLineStyle::AddDash(int32_t on, int32_t off) {
    AddDash(static_cast<float>(on), static_cast<float>(off));
}

void SwfLineStyle::SetDashPattern(const SwfDashPattern& pattern) {
    // Checked before anything is copied, so a refused pattern leaves this style unchanged.
    pattern.RequireProgress(this);
    SwfGuardAlloc(this, [&] { mDashPattern.mLengths = pattern.mLengths; });
    // The read position is copied too, so dashing goes on from where the given pattern stood.
    mDashPattern.mIndex = pattern.mIndex;
    mSolid = 0;
}

uint16_t LineWidthTwips(float width) {
    float w = width;
    // A visible line keeps at least one twip: 0.01 is raised to 0.05 and gives 1.
    if (w > 0.0f && w <= 0.05f) w = 0.05f;
    const double twips = static_cast<double>(w) * 20.0;
    // Written as a negation so that NaN gives 0 as well, like zero and negative widths.
    if (!(twips > 0.0)) return 0;
    if (twips >= 65535.0) return 65535;
    return static_cast<uint16_t>(RoundHalfAway(twips));
}

void SwfLineStyle::AddToShape() {
    TagShape* records = mOwner->CurrentShapeRecords();
    // The new style joins the end of the list, so the count read below is its index, counted from
    // 1; index 0 means no line in SWF.
    TagLineStyle* record = records->NewLineStyle();
    record->SetWidth(LineWidthTwips(mWidth));
    record->SetColor(ColorByte(mR), ColorByte(mG), ColorByte(mB), ColorByte(mA));
    // The selection goes into the record stream, which is the owner's; a new style group only
    // holds style lists, and records put there would never be written.
    mOwner->NewChangeRecord()->SetLineStyle(records->LineStyleCount());
}
