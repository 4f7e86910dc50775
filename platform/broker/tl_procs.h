/* Procs of the font engine Typeloom (TL) that the engine client wraps.
 *
 * Font engine objects are broker containers. Every proc returns an MIVErrorHandle (0 success)
 * and hands new objects out through its out argument (one reference for the caller). Argument
 * kinds: a container handle; a TLWord, passed through unchanged (pointer-sized, as it may be
 * a number or an address); a byte; a float; a record of three 32-bit words passed as three
 * arguments; found flags and counts as int32_t written by the engine.
 */
#ifndef PELAGON_PLATFORM_BROKER_TL_PROCS_H
#define PELAGON_PLATFORM_BROKER_TL_PROCS_H

#include "platform/broker/miv_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef uintptr_t TLWord;
typedef MIVContainerHandle TLObj;
typedef MIVContainerHandle* TLOut;

/* TLNewTextInterface NewText "TLNewTextProcV3": (font, six-float matrix, glyph buffer,
 * encoding, flag, design vector or 0, axis count, flags, two buffers, word, record, out). */
typedef MIVErrorHandle (*TLNewTextProc)(TLObj font, const float* matrix,
                                        MIVSharedBufferHandle glyphs, TLObj encoding,
                                        uint8_t flag, const float* designVector, TLWord axisCount,
                                        TLWord flags, MIVSharedBufferHandle buffer1,
                                        MIVSharedBufferHandle buffer2, TLWord word, int32_t r0,
                                        int32_t r1, int32_t r2, TLOut out);
/* NewCPText "TLNewTextCPProcV2": text given as code points. */
typedef MIVErrorHandle (*TLNewTextCPProc)(TLObj font, const float* matrix,
                                          MIVSharedBufferHandle codePoints, TLWord w4,
                                          TLObj encoding, uint8_t b6, TLWord w7, TLWord w8,
                                          TLWord w9, int32_t r0, int32_t r1, int32_t r2,
                                          TLOut out);
/* NewFontInstText "TLNewTextFontInstanceProcV3". */
typedef MIVErrorHandle (*TLNewTextFontInstanceProc)(TLObj h1, TLObj h2, uint8_t b3, TLObj h4,
                                                    TLObj h5, TLWord w6, int32_t r0, int32_t r1,
                                                    int32_t r2, TLOut out);
/* NewFontInstCPText "TLNewTextFontInstanceCPProcV2": note b5 before w4. */
typedef MIVErrorHandle (*TLNewTextFontInstanceCPProc)(TLObj h1, TLWord w2, TLWord w3, uint8_t b5,
                                                      TLWord w4, int32_t r0, int32_t r1,
                                                      int32_t r2, TLOut out);
/* TLNewTextListInterface NewTextList "TLNewTextListProc", TLNewTextWithCTMListInterface
 * NewTextList "TLNewTextWithCTMListProcV2". */
typedef MIVErrorHandle (*TLNewTextListProc)(TLWord w1, TLOut out);
typedef MIVErrorHandle (*TLNewTextWithCTMListProc)(TLWord w1, TLWord w2, TLWord w3, TLOut out);
/* Factories with no argument but out: NewEmptyTextList of both list interfaces, NewGDICache. */
typedef MIVErrorHandle (*TLNewEmptyProc)(TLOut out);

/* Factories taking out first. */
typedef MIVErrorHandle (*TLFontDictNewFontProc)(TLOut out, TLObj h1, TLObj h2, TLObj h3,
                                                TLWord w4, TLWord w5);
typedef MIVErrorHandle (*TLFontDictNewFauxFontProc)(TLOut out, TLWord w1, TLWord w2, TLObj h3,
                                                    TLObj h4);
typedef MIVErrorHandle (*TLFontDictNewSyntheticFontProc)(TLOut out, TLObj h1, TLWord w2,
                                                         TLWord w3, float f4, float f5,
                                                         TLObj h6);
typedef MIVErrorHandle (*TLFontDictNewCompositeFontProc)(TLOut out, TLObj cmap, TLObj components,
                                                         TLObj encoding, TLObj h4);
