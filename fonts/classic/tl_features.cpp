// OpenType layout features and kerning of the classic interface.
#include <cmath>
#include <cstring>

#include "engines/generated/tl_tables.h"
#include "fonts/classic/classic_barrier.h"
#include "fonts/classic/stack_or_heap_holder.h"
#include "fonts/classic/tl_instance_calls.h"
#include "fonts/classic/tl_instance_support.h"
#include "fonts/classic/tl_object_ref.h"
#include "fonts/client/tl_procs_access.h"
#include "fonts/numeric/fixed_saturate.h"
#include "platform/broker/tl_instance_procs.h"

using tl_client::Check;
using tl_client::RequireProc;

namespace tl_classic {
namespace {

// Answers queries about a font's OpenType features, reports feature results and glyph access paths
// through a callback, and applies features or pair kerning to glyphs. Engine procedures come from
// interface tables through RequireProc, and Check tests their results. TLOTFeature copies the
// caller's glyphs into a float buffer, lets the engine substitute and position them, and writes
// the outcome back in 16.16. While the engine runs, it calls the two marking functions, and
// whether a class was reported decides how TLOTFeature writes glyphs and positions back.
constexpr const char* kDefaultLanguage = "dflt";
constexpr uint32_t kKern = 0x6B65726E;  // 'kern'

bool FontHasFeature(MIVContainerHandle font, uint32_t tag) {
  auto p = RequireProc<TLFontDictHasFeatureProc>(gTLFontDictInterfaceTable,
                                                 TLFontDictInterfaceSel::HasFeature);
  int32_t found = 0;
  Check(p(font, &found, tag, 0, kDefaultLanguage));
  return found != 0;
}

int32_t NumFeatures(MIVContainerHandle font, TLWord script, const char* language) {
  auto p = RequireProc<TLFontDictGetNumFeaturesProc>(gTLFontDictInterfaceTable,
                                                     TLFontDictInterfaceSel::GetNumFeatures);
  int32_t n = 0;
  Check(p(font, &n, script, language));
  return n;
}

uint32_t NthFeature(MIVContainerHandle font, int32_t i, TLWord script, const char* language) {
  auto p = RequireProc<TLFontDictGetNthFeatureProc>(gTLFontDictInterfaceTable,
                                                    TLFontDictInterfaceSel::GetNthFeature);
  uint32_t tag = 0;
  Check(p(font, static_cast<TLWord>(i), &tag, script, language));
  return tag;
}

}  // namespace

// Rounds halves upward: 1.5 units of 1/65536 give 2, but -1.5 give -1. Values out of range are
// clamped to plus or minus 0x7fffffff, so 32768.0 gives 0x7fffffff, while exactly -32768.0 still
// fits and gives the lowest int32_t.
int32_t FixedOffsetFromFloat(float v) {
  const float scaled = v * 65536.0f;
  const double rounded = std::floor(static_cast<double>(scaled + 0.5f));
  // NaN fails both range comparisons below, and converting it to an integer is undefined, so it is
  // caught first.
  if (std::isnan(rounded)) return 0;
  if (rounded >= 2147483648.0 || rounded < -2147483648.0)
    return v >= 0 ? 0x7fffffff : -0x7fffffff;
  return static_cast<int32_t>(rounded);
}

// Adds a half in the direction of the sign and lets the cast truncate, so halves go away from
// zero: 1.5 units give 2 and -1.5 give -2. Clamping is symmetric, and the lowest int32_t is never
// returned.
int32_t FixedRoundAwayFromFloat(float v) {
  const double scaled = static_cast<double>(v) * 65536.0;
  const double r = scaled >= 0 ? scaled + 0.5 : scaled - 0.5;
  if (std::isnan(r)) return 0;
  if (r >= 2147483647.0) return 0x7fffffff;
  if (r <= -2147483647.0) return -0x7fffffff;
  return static_cast<int32_t>(r);
}

namespace {
// The two roundings differ for negative halves, so they are not interchangeable: TLOTFeature uses
// this one for positions, TLGetKernPair the other for kerning.
int32_t RoundOffset(float v) { return FixedOffsetFromFloat(v); }
int32_t RoundAway(float v) { return FixedRoundAwayFromFloat(v); }
}  // namespace

// Called by the engine during ApplyFeatures, with the GlyphClassRecord of TLOTFeature as record.
// Bits are added, so one glyph can collect several classes. The reported field is set even when
// the caller gave no class array, because TLOTFeature depends on it in either case.
void MarkGlyphClass(void* record, uintptr_t index, uintptr_t kind) noexcept {
  // Indexed by kind - 1, and not in rising order: kind 2 sets bit value 8 and kind 3 sets 2.
  static constexpr uint8_t kBits[5] = {1, 8, 2, 16, 32};
  auto* r = static_cast<GlyphClassRecord*>(record);
  if (r == nullptr || index >= r->count || kind < 1 || kind > 5) return;
  if (r->classes) r->classes[index] |= kBits[kind - 1];
  r->reported = 1;
}

// Adds bit value 64 to one glyph, or to all from index on when toEnd is nonzero. With a count of 5
// and index 2 that is glyph 2 alone, or glyphs 2, 3 and 4. It does not set reported.
void MarkGlyphClassFrom(void* record, uintptr_t index, uintptr_t toEnd) noexcept {
  auto* r = static_cast<GlyphClassRecord*>(record);
  if (r == nullptr || index >= r->count || r->classes == nullptr) return;
  const uintptr_t end = toEnd ? r->count : index + 1;
  for (uintptr_t i = index; i < end; ++i) r->classes[i] |= 64;
}

}  // namespace tl_classic

