/* Procs of the font engine Typeloom for font instances (metrics, baselines, single glyph ids),
 * composite-font glyph mapping and OpenType layout features, with the stand-in engine's
 * behaviour. Units as in tl_procs.h: 1.0 is one em at the identity matrix, y grows downward,
 * and every length an instance reports is mapped through its matrix (without translation).
 *
 * Scripts are OpenType script tags as 32-bit words ('latn' = 0x6C61746E); 0 stands for the
 * default script ("DFLT"). Languages are NUL-terminated OpenType language tags as texts;
 * "dflt" or a null text stands for the default language system. Feature tags are 32-bit words
 * ('kern' = 0x6B65726E). The stand-in reads the layout tables with HarfBuzz.
 */
#ifndef PELAGON_PLATFORM_BROKER_TL_INSTANCE_PROCS_H
#define PELAGON_PLATFORM_BROKER_TL_INSTANCE_PROCS_H

#include "platform/broker/tl_procs.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Font instances ---- */

/* TLFontInstanceInterface GetWritingDirection "TLFontInstanceGetWritingDirectionProc":
 * 0 horizontal, 1 vertical. */
typedef MIVErrorHandle (*TLFontInstanceGetWritingDirectionProc)(TLObj instance,
                                                                int32_t* direction);
/* GetFont "TLFontInstanceGetFontProc": the instance's font, kept alive by the instance (no
 * reference for the caller). */
typedef MIVErrorHandle (*TLFontInstanceGetFontProc)(TLObj instance, TLOut font);
/* GetBBox "TLFontInstanceGetBBoxProc": the exact bounds of the glyph's unhinted outline mapped
 * through the matrix, {xMin, yMin, xMax, yMax} (y down); all 0 for a glyph without outline.
 * Error "TL" ID 1 for a glyph id the font lacks. */
typedef MIVErrorHandle (*TLFontInstanceGetBBoxProc)(TLObj instance, uint32_t glyph, float* box);
/* GetBaselineDeltas "TLFontInstanceGetBaselineDeltasProc": the vector from baseline `from` to
 * baseline `to`, through the matrix. Baselines, as offsets from the Roman baseline in ems
 * (along y, down, for horizontal writing; the same offsets along x for vertical writing):
 * 0 Roman (0), 1 ideographic em-box bottom (the font's descender), 2 em-box centre, 3 em-box
 * top (the ascender); any other number: error "TL" ID 3. */
typedef MIVErrorHandle (*TLFontInstanceGetBaselineDeltasProc)(TLObj instance, TLWord from,
                                                              TLWord to, float* dx, float* dy);
/* GetGlyphID "TLFontInstanceGetGlyphIDProcV2": the glyph of one character code in the
 * instance's encoding: code is the code's value (a 2-byte code of a 1- or 2-byte encoding
 * has its lead byte in bits 8-15; a UTF-16 kind may give a supplementary value). *mapped: 1
 * when the font maps the code, 0 when the glyph is the missing glyph (0). width (the code's
 * byte length or 0) and last are not read. */
typedef MIVErrorHandle (*TLFontInstanceGetGlyphIDProc)(TLObj instance, uint32_t* glyph,
                                                       TLWord width, TLWord code,
                                                       int32_t* mapped, TLWord last);

/* ---- Composite fonts: the glyphs of a composite's components follow one another in component
 * order (component i's glyph g is the composite's glyph g plus the glyph counts of the
 * components before it). A plain font is its own one component, index 0, whose glyph ids are
 * the font's own. ---- */

/* TLFontDictInterface GetComponentIndexAndGlyphID "TLFontDictGetComponentIndexAndGlyphIDProc":
 * the component of the composite glyph and, in *glyph, its glyph there. Error "TL" ID 1 for a
 * glyph the font lacks. */
typedef MIVErrorHandle (*TLFontDictGetComponentIndexAndGlyphIDProc)(TLObj font,
                                                                    TLWord compositeGlyph,
                                                                    int32_t* index,
                                                                    uint32_t* glyph);
/* GetKOMGlyphID "TLFontDictGetKOMGlyphIDProc": the composite glyph of component index's glyph.
 * Error "TL" ID 3 for a component the font lacks, ID 1 for a glyph it lacks. */
typedef MIVErrorHandle (*TLFontDictGetKOMGlyphIDProc)(TLObj font, uint32_t* glyph, TLWord index,
                                                      TLWord componentGlyph);

/* ---- OpenType layout features (GSUB and GPOS) ---- */

/* HasFeature "TLFontDictHasFeatureProc": *found 1 when the script's language system has the
 * feature in either table (script 0: any script of the font). */
typedef MIVErrorHandle (*TLFontDictHasFeatureProc)(TLObj font, int32_t* found, TLWord tag,
                                                   TLWord script, const char* language);
/* GetNumFeatures "TLFontDictGetNumFeaturesProc", GetNthFeature "TLFontDictGetNthFeatureProc":
 * the distinct feature tags of that language system (script 0: of the whole font), GSUB's
 * first, each once, in the tables' order. Error "TL" ID 3 for an index out of range. */
