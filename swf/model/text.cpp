/*
 * Turns runs of glyphs into a DefineText or DefineText2 tag, or into one shape that holds the
 * glyph outlines. Runs are gathered while the text is in use, and CreateTags then picks the way:
 * the shape if there is one already or a run is rotated or scaled, the text tag otherwise. Lengths
 * are kept in twips, 20 to the pixel, and rounded when the tag is filled. In each matrix product
 * the leftmost factor acts first.
 */
#include "swf/model/text.h"

#include <algorithm>

#include "swf/model/animation.h"
#include "swf/model/clipping_shape.h"
#include "swf/model/color_byte.h"
#include "swf/model/fill_style.h"
#include "swf/model/font.h"
#include "swf/model/object.h"
#include "swf/model/shape.h"
#include "swf/model/shape_factory.h"
#include "swf/tags/number_formats.h"
#include "swf/tags/swf_exception.h"
#include "swf/tags/tag_factory.h"
#include "swf/tags/text_tags.h"

namespace {

constexpr uint32_t kCodeDefineText = 11;
constexpr uint32_t kCodeDefineText2 = 33;
// Glyph outlines are drawn on a 1000-unit em; the model sets type slightly inside it.
constexpr float kGlyphEmFactor = 0.9750000238418579f;

// The range is checked after rounding, so 65535.4 twips passes as 65535, while 65536 throws.
uint16_t TextHeight(float twips, const void* owner) {
    const int32_t h = RoundHalfAway(twips);
    if (h < 0 || h > 0xFFFF) ThrowSwfOverflow("A text height does not fit 16 bits.", owner);
    return static_cast<uint16_t>(h);
}

int16_t TextOffset(float twips, const void* owner) {
    const int32_t v = RoundHalfAway(twips);
    if (v < -32768 || v > 32767) ThrowSwfOverflow("A text offset does not fit 16 bits.", owner);
    return static_cast<int16_t>(v);
}

}  // namespace

SwfTextRun::SwfTextRun(SwfFont* font, float sizePx) : mFont(font), mSize(sizePx * 20.0f) {}

void SwfTextRun::SetOffset(float x, float y) {
    mOffsetX = x * 20.0f;
    mOffsetY = y * 20.0f;
}

void SwfTextRun::SetRotation(float angle) { mRotation = angle; }

void SwfTextRun::SetScale(float sx, float sy) {
    mScaleX = sx;
    mScaleY = sy;
    // Setting the scale back to 1 by 1 clears the flag, so the run no longer forces the text into
    // a shape.
    mScaled = (sx != 1.0f || sy != 1.0f) ? 1 : 0;
}

void SwfTextRun::SetColor(float r, float g, float b, float a) {
    mR = r;
    mG = g;
    mB = b;
    mA = a;
    // Without this flag MakeTextTag writes no colour for the run. DrawIntoShape does not look at
    // it and would use the default, opaque black.
    mHasColor = 1;
}

// Maps 0 to 255 onto 0 to 1, so 51 becomes 0.2 and 255 becomes 1.
void SwfTextRun::SetColor(int32_t r, int32_t g, int32_t b, int32_t a) {
    SetColor(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
             static_cast<float>(b) / 255.0f, static_cast<float>(a) / 255.0f);
}

void SwfTextRun::AddGlyph(int32_t index, float advancePx) {
    SwfGuardAlloc(this, [&] { mEntries.push_back({index, advancePx * 20.0f}); });
}

void SwfTextRun::AddCharacter(uint32_t code) {
    // Without a font the entry is still recorded, with index -1 and no advance; MakeTextTag leaves
    // it out later.
    const int32_t index = mFont ? mFont->GlyphIndex(code) : -1;
    const SwfGlyph* glyph = mFont ? mFont->GlyphByIndex(index) : nullptr;
    const float advance = glyph ? static_cast<float>(glyph->mAdvance) : 0.0f;
    SwfGuardAlloc(this, [&] { mEntries.push_back({index, advance}); });
}

// One byte is one character code; no multi-byte encoding is decoded.
void SwfTextRun::AddCharacters(const uint8_t* codes, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) AddCharacter(codes[i]);
}

void SwfTextRun::AddCharacters(const char16_t* codes, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) AddCharacter(codes[i]);
}

void SwfTextRun::SetText(const uint8_t* codes, uint32_t count) {
    mEntries.clear();
    AddCharacters(codes, count);
}

void SwfTextRun::SetText(const char16_t* codes, uint32_t count) {
    mEntries.clear();
    AddCharacters(codes, count);
}

// The offset comes last so that it is neither scaled nor rotated: 10 pixels stay 200 twips even at
// scale 2.
SwfMatrix SwfTextRun::Placement() const {
    return SwfMatrix::Scale(mScaleX, mScaleY)
        .Multiply(SwfMatrix::Rotation(mRotation))
        .Multiply(SwfMatrix::Translation(mOffsetX, mOffsetY));
}

SwfText::SwfText(SwfAnimation* movie, SwfShapeFactory* factory, bool asShape)
    : SwfCharacter(movie, factory) {
    if (asShape) EnsureShape(false);
}

