/* Procs of the font engine Typeloom for encodings, code pages, translators and Unicode support,
 * with the stand-in engine's behaviour.
 *
 * Text forms of the encodings, as the translators read and write them:
 *   predefined kind 0   ISO 8859-1                kind 8   UTF-32, low byte first
 *   predefined kind 1   UTF-16, low byte first     kind 9   UTF-16, low byte first
 *   predefined kind 2,3 Windows code page 1252     kind 12  UTF-16, high byte first
 *                                                  kind 13  UTF-16, low byte first
 *   an encoding from a Windows code page: that code page through iconv (table below).
 * Windows code pages and the iconv names that stand for them:
 *   874 CP874, 932 CP932, 936 GBK, 949 CP949, 950 BIG5, 1250..1258 CP1250..CP1258,
 *   10000 and -10000 MACINTOSH, 20127 ASCII, 28591 ISO-8859-1, 65001 UTF-8.
 * Any other code page is refused (error "TL" ID 2).
 */
#ifndef PELAGON_PLATFORM_BROKER_TL_ENCODING_PROCS_H
#define PELAGON_PLATFORM_BROKER_TL_ENCODING_PROCS_H

#include "platform/broker/tl_procs.h"
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The answer of an encoding that is not predefined (GetWhichPreDefined) or has no code page
 * (GetCodePage). */
#define TL_NOT_PREDEFINED 0x40000000

/* One code page of a font: the Windows code page number, its name (NUL-terminated UTF-16; the
 * stand-in's: "CP" and the number), two words the engine passes on (0 in the stand-in) and, at byte 72, flag bits (2: the font's default code page). */
typedef struct TLCodePageRecord {
  int32_t codePage;
  char16_t name[30];
  int32_t words[2];
  uint8_t flags;
  uint8_t pad[7];
} TLCodePageRecord;

/* TLFontDictInterface GetWritingScript "TLFontDictGetWritingScriptProc": 0 (Roman) unless the
 * font's first code page is 932, 936, 949 or 950 (then 1). */
typedef MIVErrorHandle (*TLFontDictGetWritingScriptProc)(TLObj font, int32_t* script);
/* GetNumCodePages "TLFontDictGetNumCodePagesProc": the code pages the font's OS/2 table lists
 * (bits 0-8, 16-20 and 29 of its first code-page range; 29 is -10000, Macintosh Roman); 0 for a
 * font without an OS/2 table. */
typedef MIVErrorHandle (*TLFontDictGetNumCodePagesProc)(TLObj font, int32_t* count);
/* GetNthCodePage "TLFontDictGetNthCodePageProc": code page index, the first one flagged as the
 * default. Error "TL" ID 3 for an index out of range. */
typedef MIVErrorHandle (*TLFontDictGetNthCodePageProc)(TLObj font, TLWord index,
                                                       TLCodePageRecord* record);

/* TLEncodingInterface GetWhichPreDefined "TLEncodingGetWhichPreDefinedProc": the kind, or
 * TL_NOT_PREDEFINED. GetCodePage "TLEncodingGetCodePageProc": the Windows code page, or
 * TL_NOT_PREDEFINED for an encoding not made from one. */
typedef MIVErrorHandle (*TLEncodingGetWhichPreDefinedProc)(TLObj encoding, int32_t* kind);
typedef MIVErrorHandle (*TLEncodingGetCodePageProc)(TLObj encoding, int32_t* codePage);

/* GetCharacterBoundaries "TLEncodingGetCharacterBoundariesProc" (tl_procs.h) as the stand-in reads
 * its words: (encoding, found, font, text, text bytes, uint32_t offsets[], uint32_t* count,
 * flags). The byte offset where each character of text starts, in the encoding's codes for
 * the font (predefined kinds only), into offsets of *count entries; *count becomes the number
 * of characters. *found 0 when they do not fit (*count: the number needed) or for an encoding
 * that is not predefined (*count 0). */

/* TLTranslatorInterface NewTranslator "TLTranslatorNewTranslatorProc": a translator between
 * encoding and the font (font may be 0). GetEncoding "TLTranslatorGetEncodingProc": its encoding,
 * kept alive by the translator (no reference for the caller). */
typedef MIVErrorHandle (*TLTranslatorNewTranslatorProc)(TLOut out, TLObj encoding, TLObj font);
typedef MIVErrorHandle (*TLTranslatorGetEncodingProc)(TLObj translator, TLOut encoding);
/* TranslateGlyphID "TLTranslatorTranslateGlyphIDProc": the character code of glyph in the
 * translator's font (the first Unicode value its cmap maps to the glyph), in the translator's
 * encoding, into buffer of length bytes. *produced: the bytes written, or the bytes needed when
 * they do not fit (*ok 0). A glyph without a character, or a translator without a font: *ok 0,
 * *produced 0. Flags are not read. */
typedef MIVErrorHandle (*TLTranslatorTranslateGlyphIDProc)(TLObj translator, int32_t* ok,
                                                           TLWord glyph, uint8_t* buffer,
                                                           TLWord length, uint32_t* produced,
                                                           TLWord flags);
