/*
 * Turns the model's fills into shape records when a shape is finished. AddToShape drives this: the
 * fill's AddRecord appends a style record, converted to bytes and twips, and a change record then
 * selects it by number. Placements keep rotation, scale and translation as separate matrices,
 * which the transform calls change and recombine, and AddRecord reads just the combined one.
 */
#include "swf/model/fill_style.h"

#include <cmath>

#include "swf/model/character.h"
#include "swf/model/color_byte.h"
#include "swf/tags/define_shape_tag.h"
#include "swf/tags/swf_exception.h"
#include "swf/tags/tag_shape.h"

namespace {

// One SWF gradient square is 32768 twips wide; the model's gradients are sized in pixels.
constexpr float kGradientUnit = 3.0517578e-5f;

SwfMatrix PixelsToTwips() { return SwfMatrix::Scale(20.0, 20.0); }

// Only the translation is scaled: 5 pixels in m[6] become 100 twips. AddRecord multiplies the
// pixel-to-twip scale in from the left, which reaches the other elements but not the translation
// row.
SwfMatrix PlacementInTwips(const float (&m)[9]) {
    SwfMatrix placement(m);
    placement[6] = m[6] * 20.0f;
    placement[7] = m[7] * 20.0f;
    return placement;
}

}  // namespace

void SwfFillStyle::AddToShape(DefineShapeTag& tag) {
    TagShape* records = tag.StylesShape();
    if (!AddRecord(*records)) return;
    // The selection belongs in the record stream of the tag's own shape: a new style group
    // only holds style lists, and records put there would never be written.
    TagChangeRecord* select = tag.Shape().NewChangeRecord();
    if (mSide == kSideFill1) {
        // Style numbers start at 1, so the count right after the append is the number of the new
        // record: the third fill is selected as 3. Nothing may be appended between AddRecord and
        // this read.
        select->SetFillStyle1(records->FillStyleCount());
    } else if (mSide == kSideFill0) {
        select->SetFillStyle0(records->FillStyleCount());
    }
}

// Integer components run from 0 to 255 and float ones from 0 to 1, so the argument type matters: 1
// ends as byte 1, but 1.0f as byte 255. Values are not clamped before ColorByte.
SwfSolidFill::SwfSolidFill(int32_t r, int32_t g, int32_t b, int32_t a)
    : mR(static_cast<float>(r) / 255.0f),
      mG(static_cast<float>(g) / 255.0f),
      mB(static_cast<float>(b) / 255.0f),
      mA(static_cast<float>(a) / 255.0f) {}

SwfSolidFill::SwfSolidFill(float r, float g, float b, float a) : mR(r), mG(g), mB(b), mA(a) {}

bool SwfSolidFill::AddRecord(TagShape& records) {
    records.NewSolidFill()->SetColor(ColorByte(mR), ColorByte(mG), ColorByte(mB), ColorByte(mA));
    return true;
}

// Only the id is kept, so the fill does not depend on the bitmap object's lifetime.
SwfBitmapFill::SwfBitmapFill(const SwfCharacter& bitmap, uint8_t tiled)
    : mBitmapId(bitmap.CharacterId()), mTiled(tiled) {}

// Rotations add up in the placement, while mRotation holds the last angle alone. Scale and
// Translate work the same way: two translations by 5 pixels place the fill at 200 twips and leave
// 100 in the field.
void SwfBitmapFill::Rotate(double angle) {
    mRotation = angle;
    mPlacement.rotation = mPlacement.rotation.Multiply(SwfMatrix::Rotation(angle));
    mPlacement.Recombine();
}

void SwfBitmapFill::Scale(double sx, double sy) {
    mScaleX = sx;
    mScaleY = sy;
    mPlacement.scale = mPlacement.scale.Multiply(SwfMatrix::Scale(sx, sy));
    mPlacement.Recombine();
}

void SwfBitmapFill::Translate(double x, double y) {
    mTranslateX = static_cast<float>(x * 20.0);
    mTranslateY = static_cast<float>(y * 20.0);
    mPlacement.translation =
        mPlacement.translation.Multiply(SwfMatrix::Translation(mTranslateX, mTranslateY));
    mPlacement.Recombine();
}

// This replaces the combined matrix but not its three parts. A later Rotate, Scale or Translate
// rebuilds it from the parts and discards what was set here, so call this last.
void SwfBitmapFill::SetPlacement(const float (&m)[9]) { mPlacement.combined = PlacementInTwips(m); }

bool SwfBitmapFill::AddRecord(TagShape& records) {
    TagBitmapFill* record = nullptr;
    if (mTiled == 0) {
        record = records.NewClippedBitmapFill();
    } else {
        record = records.NewTiledBitmapFill();
    }
    // With the identity placement one bitmap pixel covers one movie pixel (20 twips).
    record->bitmapId = static_cast<uint16_t>(mBitmapId);
    record->Matrix().SetMatrix(PixelsToTwips().Multiply(mPlacement.combined));
    return true;
}

