// Classic calls of font instances, glyph metrics, baselines, composite glyph ids and OpenType
// layout features. Geometry is signed 16.16: a matrix is four words {a, b, c, d} (null: the
// identity), a design vector one word per axis of the font (at most 4; a font with more is
// refused). None lets an exception out.
#pragma once

#include <cstdint>

#include "fonts/client/tl_classic.h"

// A font instance with a reference for the caller (TLDisposeFontInstance), or 0.
MIVContainerHandle TLCreateFontInstance(MIVContainerHandle font, const int32_t* matrix,
                                        const int32_t* designVector,
                                        const TLEncodingRecord* encoding,
                                        int32_t vertical) noexcept;

// The glyph of character code c in the instance's encoding (a is passed on). *out (when given)
// receives the engine's mapped flag; on a null instance c, on an engine error c for a font
// engine ("TL") error with ID 0 and 1 for others. 0 on every failure.
uint32_t TLGetInstanceGlyphID(MIVContainerHandle instance, uintptr_t a, uintptr_t c,
                              int32_t* out) noexcept;

// Advances and box of glyph in 16.16, truncated toward zero. The advance goes to *advanceX for
// a horizontal instance and to *advanceY for a vertical one, the other getting 0; box is
// {xMin, yMin, xMax, yMax}; *extra1 and *extra2 are set to 0. Every pointer may be null; what
// was written before a failure stays.
void TLGetGlyphMetrics(MIVContainerHandle instance, uint32_t glyph, int32_t* advanceX,
                       int32_t* advanceY, int32_t* box, int32_t* extra1,
                       int32_t* extra2) noexcept;

// Moves the records and the {x, y} points (either array may be null) by the delta from
// baseline `from` to baseline `to` of the font at matrix.
uint8_t TLTranslateBaseline(MIVContainerHandle font, TLGlyphRecord* records, int32_t recordCount,
                            int32_t* points, int32_t pointCount, const int32_t* matrix,
                            uintptr_t from, uintptr_t to, int32_t vertical) noexcept;

// Composite glyph *glyph to its component (*index) and the component's glyph (in *glyph).
uint8_t TLGetComponentGlyphID(MIVContainerHandle font, int32_t* index, uint32_t* glyph) noexcept;
// Component *index's glyph *glyph to the composite glyph (in *glyph).
uint8_t TLGetKOMGlyphID(MIVContainerHandle font, const int32_t* index, uint32_t* glyph) noexcept;

// ---- OpenType features: script 0 and language "dflt" unless a request gives its own. ----

// With a tag: 0 when the font has the feature, 11 when not. Without: the number of features
// into *count (no array), or the tags into array when *count equals that number; 6 otherwise.
int32_t TLOTAvailableFeatures(MIVContainerHandle font, uint32_t tag, uint32_t* array,
                              int32_t* count) noexcept;
// Alternates the feature offers for the one glyph of records (*count must be 1, else 11).
int32_t TLOTNumberOfAlternates(MIVContainerHandle font, const TLGlyphRecord* records,
                               const int32_t* count, int32_t* alternates, uint32_t tag) noexcept;

// Callback of TLOTGlyphAccess; non-zero stops the current inner loop.
typedef int32_t (*TLGlyphAccessCallback)(void* context, uintptr_t zero, uint32_t glyph,
                                         uintptr_t w1, uintptr_t w2, uintptr_t w3, uintptr_t w4,
                                         uintptr_t w5);
// Flag bits of a glyph-access request.
enum : uint32_t { kTLAccessAllScripts = 1, kTLAccessScriptAndLanguage = 2 };
struct TLGlyphAccessRequest {
  uintptr_t flags;
  const uint32_t* featureTags;
  uintptr_t featureCount;
  MIVContainerHandle translator;
  uintptr_t script;
  const char* language;
  TLGlyphAccessCallback callback;
  void* context;
};
int32_t TLOTGlyphAccess(MIVContainerHandle font, const TLGlyphRecord* records, int32_t count,
                        const TLGlyphAccessRequest* request) noexcept;

// True when the instance's font kerns (feature "kern", script 0, language "dflt").
bool TLHasKerning(MIVContainerHandle instance) noexcept;
// The kerning of the pair glyphs[0], glyphs[1] in 16.16 (rounded half away from zero): 1 when
// it kerns, else 0 (outs untouched).
int32_t TLGetKernPair(MIVContainerHandle instance, const uint32_t* glyphs, int32_t count,
                      int32_t* x, int32_t* y) noexcept;

// Request flags of TLOTFeature, in bits 16-23 of word 0.
enum : uint32_t { kTLFeatureSubstitute = 1, kTLFeaturePosition = 2 };
struct TLFeatureRequest {
  uintptr_t kindAndFlags;  // kind (1 or 2) in bits 0-15, flags in bits 16-23
  uintptr_t word1;         // passed on (the one feature tag when there is no tag array)
  uintptr_t featureCount;
  const uint32_t* featureTags;  // featureCount tags, or null
  uint8_t* glyphClasses;        // one byte per glyph, or null
  int32_t* endOffset;           // two 16.16 words, or null (kind 2 only)
  const uint32_t* ranges;       // two words per feature, or null (kind 2 only)
  uintptr_t passedOn1;          // kind 2 only: the script
  uintptr_t passedOn2;          // kind 2 only: the language text
  uintptr_t unused;
};
// Applies features to *count records (room for *capacity): glyph ids substituted and/or
// positions adjusted, *count the new count. 6 with *capacity the entries needed when the room
// is too small; 4 for a null instance; 11 for a request that is not valid.
int32_t TLOTFeature(MIVContainerHandle instance, TLGlyphRecord* records, uint32_t* count,
                    uint32_t* capacity, uintptr_t unused,
                    const TLFeatureRequest* request) noexcept;

namespace tl_classic {
// Glyph class record the class callbacks fill.
struct GlyphClassRecord {
  uint8_t* classes;
  uint32_t count;
  uint8_t reported;
};
void MarkGlyphClass(void* record, uintptr_t index, uintptr_t kind) noexcept;
void MarkGlyphClassFrom(void* record, uintptr_t index, uintptr_t toEnd) noexcept;
}  // namespace tl_classic
