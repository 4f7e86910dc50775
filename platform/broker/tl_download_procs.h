/* Procs of the font engine Typeloom that write fonts to a stream (a broker simple stream, written
 * through its "Write" method), with the stand-in engine's behaviour.
 *
 * Font technologies (GetFontTechnology, answered as tl_font_value_procs.h says): 1 TrueType,
 * 2 CFF (bare or in OpenType), 4 PostScript Type 1, 0 any other. The stand-in writes a font in one of two forms:
 * - the font's own data: the bytes of the file it was opened from;
 * - the download form, a text of lines ending in "\n":
 *       %!TLStandInDownload 1 <format> <PostScript name>
 *       G <glyph id> <advance in thousandths of an em, rounded>     one line per glyph
 *       E <code> <glyph id>                                         one line per set code
 *       %%EOF
 *   The header line is written once per generator (before its first glyphs) and once per PDF
 *   stream call; "%%EOF" closes every call that wrote glyphs.
 */
#ifndef PELAGON_PLATFORM_BROKER_TL_DOWNLOAD_PROCS_H
#define PELAGON_PLATFORM_BROKER_TL_DOWNLOAD_PROCS_H

#include "platform/broker/tl_procs.h"

#ifdef __cplusplus
extern "C" {
#endif

/* TLFontDictInterface GetFontTechnology "TLFontDictGetFontTechnologyProc": the technology above.
 * IsCFF "TLFontDictIsCFFProc": 1 for CFF outlines. The client reads them with these types. */
typedef MIVErrorHandle (*TLFontDictGetFontTechnologyProc)(TLObj font, int32_t* technology);
typedef MIVErrorHandle (*TLFontDictIsCFFProc)(TLObj font, int32_t* isCFF);
/* StreamFont "TLFontDictStreamFontProc": the font's own data; flag not read. */
typedef MIVErrorHandle (*TLFontDictStreamFontProc)(TLObj font, TLObj stream, TLWord flag);
/* StreamForPDF "TLFontDictStreamForPDFProc" (tl_procs.h) as the stand-in reads its words:
 * (font, stream, flag, const uint32_t* glyphs, count, word, const float* four, word): the
 * download form (format 5) of the count glyphs; the other words are not read. */

/* TLPSFontGeneratorInterface NewPSFontGenerator "TLPSFontGeneratorNewPSFontGeneratorProcV2"
 * (TLPSFontGeneratorNewProc in tl_procs.h): a generator (class "TLPSFontGeneratorClass") of
 * font writing to stream, holding both. The format word is kept as given; it is written into
 * the header line as a number when it is below 256, else as 4 (a value that is an address).
 * The other words are not read. */
/* DownloadIncr "TLPSFontGeneratorDownloadIncrProc": the glyphs not yet downloaded by this
 * generator (count glyphs, or every glyph of the font when glyphs is null and count 0; with
 * glyphs null and count 1, none), then one "E" line per non-zero entry of the 256-entry code
 * vector when it is given. Error "TL" ID 1 for a glyph the font lacks. */
typedef MIVErrorHandle (*TLPSFontGeneratorDownloadIncrProc)(TLObj generator,
                                                            const uint32_t* glyphs, TLWord count,
                                                            TLWord word, const uint32_t* vector,
                                                            TLWord last);
/* ClearIncrGlyphList "TLPSFontGeneratorClearIncrGlyphListProc": forgets which glyphs were sent
 * (the next download starts with a header again). */
typedef MIVErrorHandle (*TLPSFontGeneratorClearIncrGlyphListProc)(TLObj generator);
/* StreamProcSet "TLPSFontGeneratorStreamProcSetProc": resource set number (0 to 4) as
 *     %%BeginResource: procset TLStandIn-<number> <word> <flag>
 *     %%EndResource
 * Error "TL" ID 3 for another number. */
typedef MIVErrorHandle (*TLPSFontGeneratorStreamProcSetProc)(TLObj stream, TLWord number,
                                                             TLWord word, TLWord flag);
/* TLCMapInterface StreamCMap "TLCMapStreamCMapProc": the CMap as
 *     %!TLStandInCMap 1
 *     /CMapName /<name> def /WMode <0 or 1> def
 *     %%EOF                                                                            */
typedef MIVErrorHandle (*TLCMapStreamCMapProc)(TLObj cmap, TLObj stream);

#ifdef __cplusplus
}
#endif

#endif
