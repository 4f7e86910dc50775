// Factory wrappers of the font engine: each reloads its table when stale, calls the proc,
// throws the proc's error and returns the new object (the caller owns its reference). When the
// table cannot be loaded (not connected) it returns 0 and calls nothing.
#pragma once

#include "engines/generated/tl_tables.h"
#include "engines/tl/tl_refresh.h"
#include "engines/tl/tl_refs.h"

// Three words that travel together through the wrappers but reach the procs as separate arguments,
// words[0] first. There are no default values, so a caller fills in all three; one left unset
// would go to the engine as it is.
struct TLRecord3 {
  int32_t words[3];
};

// Besides success a caller has two outcomes to handle: an exception when the engine reports an
// error, and a 0 result without an exception when no proc was called. Handling one does not cover
// the other.
MIVContainerHandle TLNewText(const TLObjectRef& font, const float* matrix,
                             const TLSharedBufferRef& glyphs, const TLObjectRef& encoding,
                             uint8_t flag, const float* designVector, TLWord axisCount,
                             TLWord flags, const TLSharedBufferRef& buffer1,
                             const TLSharedBufferRef& buffer2, TLWord word,
                             const TLRecord3& record);
MIVContainerHandle TLNewTextCP(const TLObjectRef& font, const float* matrix,
                               const TLSharedBufferRef& codePoints, TLWord w4,
                               const TLObjectRef& encoding, uint8_t b6, TLWord w7, TLWord w8,
                               TLWord w9, const TLRecord3& record);
MIVContainerHandle TLNewTextFontInstance(const TLObjectRef& h1, const TLObjectRef& h2,
                                         uint8_t b3, const TLObjectRef& h4,
                                         const TLObjectRef& h5, TLWord w6, const TLRecord3& r7);
// Declared as w4 then b5, although the proc takes them the other way round; call by this
// declaration, not by the proc type.
MIVContainerHandle TLNewTextFontInstanceCP(const TLObjectRef& h1, TLWord w2, TLWord w3,
                                           TLWord w4, uint8_t b5, const TLRecord3& r6);
MIVContainerHandle TLNewTextList(TLWord w1);
// Even a list with nothing in it is an object with a reference to release, so 0 means that no list
// was made.
MIVContainerHandle TLNewTextListEmpty();
MIVContainerHandle TLNewTextWithCTMList(TLWord w1, TLWord w2, TLWord w3);
MIVContainerHandle TLNewTextWithCTMListEmpty();
MIVContainerHandle TLGDICacheNewGDICache();
MIVContainerHandle TLFontDictNewFont(const TLObjectRef& h1, const TLObjectRef& h2,
                                     const TLObjectRef& h3, TLWord w4, TLWord w5);
MIVContainerHandle TLFontDictNewFauxFont(TLWord w1, TLWord w2, const TLObjectRef& h3,
                                         const TLObjectRef& h4);
MIVContainerHandle TLFontDictNewSyntheticFont(const TLObjectRef& h1, TLWord w2, TLWord w3,
                                              float f4, float f5, const TLObjectRef& h6);
MIVContainerHandle TLFontDictNewCompositeFont(const TLObjectRef& cmap,
                                              const TLObjectRef& components,
                                              const TLObjectRef& encoding, const TLObjectRef& h4);
MIVContainerHandle TLFontDictNewCopiedFont(const TLObjectRef& font, const TLObjectRef& values);
MIVContainerHandle TLCMapNewCMap(const TLObjectRef& h1, const TLObjectRef& h2);
MIVContainerHandle TLEncodingNewFromPreDefEncoding(TLWord which);
// Pass the handle member when the character map sits in a TLObjectRef. The wrapper neither adds
// nor drops a reference to it.
MIVContainerHandle TLEncodingNewFromTLCMap(MIVContainerHandle cmap);
MIVContainerHandle TLEncodingNewFromGlyphNames(TLWord w1, uint8_t b2);
// The code page has the same type as the argument of TLEncodingNewFromPreDefEncoding, so the
// compiler will not catch a value meant for the other.
MIVContainerHandle TLEncodingNewFromCodePage(TLWord codePage);
MIVContainerHandle TLEncodingNewFromcmap(TLWord w1, TLWord w2, TLWord w3, TLWord w4);
MIVContainerHandle TLEncodingNewEncodingInstance(TLWord w1, TLWord w2, TLWord w3, TLWord w4,
                                                 TLWord w5, TLWord w6, TLWord w7, TLWord w8,
                                                 TLWord w9);
MIVContainerHandle TLNewPSEmitterNewPSEmitter(const TLObjectRef& h1);
// The name is only lent: its atom is passed on, and the string stays the caller's to release.
MIVContainerHandle TLPSFontGeneratorNewPSFontGenerator(const TLObjectRef& font,
                                                       const TLObjectRef& stream, TLWord flags,
                                                       const MIVString& name, TLWord format,
                                                       TLWord w6, TLWord w7, TLWord w8,
                                                       const TLRecord3& r9);
MIVContainerHandle TLFeatureHarvestNewFeatureHarvest(const TLObjectRef& h1, TLWord w2, TLWord w3);
MIVContainerHandle TLCustomKernNewCustomKern(TLWord w1);
MIVContainerHandle TLCustomKernNewFromStream(const TLObjectRef& h1);