using namespace tl_classic;

// With a tag, only tells whether the font has that feature. With tag 0 it lists them in two steps:
// a call with a null array returns the number in count, and a second call with an array of exactly
// that size fills it.
int32_t TLOTAvailableFeatures(MIVContainerHandle font, uint32_t tag, uint32_t* array,
                              int32_t* count) noexcept {
  return ClassicCall("TLOTAvailableFeatures", [&]() -> ClassicResultCode {
    TLFontDictRef held(font);
    if (tag != 0) return FontHasFeature(held.Get(), tag) ? ClassicResultCode{kTLNoErr} : kClassicNotAvailable;
    const int32_t n = NumFeatures(held.Get(), 0, kDefaultLanguage);
    if (array == nullptr) {
      if (count == nullptr) return kClassicTooSmall;
      *count = n;
      return kTLNoErr;
    }
    if (count == nullptr) return kClassicTooSmall;
    // A count that is too large is refused as well: with 12 features and a count of 20, count
    // becomes 12 and nothing is written to the array.
    if (*count != n) {
      *count = n;  // the size the caller needs
      return kClassicTooSmall;
    }
    for (int32_t i = 0; i < n; ++i) array[i] = NthFeature(held.Get(), i, 0, kDefaultLanguage);
    return kTLNoErr;
  });
}

// Works for exactly one glyph. The output is cleared before the checks, so it reads 0 after any
// failure.
int32_t TLOTNumberOfAlternates(MIVContainerHandle font, const TLGlyphRecord* records,
                               const int32_t* count, int32_t* alternates, uint32_t tag) noexcept {
  if (alternates) *alternates = 0;
  return ClassicCall("TLOTNumberOfAlternates", [&]() -> ClassicResultCode {
    if (count == nullptr || *count != 1 || records == nullptr) return kClassicNotAvailable;
    TLFontDictRef held(font);
    auto p = RequireProc<TLFontDictGetNumAlternatesProc>(
        gTLFontDictInterfaceTable, TLFontDictInterfaceSel::GetNumAlternates);
    int32_t n = 0;
    Check(p(held.Get(), &n, records[0].glyphID, tag, 0, kDefaultLanguage));
    if (alternates) *alternates = static_cast<uint16_t>(n);
    return kTLNoErr;
  });
}