/* TranslateEncoding "TLTranslatorTranslateEncodingProc": sourceBytes bytes of text converted
 * between two encodings. Flag bit 1 set: from `other` to the translator's encoding; clear: from
 * the translator's encoding to `other`. *length: the bytes written, or those needed when the
 * capacity is too small (*ok 0, nothing written). *consumed: the source bytes read. A source
 * that cannot be converted (no such character, broken sequence): *ok 0, *length 0. */
typedef MIVErrorHandle (*TLTranslatorTranslateEncodingProc)(TLObj translator, int32_t* ok,
                                                            TLObj other, const void* source,
                                                            TLWord sourceBytes,
                                                            uint32_t* consumed, void* destination,
                                                            TLWord capacity, uint32_t* length,
                                                            TLWord flags);

/* TLUniSupportInterface GetSupportedVersion "TLUniSupportGetSupportedVersionProc": 0x00030002
 * (Unicode 3.2, the version of the composition table the client keeps). */
typedef MIVErrorHandle (*TLUniSupportGetSupportedVersionProc)(int32_t* version);
/* ConvertUTF "TLUniSupportConvertUTFProc": source of sourceLength code units of form `from`
 * into `to` (forms 8, 16, 32: UTF-8, UTF-16 and UTF-32 in the machine's byte order; lengths are
 * in code units of each form). mode 2: stop at the first ill-formed or cut-short sequence (*ok
 * 0, *consumed where it stopped); other modes: each ill-formed sequence becomes U+FFFD. A
 * destination too small: *ok 0 and *produced the units the whole text needs, nothing written.
 * Error "TL" ID 2 for an unknown form. */
typedef MIVErrorHandle (*TLUniSupportConvertUTFProc)(int32_t* ok, TLWord from, TLWord to,
                                                     TLWord sourceLength, uint32_t* consumed,
                                                     const void* source, void* destination,
                                                     TLWord capacity, uint32_t* produced,
                                                     TLWord mode);

/* ---- CMaps, cmap subtables and encoding instances. ----
 * The stand-in has no CID fonts; it knows two named CMaps of its own: "Identity-H" and
 * "Identity-V" (2-byte codes, horizontal and vertical writing). Glyph names: encodings of
 * predefined kinds 0, 2, 3 and of single-byte code pages name each code 0 to 255 ".notdef" for
 * code 0 and "uniXXXX" (its Unicode value, four upper-case hexadecimal digits) for the others
 * the code page defines; other encodings have no glyph names. */

/* TLFontSetInterface NewProc "TLFontSetNewProc": a new font set, holding the system's fonts when
 * flag is non-zero (tl_font_set_procs.h). FindCMap "TLFontSetFindCMapProc" (tl_procs.h): name is
 * a NUL-terminated text; the set's own CMaps and the two above; *cmap 0 when unknown. */
typedef MIVErrorHandle (*TLFontSetNewProc)(TLOut out, uint8_t flag);
/* TLCMapInterface GetName "TLCMapGetNameProc": a new atom of the CMap's name for the caller. */
typedef MIVErrorHandle (*TLCMapGetNameProc)(TLObj cmap, MIVStringAtom* name);
/* TLEncodingInterface NewFromcmap (tl_procs.h): an encoding that is not predefined keeping the
 * four words. NewFromTLCMap: one keeping the CMap. NewEncodingInstance (tl_procs.h) reads its
 * words as (CMap or 0, use-CMap-with-TrueType flag, a word it keeps but never reads, use-
 * glyph-names-with-TrueType flag, four sfnt words, a word not read). */
/* GetNthName "TLEncodingGetNthNameProc": a new atom of code's glyph name, 0 when none. */
typedef MIVErrorHandle (*TLEncodingGetNthNameProc)(TLObj encoding, TLWord code,
                                                   MIVStringAtom* name);
/* UseGlyphNamesWithTrueType, UseCMapWithTrueType: the flags an instance was made with (0 for
 * other encodings). */
typedef MIVErrorHandle (*TLEncodingGetFlagProc)(TLObj encoding, int32_t* flag);
/* GetSFNTEncoding "TLEncodingGetSFNTEncodingProc": the four sfnt words (0 when none). */
typedef MIVErrorHandle (*TLEncodingGetSFNTEncodingProc)(TLObj encoding, int32_t* w1,
                                                        int32_t* w2, int32_t* w3, int32_t* w4);
/* GetCMap "TLEncodingGetCMapProc": the encoding's CMap with a reference for the caller, or 0. */
typedef MIVErrorHandle (*TLEncodingGetCMapProc)(TLObj encoding, TLOut cmap);

/* ---- Names of fonts (TLFontDictGetNameProc in tl_procs.h for family, style and full names).
 * The family and style names FreeType reads from the face (the full name is "family style"),
 * as UTF-16 without a terminator; *length: in, the buffer's room in characters; out, the
 * name's length. *found 0 when the name does not fit. The selector is not read. */
/* GetNthPath "TLFontDictGetNthPathProc": path `index` of the font's files (the stand-in has
 * one, index 0), as UTF-16, like the names. */
typedef MIVErrorHandle (*TLFontDictGetNthPathProc)(TLObj font, int32_t* found, TLWord index,
                                                   char16_t* buffer, int32_t* length);

#ifdef __cplusplus
}
#endif

#endif
