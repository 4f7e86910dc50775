// Classic calls over fonts and font sets: values by key, font values and copies, font sets,
// families and font search, menu names, new fonts from values, and fonts from a caller's
// stream. None lets an exception out. Handles the caller receives "without a reference" are
// kept alive by a font set, a family or the client (until TL4CLFreeCaches); text pointers point
// into the client's interned texts and stay valid until TL4CLFreeCaches.
#pragma once

#include <cstdint>

#include "fonts/classic/font_text.h"
#include "fonts/classic/font_value_keys.h"
#include "fonts/client/tl_classic.h"

// ---- Values by key. ----
// Reads the value of key (one of the 66 known keys, or a key a caller defined) into buffer of
// size bytes: 1 when written, 0 when the font has no such value, the buffer is too small (then
// nothing is written) or anything fails. Words are 32-bit, numbers 16.16; handles, text pointers
// and the values of caller-defined keys are pointer-sized (TLWord); see TLGetValueSize.
int32_t TLGetValue(MIVContainerHandle font, const char* key, void* buffer, uint32_t size) noexcept;
// The bytes TLGetValue needs for key and font; 0 when the font has no such value or anything
// fails; sizeof(TLWord) for a key outside the table.
uint32_t TLGetValueSize(MIVContainerHandle font, const char* key) noexcept;

// Layout of "codepages": {uintptr_t count, count records}.
struct TLCodePageValue {
  intptr_t codePage;
  const char* name;
  intptr_t words[2];
};

// ---- Font values, copies and status. ----
// Stores value under a caller-defined key: 1 when stored, 0 for a known key or a failure.
int32_t TLSetFontValue(MIVContainerHandle font, const char* key, uintptr_t value) noexcept;
// Forgets a caller-defined key's value; known keys are left alone.
void TLUndefineFontValue(MIVContainerHandle font, const char* key) noexcept;
// True when the font defines key (known or caller-defined).
bool TLIsFontValueDefined(MIVContainerHandle font, const char* key) noexcept;
// A copy of font made with *values (font values or 0) put into the set in place of font; the
// copy without a reference (the set keeps it), 0 on failure or for a null set.
MIVContainerHandle TLReplaceFontWithCopy(MIVContainerHandle fontSet, MIVContainerHandle font,
                                         const MIVContainerHandle* values) noexcept;
// A copy of font with empty values added to the set beside it; without a reference, or 0.
MIVContainerHandle TLAddFontCopy(MIVContainerHandle fontSet, MIVContainerHandle font) noexcept;
void TLRemoveFont(MIVContainerHandle fontSet, MIVContainerHandle font) noexcept;
// 0, 1, 2 or 3; 0x7fffffff for any other status and on failure.
int32_t TLGetFontStatus(MIVContainerHandle font) noexcept;
// The font's shadow font without a reference (the font keeps it), 0 when none or on failure.
MIVContainerHandle TLGetShadowFont(MIVContainerHandle font) noexcept;

// ---- Font sets, families and font search. ----
namespace tl_classic {
// The set itself, or for 0 the default set (made on first use; 0 when it cannot be made).
MIVContainerHandle ResolveFontSet(MIVContainerHandle fontSet) noexcept;
// Keeps a reference of the client's own on object until TL4CLFreeCaches (once per object), so
// a handle handed out "without a reference" outlives the temporary set that found it.
void KeepUntilCachesFreed(MIVContainerHandle object);
}  // namespace tl_classic

// 0 for the default set; otherwise the same set with one more reference for the caller.
MIVContainerHandle TLRetainFontSet(MIVContainerHandle fontSet) noexcept;
// A new set of the system's fonts with a reference for the caller; 0 on failure.
MIVContainerHandle TLNewFontSet() noexcept;
// Families of the set (0: a temporary set), grouped by family name for "familyname" and by
// native family name for any other key.
int32_t TLGetNumFamilies(MIVContainerHandle fontSet, const char* groupingKey) noexcept;
int32_t TLGetNumFontsInFamily(MIVContainerHandle fontSet, MIVContainerHandle family) noexcept;
// Font index of family, without a reference (the family keeps it); 0 on failure.
MIVContainerHandle TLGetNthFontInFamily(MIVContainerHandle fontSet, MIVContainerHandle family,
                                        int32_t index) noexcept;
