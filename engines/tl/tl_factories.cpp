/*
 * Creates font-engine objects by calling procs picked from interface tables by selector. Each
 * wrapper fetches a typed proc through Proc or RefreshedProc, then hands Make a lambda that turns
 * the arguments into the proc's own and adds the out pointer. Make settles the outcome in one
 * place: null for no proc, a throw for an error, or the new handle. Text and text-list procs take
 * the out pointer last, while the font, encoding, character-map, emitter, generator, harvest and
 * kerning procs take it first. The order matters because swapped words of one type still compile.
 */
#include "engines/tl/tl_factories.h"

#include "engines/core/miv_error.h"

namespace {

// The factory's proc from its table, reloaded first when stale; 0 when the table cannot be
// loaded (not connected): the wrapper then returns no object and calls nothing.
template <typename F>
F Proc(MIVProcTable& table, int32_t index) {
  // The index is good only for the table it was declared for; nothing here checks that the two
  // belong together.
  const MIVProcPtr* procs = MIVCachedLoad(table);
  // A null table has to be caught before it is indexed. The compiler cannot tell whether F fits
  // the entry, so a selector and its proc type must be changed together.
  return procs ? MIVProcAs<F>(procs[index]) : nullptr;
}

// The proc of a table the factory has just refreshed (tl_refresh.h); 0 when the table could not
// be loaded.
template <typename F>
F RefreshedProc(const MIVProcTable* table, int32_t index) {
  // The refresh drops the loader's result, so a failed load shows only as a table that is still
  // not current. Without this test Make could be given an entry from before the reload.
  return MIVTableIsCurrent(*table) ? MIVProcAs<F>(table->procs[index]) : nullptr;
}

// The out word starts at 0; a failing proc's out word is never returned.
template <typename P, typename Call>
MIVContainerHandle Make(P proc, Call&& call) {
  // Tested before the lambda runs, since the lambdas call their proc without a test of their own.
  if (proc == nullptr) return nullptr;
  MIVContainerHandle out = nullptr;
  // A zero error means success. If the proc reports success but writes nothing, the caller gets
  // the same 0 as for a table that did not load.
  if (MIVErrorHandle error = call(&out)) ThrowMIVErrorHandle(error);
  return out;
}

}  // namespace

// The record is spread into three separate words just before the out pointer, so {7, 8, 9} reaches
// the proc as 7, 8, 9, out. The matrix and the design vector are passed on as bare pointers and
// are not copied here.
MIVContainerHandle TLNewText(const TLObjectRef& font, const float* matrix,
                             const TLSharedBufferRef& glyphs, const TLObjectRef& encoding,
                             uint8_t flag, const float* designVector, TLWord axisCount,
                             TLWord flags, const TLSharedBufferRef& buffer1,
                             const TLSharedBufferRef& buffer2, TLWord word,
                             const TLRecord3& r) {
  // The refresh runs first, as an argument of RefreshedProc, and gives back the same table
  // address, so the currency test sees the table as the reload left it.
  auto p = RefreshedProc<TLNewTextProc>(RefreshTLNewTextInterface(&gTLNewTextInterfaceTable),
                                         TLNewTextInterfaceSel::NewText);
  return Make(p, [&](TLOut out) {
    return p(font.handle, matrix, glyphs.handle, encoding.handle, flag, designVector, axisCount,
             flags, buffer1.handle, buffer2.handle, word, r.words[0], r.words[1], r.words[2],
             out);
  });
}

// Shares its table with TLNewText but has its own selector and proc type: there is no design
// vector, and w4 goes between the buffer and the encoding.
MIVContainerHandle TLNewTextCP(const TLObjectRef& font, const float* matrix,
                               const TLSharedBufferRef& codePoints, TLWord w4,
                               const TLObjectRef& encoding, uint8_t b6, TLWord w7, TLWord w8,
                               TLWord w9, const TLRecord3& r) {
  auto p = RefreshedProc<TLNewTextCPProc>(RefreshTLNewTextInterface(&gTLNewTextInterfaceTable),
                                           TLNewTextInterfaceSel::NewCPText);
  return Make(p, [&](TLOut out) {
    return p(font.handle, matrix, codePoints.handle, w4, encoding.handle, b6, w7, w8, w9,
             r.words[0], r.words[1], r.words[2], out);
  });
}