// Has two modes. With count 0 it walks features, the caller's or all of the font's, and reports
// each resulting glyph; with a positive count it reports the access paths of each given glyph and
// needs records.
int32_t TLOTGlyphAccess(MIVContainerHandle font, const TLGlyphRecord* records, int32_t count,
                        const TLGlyphAccessRequest* request) noexcept {
  return ClassicCall("TLOTGlyphAccess", [&]() -> ClassicResultCode {
    if (request == nullptr) return kClassicNotAvailable;
    // Works on a copy, since the language may be filled in below and the caller's request is
    // const.
    TLGlyphAccessRequest r = *request;
    if (r.flags & kTLAccessAllScripts) {
      // Asking for all scripts contradicts naming one, so a script or language is refused here.
      if (r.script != 0 || r.language != nullptr) return kClassicNotAvailable;
    } else {
      if (!(r.flags & kTLAccessScriptAndLanguage)) return kClassicNotAvailable;
      // A script without a language gets the default language; with script 0 a null language stays
      // null.
      if (r.script != 0 && r.language == nullptr) r.language = kDefaultLanguage;
    }
    if (r.callback == nullptr) return kClassicNotAvailable;
    TLFontDictRef held(font);

    if (count == 0) {
      StackOrHeapHolder<uint32_t, 8> tags;
      size_t n = r.featureCount;
      if (n > 0) {
        if (r.featureTags == nullptr) return kClassicNotAvailable;
        if (n > tags.Capacity()) tags.Resize(n);
        for (size_t i = 0; i < n; ++i) *tags.At(i) = r.featureTags[i];
      } else {
        // When the caller names no features, the list comes from script 0 and the default
        // language, even if the request names another script.
        const int32_t all = NumFeatures(held.Get(), 0, kDefaultLanguage);
        // A negative number must become 0 before the cast, which would otherwise turn it into a
        // huge size.
        n = all > 0 ? static_cast<size_t>(all) : 0;
        if (n > tags.Capacity()) tags.Resize(n);
        for (size_t i = 0; i < n; ++i)
          *tags.At(i) = NthFeature(held.Get(), static_cast<int32_t>(i), 0, kDefaultLanguage);
      }
      auto numResults = RequireProc<TLFontDictGetNumFeatureResultsProc>(
          gTLFontDictInterfaceTable, TLFontDictInterfaceSel::GetNumFeatureResults);
      auto nthResult = RequireProc<TLFontDictGetNthFeatureResultProc>(
          gTLFontDictInterfaceTable, TLFontDictInterfaceSel::GetNthFeatureResult);
      for (size_t f = 0; f < n; ++f) {
        const uint32_t* tag = tags.At(f);
        int32_t m = 0;
        Check(numResults(held.Get(), &m, tag, r.script, r.language));
        for (int32_t j = 0; j < m; ++j) {
          uint32_t glyph = 0;
          Check(nthResult(held.Get(), static_cast<TLWord>(j), &glyph, tag, r.script, r.language));
          // The callback gets the address of the tag in the local copy, so it must not keep it
          // after the call. A nonzero return ends only this feature's results; the next feature
          // still follows.
          if (r.callback(r.context, 0, glyph, 0, 0, reinterpret_cast<uintptr_t>(tag), 1, 0)) break;
        }
      }
      return kTLNoErr;
    }

    if (count < 0 || records == nullptr) return kClassicNotAvailable;
    TLTranslatorRef translator(r.translator);
    auto newAccess = RequireProc<TLGlyphAccessNewGlyphAccessProc>(
        gTLGlyphAccessInterfaceTable, TLGlyphAccessInterfaceSel::NewGlyphAccess);
    auto numPaths = RequireProc<TLGlyphAccessGetNumAccessPathsProc>(
        gTLGlyphAccessInterfaceTable, TLGlyphAccessInterfaceSel::GetNumAccessPaths);
    auto nthPath = RequireProc<TLGlyphAccessGetNthAccessPathProc>(
        gTLGlyphAccessInterfaceTable, TLGlyphAccessInterfaceSel::GetNthAccessPath);
    for (int32_t i = 0; i < count; ++i) {
      MIVContainerHandle made = nullptr;
      Check(newAccess(&made, translator.Get(), records[i].glyphID, r.featureTags, r.featureCount,
                      r.script, r.language));
      // Adopting the new handle releases it at the end of each pass, also when a later step fails.
      TLGlyphAccessRef access = AdoptAs<TLGlyphAccessRef>(made);
      int32_t p = 0;
      Check(numPaths(access.Get(), &p));
      for (int32_t j = 0; j < p; ++j) {
        uint32_t w[5] = {0, 0, 0, 0, 0};
        Check(nthPath(access.Get(), static_cast<TLWord>(j), &w[0], &w[1], &w[2], &w[3], &w[4]));
        // A nonzero return skips the remaining paths of this glyph only; the loop goes on with the
        // next record.
        if (r.callback(r.context, 0, records[i].glyphID, w[0], w[1], w[2], w[3], w[4])) break;
      }
    }
    return kTLNoErr;
  });
}

