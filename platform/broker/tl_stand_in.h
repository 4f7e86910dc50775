/* Entry points of the stand-in font engine (FreeType and fontconfig behind the TL procs).
 *
 * What a host would get from its own font menus: font dictionaries made from a font file or
 * from a family and style name. Plus test controls: live font-engine objects, an override of
 * the number of design axes a font reports, and glyph classes withheld from feature runs. Not
 * part of the engine's interface to plug-ins.
 *
 * Predefined encodings (TLEncodingInterface NewFromPreDefEncoding), one kind each:
 *   0   one byte per code, ISO 8859-1 (the code is the Unicode value)
 *   1   UTF-16 code units in the machine's byte order; a surrogate pair is one code
 *   2,3 the 1- or 2-byte codes of the font's script: when the font has a Shift-JIS, GB 2312,
 *       Big5, Wansung or Johab charmap, bytes from 0x81 lead a 2-byte code of that charmap;
 *       otherwise one byte per code in Windows code page 1252
 *   8   UTF-32 in the machine's byte order
 *   9   UTF-16 big-endian byte pairs; a surrogate pair is one code
 *   12  16-bit glyph ids in the machine's byte order (codes are glyph ids)
 *   13  32-bit glyph ids in the machine's byte order
 * Any other kind is refused (error "TL" ID 2). UTF-8 is not a predefined kind. A code the font
 * does not map, or a code cut short at the end of the text, gives glyph 0.
 */
#ifndef PELAGON_PLATFORM_BROKER_TL_STAND_IN_H
#define PELAGON_PLATFORM_BROKER_TL_STAND_IN_H

#include "platform/broker/miv_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A font dictionary (one reference for the caller) of face faceIndex of the font file at path.
 * Error "TL" ID 0 when the file cannot be opened as a font. */
MIVErrorHandle TLStandInNewFontFromFile(const char* path, int32_t faceIndex,
                                        MIVContainerHandle* out);
/* A font dictionary of the installed font fontconfig matches for family and style (style may
 * be 0 or "" for the regular face). Error "TL" ID 0 when no installed family has that name. */
MIVErrorHandle TLStandInNewFontFromName(const char* family, const char* style,
                                        MIVContainerHandle* out);
/* Path of the file fontconfig finds for family and style, copied into buffer (NUL-terminated);
 * 0 when there is none or it does not fit. */
int32_t TLStandInFindFontFile(const char* family, const char* style, char* buffer,
                              int32_t size);

/* Live font-engine objects (fonts, encodings, instances, texts, bezier paths). */
int32_t TLStandInTestLiveObjects(void);
/* From now on every font reports count design axes (count < 0: its own number again). */
void TLStandInTestOverrideDesignAxes(int32_t count);
/* From now on ApplyFeatures (TLFontInstanceApplyFeaturesProcV2) calls neither class callback,
 * as an engine that classifies no glyphs (withhold 0: it calls them again). */
void TLStandInTestWithholdGlyphClasses(int32_t withhold);

#ifdef __cplusplus
}
#endif

#endif
