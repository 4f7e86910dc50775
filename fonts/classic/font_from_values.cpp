// TLNewFontFromValues: a font for a name by the lookups of a tag list (exact and looser finds,
// faux fonts from a description, synthetic and copied fonts of a base font) with a record of
// how it was obtained.
#include <cstring>

#include "fonts/classic/cache_maps.h"
#include "fonts/classic/classic_barrier.h"
#include "fonts/classic/font_dict_queries.h"
#include "fonts/classic/font_set_queries.h"
#include "fonts/classic/tl_classic_calls.h"
#include "fonts/classic/tl_font_calls.h"
#include "fonts/numeric/fixed_saturate.h"

namespace tl_classic {
namespace {

namespace FD = TLFontDictInterfaceSel;
constexpr int32_t kAnyScript = 0x40000000;
// Limits the walk through a caller's tag list that has no kTLEndOfTags among its first 32 entries.
constexpr int32_t kMaxTags = 32;
// The order used when the caller gives no list: finds by the name as it stands come first, then
// the looser kind 1, then a faux font if a description was given, and last the finds of kinds 2
// and 3. The first tag that yields a font ends the search.
constexpr int32_t kDefaultTags[] = {0, 4, 1, 2, 5, 9, 10, kTLEndOfTags};

// The outputs of the last find.
struct Lookup {
  int32_t exact = 0;
  MIVString matched;
  float designVector[4] = {};
  int32_t axisCount = 0;
};

// The state of one TLNewFontFromValues call, shared by the tag handlers. set and values are
// references to the caller's objects, so a Request must not outlive that call.
struct Request {
  const TLFontSetRef& set;
  const char* name;
  int32_t script;
  TLFontValuesRecord& values;
  // Describes the latest find, which need not be the one for the returned font's own name: after
  // FromBase has made a font, it holds the match and design values of the base font.
  Lookup last;

  TLFontDictRef Find(const char* what, int32_t kind, uintptr_t value) {
    // Cleared first, so that a find never shows the matched name or axes of the tag tried before
    // it.
    last = Lookup{};
    const TLWord word = value;
    return TLFontDictRef(set.FindFont(what, script, &kind, 1, &word, 1, &last.exact,
                                  last.matched, last.designVector, &last.axisCount));
  }

  // Font values naming the requested font.
  TLFontValuesRef NamedValues() {
    TLFontValuesRef v = NewFontValues();
    v.SetFontName(name);
    return v;
  }