// Arguments reach the proc in the order declared here, with b3 between the second and third
// handles; TLNewTextFontInstanceCP does not keep its declared order.
MIVContainerHandle TLNewTextFontInstance(const TLObjectRef& h1, const TLObjectRef& h2,
                                         uint8_t b3, const TLObjectRef& h4,
                                         const TLObjectRef& h5, TLWord w6, const TLRecord3& r) {
  auto p = RefreshedProc<TLNewTextFontInstanceProc>(
      RefreshTLNewTextInterface(&gTLNewTextInterfaceTable), TLNewTextInterfaceSel::NewFontInstText);
  return Make(p, [&](TLOut out) {
    return p(h1.handle, h2.handle, b3, h4.handle, h5.handle, w6, r.words[0], r.words[1],
             r.words[2], out);
  });
}

MIVContainerHandle TLNewTextFontInstanceCP(const TLObjectRef& h1, TLWord w2, TLWord w3,
                                           TLWord w4, uint8_t b5, const TLRecord3& r) {
  auto p = RefreshedProc<TLNewTextFontInstanceCPProc>(
      RefreshTLNewTextInterface(&gTLNewTextInterfaceTable),
      TLNewTextInterfaceSel::NewFontInstCPText);
  return Make(p, [&](TLOut out) {
    // The byte goes ahead of w4 here, the reverse of the wrapper's parameters: with w2 to b5 given
    // as 2, 3, 4, 5 the proc receives 2, 3, 5, 4. Putting them in declared order would still
    // compile, as integers convert silently.
    return p(h1.handle, w2, w3, b5, w4, r.words[0], r.words[1], r.words[2], out);
  });
}

// Goes through Proc, which loads the table and reports failure in one call, so it needs no
// separate refresh as the text factories do.
MIVContainerHandle TLNewTextList(TLWord w1) {
  auto p = Proc<TLNewTextListProc>(gTLNewTextListInterfaceTable,
                                   TLNewTextListInterfaceSel::NewTextList);
  return Make(p, [&](TLOut out) { return p(w1, out); });
}

// Uses another entry of the text-list table, one that takes nothing but the out pointer;
// TLNewEmptyProc is the shared type for such entries.
MIVContainerHandle TLNewTextListEmpty() {
  auto p = Proc<TLNewEmptyProc>(gTLNewTextListInterfaceTable,
                                TLNewTextListInterfaceSel::NewEmptyTextList);
  return Make(p, [&](TLOut out) { return p(out); });
}

// The selector has the same name as the one for plain text lists but belongs to a different table.
// Table and selector namespace have to name the same interface, or the index may pick an unrelated
// entry.
MIVContainerHandle TLNewTextWithCTMList(TLWord w1, TLWord w2, TLWord w3) {
  auto p = Proc<TLNewTextWithCTMListProc>(gTLNewTextWithCTMListInterfaceTable,
                                          TLNewTextWithCTMListInterfaceSel::NewTextList);
  return Make(p, [&](TLOut out) { return p(w1, w2, w3, out); });
}

MIVContainerHandle TLNewTextWithCTMListEmpty() {
  auto p = Proc<TLNewEmptyProc>(gTLNewTextWithCTMListInterfaceTable,
                                TLNewTextWithCTMListInterfaceSel::NewEmptyTextList);
  return Make(p, [&](TLOut out) { return p(out); });
}

MIVContainerHandle TLGDICacheNewGDICache() {
  auto p = Proc<TLNewEmptyProc>(gTLGDICacheInterfaceTable, TLGDICacheInterfaceSel::NewGDICache);
  return Make(p, [&](TLOut out) { return p(out); });
}

