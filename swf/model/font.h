#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "swf/model/character.h"
#include "swf/model/glyph.h"

class DefineFontInfoTag;
class DefineFontTag;

// An embedded font: DefineFont with one outline per glyph, and DefineFontInfo with its name,
// flags and the character code of each glyph.
class SwfFont : public SwfCharacter {
 public:
    // Model flag bits; 32 means 16-bit character codes.
    static constexpr uint8_t kFlagWideCodes = 32;
    static constexpr uint32_t kMaxNameLength = 32;

    explicit SwfFont(SwfAnimation* movie);
    ~SwfFont() override;

    void CreateTags() override;

    // Keeps at most 32 bytes.
    void SetName(const uint8_t* bytes, uint32_t length);
    // Only in use (state 1); null otherwise.
    SwfGlyph* NewGlyph(uint32_t code);
    int32_t GlyphIndex(uint32_t code) const;
    SwfGlyph* GlyphByCode(uint32_t code) const;
    SwfGlyph* GlyphByIndex(int32_t index) const;

    double mCurveTolerance = 0.1;
    uint8_t mFlags = 0;
    const std::vector<uint8_t>& Name() const { return mName; }
    const std::vector<std::unique_ptr<SwfGlyph>>& Glyphs() const { return mGlyphs; }
    DefineFontTag* FontTag() const { return mFontTag; }
    DefineFontInfoTag* InfoTag() const { return mInfoTag; }

 private:
    std::vector<uint8_t> mName;
    std::vector<std::unique_ptr<SwfGlyph>> mGlyphs;
    DefineFontTag* mFontTag = nullptr;      // in the own tag list until collected
    DefineFontInfoTag* mInfoTag = nullptr;  // in the own tag list until collected
};

// DefineFontInfo flag byte from the model's flag bits.
uint8_t FontInfoFlags(uint8_t modelFlags);