SwfText::~SwfText() = default;

SwfShape* SwfText::EnsureShape(bool clipping) {
    // The first call that gets a shape settles its kind; later calls return that shape whatever
    // `clipping` says. The result is null without a factory or when the factory cannot define
    // characters, so callers must test it.
    if (mShape || !Factory()) return mShape;
    mShape = clipping ? static_cast<SwfShape*>(Factory()->NewClippingShape()) : Factory()->NewShape();
    // A shape ignores drawing until it is in use.
    if (mShape) mShape->Use();
    return mShape;
}

SwfObject* SwfText::NewObject() {
    SwfObject* object = AdoptObject(SwfGuardAlloc(this, [] { return std::make_unique<SwfObject>(); }));
    // A text with a shape makes no text tag of its own, so the object has to place the shape.
    if (mShape) object->mCharacter = mShape;
    return object;
}

SwfTextRun* SwfText::NewRun(SwfFont* font, float sizePx) {
    if (mTagState != kStateInUse || !font) return nullptr;
    return SwfGuardAlloc(this, [&] {
        mRuns.push_back(std::make_unique<SwfTextRun>(font, sizePx));
        return mRuns.back().get();
    });
}

// Asking for a fill commits the whole text to the shape way. The flag keeps DrawIntoShape from
// replacing this fill with the first run's colour.
void SwfText::SetFill(const SwfFillStyle& fill) {
    if (SwfShape* shape = EnsureShape(false)) shape->SetFillStyle(fill);
    mFillGiven = 1;
}

void SwfText::SetLineStyle(float r, float g, float b, float a, float width) {
    if (SwfShape* shape = EnsureShape(false)) shape->SetLineStyle(r, g, b, a, width);
}

void SwfText::SetLineStyle(int32_t r, int32_t g, int32_t b, int32_t a, int32_t width) {
    if (SwfShape* shape = EnsureShape(false)) shape->SetLineStyle(r, g, b, a, width);
}

// Rebuilds the product from the three separate parts, so scale, rotation and position can be set
// in any order with the same result.
void SwfText::Recombine() {
    mCombined = mScaleMatrix.Multiply(mRotationMatrix).Multiply(mTranslationMatrix);
}

void SwfText::SetScale(double sx, double sy) {
    if (mTagState != kStateInUse) return;
    mScaleX = sx;
    mScaleY = sy;
    mScaleMatrix = SwfMatrix::Scale(sx, sy);
    Recombine();
}

void SwfText::SetRotation(double angle) {
    if (mTagState != kStateInUse) return;
    mRotation = angle;
    mRotationMatrix = SwfMatrix::Rotation(angle);
    Recombine();
}

void SwfText::SetPosition(int32_t x, int32_t y) {
    if (mTagState != kStateInUse) return;
    // Multiplied as double, since 20 times a large pixel value could overflow an int32_t.
    mPositionX = TruncateToInt32(static_cast<double>(x) * 20.0);
    mPositionY = TruncateToInt32(static_cast<double>(y) * 20.0);
    mTranslationMatrix = SwfMatrix::Translation(mPositionX, mPositionY);
    Recombine();
}

void SwfText::SetPosition(float x, float y) {
    if (mTagState != kStateInUse) return;
    mPositionX = RoundHalfAway(static_cast<double>(x) * 20.0);
    mPositionY = RoundHalfAway(static_cast<double>(y) * 20.0);
    mTranslationMatrix = SwfMatrix::Translation(mPositionX, mPositionY);
    Recombine();
}

// Only the combined matrix changes, not its parts, so a later SetScale, SetRotation or SetPosition
// discards what was set here.
void SwfText::SetMatrix(const float (&m)[9]) {
    mCombined = SwfMatrix(m);
    mCombined[6] = m[6] * 20.0f;
    mCombined[7] = m[7] * 20.0f;
}

void SwfText::SetBounds(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax) {
    mBounds[0] = xmin * 20.0;
    mBounds[1] = ymin * 20.0;
    mBounds[2] = xmax * 20.0;
    mBounds[3] = ymax * 20.0;
}

void SwfText::SetBounds(float xmin, float ymin, float xmax, float ymax) {
    mBounds[0] = RoundHalfAway(xmin * 20.0);
    mBounds[1] = RoundHalfAway(ymin * 20.0);
    mBounds[2] = RoundHalfAway(xmax * 20.0);
    mBounds[3] = RoundHalfAway(ymax * 20.0);
}

void SwfText::CreateTags() {
    if (mTagState != kStateInUse) return;
    // A text tag has one matrix for the whole text and none for a run, so a single transformed run
    // sends every run into the shape. If no shape can be made, the text tag is written without the
    // run's rotation and scale.
    if (!mShape && std::any_of(mRuns.begin(), mRuns.end(),
                               [](const auto& run) { return run->Transformed(); })) {
        EnsureShape(false);
    }
    if (mShape) {
        DrawIntoShape();
    } else {
        MakeTextTag();
    }
    mTagState = kStateReady;
}

