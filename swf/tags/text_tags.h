#pragma once
// DefineText / DefineText2 (static text placed from an embedded font) with its text records,
// and the DefineEditText tag class, which nothing in this program fills.
#include <cstdint>
#include <memory>
#include <vector>

#include "swf/tags/color.h"
#include "swf/tags/rect.h"
#include "swf/tags/serializeable.h"
#include "swf/tags/swf_string.h"
#include "swf/tags/swf_tag.h"
#include "swf/tags/tag_matrix.h"

class SwfBitWriter;

class TagTextRecord : public SwfSerializeable {
 public:
    virtual uint16_t FontId() const { return 0; }
    // Largest |advance| of the record (0 for a style record).
    virtual int32_t LargestAdvance() const { return 0; }
    // Advance of the entry with this glyph index, 0 when there is none.
    virtual int32_t AdvanceOf(uint32_t) const { return 0; }
    virtual void SetAdvanceBits(uint8_t) {}
    virtual void SetFontId(uint16_t) {}
    virtual void SetGlyphBits(uint8_t) {}
};

// Style record: font, colour, offsets and height of the glyph records that follow.
class TagTextChangeRecord : public TagTextRecord {
 public:
    static constexpr uint8_t kHasFont = 8;
    static constexpr uint8_t kHasColor = 4;
    static constexpr uint8_t kHasYOffset = 2;
    static constexpr uint8_t kHasXOffset = 1;

    explicit TagTextChangeRecord(bool hasAlpha) : mHasAlpha(hasAlpha) {}

    uint16_t FontId() const override { return mFontId; }
    void SetFontId(uint16_t id) override;
    void SetXOffset(int16_t x);
    void SetYOffset(int16_t y);
    void SetColor(uint8_t r, uint8_t g, uint8_t b);
    void SetColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    void Write(SwfBitWriter& writer) override;

    uint16_t mTextHeight = 0;  // twips
    uint8_t Flags() const { return mFlags; }

 private:
    uint16_t mFontId = 0;
    uint8_t mFlags = 0;
    bool mHasAlpha;
    int16_t mXOffset = 0;
    int16_t mYOffset = 0;
    std::unique_ptr<SwfColor> mColor;
};

// A run of glyph indices with their advances.
class TagTextGlyphRecord : public TagTextRecord {
 public:
    // A record counts its entries in 7 bits.
    static constexpr uint32_t kMaxEntries = 127;

    // A 128th entry raises SwfException (field overflow).
    void AddGlyph(uint32_t index, int32_t advance);

    int32_t LargestAdvance() const override { return mLargestAdvance; }
    int32_t AdvanceOf(uint32_t index) const override;
    void SetAdvanceBits(uint8_t bits) override { mAdvanceBits = bits; }
    void SetFontId(uint16_t id) override { mUnusedFontId = id; }
    void SetGlyphBits(uint8_t bits) override { mGlyphBits = bits; }
    void Write(SwfBitWriter& writer) override;

    size_t Size() const { return mEntries.size(); }

 private:
    struct Entry {
        uint32_t index;
        int32_t advance;
    };
    uint16_t mUnusedFontId = 0;
    uint8_t mGlyphBits = 0;
    uint8_t mAdvanceBits = 0;
    int32_t mLargestAdvance = 0;
    std::vector<Entry> mEntries;
};

class DefineTextTag : public SwfDefinitionTag {
 public:
    DefineTextTag(const char* name, uint16_t code) : SwfDefinitionTag(name, code) {
        SetBounds(0, 0, 0, 0);
    }

    TagTextChangeRecord* NewChangeRecord();
    TagTextGlyphRecord* NewGlyphRecord();
    void SetBounds(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax);
    void SetMatrix(const float (&m)[9]);
    void SetTranslate(int32_t x, int32_t y);
    void Rotate(double angle);
    void ScaleBy(double sx, double sy);
    void NoteGlyphIndex(uint32_t index);
    // The advance of the first glyph entry with this index, 0 when there is none.
    int32_t AdvanceOf(uint32_t index) const;

    void Write(SwfBitWriter& writer) override;

    uint8_t GlyphBits() const { return mGlyphBits; }
    uint8_t AdvanceBits() const { return mAdvanceBits; }
    const SwfRect& Bounds() const { return mBounds; }
    const std::vector<std::unique_ptr<TagTextRecord>>& Records() const { return mRecords; }

 private:
    SwfRect mBounds;
    TagMatrix mMatrix;
    uint8_t mGlyphBits = 0;
    uint8_t mAdvanceBits = 0;
    std::vector<std::unique_ptr<TagTextRecord>> mRecords;
};

// Edit-text fields; no part of the program makes one, and its body is left empty.
class DefineEditTextTag : public SwfDefinitionTag {
 public:
    DefineEditTextTag(const char* name, uint16_t code) : SwfDefinitionTag(name, code) {}
    void Write(SwfBitWriter&) override {}

    SwfRect mBounds;
    uint8_t mFlags[6] = {0, 0, 0, 0, 0, 0};
    SwfColor mColor{0, 0, 0, 0, true};
    uint16_t mFontId = 0;
    uint16_t mFontHeight = 0;
    uint16_t mLayout[4] = {0, 0, 0, 0};
    SwfString mVariableName;
};