// The out pointer leads the arguments here, ahead of the handles, unlike in the text factories.
MIVContainerHandle TLFontDictNewFont(const TLObjectRef& h1, const TLObjectRef& h2,
                                     const TLObjectRef& h3, TLWord w4, TLWord w5) {
  auto p = Proc<TLFontDictNewFontProc>(gTLFontDictInterfaceTable, TLFontDictInterfaceSel::NewFont);
  return Make(p, [&](TLOut out) { return p(out, h1.handle, h2.handle, h3.handle, w4, w5); });
}

// The words come before the handles, the reverse of TLFontDictNewFont.
MIVContainerHandle TLFontDictNewFauxFont(TLWord w1, TLWord w2, const TLObjectRef& h3,
                                         const TLObjectRef& h4) {
  auto p = Proc<TLFontDictNewFauxFontProc>(gTLFontDictInterfaceTable,
                                           TLFontDictInterfaceSel::NewFauxFont);
  return Make(p, [&](TLOut out) { return p(out, w1, w2, h3.handle, h4.handle); });
}

// The floats travel as the proc type declares them. If that type said integer, they would be
// converted without an error, so it has to match the engine's own signature.
MIVContainerHandle TLFontDictNewSyntheticFont(const TLObjectRef& h1, TLWord w2, TLWord w3,
                                              float f4, float f5, const TLObjectRef& h6) {
  auto p = Proc<TLFontDictNewSyntheticFontProc>(gTLFontDictInterfaceTable,
                                                TLFontDictInterfaceSel::NewSyntheticFont);
  return Make(p, [&](TLOut out) { return p(out, h1.handle, w2, w3, f4, f5, h6.handle); });
}

// The holders are read only for their handles and no reference is added here, so the caller keeps
// all four alive during the call.
MIVContainerHandle TLFontDictNewCompositeFont(const TLObjectRef& cmap,
                                              const TLObjectRef& components,
                                              const TLObjectRef& encoding,
                                              const TLObjectRef& h4) {
  auto p = Proc<TLFontDictNewCompositeFontProc>(gTLFontDictInterfaceTable,
                                                TLFontDictInterfaceSel::NewCompositeFont);
  return Make(p, [&](TLOut out) {
    return p(out, cmap.handle, components.handle, encoding.handle, h4.handle);
  });
}

// Shares its proc type with TLCMapNewCMap, as both take the out pointer and two handles; table and
// selector alone tell them apart.
MIVContainerHandle TLFontDictNewCopiedFont(const TLObjectRef& font, const TLObjectRef& values) {
  auto p = Proc<TLObjObjFactoryProc>(gTLFontDictInterfaceTable,
                                     TLFontDictInterfaceSel::NewCopiedFont);
  return Make(p, [&](TLOut out) { return p(out, font.handle, values.handle); });
}

MIVContainerHandle TLCMapNewCMap(const TLObjectRef& h1, const TLObjectRef& h2) {
  auto p = Proc<TLObjObjFactoryProc>(gTLCMapInterfaceTable, TLCMapInterfaceSel::NewCMap);
  return Make(p, [&](TLOut out) { return p(out, h1.handle, h2.handle); });
}

MIVContainerHandle TLEncodingNewFromPreDefEncoding(TLWord which) {
  auto p = Proc<TLWordFactoryProc>(gTLEncodingInterfaceTable,
                                   TLEncodingInterfaceSel::NewFromPreDefEncoding);
  return Make(p, [&](TLOut out) { return p(out, which); });
}

// Takes a bare handle where the other wrappers take a holder, so there is no member to unpack.
MIVContainerHandle TLEncodingNewFromTLCMap(MIVContainerHandle cmap) {
  auto p = Proc<TLObjFactoryProc>(gTLEncodingInterfaceTable, TLEncodingInterfaceSel::NewFromTLCMap);
  return Make(p, [&](TLOut out) { return p(out, cmap); });
}

MIVContainerHandle TLEncodingNewFromGlyphNames(TLWord w1, uint8_t b2) {
  auto p = Proc<TLEncodingNewFromGlyphNamesProc>(gTLEncodingInterfaceTable,
                                                 TLEncodingInterfaceSel::NewFromGlyphNames);
  return Make(p, [&](TLOut out) { return p(out, w1, b2); });
}

