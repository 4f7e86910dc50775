#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "swf/geometry/matrix.h"
#include "swf/model/character.h"

class DefineTextTag;
class SwfFillStyle;
class SwfFont;
class SwfShape;
class SwfShapeFactory;

// One run of a static text: glyphs of one font at one size, colour, offset and placement.
class SwfTextRun {
 public:
    struct Entry {
        int32_t index;  // negative: not in the font, left out
        float advance;  // twips
    };

    SwfTextRun(SwfFont* font, float sizePx);

    void SetSize(float px) { mSize = px * 20.0f; }
    void SetOffset(float x, float y);  // pixels
    void SetRotation(float angle);
    void SetScale(float sx, float sy);
    void SetColor(float r, float g, float b, float a);
    void SetColor(int32_t r, int32_t g, int32_t b, int32_t a);
    void AddGlyph(int32_t index, float advancePx);
    // The font's glyph for the code, with that glyph's advance.
    void AddCharacter(uint32_t code);
    void AddCharacters(const uint8_t* codes, uint32_t count);
    void AddCharacters(const char16_t* codes, uint32_t count);
    void SetText(const uint8_t* codes, uint32_t count);
    void SetText(const char16_t* codes, uint32_t count);
    float SizePx() const { return mSize / 20.0f; }

    // Rotation, scale and offset combined (twips).
    SwfMatrix Placement() const;
    bool Transformed() const { return mRotation != 0.0f || mScaled != 0; }

    SwfFont* mFont;
    std::vector<Entry> mEntries;
    float mR = 0.0f, mG = 0.0f, mB = 0.0f, mA = 1.0f;
    uint8_t mHasColor = 0;
    float mSize = 0.0f;  // twips
    float mOffsetX = 0.0f, mOffsetY = 0.0f;  // twips
    float mRotation = 0.0f;
    float mScaleX = 1.0f, mScaleY = 1.0f;
    uint8_t mScaled = 0;
};

// A static text: DefineText or DefineText2 placing glyphs of embedded fonts, or, when a run
// is rotated or scaled (or the movie asks for it), one shape holding the glyph outlines.
class SwfText : public SwfCharacter {
 public:
    SwfText(SwfAnimation* movie, SwfShapeFactory* factory, bool asShape);
    ~SwfText() override;

    void CreateTags() override;
    SwfObject* NewObject() override;

    // Only in use (state 1) and with a font; null otherwise. Owned by the text.
    SwfTextRun* NewRun(SwfFont* font, float sizePx);
    void SetFill(const SwfFillStyle& fill);
    void SetLineStyle(float r, float g, float b, float a, float width);
    void SetLineStyle(int32_t r, int32_t g, int32_t b, int32_t a, int32_t width);
    void SetScale(double sx, double sy);
    void SetRotation(double angle);
    void SetPosition(int32_t x, int32_t y);  // pixels
    void SetPosition(float x, float y);
    // Nine floats, row-major, translation in pixels.
    void SetMatrix(const float (&m)[9]);
    void SetBounds(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax);  // pixels
    void SetBounds(float xmin, float ymin, float xmax, float ymax);

    SwfShape* Shape() const { return mShape; }
    DefineTextTag* TextTag() const { return mTextTag; }
    const std::vector<std::unique_ptr<SwfTextRun>>& Runs() const { return mRuns; }
    const SwfMatrix& Placement() const { return mCombined; }

 protected:
    // Makes the shape through the factory when there is none yet, and puts it in use.
    SwfShape* EnsureShape(bool clipping);

    uint8_t mFillGiven = 0;
    SwfShape* mShape = nullptr;  // owned by the factory

 private:
    void Recombine();
    void MakeTextTag();
    void DrawIntoShape();

    double mBounds[4] = {0, 0, 0, 0};  // twips
    DefineTextTag* mTextTag = nullptr;
    std::vector<std::unique_ptr<SwfTextRun>> mRuns;
    double mScaleX = 1.0, mScaleY = 1.0;
    double mRotation = 0.0;
    int32_t mPositionX = 0, mPositionY = 0;  // twips
    SwfMatrix mRotationMatrix, mScaleMatrix, mTranslationMatrix, mCombined;
};

// A static text used as a mask: placed only through its clipping shape.
class SwfClippingText : public SwfText {
 public:
    SwfClippingText(SwfAnimation* movie, SwfShapeFactory* factory)
        : SwfText(movie, factory, false) {}
    void Use() override;
    SwfObject* NewObject() override { return nullptr; }
};