SwfGradientEntry::SwfGradientEntry(int32_t r_, int32_t g_, int32_t b_, int32_t a_,
                                   uint16_t ratio_)
    : r(static_cast<float>(r_) / 255.0f),
      g(static_cast<float>(g_) / 255.0f),
      b(static_cast<float>(b_) / 255.0f),
      a(static_cast<float>(a_) / 255.0f),
      ratio(ratio_) {}

SwfGradientFill::SwfGradientFill(uint8_t kind) : mKind(kind) {}

void SwfGradientFill::Insert(const SwfGradientEntry& entry) {
    if (static_cast<int32_t>(mEntries.size()) >= kMaxEntries) return;
    // Stepping past equal ratios keeps entries of the same ratio in the order they were added.
    // With 0, 128 and 255 present, another 128 goes in just before 255.
    auto at = mEntries.begin();
    while (at != mEntries.end() && at->ratio <= entry.ratio) ++at;
    SwfGuardAlloc(this, [&] { mEntries.insert(at, entry); });
}

void SwfGradientFill::AddEntry(float r, float g, float b, float a, uint16_t ratio) {
    Insert(SwfGradientEntry(r, g, b, a, ratio));
}

void SwfGradientFill::AddEntry(int32_t r, int32_t g, int32_t b, int32_t a, uint16_t ratio) {
    Insert(SwfGradientEntry(r, g, b, a, ratio));
}

void SwfGradientFill::Rotate(double angle) {
    mRotation = angle;
    mPlacement.rotation = mPlacement.rotation.Multiply(SwfMatrix::Rotation(angle));
    mPlacement.Recombine();
}

void SwfGradientFill::Translate(double x, double y) {
    mTranslateX = static_cast<float>(x * 20.0);
    mTranslateY = static_cast<float>(y * 20.0);
    mPlacement.translation =
        mPlacement.translation.Multiply(SwfMatrix::Translation(mTranslateX, mTranslateY));
    mPlacement.Recombine();
}

void SwfGradientFill::SetPlacement(const float (&m)[9]) {
    mPlacement.combined = PlacementInTwips(m);
}

// The scale is replaced, not multiplied as in the bitmap fill, so the last size counts. A size of
// -50 is taken as 50 and gives a factor of 50 for a linear gradient and 100 for a radial one.
void SwfGradientFill::SetSize(double s) {
    mSize = std::fabs(s);
    const double factor = mKind != 0 ? 2.0 * mSize : mSize;
    mPlacement.scale = SwfMatrix::Scale(factor, factor);
    mPlacement.Recombine();
}

bool SwfGradientFill::AddRecord(TagShape& records) {
    // Returning false makes AddToShape stop before the change record, so a gradient without
    // entries leaves the shape untouched.
    if (mEntries.empty()) return false;
    TagGradientFill* record = records.NewGradientFill(mKind != 0);
    for (const SwfGradientEntry& entry : mEntries) {
        record->AddGradient(ColorByte(entry.r), ColorByte(entry.g), ColorByte(entry.b),
                            ColorByte(entry.a), static_cast<uint8_t>(entry.ratio & 0xFF));
    }
    // The unit shrinks the 32768-twip square to 1 and the next factor makes that 20 twips, or one
    // pixel. The placement's scale is therefore a size in pixels: a factor of 100 spans 2000
    // twips.
    const SwfMatrix unit = SwfMatrix::Scale(kGradientUnit, kGradientUnit);
    record->Matrix().SetMatrix(unit.Multiply(PixelsToTwips()).Multiply(mPlacement.combined));
    return true;
}

// Copying through the base reference would lose the kind's own fields, so the concrete type is
// looked up first. The copy keeps the side and the placement. A new kind of fill needs its own
// branch here, or its clone is null.
std::unique_ptr<SwfFillStyle> CloneFill(const SwfFillStyle& fill) {
    return SwfGuardAlloc(nullptr, [&]() -> std::unique_ptr<SwfFillStyle> {
        if (const auto* gradient = dynamic_cast<const SwfGradientFill*>(&fill)) {
            return std::make_unique<SwfGradientFill>(*gradient);
        }
        if (const auto* bitmap = dynamic_cast<const SwfBitmapFill*>(&fill)) {
            return std::make_unique<SwfBitmapFill>(*bitmap);
        }
        if (const auto* solid = dynamic_cast<const SwfSolidFill*>(&fill)) {
            return std::make_unique<SwfSolidFill>(*solid);
        }
        return nullptr;
    });
}
