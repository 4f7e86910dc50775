/*
 * Collects static text as style records and glyph records and writes them as one tag body. The
 * glyph and advance widths hold for the whole tag: NoteGlyphIndex raises the first while text is
 * added, Write works out the second, and both are pushed into a record just before it is written.
 * AddGlyph does not report its index to the tag, so the caller has to pass each index to
 * NoteGlyphIndex before Write.
 */
#include "swf/tags/text_tags.h"

#include <algorithm>
#include <cstdlib>

#include "swf/tags/bit_writer.h"
#include "swf/tags/bits_needed.h"
#include "swf/tags/swf_exception.h"

// Id 0 does not raise the font flag. The text height depends on the same flag, so it is not
// written without a font either.
void TagTextChangeRecord::SetFontId(uint16_t id) {
    mFontId = id;
    if (id != 0) mFlags |= kHasFont;
}

void TagTextChangeRecord::SetXOffset(int16_t x) {
    mXOffset = x;
    mFlags |= kHasXOffset;
}

void TagTextChangeRecord::SetYOffset(int16_t y) {
    mYOffset = y;
    mFlags |= kHasYOffset;
}

void TagTextChangeRecord::SetColor(uint8_t r, uint8_t g, uint8_t b) {
    SwfGuardAlloc(this, [&] { mColor = std::make_unique<SwfColor>(r, g, b); });
    mFlags |= kHasColor;
}

void TagTextChangeRecord::SetColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    SwfGuardAlloc(this, [&] { mColor = std::make_unique<SwfColor>(r, g, b, a); });
    mFlags |= kHasColor;
}

void TagTextChangeRecord::Write(SwfBitWriter& writer) {
    // The top bit marks a style record, where a glyph record starts with a 0 bit. Font and colour
    // together give 0x80 | 8 | 4 = 0x8C.
    writer.PutU8(0x80u | mFlags);
    if (mFlags & kHasFont) writer.PutU16(mFontId);
    if ((mFlags & kHasColor) && mColor) mColor->Write(writer);
    if (mFlags & kHasXOffset) writer.PutU16(static_cast<uint16_t>(mXOffset));
    if (mFlags & kHasYOffset) writer.PutU16(static_cast<uint16_t>(mYOffset));
    // The height belongs to the font flag but follows the offsets, so it cannot be joined to the
    // font id above.
    if (mFlags & kHasFont) writer.PutU16(mTextHeight);
}

void TagTextGlyphRecord::AddGlyph(uint32_t index, int32_t advance) {
    // Checked before the push, so a refused glyph leaves the record unchanged.
    if (mEntries.size() >= kMaxEntries) {
        ThrowSwfOverflow("A glyph record holds at most 127 glyphs.", this);
    }
    SwfGuardAlloc(this, [&] { mEntries.push_back({index, advance}); });
    // The magnitude of the lowest int32_t is 2^31, one more than the signed member can hold, hence
    // the cap.
    const uint32_t magnitude = std::min<uint32_t>(Magnitude(advance), 0x7FFFFFFF);
    mLargestAdvance = std::max(mLargestAdvance, static_cast<int32_t>(magnitude));
}

int32_t TagTextGlyphRecord::AdvanceOf(uint32_t index) const {
    for (const Entry& e : mEntries) {
        if (e.index == index) return e.advance;
    }
    return 0;
}

void TagTextGlyphRecord::Write(SwfBitWriter& writer) {
    writer.BeginBits();
    // The 0 bit and the 7-bit count fill the first byte: 5 glyphs give 0x05.
    writer.PutBits(0, 1);
    writer.PutBits(static_cast<uint32_t>(mEntries.size()), 7);
    for (const Entry& e : mEntries) {
        writer.PutFieldBits(e.index, mGlyphBits, this);
        writer.PutSignedFieldBits(e.advance, mAdvanceBits, this);
    }
    writer.FlushBits();
}

TagTextChangeRecord* DefineTextTag::NewChangeRecord() {
    return SwfGuardAlloc(this, [&] {
        // Code 33 is the variant with alpha in its colours; 11 has none.
        auto record = std::make_unique<TagTextChangeRecord>(Code() == 33);
        TagTextChangeRecord* raw = record.get();
        mRecords.push_back(std::move(record));
        return raw;
    });
}

TagTextGlyphRecord* DefineTextTag::NewGlyphRecord() {
    return SwfGuardAlloc(this, [&] {
        auto record = std::make_unique<TagTextGlyphRecord>();
        TagTextGlyphRecord* raw = record.get();
        mRecords.push_back(std::move(record));
        return raw;
    });
}

void DefineTextTag::SetBounds(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax) {
    mBounds = SwfRect(RectWidthFor(xmin, ymin, xmax, ymax), xmin, ymin, xmax, ymax);
}

// After SetMatrix the three calls below no longer change the written terms, because TagMatrix
// prefers its full matrix.
void DefineTextTag::SetMatrix(const float (&m)[9]) { mMatrix.SetMatrix(m); }
void DefineTextTag::SetTranslate(int32_t x, int32_t y) { mMatrix.SetTranslate(x, y); }
void DefineTextTag::Rotate(double angle) { mMatrix.Rotate(angle); }
void DefineTextTag::ScaleBy(double sx, double sy) { mMatrix.ScaleBy(sx, sy); }

// The width only grows: index 5 needs 3 bits, and a later 9 raises it to 4. The cap keeps the cast
// to a signed value from turning negative.
void DefineTextTag::NoteGlyphIndex(uint32_t index) {
    const uint32_t bits = BitsNeeded(static_cast<int32_t>(std::min<uint32_t>(index, 0x7FFFFFFF)));
    mGlyphBits = static_cast<uint8_t>(std::max<uint32_t>(mGlyphBits, bits));
}

int32_t DefineTextTag::AdvanceOf(uint32_t index) const {
    for (const auto& record : mRecords) {
        if (const int32_t advance = record->AdvanceOf(index)) return advance;
    }
    return 0;
}

void DefineTextTag::Write(SwfBitWriter& writer) {
    writer.PutU16(CharacterId());
    mBounds.Write(writer);
    mMatrix.Write(writer);
    writer.PutU8(mGlyphBits);
    // The advance width stands in front of the records, so a first pass over all of them has to
    // find it. The extra bit is for the sign: a largest advance of 200 needs 8 bits and is written
    // in 9.
    uint32_t advanceBits = 0;
    for (const auto& record : mRecords) {
        advanceBits = std::max(advanceBits, BitsNeeded(record->LargestAdvance()) + 1);
    }
    mAdvanceBits = static_cast<uint8_t>(advanceBits);
    writer.PutU8(mAdvanceBits);
    // Records do not know the tag's widths by themselves; they must receive them before their own
    // Write.
    for (auto& record : mRecords) {
        record->SetAdvanceBits(mAdvanceBits);
        record->SetGlyphBits(mGlyphBits);
        record->Write(writer);
    }
    // A zero byte in place of a record's first byte ends the list.
    writer.PutU8(0);
}