typedef MIVErrorHandle (*TLFontDictGetNumFeaturesProc)(TLObj font, int32_t* count, TLWord script,
                                                       const char* language);
typedef MIVErrorHandle (*TLFontDictGetNthFeatureProc)(TLObj font, TLWord index, uint32_t* tag,
                                                      TLWord script, const char* language);
/* GetNumAlternates "TLFontDictGetNumAlternatesProc": how many glyphs the feature's substitution
 * lookups offer for glyph (single and alternate substitutions). */
typedef MIVErrorHandle (*TLFontDictGetNumAlternatesProc)(TLObj font, int32_t* count,
                                                         TLWord glyph, TLWord tag, TLWord script,
                                                         const char* language);
/* GetNumFeatureResults "TLFontDictGetNumFeatureResultsProc", GetNthFeatureResult
 * "TLFontDictGetNthFeatureResultProc": the glyphs the feature's substitution lookups can
 * produce, in increasing order. Error "TL" ID 3 for an index out of range. */
typedef MIVErrorHandle (*TLFontDictGetNumFeatureResultsProc)(TLObj font, int32_t* count,
                                                             const uint32_t* tag, TLWord script,
                                                             const char* language);
typedef MIVErrorHandle (*TLFontDictGetNthFeatureResultProc)(TLObj font, TLWord index,
                                                            uint32_t* glyph, const uint32_t* tag,
                                                            TLWord script, const char* language);

/* TLTranslatorInterface GetFont "TLTranslatorGetFontProc": the translator's font (0 when
 * none), kept alive by the translator (no reference for the caller). */
typedef MIVErrorHandle (*TLTranslatorGetFontProc)(TLObj translator, TLOut font);

/* TLGlyphAccessInterface NewGlyphAccess "TLGlyphAccessNewGlyphAccessProc": the ways the
 * translator's font reaches glyph through the features (count tags, or every feature of the
 * language system when count is 0) by single or alternate substitution. GetNumAccessPaths
 * "TLGlyphAccessGetNumAccessPathsProc"; GetNthAccessPath "TLGlyphAccessGetNthAccessPathProc":
 * path index as five words {source glyph, feature tag, index among the source's alternates,
 * lookup index, 0}; error "TL" ID 3 for an index out of range. */
typedef MIVErrorHandle (*TLGlyphAccessNewGlyphAccessProc)(TLOut out, TLObj translator,
                                                          TLWord glyph, const uint32_t* tags,
                                                          TLWord count, TLWord script,
                                                          const char* language);
typedef MIVErrorHandle (*TLGlyphAccessGetNumAccessPathsProc)(TLObj access, int32_t* count);
typedef MIVErrorHandle (*TLGlyphAccessGetNthAccessPathProc)(TLObj access, TLWord index,
                                                            uint32_t* w1, uint32_t* w2,
                                                            uint32_t* w3, uint32_t* w4,
                                                            uint32_t* w5);

/* One glyph of a run given to ApplyFeatures: the glyph id and, on return, the offset of the
 * glyph from where the run's unchanged advances would put it. */
typedef struct TLFeatureGlyph {
  uint32_t glyph;
  float x, y;
} TLFeatureGlyph;

/* The class callbacks ApplyFeatures calls for every glyph of the result: classes of the font's
 * GDEF table (1 base, 2 ligature, 3 mark, 4 component; an unclassified glyph is a base), and
 * `from` for the first glyph whose position the positioning changed (toEnd 1: every later one
 * may have moved too). */
typedef void (*TLMarkGlyphClassProc)(void* record, TLWord index, TLWord kind);
typedef void (*TLMarkGlyphClassFromProc)(void* record, TLWord index, TLWord toEnd);

/* ApplyFeatures "TLFontInstanceApplyFeaturesProcV2": applies features to the run of *count
 * glyphs in glyphs, which has room for *capacity entries, as HarfBuzz shapes a run of these
 * glyphs (no character processing). mode: bit 1 substitute (GSUB), bit 2 position (GPOS),
 * bit 4 not read. The features: count tags from tags, or the one tag `tag` when tags is null;
 * the font's other features are off; script 0 shapes in the font's Latin script when it has
 * one, else in its default script. ranges (two words per feature: first and last glyph index,
 * the feature applying to that span) may be null. When the result needs more room than
 * *capacity: *ok 0, *capacity the entries needed, nothing written. Otherwise *ok 1, *count the
 * new glyph count, every entry's glyph and offset written, endDelta (two floats, when given)
 * the change of the run's whole advance, and markClass/markFrom called with classRecord when
 * given. reserved words are not read. */
typedef MIVErrorHandle (*TLFontInstanceApplyFeaturesProc)(
    TLObj instance, int32_t* ok, TLFeatureGlyph* glyphs, uint32_t* count, uint32_t* capacity,
    TLWord mode, TLWord featureCount, TLWord tag, const uint32_t* ranges, const uint32_t* tags,
    TLWord script, const char* language, TLMarkGlyphClassProc markClass,
    TLMarkGlyphClassFromProc markFrom, TLWord reserved1, void* classRecord, float* endDelta,
    TLWord reserved2);

#ifdef __cplusplus
}
#endif

#endif