// Has the same table and proc type as TLEncodingNewFromPreDefEncoding, so a mixed-up selector
// would compile and only misbehave when run.
MIVContainerHandle TLEncodingNewFromCodePage(TLWord codePage) {
  auto p = Proc<TLWordFactoryProc>(gTLEncodingInterfaceTable,
                                   TLEncodingInterfaceSel::NewFromCodePage);
  return Make(p, [&](TLOut out) { return p(out, codePage); });
}

MIVContainerHandle TLEncodingNewFromcmap(TLWord w1, TLWord w2, TLWord w3, TLWord w4) {
  auto p = Proc<TLEncodingNewFromcmapProc>(gTLEncodingInterfaceTable,
                                           TLEncodingInterfaceSel::NewFromcmap);
  return Make(p, [&](TLOut out) { return p(out, w1, w2, w3, w4); });
}

// Nine words of one type follow the out pointer in declared order; the compiler cannot notice two
// of them changing places.
MIVContainerHandle TLEncodingNewEncodingInstance(TLWord w1, TLWord w2, TLWord w3, TLWord w4,
                                                 TLWord w5, TLWord w6, TLWord w7, TLWord w8,
                                                 TLWord w9) {
  auto p = Proc<TLEncodingNewEncodingInstanceProc>(gTLEncodingInterfaceTable,
                                                   TLEncodingInterfaceSel::NewEncodingInstance);
  return Make(p, [&](TLOut out) { return p(out, w1, w2, w3, w4, w5, w6, w7, w8, w9); });
}

MIVContainerHandle TLNewPSEmitterNewPSEmitter(const TLObjectRef& h1) {
  auto p = Proc<TLObjFactoryProc>(gTLNewPSEmitterInterfaceTable,
                                  TLNewPSEmitterInterfaceSel::NewPSEmitter);
  return Make(p, [&](TLOut out) { return p(out, h1.handle); });
}

// Refreshes its table the way the text factories do, but the out pointer comes first and the
// record's words end the list. The name goes in as its atom, borrowed from the caller's string for
// the length of the call.
MIVContainerHandle TLPSFontGeneratorNewPSFontGenerator(const TLObjectRef& font,
                                                       const TLObjectRef& stream, TLWord flags,
                                                       const MIVString& name, TLWord format,
                                                       TLWord w6, TLWord w7, TLWord w8,
                                                       const TLRecord3& r) {
  auto p = RefreshedProc<TLPSFontGeneratorNewProc>(
      RefreshTLPSFontGeneratorInterface(&gTLPSFontGeneratorInterfaceTable),
      TLPSFontGeneratorInterfaceSel::NewPSFontGenerator);
  return Make(p, [&](TLOut out) {
    return p(out, font.handle, stream.handle, flags, name.Atom(), format, w6, w7, w8,
             r.words[0], r.words[1], r.words[2]);
  });
}

MIVContainerHandle TLFeatureHarvestNewFeatureHarvest(const TLObjectRef& h1, TLWord w2,
                                                     TLWord w3) {
  auto p = Proc<TLFeatureHarvestNewProc>(gTLFeatureHarvestInterfaceTable,
                                         TLFeatureHarvestInterfaceSel::NewFeatureHarvest);
  return Make(p, [&](TLOut out) { return p(out, h1.handle, w2, w3); });
}

MIVContainerHandle TLCustomKernNewCustomKern(TLWord w1) {
  auto p = Proc<TLWordFactoryProc>(gTLCustomKernInterfaceTable,
                                   TLCustomKernInterfaceSel::NewCustomKern);
  return Make(p, [&](TLOut out) { return p(out, w1); });
}

// Differs from TLCustomKernNewCustomKern in taking an object handle instead of a word, hence the
// other proc type on the same table.
MIVContainerHandle TLCustomKernNewFromStream(const TLObjectRef& h1) {
  auto p = Proc<TLObjFactoryProc>(gTLCustomKernInterfaceTable,
                                  TLCustomKernInterfaceSel::NewFromStream);
  return Make(p, [&](TLOut out) { return p(out, h1.handle); });
}