typedef MIVErrorHandle (*TLObjObjFactoryProc)(TLOut out, TLObj h1, TLObj h2); /* NewCopiedFont, NewCMap */
typedef MIVErrorHandle (*TLWordFactoryProc)(TLOut out, TLWord w1); /* NewFromPreDefEncoding, NewFromCodePage, NewCustomKern */
typedef MIVErrorHandle (*TLObjFactoryProc)(TLOut out, TLObj h1); /* NewFromTLCMap, NewPSEmitter, NewFromStream */
typedef MIVErrorHandle (*TLEncodingNewFromGlyphNamesProc)(TLOut out, TLWord w1, uint8_t b2);
typedef MIVErrorHandle (*TLEncodingNewFromcmapProc)(TLOut out, TLWord w1, TLWord w2, TLWord w3,
                                                    TLWord w4);
typedef MIVErrorHandle (*TLEncodingNewEncodingInstanceProc)(TLOut out, TLWord w1, TLWord w2,
                                                            TLWord w3, TLWord w4, TLWord w5,
                                                            TLWord w6, TLWord w7, TLWord w8,
                                                            TLWord w9);
typedef MIVErrorHandle (*TLPSFontGeneratorNewProc)(TLOut out, TLObj font, TLObj stream,
                                                   TLWord flags, MIVStringAtom name,
                                                   TLWord format, TLWord w6, TLWord w7,
                                                   TLWord w8, int32_t r0, int32_t r1, int32_t r2);
typedef MIVErrorHandle (*TLFeatureHarvestNewProc)(TLOut out, TLObj h1, TLWord w2, TLWord w3);

/* Operations on one object. */
typedef MIVErrorHandle (*TLComponentFontsAddProc)(TLObj list, TLObj font, const float* matrix,
                                                  TLObj encoding);
/* GetFamilyName, GetStyleName, GetFullName: (font, found, UTF-16 buffer, in/out length, selector). */
typedef MIVErrorHandle (*TLFontDictGetNameProc)(TLObj font, int32_t* found, char16_t* buffer,
                                                int32_t* length, uint8_t selector);
typedef MIVErrorHandle (*TLFontDictGetPlatformMenuNameProc)(TLObj font, int32_t* found,
                                                            char16_t* buffer, int32_t* length,
                                                            TLWord w3, TLWord w4);
typedef MIVErrorHandle (*TLFontDictGetNthMMInstanceNameProc)(TLObj font, int32_t* found,
                                                             TLWord index, char16_t* buffer,
                                                             int32_t* length);
typedef MIVErrorHandle (*TLFontDictStreamForPDFProc)(TLObj font, TLObj stream, TLWord w2,
                                                     TLWord w3, TLWord w4, TLWord w5, TLWord w6,
                                                     TLWord w7);
typedef MIVErrorHandle (*TLEncodingGetCharacterBoundariesProc)(TLObj encoding, int32_t* found,
                                                               TLObj font, TLWord w2, TLWord w3,
                                                               TLWord w4, TLWord w5, TLWord w6);
typedef MIVErrorHandle (*TLFontSetAddFontProc)(TLObj set, TLObj font, uint8_t flag);
typedef MIVErrorHandle (*TLFontSetObjProc)(TLObj set, TLObj object); /* AddCMap, RemoveFont */
typedef MIVErrorHandle (*TLFontSetGetNumAvailableCMapsProc)(TLObj set, TLObj font, int32_t* count);
typedef MIVErrorHandle (*TLFontSetFindFontSimpleProc)(TLObj set, TLWord name, TLOut font,
                                                      MIVStringAtom* matchedName, TLWord w4,
                                                      TLWord w5, TLWord w6);
typedef MIVErrorHandle (*TLFontSetFindFontProc)(TLOut font, TLObj set, TLWord w2, TLWord w4,
                                                TLWord w5, TLWord w6, TLWord w7, TLWord w8,
                                                MIVStringAtom* matchedName, TLWord w10,
                                                TLWord w11, TLWord w3);
typedef MIVErrorHandle (*TLFontSetFindFontByIDProc)(TLOut font, TLObj set, TLObj id);
/* FindCMapFromFontName and FindCMap: (set, out cmap, name). */
typedef MIVErrorHandle (*TLFontSetFindCMapProc)(TLObj set, TLOut cmap, TLWord name);
typedef MIVErrorHandle (*TLFontSetGetNthAvailableCMapProc)(TLObj set, TLObj font, TLWord index,
                                                           TLOut cmap);
