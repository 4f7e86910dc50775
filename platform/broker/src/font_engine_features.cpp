// The stand-in font engine's OpenType layout features on HarfBuzz: feature lists, alternates,
// feature results, and features applied to a glyph run. A run is shaped as glyphs, not as
// text: a sub-font maps every "character" to the glyph of the same number and the buffer has
// no Unicode properties, so only the font's lookups act on it.
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/broker/tl_instance_procs.h"
#include "platform/broker/tl_stand_in.h"
#include "platform/broker/src/font_engine.h"

namespace miv_broker::font_engine {
namespace {

// GSUB stands first on purpose: FeatureTags walks the tables in this order, so swapping them would
// change which feature an index given to GetNthFeature means.
constexpr hb_tag_t kTables[2] = {HB_OT_TAG_GSUB, HB_OT_TAG_GPOS};

bool gWithholdClasses = false;  // a test control (tl_stand_in.h)

// Opens the font's file for HarfBuzz for the length of one call and drops the face when it leaves
// scope. The face stays null when the file cannot be read, so a caller has to test it before use.
struct HbFace {
  hb_face_t* face = nullptr;
  explicit HbFace(FontDict* dict) {
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(dict->path.c_str());
    if (blob) {
      // FreeType keeps a named instance's number from bit 16 up, so face_index 0x20001 is instance
      // 2 of face 1; the mask leaves 1, the face within the file.
      face = hb_face_create(blob, static_cast<unsigned>(dict->face->face_index & 0xFFFF));
      // The face holds its own reference to the blob, so this one can go at once.
      hb_blob_destroy(blob);
    }
  }
  // A copy would destroy the same face a second time.
  HbFace(const HbFace&) = delete;
  HbFace& operator=(const HbFace&) = delete;
  ~HbFace() { hb_face_destroy(face); }
};

// A null pointer, an empty string and exactly "dflt" all mean the script's default language
// system; other text is read as an OpenType language tag.
bool IsDefaultLanguage(const char* language) {
  return language == nullptr || *language == 0 || std::string(language) == "dflt";
}

// Feature indices of tag in table for the language system (script 0: every feature of the
// table with that tag).
std::vector<unsigned> FeatureIndices(hb_face_t* face, hb_tag_t table, hb_tag_t tag,
                                     TLWord script, const char* language) {
  std::vector<unsigned> out;
  if (script == 0) {
    // The first call yields the number of features, the second fills an array of that size. The
    // position in this array is the feature index that the lookup queries take, and one tag may
    // stand at several positions, once for each language system that has its own version.
    unsigned count = hb_ot_layout_table_get_feature_tags(face, table, 0, nullptr, nullptr);
    std::vector<hb_tag_t> tags(count);
    hb_ot_layout_table_get_feature_tags(face, table, 0, &count, tags.data());
    for (unsigned i = 0; i < count; ++i)
      if (tags[i] == tag) out.push_back(i);
    return out;
  }
  unsigned scriptIndex = 0;
  // There is no fall back to another script here: a script the table lacks gives an empty list.
  if (!hb_ot_layout_table_find_script(face, table, static_cast<hb_tag_t>(script), &scriptIndex))
    return out;
  unsigned languageIndex = HB_OT_LAYOUT_DEFAULT_LANGUAGE_INDEX;
  if (!IsDefaultLanguage(language)) {
    // The tag is padded with spaces to four characters, so "TRK" becomes 'TRK '.
    hb_tag_t lang = hb_tag_from_string(language, -1);
    // A language the script does not list ends in an empty list too, although HarfBuzz would offer
    // the default language system in its place.
    if (!hb_ot_layout_script_select_language(face, table, scriptIndex, 1, &lang, &languageIndex))
      return out;
  }
  unsigned featureIndex = 0;
  if (hb_ot_layout_language_find_feature(face, table, scriptIndex, languageIndex, tag,
                                         &featureIndex))
    out.push_back(featureIndex);
  return out;
}

// The distinct feature tags of the language system, GSUB's first.
std::vector<hb_tag_t> FeatureTags(hb_face_t* face, TLWord script, const char* language) {
  // The order of this list is what GetNthFeature indexes, so tags are kept in order of first
  // appearance. With liga and smcp in GSUB and smcp and kern in GPOS the result is liga, smcp,
  // kern.
  std::vector<hb_tag_t> out;
  for (hb_tag_t table : kTables) {
    std::vector<hb_tag_t> tags;
    if (script == 0) {
      unsigned count = hb_ot_layout_table_get_feature_tags(face, table, 0, nullptr, nullptr);
      tags.resize(count);
      hb_ot_layout_table_get_feature_tags(face, table, 0, &count, tags.data());
    } else {
      unsigned scriptIndex = 0;
      // A script missing from one table does not end the search, since a font may have it in GSUB
      // but not in GPOS, or the other way round.
      if (!hb_ot_layout_table_find_script(face, table, static_cast<hb_tag_t>(script),
                                          &scriptIndex))
        continue;
      unsigned languageIndex = HB_OT_LAYOUT_DEFAULT_LANGUAGE_INDEX;
      if (!IsDefaultLanguage(language)) {
        hb_tag_t lang = hb_tag_from_string(language, -1);
        if (!hb_ot_layout_script_select_language(face, table, scriptIndex, 1, &lang,
                                                 &languageIndex))
          continue;
      }
      unsigned count = hb_ot_layout_language_get_feature_tags(face, table, scriptIndex,
                                                              languageIndex, 0, nullptr, nullptr);
      tags.resize(count);
      hb_ot_layout_language_get_feature_tags(face, table, scriptIndex, languageIndex, 0, &count,
                                             tags.data());
    }
    for (hb_tag_t t : tags)
      if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
  }
  return out;
}

// Lookup indices of a GSUB feature for the language system.
std::vector<unsigned> SubstitutionLookups(hb_face_t* face, hb_tag_t tag, TLWord script,
                                          const char* language) {
  // Features of several language systems often share lookups. Listing a lookup once keeps
  // GetNumAlternates from counting its alternates twice and NewGlyphAccess from recording the same
  // path twice.
  std::vector<unsigned> lookups;
  for (unsigned fi : FeatureIndices(face, HB_OT_TAG_GSUB, tag, script, language)) {
    unsigned count = hb_ot_layout_feature_get_lookups(face, HB_OT_TAG_GSUB, fi, 0, nullptr,
                                                      nullptr);
    std::vector<unsigned> some(count);
    hb_ot_layout_feature_get_lookups(face, HB_OT_TAG_GSUB, fi, 0, &count, some.data());
    for (unsigned l : some)
      if (std::find(lookups.begin(), lookups.end(), l) == lookups.end()) lookups.push_back(l);
  }
  return lookups;
}

// Declares dict and hb in the calling function and may return from it, so it fits once in a scope
// and needs the caller's own semicolon. The face lives until that function returns. A wrong handle
// gives code 3, an unreadable file code 0.
#define PELAGON_FONT_OR_FAIL(font)                               \
  FontDict* dict = Get<FontDict>(font);                          \
  if (dict == nullptr) return TLError("Bad font", 3);            \
  HbFace hb(dict);                                               \
  if (hb.face == nullptr) return TLError("cannot read the font's tables", 0)

// Searches both tables through FeatureTags, so a positioning feature is found as well as a
// substitution. On an error the result is left unwritten.
MIVErrorHandle HasFeature(TLObj font, int32_t* found, TLWord tag, TLWord script,
                          const char* language) {
  if (MIVErrorHandle e = Armed("TLFontDictHasFeatureProc")) return e;
  if (found == nullptr) return TLError("no result address", 3);
  PELAGON_FONT_OR_FAIL(font);
  std::vector<hb_tag_t> tags = FeatureTags(hb.face, script, language);
  *found = std::find(tags.begin(), tags.end(), static_cast<hb_tag_t>(tag)) != tags.end();
  return nullptr;
}

MIVErrorHandle GetNumFeatures(TLObj font, int32_t* count, TLWord script, const char* language) {
  if (MIVErrorHandle e = Armed("TLFontDictGetNumFeaturesProc")) return e;
  if (count == nullptr) return TLError("no result address", 3);
  PELAGON_FONT_OR_FAIL(font);
  *count = static_cast<int32_t>(FeatureTags(hb.face, script, language).size());
  return nullptr;
}

// Builds the list anew on each call, so an index fits the count from GetNumFeatures only with the
// same script and language.
MIVErrorHandle GetNthFeature(TLObj font, TLWord index, uint32_t* tag, TLWord script,
                             const char* language) {
  if (MIVErrorHandle e = Armed("TLFontDictGetNthFeatureProc")) return e;
  if (tag == nullptr) return TLError("no result address", 3);
  PELAGON_FONT_OR_FAIL(font);
  std::vector<hb_tag_t> tags = FeatureTags(hb.face, script, language);
  if (index >= tags.size()) return TLError("no such feature", 3);
  *tag = tags[index];
  return nullptr;
}

// Adds up the alternates over the feature's lookups, so a glyph offered by two different lookups
// counts twice. A glyph that no lookup covers gives 0 and no error.
MIVErrorHandle GetNumAlternates(TLObj font, int32_t* count, TLWord glyph, TLWord tag,
                                TLWord script, const char* language) {
  if (MIVErrorHandle e = Armed("TLFontDictGetNumAlternatesProc")) return e;
  if (count == nullptr) return TLError("no result address", 3);
  PELAGON_FONT_OR_FAIL(font);
  unsigned total = 0;
  for (unsigned lookup : SubstitutionLookups(hb.face, static_cast<hb_tag_t>(tag), script,
                                             language))
    total += hb_ot_layout_lookup_get_glyph_alternates(
        hb.face, lookup, static_cast<hb_codepoint_t>(glyph), 0, nullptr, nullptr);
  *count = static_cast<int32_t>(total);
  return nullptr;
}

// Gathers the glyphs the feature's lookups can put out into one set. The set drops duplicates and
// is read in ascending order, which gives GetNthFeatureResult a stable numbering.
std::vector<uint32_t> FeatureResults(hb_face_t* face, hb_tag_t tag, TLWord script,
                                     const char* language) {
  hb_set_t* output = hb_set_create();
  for (unsigned lookup : SubstitutionLookups(face, tag, script, language))
    hb_ot_layout_lookup_collect_glyphs(face, HB_OT_TAG_GSUB, lookup, nullptr, nullptr, nullptr,
                                       output);
  std::vector<uint32_t> glyphs;
  // hb_set_next starts from the smallest member when handed the invalid value, and then moves on
  // from the member it wrote last.
  hb_codepoint_t g = HB_SET_VALUE_INVALID;
  while (hb_set_next(output, &g)) glyphs.push_back(g);
  hb_set_destroy(output);
  return glyphs;
}

MIVErrorHandle GetNumFeatureResults(TLObj font, int32_t* count, const uint32_t* tag,
                                    TLWord script, const char* language) {
  if (MIVErrorHandle e = Armed("TLFontDictGetNumFeatureResultsProc")) return e;
  if (count == nullptr || tag == nullptr) return TLError("no result address", 3);
  PELAGON_FONT_OR_FAIL(font);
  *count = static_cast<int32_t>(FeatureResults(hb.face, *tag, script, language).size());
  return nullptr;
}

// Index 0 is the result with the lowest glyph number. As in GetNumFeatureResults the feature tag
// comes through a pointer, which must not be null.
MIVErrorHandle GetNthFeatureResult(TLObj font, TLWord index, uint32_t* glyph,
                                   const uint32_t* tag, TLWord script, const char* language) {
  if (MIVErrorHandle e = Armed("TLFontDictGetNthFeatureResultProc")) return e;
  if (glyph == nullptr || tag == nullptr) return TLError("no result address", 3);
  PELAGON_FONT_OR_FAIL(font);
  std::vector<uint32_t> glyphs = FeatureResults(hb.face, *tag, script, language);
  if (index >= glyphs.size()) return TLError("no such result", 3);
  *glyph = glyphs[index];
  return nullptr;
}

// ---- How a glyph is reached through features ----

struct GlyphAccess : Counted {
  // One way to reach the glyph: the source glyph, the feature tag, the position among the source's
  // alternates, the lookup index and a zero.
  struct Path {
    uint32_t words[5];
  };
  // Ordered by feature, then lookup, then ascending source glyph, then alternate position;
  // GetNthAccessPath indexes this order.
  std::vector<Path> paths;
};

// Clears the result before the first step that can fail after the address check, so a caller finds
// null there after a later error.
MIVErrorHandle NewGlyphAccess(TLOut out, TLObj translator, TLWord glyph, const uint32_t* tags,
                              TLWord count, TLWord script, const char* language) {
  if (out == nullptr) return TLError("no result address", 3);
  *out = nullptr;
  if (MIVErrorHandle e = Armed("TLGlyphAccessNewGlyphAccessProc")) return e;
  // The font is asked for through the registered interface table. The cast has to match the
  // signature of the function registered under that name, as the table holds it without its type.
  auto getFont = reinterpret_cast<MIVErrorHandle (*)(TLObj, TLOut)>(
      Lookup("TLTranslatorInterface", "GetFont", "TLTranslatorGetFontProc"));
  MIVContainerHandle font = nullptr;
  if (getFont == nullptr) return TLError("not a translator", 3);
  if (MIVErrorHandle e = getFont(translator, &font)) return e;
  PELAGON_FONT_OR_FAIL(font);
  // Comes before the tags are copied, because the copy reads count entries. No tags at all is
  // allowed and means the features of the language system.
  if (count > 4096 || (count > 0 && tags == nullptr)) return TLError("bad feature list", 3);
  // The list may hold GPOS tags as well; a tag without a GSUB feature has no substitution lookups
  // and so adds no path.
  std::vector<hb_tag_t> features =
      count ? std::vector<hb_tag_t>(tags, tags + count) : FeatureTags(hb.face, script, language);
  auto access = std::make_unique<GlyphAccess>();
  for (hb_tag_t tag : features) {
    for (unsigned lookup : SubstitutionLookups(hb.face, tag, script, language)) {
      hb_set_t* input = hb_set_create();
      hb_set_t* output = hb_set_create();
      hb_ot_layout_lookup_collect_glyphs(hb.face, HB_OT_TAG_GSUB, lookup, nullptr, input,
                                         nullptr, output);
      hb_codepoint_t source = HB_SET_VALUE_INVALID;
      // The output set tells cheaply whether the lookup can produce the glyph, which saves asking
      // for the alternates of its inputs when it cannot.
      if (hb_set_has(output, static_cast<hb_codepoint_t>(glyph))) {
        while (hb_set_next(input, &source)) {
          // If glyph 57 is wanted and source 20 has the alternates 55, 57 and 60, the match at k =
          // 1 records the path 20, tag, 1, lookup, 0.
          unsigned n = hb_ot_layout_lookup_get_glyph_alternates(hb.face, lookup, source, 0,
                                                                 nullptr, nullptr);
          std::vector<hb_codepoint_t> alternates(n);
          hb_ot_layout_lookup_get_glyph_alternates(hb.face, lookup, source, 0, &n,
                                                   alternates.data());
          for (unsigned k = 0; k < n; ++k)
            if (alternates[k] == glyph) access->paths.push_back({{source, tag, k, lookup, 0}});
        }
      }
      hb_set_destroy(output);
      hb_set_destroy(input);
    }
  }
  return CreateBuiltInContainer(out, "TLGlyphAccessClass", std::move(access));
}

MIVErrorHandle GetNumAccessPaths(TLObj access, int32_t* count) {
  GlyphAccess* a = Get<GlyphAccess>(access);
  if (a == nullptr || count == nullptr) return TLError("not a glyph access", 3);
  *count = static_cast<int32_t>(a->paths.size());
  return nullptr;
}

// An address that is null is skipped, so a caller may ask for some of the five words alone.
MIVErrorHandle GetNthAccessPath(TLObj access, TLWord index, uint32_t* w1, uint32_t* w2,
                                uint32_t* w3, uint32_t* w4, uint32_t* w5) {
  GlyphAccess* a = Get<GlyphAccess>(access);
  if (a == nullptr) return TLError("not a glyph access", 3);
  if (index >= a->paths.size()) return TLError("no such path", 3);
  uint32_t* outs[5] = {w1, w2, w3, w4, w5};
  for (int i = 0; i < 5; ++i)
    if (outs[i]) *outs[i] = a->paths[index].words[i];
  return nullptr;
}

// ---- Applying features to a run ----

hb_bool_t GlyphItself(hb_font_t*, void*, hb_codepoint_t unicode, hb_codepoint_t* glyph, void*) {
  *glyph = unicode;
  // Reporting success for the number as it stands keeps HarfBuzz from treating it as a missing
  // character and looking for a replacement.
  return true;
}

// The batch form of GlyphItself. HarfBuzz passes pointers into its own records, so both strides
// are in bytes and not in elements.
unsigned GlyphsThemselves(hb_font_t*, void*, unsigned count, const hb_codepoint_t* first,
                          unsigned stride, hb_codepoint_t* glyph, unsigned glyphStride, void*) {
  for (unsigned i = 0; i < count; ++i) {
    *glyph = *first;
    // The step goes through char pointers for that reason: with a stride of 20 the third code is
    // read 40 bytes after the first.
    first = reinterpret_cast<const hb_codepoint_t*>(reinterpret_cast<const char*>(first) + stride);
    glyph = reinterpret_cast<hb_codepoint_t*>(reinterpret_cast<char*>(glyph) + glyphStride);
  }
  // The return value is how many codes from the front were mapped; a smaller number would tell
  // HarfBuzz that the next one has no glyph.
  return count;
}

// Made on first use and shared by later calls, hence immutable. Functions not set here, such as
// advances, are passed on by HarfBuzz to the parent font, so the sub-font must have one.
hb_font_funcs_t* GlyphFuncs() {
  static hb_font_funcs_t* funcs = [] {
    hb_font_funcs_t* f = hb_font_funcs_create();
    hb_font_funcs_set_nominal_glyph_func(f, &GlyphItself, nullptr, nullptr);
    hb_font_funcs_set_nominal_glyphs_func(f, &GlyphsThemselves, nullptr, nullptr);
    hb_font_funcs_make_immutable(f);
    return f;
  }();
  return funcs;
}

// Every feature HarfBuzz turns on by itself; a run gets only the features asked for.
constexpr const char* kDefaultFeatures[] = {
    "abvm", "blwm", "ccmp", "locl", "mark", "mkmk", "rlig", "calt", "clig", "curs", "dist",
    "kern", "liga", "rclt", "vert", "rvrn", "frac", "numr", "dnom", "ltra", "ltrm", "rtla",
    "rtlm", "rand", "trak", "vrt2", "valt", "vkrn", "vpal"};

// The three vectors run in parallel, one element for each glyph after shaping, which can be more
// or fewer than went in.
struct Shaped {
  std::vector<uint32_t> glyphs;
  std::vector<double> x, y;  // pen plus offset of each glyph, font units, y down
  // The pen after the last advance, so ApplyFeatures can tell how much the whole run grew or
  // shrank.
  double endX = 0, endY = 0;
};

// The script a run of script 0 is shaped in: Latin when the font has it (fonts keep their
// kerning and ligatures there), else the font's default script.
hb_script_t DefaultScript(hb_face_t* face) {
  for (hb_tag_t table : kTables) {
    unsigned index = 0;
    if (hb_ot_layout_table_find_script(face, table, HB_TAG('l', 'a', 't', 'n'), &index))
      return HB_SCRIPT_LATIN;
  }
  return HB_SCRIPT_COMMON;
}

// Shapes one run with the features in `on` and returns glyphs and positions. ApplyFeatures calls
// it twice, the second time with an empty list to get the positions to compare with.
Shaped Shape(hb_font_t* font, const uint32_t* glyphs, unsigned count, bool vertical,
             TLWord script, const char* language, const std::vector<hb_feature_t>& on) {
  // Order matters: where two entries have the same tag and overlapping ranges, HarfBuzz takes the
  // later one. The defaults are switched off first, so an asked-for kern after them turns kerning
  // on again within its range.
  std::vector<hb_feature_t> features;
  for (const char* name : kDefaultFeatures) {
    hb_feature_t f{hb_tag_from_string(name, 4), 0, HB_FEATURE_GLOBAL_START,
                   HB_FEATURE_GLOBAL_END};
    features.push_back(f);
  }
  features.insert(features.end(), on.begin(), on.end());
  hb_buffer_t* buffer = hb_buffer_create();
  // Without this, glyph 769 would be handled as U+0301, a combining accent, and not as a plain
  // glyph.
  hb_buffer_set_unicode_funcs(buffer, hb_unicode_funcs_get_empty());
  // Each item's cluster is its index in the run, and HarfBuzz compares feature ranges with
  // clusters, so ranges count glyphs of the input run.
  hb_buffer_add_codepoints(buffer, glyphs, static_cast<int>(count), 0, static_cast<int>(count));
  hb_buffer_set_direction(buffer, vertical ? HB_DIRECTION_TTB : HB_DIRECTION_LTR);
  hb_buffer_set_script(buffer, script ? hb_ot_tag_to_script(static_cast<hb_tag_t>(script))
                                      : DefaultScript(hb_font_get_face(font)));
  if (!IsDefaultLanguage(language))
    hb_buffer_set_language(buffer, hb_ot_tag_to_language(hb_tag_from_string(language, -1)));
  hb_shape(font, buffer, features.data(), static_cast<unsigned>(features.size()));
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &n);
  Shaped out;
  double penX = 0, penY = 0;
  for (unsigned i = 0; i < n; ++i) {
    // After hb_shape the codepoint field holds a glyph index.
    out.glyphs.push_back(info[i].codepoint);
    // The offset moves this glyph but not the pen. With the pen at 500, an offset of -20 and an
    // advance of 480, the glyph stands at 480 and the next one starts from 980.
    out.x.push_back(penX + pos[i].x_offset);
    // HarfBuzz's y axis points up and its vertical advances are negative, so the sign turns: an
    // advance of -1000 puts the next glyph at y 1000.
    out.y.push_back(-(penY + pos[i].y_offset));
    penX += pos[i].x_advance;
    penY += pos[i].y_advance;
  }
  out.endX = penX;
  out.endY = -penY;
  // Must come after the loop, since info and pos point into the buffer.
  hb_buffer_destroy(buffer);
  return out;
}

// Shapes the run with the wanted features, then shapes the resulting glyphs without them, and
// reports the differences in position as offsets. The run is rewritten in place, and the callbacks
// are told about classes and the first moved glyph.
MIVErrorHandle ApplyFeatures(TLObj instance, int32_t* ok, TLFeatureGlyph* glyphs,
                             uint32_t* count, uint32_t* capacity, TLWord mode,
                             TLWord featureCount, TLWord tag, const uint32_t* ranges,
                             const uint32_t* tags, TLWord script, const char* language,
                             TLMarkGlyphClassProc markClass, TLMarkGlyphClassFromProc markFrom,
                             TLWord, void* classRecord, float* endDelta, TLWord) {
  if (MIVErrorHandle e = Armed("TLFontInstanceApplyFeaturesProcV2")) return e;
  if (gWithholdClasses) {
    markClass = nullptr;
    markFrom = nullptr;
  }
  FontInstance* fi = Get<FontInstance>(instance);
  FontDict* dict = fi ? Get<FontDict>(fi->font.handle) : nullptr;
  if (dict == nullptr) return TLError("not a font instance", 3);
  // An empty run may come without a glyph array.
  if (ok == nullptr || count == nullptr || capacity == nullptr || (*count && glyphs == nullptr))
    return TLError("no glyph run", 3);
  if (featureCount > 4096) return TLError("too many features", 3);
  HbFace hb(dict);
  if (hb.face == nullptr) return TLError("cannot read the font's tables", 0);

  // The features asked for, each only where its table's flag allows it.
  std::vector<hb_feature_t> on;
  for (TLWord k = 0; k < featureCount; ++k) {
    // With a tag list each tag is looked up in turn; without one the single tag is used, and one
    // push is enough.
    const hb_tag_t t = tags ? tags[k] : static_cast<hb_tag_t>(tag);
    // Bit 1 of mode looks in GSUB, bit 2 in GPOS. Script 0 makes this a test of the whole table,
    // whatever script the run is shaped in; a tag found in neither chosen table is left out.
    const bool sub = (mode & 1) && !FeatureIndices(hb.face, HB_OT_TAG_GSUB, t, 0, nullptr).empty();
    const bool posi = (mode & 2) && !FeatureIndices(hb.face, HB_OT_TAG_GPOS, t, 0, nullptr).empty();
    if (!sub && !posi) continue;
    hb_feature_t f{t, 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
    if (ranges) {
      // A range names its first and last glyph, while HarfBuzz's end is exclusive: the pair 2, 4
      // becomes 2 to 5 and covers glyphs 2, 3 and 4.
      f.start = ranges[2 * k];
      f.end = ranges[2 * k + 1] + 1;
    }
    on.push_back(f);
    if (!tags) break;
  }

  std::vector<uint32_t> input(*count);
  for (uint32_t i = 0; i < *count; ++i) input[i] = glyphs[i].glyph;
  // A new HarfBuzz font is scaled to the face's units per em, so positions come back in font
  // units. The sub-font changes just the character mapping.
  hb_font_t* parent = hb_font_create(hb.face);
  hb_font_t* font = hb_font_create_sub_font(parent);
  hb_font_set_funcs(font, GlyphFuncs(), nullptr, nullptr);
  Shaped shaped = Shape(font, input.data(), *count, fi->vertical, script, language, on);
  // Where the same glyphs stand with no feature at all: the offsets are measured from there.
  Shaped plain = Shape(font, shaped.glyphs.data(), static_cast<unsigned>(shaped.glyphs.size()),
                       fi->vertical, script, language, {});
  hb_font_destroy(font);
  hb_font_destroy(parent);

  const uint32_t n = static_cast<uint32_t>(shaped.glyphs.size());
  // Too little room is an answer and not an error: three glyphs that become five with a capacity
  // of 4 give ok 0 and capacity 5, with glyphs and count untouched for another try. The offsets
  // compare glyphs index by index, so both shapings must also agree in number.
  if (n > *capacity || plain.glyphs.size() != n) {
    *ok = 0;
    *capacity = n;
    return nullptr;
  }
  const double em = dict->face->units_per_EM;
  const float* m = fi->matrix;
  // Turns a difference in font units into the instance's space. With 1000 units per em and a
  // matrix of 12, 0, 0, 12, a dx of -50 becomes -0.05 and then -0.6.
  auto put = [&](double dx, double dy, float* outX, float* outY) {
    dx /= em;
    dy /= em;
    *outX = static_cast<float>(m[0] * dx + m[2] * dy);
    *outY = static_cast<float>(m[1] * dx + m[3] * dy);
  };
  bool fromMarked = false;
  for (uint32_t i = 0; i < n; ++i) {
    glyphs[i].glyph = shaped.glyphs[i];
    // Offsets add up along the run: if kerning shortens the first advance from 600 to 550, the
    // second glyph and those after it stand 50 units further left.
    put(shaped.x[i] - plain.x[i], shaped.y[i] - plain.y[i], &glyphs[i].x, &glyphs[i].y);
    if (markClass) {
      const hb_ot_layout_glyph_class_t c = hb_ot_layout_get_glyph_class(hb.face, shaped.glyphs[i]);
      // A glyph without a class in GDEF is reported as class 1, a base glyph.
      markClass(classRecord, i, c == HB_OT_LAYOUT_GLYPH_CLASS_UNCLASSIFIED ? 1 : c);
    }
    // Called at most once, for the first glyph whose offset is not zero.
    if (markFrom && !fromMarked && (glyphs[i].x != 0 || glyphs[i].y != 0)) {
      markFrom(classRecord, i, 1);
      fromMarked = true;
    }
  }
  if (endDelta) put(shaped.endX - plain.endX, shaped.endY - plain.endY, &endDelta[0], &endDelta[1]);
  *count = n;
  *ok = 1;
  return nullptr;
}

}  // namespace

// The last name in a call is also the one the function passes to Armed where it does so, and the
// pair before it is what Lookup is asked with, so a rename has to reach those places too.
void RegisterFeatures() {
  const char* fd = "TLFontDictInterface";
  Register(fd, "HasFeature", "TLFontDictHasFeatureProc", P(&HasFeature));
  Register(fd, "GetNumFeatures", "TLFontDictGetNumFeaturesProc", P(&GetNumFeatures));
  Register(fd, "GetNthFeature", "TLFontDictGetNthFeatureProc", P(&GetNthFeature));
  Register(fd, "GetNumAlternates", "TLFontDictGetNumAlternatesProc", P(&GetNumAlternates));
  Register(fd, "GetNumFeatureResults", "TLFontDictGetNumFeatureResultsProc",
           P(&GetNumFeatureResults));
  Register(fd, "GetNthFeatureResult", "TLFontDictGetNthFeatureResultProc",
           P(&GetNthFeatureResult));
  const char* ga = "TLGlyphAccessInterface";
  Register(ga, "NewGlyphAccess", "TLGlyphAccessNewGlyphAccessProc", P(&NewGlyphAccess));
  Register(ga, "GetNumAccessPaths", "TLGlyphAccessGetNumAccessPathsProc", P(&GetNumAccessPaths));
  Register(ga, "GetNthAccessPath", "TLGlyphAccessGetNthAccessPathProc", P(&GetNthAccessPath));
  Register("TLFontInstanceInterface", "ApplyFeatures", "TLFontInstanceApplyFeaturesProcV2",
           P(&ApplyFeatures));
}

}  // namespace miv_broker::font_engine

// Non-zero makes ApplyFeatures drop both of its class callbacks, zero brings them back. The
// setting lasts until the next call.
extern "C" void TLStandInTestWithholdGlyphClasses(int32_t withhold) {
  miv_broker::font_engine::gWithholdClasses = withhold != 0;
}
