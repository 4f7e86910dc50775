/*
 * Serialises a font's glyph outlines and, in a separate tag, its name, flag byte and character
 * codes; a dump routine lists both as text. Glyph i of the font, code i of the table and advance i
 * of the text tag belong together by index alone, so outlines and codes must be added in the same
 * order. The info tag refers to the font by character id. Pointers returned by the New methods
 * stay owned by the tag that made them.
 */
#include "swf/tags/font_tags.h"

#include <cstdio>

#include "swf/tags/bit_writer.h"
#include "swf/tags/file_writer.h"
#include "swf/tags/swf_exception.h"
#include "swf/tags/text_tags.h"

TagShape* DefineFontTag::NewGlyphShape() {
    return SwfGuardAlloc(this, [&] {
        mGlyphs.push_back(std::make_unique<TagShape>(false, false));
        return mGlyphs.back().get();
    });
}

// Offsets count from the start of the offset table, so the first equals the table's own size. Two
// glyphs, the first taking 10 bytes, give 4 and 14. Only start positions are stored, so the last
// glyph may end beyond 65535.
void DefineFontTag::Write(SwfBitWriter& writer) {
    const uint32_t n = static_cast<uint32_t>(mGlyphs.size());
    std::vector<uint16_t> offsets;
    SwfGuardAlloc(this, [&] { offsets.reserve(n); });
    uint64_t offset = 2ull * n;
    for (uint32_t i = 0; i < n; ++i) {
        if (offset > 0xFFFF) ThrowSwfOverflow("Font glyphs exceed the 16-bit offset table.", this);
        offsets.push_back(static_cast<uint16_t>(offset));
        // RecordSize must match the bytes that glyph->Write later produces, or each following
        // offset points to the wrong place.
        offset += RecordSize(*mGlyphs[i]);
    }
    mOffsets = std::move(offsets);
    writer.PutU16(CharacterId());
    for (uint16_t o : mOffsets) writer.PutU16(o);
    for (auto& glyph : mGlyphs) glyph->Write(writer);
}

FontCodeTable::FontCodeTable(uint16_t count, bool wide) : mCount(count), mWide(wide) {
    // Zero filling gives Write a full table of mCount codes even when fewer were appended.
    SwfGuardAlloc(this, [&] { mCodes.assign(count, 0); });
}

void FontCodeTable::Append(uint32_t code) {
    if (mLastIndex + 1 >= static_cast<int32_t>(mCount)) {
        ThrowSwfOverflow("More character codes than the code table holds.", this);
    }
    ++mLastIndex;
    // A narrow table keeps the low byte: 0x141 is stored as 0x41.
    mCodes[static_cast<size_t>(mLastIndex)] = static_cast<uint16_t>(mWide ? code & 0xFFFF : code & 0xFF);
}

uint32_t FontCodeTable::Get(uint32_t index) const {
    return index < mCount ? mCodes[index] : 0;
}

void FontCodeTable::Write(SwfBitWriter& writer) const {
    for (uint16_t code : mCodes) {
        if (mWide) {
            writer.PutU16(code);
        } else {
            writer.PutU8(code);
        }
    }
}

void DefineFontInfoTag::SetName(const uint8_t* bytes, uint32_t length) {
    // The length byte holds at most 255; a longer name keeps its first 255 bytes.
    const uint32_t kept = length > 255 ? 255 : length;
    SwfGuardAlloc(this, [&] { mName.assign(bytes, bytes + kept); });
}

FontCodeTable* DefineFontInfoTag::NewCodeTable(uint16_t count, bool wide) {
    // A second call destroys the earlier table, and with it the target of the pointer returned
    // before.
    SwfGuardAlloc(this, [&] { mCodes = std::make_unique<FontCodeTable>(count, wide); });
    return mCodes.get();
}

void DefineFontInfoTag::SetFont(const DefineFontTag* font) {
    mFontId = font ? static_cast<uint16_t>(font->CharacterId()) : 0;
}

void DefineFontInfoTag::Write(SwfBitWriter& writer) {
    writer.PutU16(mFontId);
    writer.PutU8(static_cast<uint32_t>(mName.size()));
    writer.PutBytes(mName.data(), static_cast<int64_t>(mName.size()));
    // The flag byte goes out as the caller left it; no method here derives it from the code table.
    writer.PutU8(mFlags);
    if (mCodes) mCodes->Write(writer);
}

void DumpFont(const DefineFontTag& font, const DefineFontInfoTag* info,
              const DefineTextTag* advances) {
    std::string name = "UNDEFINED";
    if (info && !info->Name().empty()) name.assign(info->Name().begin(), info->Name().end());
    // %s ends at the first zero byte, so a name that contains one is listed only up to there.
    std::printf("<font family=\"%s\">\n", name.c_str());
    const auto& glyphs = font.GlyphShapes();
    for (uint32_t i = 0; i < glyphs.size(); ++i) {
        const uint32_t code = (info && info->CodeTable()) ? info->CodeTable()->Get(i) : 0;
        const double advance = advances ? advances->AdvanceOf(i) / 200.0 : 0.0;
        std::printf("<glyph code=\"%d\" advance=\"%4.3f\">\n", static_cast<int>(code), advance);
        for (const auto& record : glyphs[i]->Records()) record->Dump();
        std::printf("</glyph>\n");
    }
    std::printf("</font>\n");
}