  // Makes the set hold a newly made font. The local holders give up their references on return,
  // and the caller gets a bare handle that relies on the set.
  void Add(const TLFontDictRef& font) {
    CallFontSet<TLFontSetAddFontProc>(TLFontSetInterfaceSel::AddFont, set.Get(), font.Get(),
                                      uint8_t{0});
  }
};

// Works for selectors whose proc takes a base object and a values object; the new font arrives
// with a reference that the holder adopts.
TLFontDictRef NewFrom(int32_t selector, MIVContainerHandle base, MIVContainerHandle values) {
  auto p = tl_client::RequireProc<TLObjObjFactoryProc>(gTLFontDictInterfaceTable, selector);
  MIVContainerHandle font = nullptr;
  tl_client::Check(p(&font, base, values));
  return AdoptAs<TLFontDictRef>(font);
}

TLFontDictRef Synthetic(const TLFontDictRef& base, int32_t kind, const TLFontValuesRef& values) {
  auto p = tl_client::RequireProc<TLFontDictNewSyntheticFontProc>(gTLFontDictInterfaceTable,
                                                                 FD::NewSyntheticFont);
  MIVContainerHandle font = nullptr;
  tl_client::Check(p(&font, base.Get(), static_cast<TLWord>(kind), TLWord{0x40000000}, 0.0f,
                     0.0f, values.Get()));
  return AdoptAs<TLFontDictRef>(font);
}

// Translates the caller's description into the engine's two records, makes the font under the
// requested name and adds it to the set. The flags take word 0 of the first record, so the three
// description words move up by one place.
TLFontDictRef Faux(Request& r, const TLFauxDescription& d) {
  TLFontValuesRef values = r.NamedValues();
  TLFontDesc a{};
  a.words[0] = static_cast<int32_t>(d.flags);
  for (int i = 0; i < 3; ++i) a.words[i + 1] = d.words[i];
  a.size = static_cast<float>(d.size);
  // The top bit of flags says that the description carries name and moreWords. Without it those
  // members are not read, and the engine gets zero words and the atom of an empty string.
  const bool more = (d.flags & 0x80000000u) != 0;
  // Declared outside the condition because b.name borrows its atom, which has to stay valid until
  // the proc has returned.
  MIVString name;
  if (more && d.name) name = MIVString(d.name);
  TLFauxFontExtra b{};
  b.words[0] = d.words2[0];
  b.words[1] = d.words2[1];
  b.encoding = d.encoding ? EncodingHandleOfRecord(d.encoding) : nullptr;
  for (int i = 0; i < 4; ++i) b.designVector[i] = tl_client::FloatFromFixed(d.designVector[i]);
  if (more) {
    b.moreWords[0] = d.moreWords[0];
    b.moreWords[1] = d.moreWords[1];
  }
  b.name = name.Atom();
  auto p = tl_client::RequireProc<TLFontDictNewFauxFontProc>(gTLFontDictInterfaceTable,
                                                            FD::NewFauxFont);
  MIVContainerHandle font = nullptr;
  tl_client::Check(p(&font, reinterpret_cast<TLWord>(&a), reinterpret_cast<TLWord>(&b),
                     r.set.Get(), values.Get()));
  TLFontDictRef held = AdoptAs<TLFontDictRef>(font);
  if (held) r.Add(held);
  return held;
}

// From the base font: a synthetic font of kind 2 (tag 11) or by the style request (tag 12).
TLFontDictRef FromBase(Request& r, int32_t tag) {
  // Looks for the requested name first. A font made and added by an earlier call on the same set
  // can then be found again instead of being made twice.
  if (TLFontDictRef found = r.Find(r.name, 0, r.values.value)) return found;
  if (r.values.baseName == nullptr) return {};
  TLFontDictRef base = r.Find(r.values.baseName, 0, r.values.value);
  if (!base) return {};
  TLFontValuesRef values = r.NamedValues();
  TLFontDictRef made;
  if (tag == 11) {
    made = Synthetic(base, 2, values);
  } else {
    if (r.values.style == nullptr) return {};
    const bool bold = r.values.style[0] != 0, italic = r.values.style[1] != 0;
    // style[0] is bold and style[1] is italic: {1, 0} gives synthetic kind 2, {0, 1} kind 1 and
    // {1, 1} kind 3. {0, 0} needs no synthesis, so the base is copied under the new name.
    made = !bold && !italic ? NewFrom(FD::NewCopiedFont, base.Get(), values.Get())
                            : Synthetic(base, bold && italic ? 3 : (bold ? 2 : 1), values);
  }
  if (made) r.Add(made);
  return made;
}

// Makes the substitute font available under the requested name. The status value is set before the
// copy joins the set, so the set never holds a copy that lacks it.
TLFontDictRef CopyUnderName(Request& r, const TLFontDictRef& found) {
  TLFontValuesRef values = r.NamedValues();
  TLFontDictRef copy = NewFrom(FD::NewCopiedFont, found.Get(), values.Get());
  if (!copy) return copy;
  SetDictValue(copy, MIVString("tl_fontstatus"), 2);
  r.Add(copy);
  return copy;
}

// The font tag makes, or an empty holder; *recorded the tag the status names.
TLFontDictRef TryTag(Request& r, int32_t tag, int32_t* recorded) {
  *recorded = tag;
  const uintptr_t v0 = r.values.value;
  switch (tag) {
    case 0: case 1: return r.Find(r.name, 0, v0);
    case 2: {
      TLFontDictRef font = r.Find(r.name, 1, v0);
      // The find of kind 1 may return a font that is not an exact match. It is then recorded as
      // tag 1, so the caller can tell it from an exact one.
      if (font && r.last.exact == 0) *recorded = 1;
      return font;
    }
    case 4: return r.Find(r.name, 0, r.values.value2);
    case 5: return r.values.faux ? Faux(r, *r.values.faux) : TLFontDictRef();
    case 9: return r.Find(r.name, 2, v0);
    case 10: return r.Find(r.name, 3, v0);
    case 11: case 12: return FromBase(r, tag);
    case 13: case 14: case 15: {
      // Tags 13, 14 and 15 repeat the finds of tags 4, 9 and 10, but return a copy that bears the
      // requested name.
      TLFontDictRef found = tag == 13 ? r.Find(r.name, 0, r.values.value2)
                                      : r.Find(r.name, tag == 14 ? 2 : 3, v0);
      return found ? CopyUnderName(r, found) : TLFontDictRef();
    }
    default: return {};
  }
}

// Groups the recorded tags for the status: 0 for a font found by its name, 1 for a faux, synthetic
// or base-derived font, 2 for the rest, which are finds by the second value or of kinds 2 and 3
// and the copies made from them.
int32_t KindOfTag(int32_t tag) {
  switch (tag) {
    case 0: case 1: case 2: return 0;
    case 5: case 11: case 12: return 1;
    default: return 2;
  }
}

}  // namespace
}  // namespace tl_classic