void SwfText::MakeTextTag() {
    // Only DefineText2 colours carry alpha. Without a movie or its flag, each run's alpha is
    // dropped.
    const bool withAlpha = Movie() && (Movie()->mFlags & SwfAnimation::kFlagDefineText2);
    std::unique_ptr<SwfTag> tag = TagFactory(withAlpha ? kCodeDefineText2 : kCodeDefineText);
    auto* text = dynamic_cast<DefineTextTag*>(tag.get());
    if (!text) throw SwfException(kSwfErrorNoTagClass, "No text tag class.", this);
    text->SetCharacterId(static_cast<uint16_t>(CharacterId()));
    text->SetBounds(RoundHalfAway(mBounds[0]), RoundHalfAway(mBounds[1]),
                    RoundHalfAway(mBounds[2]), RoundHalfAway(mBounds[3]));
    text->SetMatrix(mCombined.m);
    for (const auto& run : mRuns) {
        TagTextChangeRecord* style = text->NewChangeRecord();
        style->SetFontId(static_cast<uint16_t>(run->mFont ? run->mFont->CharacterId() : 0));
        if (run->mHasColor) {
            const uint8_t r = ColorByte(run->mR), g = ColorByte(run->mG), b = ColorByte(run->mB);
            if (withAlpha) {
                style->SetColor(r, g, b, ColorByte(run->mA));
            } else {
                style->SetColor(r, g, b);
            }
        }
        style->mTextHeight = TextHeight(run->mSize, this);
        style->SetXOffset(TextOffset(run->mOffsetX, this));
        style->SetYOffset(TextOffset(run->mOffsetY, this));
        // A glyph record counts its glyphs in 7 bits, so long runs take several records. Readers
        // of the format take a record's first byte as its style flags and its glyph count as the
        // byte after them, so every further glyph record follows a style record of its own, with
        // no flags: the glyphs go on in the run's font, colour and height from where they stood.
        TagTextGlyphRecord* glyphs = nullptr;
        for (const SwfTextRun::Entry& entry : run->mEntries) {
            // The advance is dropped along with the glyph, so a missing character leaves no gap.
            if (entry.index < 0) continue;
            // Records are opened only when a glyph needs one. With 127 glyphs to a record, 300
            // glyphs become records of 127, 127 and 46.
            if (!glyphs) {
                glyphs = text->NewGlyphRecord();
            } else if (glyphs->Size() >= TagTextGlyphRecord::kMaxEntries) {
                text->NewChangeRecord();
                glyphs = text->NewGlyphRecord();
            }
            glyphs->AddGlyph(static_cast<uint32_t>(entry.index), RoundHalfAway(entry.advance));
            text->NoteGlyphIndex(static_cast<uint32_t>(entry.index));
        }
        // A run with nothing to show still gets an empty glyph record, so that a glyph record
        // follows every style record.
        if (!glyphs) text->NewGlyphRecord();
    }
    mTextTag = text;
    AppendTag(std::move(tag));
}

void SwfText::DrawIntoShape() {
    // The shape has a single fill, so the first run's colour serves for all runs unless a fill was
    // given.
    if (!mFillGiven && !mRuns.empty()) {
        const SwfTextRun& first = *mRuns.front();
        mShape->SetFillStyle(SwfSolidFill(first.mR, first.mG, first.mB, first.mA));
    }
    for (const auto& run : mRuns) {
        if (!run->mFont) continue;
        // Twips per glyph unit: at 12 pixels, 240 * 0.975 / 1000 = 0.234, so an advance of 500
        // units moves the pen 117 twips.
        const float scale = run->mSize * kGlyphEmFactor / 1000.0f;
        const SwfMatrix placement = run->Placement().Multiply(mCombined);
        double pen = 0.0;
        for (const SwfTextRun::Entry& entry : run->mEntries) {
            const SwfGlyph* glyph = run->mFont->GlyphByIndex(entry.index);
            if (!glyph) continue;
            // The pen already counts scaled twips, so its translation must follow the scale; the
            // run's placement and the text's matrix then move the finished line as a whole.
            const SwfMatrix m = SwfMatrix::Scale(scale, scale)
                                    .Multiply(SwfMatrix::Translation(pen, 0.0))
                                    .Multiply(placement);
            for (const auto& command : glyph->Commands()) {
                command->Scale(scale, scale);  // what relative steps use
                command->SetMatrix(m);
                command->Apply(&mShape->Outline(), false);
                // The commands belong to the font's glyph and serve again wherever that glyph
                // recurs, so no transform may stay on them.
                command->ResetTransform();
            }
            pen += glyph->mAdvance * scale;
        }
    }
    mShape->Finish(false);
}

// Makes the shape before any run can be added, as NewRun needs the text in use; the first
// EnsureShape call must be this one to get a clipping shape. Marking the fill as given keeps run
// colours off the mask.
void SwfClippingText::Use() {
    if (mTagState != kStateNew) return;
    EnsureShape(true);
    mFillGiven = 1;
    mTagState = kStateInUse;
}