// Looks for the kern feature under script 0 and the default language only, and also gives false on
// a failure.
bool TLHasKerning(MIVContainerHandle instance) noexcept {
  return GuardedCall(false, [&] {
    TLFontInstanceRef held(instance);
    TLFontDictRef font = held.GetFont();
    return FontHasFeature(font.Get(), kKern);
  });
}

// Uses just the first two glyphs, whatever the count, and takes the kerning from the offset the
// engine gives the second. When it returns 0, x and y are not written.
int32_t TLGetKernPair(MIVContainerHandle instance, const uint32_t* glyphs, int32_t count,
                      int32_t* x, int32_t* y) noexcept {
  return GuardedCall<int32_t>(0, [&]() -> int32_t {
    if (instance == nullptr || count < 2 || glyphs == nullptr) return 0;
    TLFontInstanceRef held(instance);
    TLFeatureGlyph buffer[2] = {{glyphs[0], 0.0f, 0.0f}, {glyphs[1], 0.0f, 0.0f}};
    uint32_t n = 2, room = 2;
    // The 2 is the positioning bit, as in the request TLOTFeature builds. The tag sits in the slot
    // that TLOTFeature fills from word1, with the range and tag arrays null.
    const FeatureRequestWords kerning{2, 1, kKern, nullptr, nullptr, 0, kDefaultLanguage,
                                      nullptr, nullptr, 0, nullptr};
    held.ApplyFeatures(buffer, &n, &room, kerning, nullptr, 0);
    // Tested before rounding, so a tiny shift still returns 1: an x of 0.000001 is about 0.07
    // units and is stored as 0.
    if (buffer[1].x == 0 && buffer[1].y == 0) return 0;
    if (x) *x = RoundAway(buffer[1].x);
    if (y) *y = RoundAway(buffer[1].y);
    return 1;
  });
}