// 1 when the set (0: a temporary set) finds the CMap, else 0.
int32_t TLIsCMapAvailable(MIVContainerHandle fontSet, const char* cmapName) noexcept;
// The font name finds under name kind `kind` in the set (0: a temporary set), without a
// reference, or 0.
MIVContainerHandle TLFindFont(MIVContainerHandle fontSet, const char* name, int32_t kind) noexcept;
// The font of the family name (name kind 2) in a temporary set, without a reference, or 0.
MIVContainerHandle TLFindFontInNewSet(const char* name) noexcept;
// The PostScript name behind a menu name and style {bold, italic} into output (capacity
// *length bytes; terminated when there is room): 0, 4 (no name) or 6 (*length: the bytes
// needed). *length becomes the name's length. nameLength: the menu name's bytes (0 or null:
// up to its NUL).
uint8_t TLGetPSNameFromMenuName(MIVContainerHandle fontSet, const char* menuName,
                                const int32_t* nameLength, const int32_t* style, char* output,
                                int32_t* length, uintptr_t platform, uintptr_t unused,
                                uintptr_t last) noexcept;
// Adds the current directory's fonts to a set.
void TLAddCurrentDirectory(MIVContainerHandle fontSet, uintptr_t kind) noexcept;
// Adds the fonts of *path (and of *secondPath when given; UTF-8, at most 259 characters) to a
// set: 1 when handed to the engine, else 0.
int32_t TLAddFontDirectory(MIVContainerHandle fontSet, uintptr_t kind, uintptr_t unused,
                           const char* const* path, const char* const* secondPath) noexcept;
// The same for count records {kind, unused, path} and an extra path.
int32_t TLAddFontDirectories(MIVContainerHandle fontSet, const tl_classic::TLNameSource* records,
                             int32_t count, const char* const* extraPath) noexcept;
// A composite font of the named CMap and count component fonts (found by name), added to the
// set; without a reference, or 0.
MIVContainerHandle TLNewCompositeFontFromNames(MIVContainerHandle fontSet, const char* cmapName,
                                               const char* const* names,
                                               const int32_t* const* matrices,
                                               const TLEncodingRecord* const* encodings,
                                               int32_t count) noexcept;

// ---- Families, lookup and menu names. ----
// The family index of the set (0: a temporary set) for the grouping key, cached: the family
// without a reference (the cache keeps it until a sync that sees a change, or TL4CLFreeCaches)
// and its interned name in *name ("" when it has none); 0 on failure.
MIVContainerHandle TLGetNthFamilyName(MIVContainerHandle fontSet, const char* groupingKey,
                                      int32_t index, const char** name) noexcept;
// The first family whose name equals name (its index in *index), or 0.
MIVContainerHandle TLGetFamilyIndex(MIVContainerHandle fontSet, const char* groupingKey,
                                    const char* name, int32_t* index) noexcept;
// The set's count from the engine; a changed count empties the family-name cache.
int32_t TLSyncFontSet(MIVContainerHandle fontSet, uintptr_t unused, uint32_t flag) noexcept;
// The font name finds (flags: the name kind), without a reference; the interned name of the
// matched CMap and its writing direction, the four design values (16.16) and axis count.
MIVContainerHandle TLFindFontSimple(MIVContainerHandle fontSet, const char* name, uintptr_t flags,
                                    const char** cmapName, int32_t* direction,
                                    int32_t* designVector, int32_t* axisCount) noexcept;
// The writing script of name (0x40000000 when none) and the interned name of its CMap (null).
void TLFindScript(MIVContainerHandle fontSet, const char* name, uintptr_t word, int32_t* script,
                  const char** cmapName) noexcept;
