// Classic calls that write fonts to a caller's client stream through the font engine: download
// records (a PostScript font generator, or direct glyph streaming for the PDF formats), whole
// fonts, named CMaps and named resource sets. None lets an exception out.
#pragma once

#include <cstdint>

#include "fonts/classic/tl_font_calls.h"
#include "platform/broker/miv_types.h"

struct PSDownloadOptions {
  int32_t word0;      // 0 adds the flag of value 1 to the generator flags
  int32_t format;     // 0 to 7; 5, 6 and 7 are the PDF formats
  int32_t values[4];  // 16.16, given to the engine as floats
  int32_t passedOn;
  int32_t flags;      // generator flags; bit 1 is also the stream flag of the PDF formats
};

struct PSDownloadRecord;

// A download record for font writing to stream, or null (unknown format, no stream, failure).
PSDownloadRecord* TLNewPSDownload(MIVContainerHandle font, const PSDownloadOptions* options,
                                  TLClientStream* stream) noexcept;
// Releases what the record holds and frees it; null is ignored.
void TLDisposePSDownload(PSDownloadRecord* record) noexcept;
// Downloads count glyphs (count < 0: none, as one; 0: all for a generator, nothing for a PDF
// record), with a 256-entry code vector from codes when both arrays are given (entries no code
// sets are 0). 1 when written, 0 for a null record, a PDF record with count 0 or a failure.
int32_t TLDownloadGlyphs(PSDownloadRecord* record, int16_t count, const uint32_t* glyphs,
                         uintptr_t word, const uint16_t* codes, uintptr_t last) noexcept;
// Forgets the glyphs a generator sent; 1 (0 for a null record or a failure).
int32_t TLClearDownloadedGlyphs(PSDownloadRecord* record) noexcept;
// One of "cffHeader", "t3Header", "t42Header", "makeocf", "mmFauxFont" (exact bytes); 1 when
// streamed, 0 for another name or a failure.
int32_t TLStreamProcSet(const char* name, int16_t mode, uintptr_t word,
                        TLClientStream* stream) noexcept;
// 1 when the named CMap was streamed, 0 when there is no such CMap or on a failure.
int32_t TLStreamCMap(const char* cmapName, TLClientStream* stream) noexcept;
// The font's own data when its technology allows it with these flags (TrueType needs flag 2;
// Type 1 and CFF fonts flag 1 or no CFF outlines); 1 when streamed, else 0.
int32_t TLStreamFont(MIVContainerHandle font, uint32_t flags, TLClientStream* stream) noexcept;
// As TLStreamFont for a font of technology 4, else 0.
int32_t TLStreamFontOfTechnology4(MIVContainerHandle font, uint32_t flags,
                                  TLClientStream* stream) noexcept;