// Applies features to the records in place. On kClassicTooSmall, capacity holds the room needed
// while count and the records are unchanged, so the caller can enlarge its array and call again.
int32_t TLOTFeature(MIVContainerHandle instance, TLGlyphRecord* records, uint32_t* count,
                    uint32_t* capacity, uintptr_t, const TLFeatureRequest* request) noexcept {
  return ClassicCall("TLOTFeature", [&]() -> ClassicResultCode {
    if (instance == nullptr) return kClassicNothingFound;
    if (request == nullptr || count == nullptr || capacity == nullptr)
      return kClassicNotAvailable;
    TLFeatureRequest r = *request;
    // The low 16 bits are the kind and the next 8 the flags: 0x00030002 is kind 2 with flags 3.
    const uint32_t kind = r.kindAndFlags & 0xFFFF;
    const uint32_t flags = (r.kindAndFlags >> 16) & 0xFF;
    if (kind != 1 && kind != 2) return kClassicNotAvailable;
    // For kind 1 these four fields are ignored, whatever the caller left in them.
    if (kind == 1) {
      r.endOffset = nullptr;
      r.ranges = nullptr;
      r.passedOn1 = 0;
      r.passedOn2 = 0;
    }
    const bool substitute = flags & kTLFeatureSubstitute, position = flags & kTLFeaturePosition;
    if (kind == 2 && position && r.endOffset == nullptr) return kClassicNotAvailable;
    const bool wantEnd = kind == 2 && position;
    if (*count > 0 && records == nullptr) return kClassicNotAvailable;

    TLFontInstanceRef held(instance);
    const bool classOutput = r.glyphClasses != nullptr || substitute || position;
    const bool classFrom = r.glyphClasses != nullptr && position && !substitute;

    StackOrHeapHolder<TLFeatureGlyph, 64> glyphs;
    if (*capacity > glyphs.Capacity()) glyphs.Resize(*capacity);
    for (uint32_t i = 0; i < *count; ++i) *glyphs.At(i) = {records[i].glyphID, 0.0f, 0.0f};
    StackOrHeapHolder<uint32_t, 16> ranges;
    StackOrHeapHolder<uint32_t, 8> tags;
    const size_t n = r.featureCount;
    // Ranges come as two words per feature, so 3 features need 6.
    if (r.ranges) {
      if (2 * n > ranges.Capacity()) ranges.Resize(2 * n);
      for (size_t i = 0; i < 2 * n; ++i) *ranges.At(i) = r.ranges[i];
    }
    if (r.featureTags) {
      if (n > tags.Capacity()) tags.Resize(n);
      for (size_t i = 0; i < n; ++i) *tags.At(i) = r.featureTags[i];
    }
    // The marking functions only add bits, so old values must be cleared first.
    if (r.glyphClasses) std::memset(r.glyphClasses, 0, *count);

    // Bounded by the incoming count, the part of the class array cleared above. Marks for glyphs
    // at a higher index are dropped.
    GlyphClassRecord classRecord{r.glyphClasses, *count, 0};
    uint32_t newCount = *count;
    // The engine may use as much of the buffer as the caller's records can take back.
    uint32_t room = *capacity;
    float endDelta[2] = {0, 0};
    // The first word is 4 plus 1 for substitution and 2 for positioning: 7 for both, 5 for
    // substitution alone.
    const FeatureRequestWords apply{4u + (substitute ? 1u : 0u) + (position ? 2u : 0u),
                                    n,
                                    r.word1,
                                    r.ranges ? ranges.Data() : nullptr,
                                    r.featureTags ? tags.Data() : nullptr,
                                    r.passedOn1,
                                    reinterpret_cast<const char*>(r.passedOn2),
                                    classOutput ? &MarkGlyphClass : nullptr,
                                    classFrom ? &MarkGlyphClassFrom : nullptr,
                                    0,
                                    classOutput ? &classRecord : nullptr};
    if (!held.ApplyFeatures(glyphs.Data(), &newCount, &room, apply,
                            wantEnd ? endDelta : nullptr, 0)) {
      *capacity = room;
      return kClassicTooSmall;
    }
    if (newCount > *capacity) {  // an engine that ignored the room it was given
      *capacity = newCount;
      return kClassicTooSmall;
    }
    *count = newCount;
    const bool vertical = WritingDirection(held.Get()) == 1;

    // Glyph ids go back only when MarkGlyphClass accepted at least one report; otherwise the
    // caller's ids stay as they are.
    if (substitute && (!classOutput || classRecord.reported))
      for (uint32_t i = 0; i < newCount; ++i) records[i].glyphID = glyphs.At(i)->glyph;
    if (position) {
      // With nothing reported, the caller's positions still fit the glyphs, so the engine's
      // offsets are simply added to them.
      if (!classRecord.reported) {
        for (uint32_t i = 0; i < newCount; ++i) {
          records[i].x = SaturatingAdd(records[i].x, RoundOffset(glyphs.At(i)->x));
          records[i].y = SaturatingAdd(records[i].y, RoundOffset(glyphs.At(i)->y));
        }
        if (r.endOffset) {
          r.endOffset[0] = SaturatingAdd(r.endOffset[0], RoundOffset(endDelta[0]));
          r.endOffset[1] = SaturatingAdd(r.endOffset[1], RoundOffset(endDelta[1]));
        }
      } else if (newCount > 0) {
        // After a report the old positions may not match the glyphs, so they are rebuilt from the
        // first record and the advances. Starting at 100 with advances 50 and 60 and offsets 0, -2
        // and 0, x becomes 100, 148 and 210. The pen is saved before the first offset is added,
        // which would otherwise shift the whole run.
        int32_t pen[2] = {records[0].x, records[0].y};
        records[0].x = SaturatingAdd(records[0].x, RoundOffset(glyphs.At(0)->x));
        records[0].y = SaturatingAdd(records[0].y, RoundOffset(glyphs.At(0)->y));
        // Advances move the pen along y for vertical writing and along x otherwise.
        const int axis = vertical ? 1 : 0;
        for (uint32_t i = 1; i < newCount; ++i) {
          pen[axis] = SaturatingAdd(
              pen[axis], RoundOffset(GlyphAdvance(held.Get(), glyphs.At(i - 1)->glyph, 0, 1)));
          records[i].x = SaturatingAdd(pen[0], RoundOffset(glyphs.At(i)->x));
          records[i].y = SaturatingAdd(pen[1], RoundOffset(glyphs.At(i)->y));
        }
        // The pen moves past the last glyph, and endOffset is overwritten with a position. In the
        // branch above it is a running value that the delta is added to.
        if (r.endOffset) {
          pen[axis] = SaturatingAdd(
              pen[axis],
              RoundOffset(GlyphAdvance(held.Get(), glyphs.At(newCount - 1)->glyph, 0, 1)));
          r.endOffset[0] = SaturatingAdd(pen[0], RoundOffset(endDelta[0]));
          r.endOffset[1] = SaturatingAdd(pen[1], RoundOffset(endDelta[1]));
        }
      }
    }
    return kTLNoErr;
  });
}
