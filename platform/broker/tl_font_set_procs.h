/* Procs of the font engine Typeloom for font sets, families, font search and new fonts, with
 * the stand-in engine's behaviour.
 *
 * A font set made with a non-zero flag (TLFontSetNewProc) holds the system's fonts: every face
 * fontconfig lists, listed once per process. A system font is opened when the set first hands
 * it out and is kept by the set from then on, so a handle a set hands out without a reference
 * stays valid as long as the set lives. While any set holds a system font open, every set hands
 * out that same font for its face. Fonts and CMaps added to a set are kept with references
 * of the set's own. The stand-in's fonts are all of one writing script per face (see
 * TLFontDictGetWritingScriptProc).
 *
 * Name kinds (FindFontSimple, FindFont): 0 the PostScript name; 1 the full name ("family
 * style"); 2 the family name (its regular face: weight class nearest 400, upright, else its
 * first); 3 the PostScript name compared ignoring ASCII case; TL_ANY_NAME_KIND: 0, 1, 2 and 3
 * in turn. A name "<font name>-<CMap name>" of a CMap the set knows finds the font of the first
 * part and hands out the CMap name as the matched name.
 */
#ifndef PELAGON_PLATFORM_BROKER_TL_FONT_SET_PROCS_H
#define PELAGON_PLATFORM_BROKER_TL_FONT_SET_PROCS_H

#include "platform/broker/tl_font_value_procs.h"