// The font's platform menu name (no terminator) into buffer of *size bytes: 0, 4 (no name) or
// 6 (*size: the bytes needed).
uint8_t TLGetPlatformMenuName(MIVContainerHandle font, char* buffer, int32_t* size, uintptr_t w1,
                              uintptr_t w2) noexcept;
// One name of TLGetFontNamesFromMenuName: capacity in, text length out; null: not wanted.
struct TLFontNameField {
  char* buffer;
  int32_t length;
};
struct TLFontNamesRecord {
  TLFontNameField psName, family, style, nativeFamily, nativeStyle;
};
uint8_t TLGetFontNamesFromMenuName(MIVContainerHandle fontSet, const char* menuName,
                                   const int32_t* nameLength, const int32_t* style,
                                   TLFontNamesRecord* names, uintptr_t platform,
                                   int32_t scriptFilter, uintptr_t word) noexcept;

// ---- New font from values. ----
struct TLFauxDescription {
  uint32_t flags;  // bit 31: moreWords and name are present
  int32_t words[3];
  int32_t size;  // handed to the engine as a float
  int32_t words2[2];
  const TLEncodingRecord* encoding;
  int32_t designVector[4];  // 16.16
  int32_t moreWords[2];
  const char* name;
};
struct TLFontValuesRecord {
  uintptr_t value;  // value of the lookups
  int32_t script;   // 0x40000000: the name's; the script found is written back
  uintptr_t value2;  // value of tag 4
  uintptr_t unused;
  const TLFauxDescription* faux;
  const int32_t* style;  // {bold, italic} or null
  const char* baseName;
};
struct TLFontStatus {
  int32_t technology;
  int32_t script;
  int32_t tag;
  int32_t kind;  // 0 found by name, 1 faux or synthetic, 2 looser match or copied
  MIVContainerHandle fauxBase;
  const char* cmapName;
  int32_t direction;
  int32_t designVector[4];
  int32_t axisCount;
};
constexpr int32_t kTLEndOfTags = 0x7fffffff;
// A font for name made by the lookups of *tagList (null: {0, 4, 1, 2, 5, 9, 10}) in the set
// (0: a temporary set), without a reference (the set or the client keeps it), or 0.
MIVContainerHandle TLNewFontFromValues(MIVContainerHandle fontSet, const char* name,
                                       const int32_t* const* tagList, TLFontValuesRecord* values,
                                       TLFontStatus* status) noexcept;

// ---- Fonts from a caller's stream. ----
struct TLClientStream;
// Operations: 0 read up to *word bytes into buffer (*word: bytes read); 1 write *word bytes
// (*word: bytes taken); 2 seek to *word (*word: the position reached).
using TLClientStreamProc = int32_t (*)(TLClientStream* stream, int32_t operation, void* buffer,
                                       int64_t* word);
struct TLClientStream {
  TLClientStreamProc proc;  // the caller's data follows
};
// The answer of TLAddFontFromStream for a stream that held a CMap.
inline MIVContainerHandle const kTLStreamHeldCMap =
    reinterpret_cast<MIVContainerHandle>(~static_cast<uintptr_t>(0));
MIVContainerHandle TLAddFontFromStream(MIVContainerHandle fontSet, TLClientStream* stream,
                                       uintptr_t flags) noexcept;

struct TempFontElement;
struct TempFontList {
  TempFontElement* first;
  uintptr_t count;
};
TempFontList* NewTempFontList() noexcept;
void DeleteTempFontList(TempFontList* list) noexcept;
// A font read from the stream into the set for as long as its element lives on list.
MIVContainerHandle TLAddTempFontFromStream(MIVContainerHandle fontSet, TLClientStream* stream,
                                           uintptr_t flags, TempFontList* list) noexcept;
MIVContainerHandle TLAddTempFontFromStreamWithBase(MIVContainerHandle fontSet,
                                                   TLClientStream* stream,
                                                   MIVContainerHandle baseFont, uintptr_t flags,
                                                   TempFontList* list) noexcept;
