#pragma once
// DefineFont (glyph outlines) and DefineFontInfo (name, flags and character codes).
#include <cstdint>
#include <memory>
#include <vector>

#include "swf/tags/swf_tag.h"
#include "swf/tags/tag_shape.h"

class SwfBitWriter;

class DefineFontTag : public SwfDefinitionTag {
 public:
    DefineFontTag(const char* name, uint16_t code) : SwfDefinitionTag(name, code) {}

    // A new glyph outline (no style lists, no alpha), owned by the font.
    TagShape* NewGlyphShape();

    // The offset table holds 16-bit distances; glyphs whose sizes run past them raise
    // SwfException (field overflow) before anything is written.
    void Write(SwfBitWriter& writer) override;

    const std::vector<std::unique_ptr<TagShape>>& GlyphShapes() const { return mGlyphs; }
    const std::vector<uint16_t>& Offsets() const { return mOffsets; }

 private:
    std::vector<std::unique_ptr<TagShape>> mGlyphs;
    std::vector<uint16_t> mOffsets;
};

// Character codes of a font's glyphs, in glyph order, 8 or 16 bits each.
class FontCodeTable {
 public:
    FontCodeTable(uint16_t count, bool wide);

    // Stores the code at the next index; codes beyond the count are refused with
    // SwfException (field overflow), since the table's size is fixed.
    void Append(uint32_t code);
    // The code at `index`, or 0 when the index is not below the count.
    uint32_t Get(uint32_t index) const;

    uint16_t Count() const { return mCount; }
    bool Wide() const { return mWide; }
    void Write(SwfBitWriter& writer) const;

 private:
    uint16_t mCount;
    bool mWide;
    std::vector<uint16_t> mCodes;
    int32_t mLastIndex = -1;
};

class DefineFontInfoTag : public SwfDefinitionTag {
 public:
    DefineFontInfoTag(const char* name, uint16_t code) : SwfDefinitionTag(name, code) {}

    // Keeps the font's character id, not the tag: the movie may write and delete the font's
    // tag before this one.
    void SetFont(const DefineFontTag* font);
    // The length is kept in 8 bits; that many bytes are copied.
    void SetName(const uint8_t* bytes, uint32_t length);
    FontCodeTable* NewCodeTable(uint16_t count, bool wide);

    void Write(SwfBitWriter& writer) override;

    uint8_t mFlags = 0;  // the DEFINEFONTINFO flag byte
    uint16_t FontId() const { return mFontId; }
    const std::vector<uint8_t>& Name() const { return mName; }
    const FontCodeTable* CodeTable() const { return mCodes.get(); }

 private:
    uint16_t mFontId = 0;
    std::vector<uint8_t> mName;
    std::unique_ptr<FontCodeTable> mCodes;
};

class DefineTextTag;

// Diagnostic listing of a font on standard output: name, and per glyph its code, its advance
// (taken from `advances`, when given) and its outline records.
void DumpFont(const DefineFontTag& font, const DefineFontInfoTag* info,
              const DefineTextTag* advances);