#ifdef __cplusplus
extern "C" {
#endif

#define TL_ANY_NAME_KIND 0x40000000

/* FindFontSimple "TLFontSetFindFontSimpleProc" (tl_procs.h), its words as the stand-in reads
 * them: (set, const char* name, out font, out matched name, float designVector[4] or 0,
 * int32_t* axisCount or 0, name kind). The font comes without a reference (the set keeps it),
 * 0 when none; the matched name is a new atom or 0. A name no font has that names a named
 * instance of a variable font (its PostScript name for kinds 0 and 3, the family and instance
 * style for kind 1) finds the variable font itself and hands out the instance's design
 * coordinates: *axisCount becomes the font's number of axes and designVector receives the
 * first four; for any other font *axisCount becomes 0 and designVector is not written.
 *
 * FindFont "TLFontSetFindFontProc" (tl_procs.h): (out font, set, script, const int32_t*
 * kinds, kind count, const TLWord* values, value count, int32_t* exact or 0, out matched name,
 * float designVector[4] or 0, int32_t* axisCount or 0, const char* name). The first kind that
 * finds a font whose writing script equals script (any script for TL_NOT_PREDEFINED) wins;
 * *exact becomes 1 when the name matched byte for byte, 0 when only ignoring case. The values
 * are not read by the stand-in. */

/* FindPSNamePlat "TLFontSetFindPSNamePlatProc": the PostScript name (new atom, 0 when none) of
 * the face of the family named by the first nameLength bytes of menuName (the stand-in's menu
 * name of a font is its family name) whose weight class is nearest weight, upright or italic as
 * italic says. platform, w6, w7 and w8 are not read. */
typedef MIVErrorHandle (*TLFontSetFindPSNamePlatProc)(TLObj set, MIVStringAtom* psName,
                                                      TLWord menuName, TLWord nameLength,
                                                      TLWord platform, TLWord weight,
                                                      TLWord italic, TLWord w6, TLWord w7,
                                                      TLWord w8);
/* FindNames "TLFontSetFindNamesProc": for the family named by the UTF-16 text of length units
 * (its regular face), the family and style names as UTF-16 (no terminator; lengths: room in,
 * units out) and its PostScript name (new atom). *found 0 when there is no such family or a
 * name does not fit. The selector (0 plain, 1 native names; the stand-in has one kind) and the
 * last two words are not read. */
typedef MIVErrorHandle (*TLFontSetFindNamesProc)(TLObj set, int32_t* found, const char16_t* text,
                                                 TLWord length, TLWord selector,
                                                 MIVStringAtom* psName, char16_t* family,
                                                 int32_t* familyLength, char16_t* style,
                                                 int32_t* styleLength, TLWord w1, TLWord w2);
/* FindScript "TLFontSetFindScriptProc": the writing script of the font name finds (any kind),
 * TL_NOT_PREDEFINED when none. word is not read. */
typedef MIVErrorHandle (*TLFontSetFindScriptProc)(TLObj set, int32_t* script, TLWord name,
                                                  TLWord word);
/* FindCMapFromFontName "TLFontSetFindCMapFromFontNameProc" (TLFontSetFindCMapProc): the CMap
 * named by what follows the name's last '-', when the set knows one (one reference). */
/* Sync "TLFontSetSyncProc": the number of fonts the set holds now (system fonts and added
 * ones, removed ones not counted); the flag is not read. */
typedef MIVErrorHandle (*TLFontSetSyncProc)(TLObj set, int32_t* count, TLWord flag);

/* AddDirectories "TLFontSetAddDirectoriesProc": every font file directly inside each
 * directory (and inside extra, when given) joins the set as system fonts do. A directory that
 * cannot be read adds nothing. The kinds are not read. */
typedef struct TLDirectoryEntry {
  TLWord kind;
  const char16_t* path; /* NUL-terminated */
} TLDirectoryEntry;
typedef MIVErrorHandle (*TLFontSetAddDirectoriesProc)(TLObj set, const TLDirectoryEntry* entries,
                                                      TLWord count, const char16_t* extra);
/* MemberTest "TLFontSetMemberTestProc" (tl_procs.h): *out 1 when the set holds the font (a
 * font added to it, or one of its system fonts, also before the set has handed it out), else
 * 0 (also for 0 or a handle that is not a font). FindFontByID "TLFontSetFindFontByIDProc"
 * (tl_procs.h): a stand-in font is its own ID: the font id when the set holds it, without a
 * reference (the set keeps it), else 0; error "TL" ID 3 when id is not a font. */
/* GetNumAvailableCMaps (tl_procs.h): the CMaps the set offers for font: "Identity-H",
 * "Identity-V" and those added to it. GetNthAvailableCMap: one of them (one reference). */

/* ---- Families. ----
 * TLFamilyListInterface NewList "TLFamilyListNewListProc": the families of the set's fonts in
 * byte order of their names; grouping 0 by family name, 1 by native family name (the stand-in's
 * fonts have one family name, so both group alike). GetNumFamilies "TLFamilyListGetNumFamsProc".
 * GetNthFamily "TLFamilyListGetNthFamilyProc": without a reference (the list keeps it); error
 * "TL" ID 3 for an index out of range. TLFamilyInterface GetNumFonts "TLFamilyGetNumFontsProc";
 * GetNthFont "TLFamilyGetNthFontProc" (tl_procs.h): without a reference (the family keeps it),
 * error ID 3 out of range. */
typedef MIVErrorHandle (*TLFamilyListNewListProc)(TLOut out, TLObj set, TLWord grouping);
typedef MIVErrorHandle (*TLObjCountProc)(TLObj object, int32_t* count);
typedef MIVErrorHandle (*TLFamilyListGetNthFamilyProc)(TLObj list, TLWord index, TLOut family);

/* ---- New fonts. ----
 * TLFontDictInterface FontValuesNew "TLFontValuesNewProc": empty font values.
 * FontValuesSetFontName "TLFontValuesSetFontNameProc": the font name new fonts made with the
 * values take (NUL-terminated text). */
typedef MIVErrorHandle (*TLFontValuesSetFontNameProc)(TLObj values, const char* name);
/* NewCopiedFont "TLFontDictNewCopiedFontProc" (TLObjObjFactoryProc: out, font, values): a font
 * over the same face, named by the values (when they name it), with a copy of the original's
 * caller-defined values. NewSyntheticFont "TLFontDictNewSyntheticFontProc" (out, base, kind,
 * word, two floats, values): the same, with synthetic style kind and base as its shadow font;
 * the word and floats are not read. */
/* NewFauxFont "TLFontDictNewFauxFontProc" (out, const TLFontDesc*, const TLFauxFontExtra*,
 * set, values): a font standing on the system face fontconfig offers for the values' name (its
 * substitute), which is also its shadow font; it keeps the description (GetFontDesc) and takes
 * the values' name. */
typedef struct TLFauxFontExtra {
  int32_t words[2];
  TLObj encoding;
  float designVector[4];
  int32_t moreWords[2];
  MIVStringAtom name;
} TLFauxFontExtra;
/* NewFont "TLFontDictNewFontProcV2" (out, data-store container, set, base or 0, flags, word):
 * a font read whole from the store's blocks (FreeType over the bytes); error "TL" ID 0 when
 * they are not a font. The set, base, flags and word are not read.
 * TLCMapInterface NewCMap "TLCMapNewCMapProc" (TLObjObjFactoryProc: out, data-store container,
 * set): a CMap from PostScript CMap text: its name follows "/CMapName /", vertical with
 * "/WMode 1"; error "TL" ID 0 when the text names none. GetWritingDirection
 * "TLCMapGetWritingDirectionProc": 0 horizontal, 1 vertical. */
typedef MIVErrorHandle (*TLCMapGetWritingDirectionProc)(TLObj cmap, int32_t* direction);
/* ComponentFontsNew "TLComponentFontsNewProc": an empty component list; ComponentFontsAdd
 * (tl_procs.h) keeps each font, matrix and encoding. NewCompositeFont (out, CMap, component
 * list, base encoding or 0, word not read): a composite of the list's components as they are at
 * the call, keeping its own references on them, the CMap and the encoding; error "TL" ID 3 for
 * a CMap, list or encoding of the wrong kind, an empty list, or a component that is itself
 * composite. */

#ifdef __cplusplus
}
#endif

#endif
