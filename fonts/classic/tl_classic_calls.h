// Classic calls of encodings, translators and text conversion. None lets an exception out;
// code-returning calls give classic codes (0 success, 6 buffer or count too small with the
// needed size written back, 8 not a Unicode encoding, 9 not translated, 11 not available,
// 14 stopped before the end of the source, others from the engine error translation).
#pragma once

#include <cstdint>

#include "fonts/client/tl_classic.h"

namespace tl_classic {

// Encoding records: {encoding with a reference of the record's own, glyph-name buffer}.
// Frees the buffer and releases the handle; the record itself stays.
void ReleaseTLEncodingRecord(TLEncodingRecord& record) noexcept;
// True for a record whose encoding is one of the engine's predefined ones; those belong to the
// client and no call here changes or frees them.
bool IsPreDefinedEncodingRecord(const TLEncodingRecord* record) noexcept;

}  // namespace tl_classic

// A new empty record in broker memory; null when there is no memory.
TLEncodingRecord* TLNewEncoding() noexcept;
// Releases and frees a record that is not predefined; null and predefined records are ignored.
void TLDisposeEncoding(TLEncodingRecord* record) noexcept;
// Null for 0; the client's record for a predefined encoding; otherwise a new record the caller
// owns (TLDisposeEncoding).
TLEncodingRecord* EncodingRecordFromHandle(MIVContainerHandle encoding) noexcept;
// The record's encoding (kind 3's for null), without a reference.
MIVContainerHandle EncodingHandleOfRecord(const TLEncodingRecord* record) noexcept;
// Gives a record that is not predefined the encoding of a Windows code page.
void TLSetEncodingCodePage(TLEncodingRecord* record, int32_t codePage) noexcept;
// The record's code page, -1 for an encoding not made from one; *codePage untouched for a
// record without encoding.
void TLGetEncodingCodePage(const TLEncodingRecord* record, int32_t* codePage) noexcept;

// A translator between the record's encoding (kind 3 for null) and font, with a reference for
// the caller; null on failure.
MIVContainerHandle TLNewTranslator(MIVContainerHandle font,
                                   const TLEncodingRecord* record) noexcept;
// Releases the caller's reference; 0 is ignored.
void TLDisposeTranslator(MIVContainerHandle translator) noexcept;

// Flag bits of TLTranslateGlyphID.
enum : uint32_t { kTLRequireUnicode = 8, kTLDecompose = 16 };
// The character bytes of glyph in the translator's encoding into buffer of *length bytes;
// *length becomes the bytes produced (or needed, with 6).
uint8_t TLTranslateGlyphID(MIVContainerHandle translator, uintptr_t glyph, uint8_t* buffer,
                           uint32_t* length, uint32_t flags) noexcept;
// Text from the translator's encoding into the destination record's (kind 3 for null).
// *sourceLength becomes the bytes consumed; *capacity and *length the bytes produced (or
// *length the bytes needed, with 6).
uint8_t TLTranslateEncoding(MIVContainerHandle translator, const void* source,
                            uint32_t* sourceLength, const TLEncodingRecord* destinationRecord,
                            void* destination, uint32_t* capacity, uint32_t* length,
                            uint32_t flags) noexcept;
// Where each character of text starts, through the engine (words passed on as they are).
uint8_t TLGetCharacterBoundaries(MIVContainerHandle font, const TLEncodingRecord* record,
                                 const void* text, uintptr_t word1, uintptr_t word2,
                                 uint32_t* count, uintptr_t lastWord) noexcept;
// Between Unicode forms (8, 16, 32; lengths in code units). mode 1 and 2 are passed on, any
// other as 0. 0, 6 (*capacity: the units needed) or 14 (*sourceLength: the units consumed).
uint8_t TLConvertUTF(uint32_t from, uint32_t to, uint32_t* sourceLength, const void* source,
                     void* destination, uint32_t* capacity, uint32_t* length,
                     uint32_t mode) noexcept;

namespace tl_classic {
// Fills the record's buffer with the interned glyph names of codes 0 to 255 (null where a code
// has none) when its encoding names code 0; otherwise leaves the record as it is. Throws.
void FillEncodingGlyphNames(TLEncodingRecord& record);
}  // namespace tl_classic

// Give a record that is not predefined an encoding from four words of an sfnt cmap subtable, or
// from a named CMap, keeping what its current encoding carries.
void TLSetEncodingFromcmap(TLEncodingRecord* record, uintptr_t w1, uintptr_t w2, uintptr_t w3,
                           uintptr_t w4) noexcept;
void TLSetEncodingFromCMap(TLEncodingRecord* record, const char* cmapName,
                           int32_t vertical) noexcept;
// The record's glyph-name table (256 interned names, null when it has none), a word (0) and its
// use-glyph-names-with-TrueType flag; outs untouched for a record without encoding.
void TLGetEncodingGlyphNameInfo(TLEncodingRecord* record, const char* const** table,
                                int32_t* word, int32_t* flag) noexcept;
// The interned name of the record's CMap (0 when none) and its use-CMap-with-TrueType flag.
void TLGetEncodingCMapInfo(const TLEncodingRecord* record, const char** cmapName,
                           int32_t* flag) noexcept;
// A new encoding instance for a record that is not predefined, from its current encoding's
// CMap and sfnt words (TLSetEncodingInstance passes 0 for flag B).
void TLSetEncodingInstanceV2(TLEncodingRecord* record, uintptr_t base, uintptr_t unused,
                             int32_t flagA, int32_t flagB) noexcept;
void TLSetEncodingInstance(TLEncodingRecord* record, uintptr_t base, uintptr_t unused,
                           int32_t flagA) noexcept;
// The four sfnt numbers of the record's encoding; written only when it has one.
void TLGetEncodingSFNTIDs(const TLEncodingRecord* record, int32_t* w1, int32_t* w2, int32_t* w3,
                          int32_t* w4) noexcept;
// A translator between the named CMap's encoding and no font, for the caller; null when there
// is no such CMap or on failure.
MIVContainerHandle TLNewTranslatorFromCMap(const char* cmapName) noexcept;

// Release one reference of the caller's; 0 is ignored.
void TLDisposeFontSet(MIVContainerHandle fontSet) noexcept;
void TLDisposeFontInstance(MIVContainerHandle instance) noexcept;