using namespace tl_classic;

MIVContainerHandle TLNewFontFromValues(MIVContainerHandle fontSet, const char* name,
                                       const int32_t* const* tagList, TLFontValuesRecord* values,
                                       TLFontStatus* status) noexcept {
  TLFontStatus local{};
  TLFontStatus& st = status ? *status : local;
  // Cleared before any lookup, so a call that finds no font leaves a zeroed status. The fields are
  // filled one after another later, so an error on the way can leave part of them set.
  st = TLFontStatus{};
  TLFontValuesRecord defaults{0x40000000, kAnyScript, 0, 0, nullptr, nullptr, nullptr};
  TLFontValuesRecord& v = values ? *values : defaults;
  const int32_t* tags = tagList && *tagList ? *tagList : kDefaultTags;
  return GuardedCall<MIVContainerHandle>(nullptr, [&]() -> MIVContainerHandle {
    if (name == nullptr) return nullptr;
    TLFontSetRef set = SetOrTemporary(fontSet);
    const char* cmapName = nullptr;
    int32_t script = kAnyScript;
    // Gets the resolved set rather than fontSet, so that a null fontSet does not lead to a second
    // temporary set.
    TLFindScript(set.Get(), name, 0, &script, &cmapName);
    // Writes into the caller's record when there is one: an open script is replaced by the script
    // found for the name. If it is still open after that, the finds use script 0.
    if (v.script == kAnyScript) v.script = script;
    Request r{set, name, v.script == kAnyScript ? 0 : v.script, v, {}};
    TLFontDictRef font;
    int32_t tag = 0;
    for (int32_t i = 0; i < kMaxTags && tags[i] != kTLEndOfTags; ++i) {
      font = TryTag(r, tags[i], &tag);
      if (font) break;
    }
    if (!font) return nullptr;

    const int32_t technology = font.GetFontTechnology();
    st.technology = technology;
    const char* matched = r.last.matched.Empty() ? nullptr : InternString(r.last.matched);
    // With no CMap from the find, the one derived from the name is used. For technologies 0 and 1
    // this needs a font whose own name differs from the request: if "Foo-H" led to a font named
    // "Foo", the CMap applies, but a font itself named "Foo-H" gets none.
    if ((matched == nullptr || *matched == 0) && cmapName != nullptr) {
      if (technology == 0 || technology == 1) {
        MIVString ps = font.GetFontName();
        if (ps.Empty() || std::strcmp(ps.Text(), name) != 0) matched = cmapName;
      } else {
        matched = cmapName;
      }
    }
    st.cmapName = matched;
    if (matched != nullptr) {
      TLCMapRef cmap = set.FindCMap(matched);
      if (cmap) {
        auto p = tl_client::RequireProc<TLCMapGetWritingDirectionProc>(
            gTLCMapInterfaceTable, TLCMapInterfaceSel::GetWritingDirection);
        tl_client::Check(p(cmap.Get(), &st.direction));
      }
    }
    // Converted by FixedTruncFromFloat, without the rounding that TLFindFontSimple does, so the
    // two calls can differ in the last unit for the same font.
    for (int i = 0; i < 4; ++i) st.designVector[i] = FixedTruncFromFloat(r.last.designVector[i]);
    st.axisCount = r.last.axisCount;
    st.script = font.GetWritingScript();
    st.tag = tag;
    st.kind = KindOfTag(tag);
    if (st.kind == 1) {
      MIVContainerHandle base = nullptr;
      // Asked only for made fonts. A font without the value leaves fauxBase null, which is no
      // error.
      if (TLGetValue(font.Get(), "fauxbasefont", &base, sizeof base)) st.fauxBase = base;
    }
    return KeepIfTemporary(fontSet, font.Get());  // the set keeps it
  });
}