typedef MIVErrorHandle (*TLFontSetMemberTestProc)(TLObj set, TLObj font, int32_t* out);
typedef MIVErrorHandle (*TLFamilyGetNthFontProc)(TLObj family, const TLWord* index, TLOut font);
/* TLBaseInterface AddRef "TLBaseAddRefProc": non-zero on success. Release "TLBaseReleaseProc". */
typedef int32_t (*TLBaseAddRefProc)(TLObj object);
typedef void (*TLBaseReleaseProc)(TLObj object);


/* ---- Procs of the exporter's path-text road, with the stand-in font engine's behaviour. ----
 *
 * Units: 1.0 is one em of the font at the identity matrix; y grows downward (as in SWF).
 * Matrices are six floats {a, b, c, d, tx, ty} mapping (x, y) to (a x + c y + tx, b x + d y + ty).
 */

/* TLFontDictInterface GetNumDesignAxes "TLFontDictGetNumDesignAxesProc": number of design
 * (variation) axes of the font; 0 for a font that is not variable. */
typedef MIVErrorHandle (*TLFontDictGetNumDesignAxesProc)(TLObj font, int32_t* count);

/* TLFontInstanceInterface NewFontInstance "TLFontInstanceNewFontInstanceProcV3": a font
 * instance of font under matrix (six floats, 0 for the identity), writing vertically when
 * vertical is non-zero, decoding codes through encoding (0: the font's own script codes, as
 * predefined kind 3), with a design vector of axisCount floats or 0. The record r0..r2 and the
 * last word are passed through by the client and not read by the stand-in. */
typedef MIVErrorHandle (*TLFontInstanceNewFontInstanceProc)(TLOut out, TLObj font,
                                                            const float* matrix, int32_t vertical,
                                                            TLObj encoding,
                                                            const float* designVector,
                                                            int32_t axisCount, int32_t r0,
                                                            int32_t r1, int32_t r2, TLWord last);
/* GetNumGlyphIDs "TLFontInstanceGetNumGlyphIDsProcV2": the number of glyphs that codeBytes bytes
 * of codes give: one per code; a code cut short at the end counts as one glyph. */
typedef MIVErrorHandle (*TLFontInstanceGetNumGlyphIDsProc)(TLObj instance, uint32_t* count,
                                                           const void* codes, uint32_t codeBytes,
                                                           TLWord word);
/* GetGlyphIDs "TLFontInstanceGetGlyphIDsProcV2": one record of three 32-bit words per glyph
 * into the shared buffer: {glyph id, byte offset of its code, byte length of its code}. A code
 * the font does not map gives glyph id 0 (the font's missing glyph). Error "TL" ID 2 when the
 * buffer is too small for every record. */
typedef MIVErrorHandle (*TLFontInstanceGetGlyphIDsProc)(TLObj instance, const void* codes,
                                                        uint32_t codeBytes,
                                                        MIVSharedBufferHandle records,
                                                        TLWord word);
/* GetWidth "TLFontInstanceGetWidthProc": the advance of glyphId from the font's design units
 * (not hinted), through the instance's matrix. Horizontal: width = M (advance, 0), i.e.
 * {a adv, b adv}. Vertical: the vertical advance along y first, {d adv, c adv}, the advance
 * being the glyph's vertical advance as FreeType gives it (synthesised from the OS/2 or
 * horizontal header heights for a font without vertical metrics). The mode flag
 * and value are accepted and not read. Error "TL" ID 1 for a glyph id the font lacks. */
typedef MIVErrorHandle (*TLFontInstanceGetWidthProc)(TLObj instance, float* width,
                                                     uint32_t glyphId, uint8_t modeFlag,
                                                     TLWord modeValue);

/* Method "TLTextGetOutlines" of text objects (class "TLTextClass"): appends the outlines of
 * every glyph of the text to path (a GRV shared bezier path). A glyph point p in ems (y down)
 * lands at T(M (p + position)), M the text's matrix, position the glyph's from the text's
 * glyph buffer, T the given matrix (0: none). Quadratic segments are raised to cubic exactly.
 * A text made with flags word 1 (vertical) measures p from the glyph's vertical origin: the
 * point that FreeType's vertical bearings lead from to the glyph box's top left corner, so that
 * glyphs placed down a column by their vertical advances stand centred one under another.
 * The clip rectangle (four int32), value and result word are accepted; *result is set to 0. */
typedef MIVErrorHandle (*TLTextGetOutlinesMethod)(MIVContainerHandle text, const float* matrix,
                                                  const int32_t* clip, TLWord value,
                                                  MIVContainerHandle path, int32_t* result);

#ifdef __cplusplus
}
#endif

#endif
