/* Procs of the font engine Typeloom that read and change what a font dictionary holds, with
 * the stand-in engine's behaviour. Every proc takes the font first and returns an error handle
 * ("TL" ID 3 "Bad font" for a handle that is not a font); outs are written only on success.
 *
 * The stand-in reads what FreeType knows of a face: PostScript name, bounding box, units per
 * em, glyph count and glyph names, the OS/2 table (weight and width classes, embedding bits,
 * code-page ranges), the post table (italic angle, underline) and the horizontal header. What
 * it has no backing for answers plainly:
 *   - composite (KOM) fonts are those NewCompositeFont makes (tl_font_set_procs.h); every
 *     other font has 0 components; a composite's own properties are its first component's, its
 *     name is that component's name, "-" and the CMap's name;
 *   - registry-ordering-supplement, CMap from a FOND name, bold and italic toggle names,
 *     bitmap-only sizes of outline fonts: none (found 0, empty names, count 0);
 *   - design axes are a variable font's axes, and its named instances are its installed
 *     multiple-master instances (their design vectors and names from the name table);
 *   - the ideographic em box is {0, -ascender, 1, -descender} in ems and the ideographic
 *     character face box the same; the ideographic underline equals the underline;
 *   - technology: 1 for TrueType outlines, 2 for CFF, 4 for PostScript Type 1 fonts, 0
 *     otherwise; font type the same.
 * Lengths and positions are in ems (1.0 = one em); y grows upward in these metrics, as in the
 * font's own tables.
 */
#ifndef PELAGON_PLATFORM_BROKER_TL_FONT_VALUE_PROCS_H
#define PELAGON_PLATFORM_BROKER_TL_FONT_VALUE_PROCS_H

#include "platform/broker/tl_procs.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One 32-bit answer: counts, numbers and flags (0 or 1) of TLFontDictInterface.
 *   GetNumKOMComponents, GetCharSetVariant (0), GetFontType, GetNotdefGlyphID (0),
 *   GetNumGlyphs, GetPermissions (the OS/2 fsType bits; 0 without OS/2), GetStyle (bit 0 bold,
 *   bit 1 italic, from FreeType's style flags), GetSyntheticStyle (the synthetic kind a font
 *   was made with, 0 for others), GetFontTechnology, GetNumGlyphNames (the glyph count when the
 *   face has glyph names, else 0), GetNumAvailablecmaps (the face's charmaps), GetNumPaths (1,
 *   0 for a font read from a stream), GetNumInstalledMMInstances (named instances),
 *   GetNumAvailableBitmapSizes (FreeType's fixed sizes), GetFontStatus (the value of the key
 *   "tl_fontstatus" when a caller defined one, else 0);
 *   flags: WasEmbedded (1 for a font read from a stream), CJKHasPropHorizMetrics (0), IsCFF,
 *   IsSING (0), HasWidthsOnly (0), HasOutlines, HasPropRoman (1 unless the face is
 *   fixed-pitch), CJKHasPropVertMetrics (1 when the face has vertical metrics),
 *   UsesStandardEncoding (0). */
typedef MIVErrorHandle (*TLFontDictGetWordProc)(TLObj font, int32_t* value);
/* GetWeightClass, GetWidthClass (OS/2; 400 and 5 without one), GetAngleClass (0),
 * GetVersion (the head table's font revision, integer part). */
typedef MIVErrorHandle (*TLFontDictGetShortProc)(TLObj font, uint16_t* value);
/* GetItalicAngle: degrees, from the post table. */
typedef MIVErrorHandle (*TLFontDictGetFloatProc)(TLObj font, float* value);
/* GetUnitsPerEm: *found 0 for a face without scalable outlines. */
typedef MIVErrorHandle (*TLFontDictGetUnitsPerEmProc)(TLObj font, int32_t* found,
                                                      uint16_t* unitsPerEm);
/* GetFontName, GetBoldTogglePSName, GetItalicTogglePSName: a new atom for the caller, 0 when
 * there is none. GetFontName: the name given to a copied, synthetic or faux font, else the
 * face's PostScript name. */
typedef MIVErrorHandle (*TLFontDictGetAtomProc)(TLObj font, MIVStringAtom* name);
/* GetNthGlyphName, GetNthDesignAxesName: a new atom, 0 when the index has none. */
typedef MIVErrorHandle (*TLFontDictGetNthAtomProc)(TLObj font, TLWord index, MIVStringAtom* name);
/* GetNthDefaultT1EncGlyphName, GetNthPlatformT1EncGlyphName: the glyph name of code 0..255 of
 * the font's Type 1 encoding; the stand-in has them only for Type 1 faces (none otherwise). */
typedef MIVErrorHandle (*TLFontDictGetT1EncNameProc)(TLObj font, int32_t* found, TLWord code,
                                                     MIVStringAtom* name);
/* GetShadowFont (the base font of a synthetic or faux font), GetCMapFromFONDName (none),
 * GetNthKOMComponent, GetNthKOMEncoding (error "TL" ID 3 for an index the font has no
 * component at): one reference for the caller, 0 when none (a component made without an
 * encoding). */
typedef MIVErrorHandle (*TLFontDictGetObjectProc)(TLObj font, TLOut object);
typedef MIVErrorHandle (*TLFontDictGetNthObjectProc)(TLObj font, TLWord index, TLOut object);
/* GetNthKOMMatrix: the component's six floats (error "TL" ID 3: no such component). */
typedef MIVErrorHandle (*TLFontDictGetNthKOMMatrixProc)(TLObj font, TLWord index, float* matrix);
/* GetKOMCFMA, GetKOMRLBL: *size bytes of room in, the bytes of the table out; *found 0 when
 * they do not fit (the stand-in has none, *found 0 and *size 0, unless its test controls
 * give it some). */
typedef MIVErrorHandle (*TLFontDictGetBytesProc)(TLObj font, int32_t* found, void* buffer,
                                                 int32_t* size);
/* GetROS: *found 0 (the stand-in has no CID fonts); on found the atoms are new references. */
typedef MIVErrorHandle (*TLFontDictGetROSProc)(TLObj font, int32_t* found,
                                               MIVStringAtom* registry, MIVStringAtom* ordering,
                                               int32_t* supplement);
/* GetNthAvailablecmap: platform, encoding, format and language of charmap index. */
typedef MIVErrorHandle (*TLFontDictGetNthAvailablecmapProc)(TLObj font, TLWord index,
                                                            uint16_t* platform,
                                                            uint16_t* encoding,
                                                            uint16_t* format, uint16_t* language);
/* GetAvailableBitmapSizes: FreeType's fixed sizes (pixels per em, rounded), as many as
 * GetNumAvailableBitmapSizes says; *found 0 when there are none. */
typedef MIVErrorHandle (*TLFontDictGetWordsProc)(TLObj font, int32_t* found, int32_t* words);
/* GetDesignAxesLimits (min and max per axis), GetDefaultDesignVector (one per axis),
 * GetInstalledMMInstanceDVs (one vector per instance, one after the other): *found 0 for a
 * font without design axes (or instances). GetNthInstalledMMInstanceName
 * (TLFontDictGetNthMMInstanceNameProc): the instance's name as UTF-16 without a terminator;
 * *length: in, the room in characters; out, the name's length; *found 0 for no such instance
 * or a name that does not fit. */
typedef MIVErrorHandle (*TLFontDictGetFloatsProc)(TLObj font, int32_t* found, float* values);
/* GetFontBBox (xMin, yMin, xMax, yMax of the head table), GetIdeoEmBBox, GetICFBox. */
typedef MIVErrorHandle (*TLFontDictGetBoxProc)(TLObj font, float* box);
/* GetHorizontalMetrics (ascender, descender, line gap), GetIdeoUnderlineInfo (position,
 * thickness, 0), GetUnderlineInfo (position, thickness). */
typedef MIVErrorHandle (*TLFontDictGetFloats3Proc)(TLObj font, float* a, float* b, float* c);
typedef MIVErrorHandle (*TLFontDictGetFloats2Proc)(TLObj font, float* a, float* b);

/* The description of a faux font: what TLFontDictNewFauxFontProc was given. */
typedef struct TLFontDesc {
  int32_t words[4];
  float size;
} TLFontDesc;
/* GetFontDesc: *found 0 for a font that is not faux. */
typedef MIVErrorHandle (*TLFontDictGetFontDescProc)(TLObj font, int32_t* found, TLFontDesc* desc);

/* A Windows LOGFONTW: five 32-bit fields, eight byte fields, 32 UTF-16 face-name units. The
 * stand-in fills weight (the OS/2 weight class), italic, charset 1 (default) and the family
 * name; the other fields 0. */
typedef struct TLLogFontW {
  int32_t height, width, escapement, orientation, weight;
  uint8_t italic, underline, strikeOut, charSet, outPrecision, clipPrecision, quality,
      pitchAndFamily;
  char16_t faceName[32];
} TLLogFontW;
typedef MIVErrorHandle (*TLFontDictGetWinLOGFONTProc)(TLObj font, int32_t* found,
                                                      TLLogFontW* logFont);

/* GetPlatformMenuName "TLFontDictGetPlatformMenuNameProc" (tl_procs.h): the stand-in's menu name
 * of a font is its family name; *found 0 when it does not fit (*length: the units needed). */

/* ---- Values a caller defines under key texts, kept per font. ----
 * SetValue "TLFontDictSetValueProc": stores *value under key (a string atom); the two words
 * after it are not read. GetValue: the value, 0 when the key is not defined. IsKeyDefined:
 * *defined 1 when the font holds a value under key, and for the keys the engine answers itself
 * ("fontname", "familyname", "stylename", "fullname", "numglyphs", "unitsPerEm", "fontbbox").
 * UndefineKey: forgets key's value. A copied
 * font starts with a copy of its original's values. */
typedef MIVErrorHandle (*TLFontDictSetValueProc)(TLObj font, MIVStringAtom key,
                                                 const TLWord* value, TLWord w4, TLWord w5);
typedef MIVErrorHandle (*TLFontDictGetValueProc)(TLObj font, TLWord* value, MIVStringAtom key);
typedef MIVErrorHandle (*TLFontDictIsKeyDefinedProc)(TLObj font, int32_t* defined,
                                                     MIVStringAtom key);
typedef MIVErrorHandle (*TLFontDictUndefineKeyProc)(TLObj font, MIVStringAtom key);

#ifdef __cplusplus
}
#endif

#endif
