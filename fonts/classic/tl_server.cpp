// The font server: the classic calls behind 80 virtual operations, with float geometry.
#include <cstring>
#include <new>

#include "engines/core/miv_memory.h"
#include "engines/generated/tl_tables.h"
#include "fonts/classic/classic_barrier.h"
#include "fonts/classic/engine_module.h"
#include "fonts/classic/text_runs.h"
#include "fonts/classic/tl_classic_calls.h"
#include "fonts/classic/tl_font_calls.h"
#include "fonts/classic/tl_instance_support.h"
#include "fonts/classic/tl_server_conversions.h"
#include "fonts/classic/tl_servers.h"
#include "fonts/classic/zeb_server_base.h"
#include "fonts/client/tl_procs_access.h"

namespace tl_classic::server {

int32_t FontAxisCount(MIVContainerHandle font) {
  int64_t axes = 0;  // room for a word of either size
  if (!TLGetValue(font, "numdesignaxes", &axes, sizeof axes)) return 0;
  return static_cast<int32_t>(axes);
}

FixedDesignVector::FixedDesignVector(MIVContainerHandle font, const float* values) {
  if (values == nullptr) return;
  const int32_t axes = FontAxisCount(font);
  if (axes < 0 || axes > kMaxAxes) {
    refused = true;
    return;
  }
  for (int32_t i = 0; i < axes; ++i) words[i] = ToFixed(values[i]);
  if (axes > 0) pointer = words;
}

namespace {

// The value conversions of GetValue: how many 16.16 words after how many leading words.
bool ValueWords(MIVContainerHandle font, const char* key, const void* buffer, uint32_t size,
                uint32_t* skip, uint32_t* count) {
  *skip = 0;
  if (std::strcmp(key, "fontbbox") == 0) {
    *count = 4;
  } else if (std::strcmp(key, "italicangle") == 0) {
    *count = 1;
  } else if (std::strcmp(key, "designaxeslimits") == 0) {
    *count = 2 * static_cast<uint32_t>(FontAxisCount(font) < 0 ? 0 : FontAxisCount(font));
  } else if (std::strcmp(key, "defaultdesignvector") == 0) {
    *count = static_cast<uint32_t>(FontAxisCount(font) < 0 ? 0 : FontAxisCount(font));
  } else if (std::strcmp(key, "installedmminstances") == 0) {
    if (size < 4) return false;
    int32_t n = 0;
    std::memcpy(&n, buffer, 4);
    *skip = 1;
    *count = n < 0 ? 0 : static_cast<uint32_t>(n);
  } else {
    return false;
  }
  return true;
}

class TLServer_API final : public ZebServerBase<TLServer, TLServer_API> {
 public:
  TLServer_API(MIVContainerHandle fontSet, const int32_t* const* tagList,
               TempFontList* tempFonts) noexcept
      : fontSet_(fontSet), tempFonts_(tempFonts) {
    inlineList_[0] = kTLServerEndOfTags;
    if (tagList) CopyTagList(tagList);
  }

  uintptr_t GetReserved() override { return reserved_; }
  int32_t SetFontValue(MIVContainerHandle font, const char* key, uintptr_t value) override {
    return TLSetFontValue(font, key, value);
  }
  void UndefineFontValue(MIVContainerHandle font, const char* key) override {
    TLUndefineFontValue(font, key);
  }
  int32_t Unused6(uintptr_t, uintptr_t, uintptr_t) override { return 0; }
  bool IsFontValueDefined(MIVContainerHandle font, const char* key) override {
    return TLIsFontValueDefined(font, key);
  }
  uint32_t GetValueSize(MIVContainerHandle font, const char* key) override {
    return TLGetValueSize(font, key);
  }
  int32_t GetValue(MIVContainerHandle font, const char* key, void* buffer,
                   uint32_t size) override {
    const int32_t result = TLGetValue(font, key, buffer, size);
    if (result == 0 || key == nullptr || buffer == nullptr) return result;
    GuardedCall([&] {
      TLFontDictRef held(font);  // kept while the conversion asks the font again
      uint32_t skip = 0, count = 0;
      if (!ValueWords(held.Get(), key, buffer, size, &skip, &count)) return;
      // Only words inside the caller's buffer are converted.
      auto* words = static_cast<uint8_t*>(buffer);
      for (uint32_t i = skip; i < skip + count && (i + 1) * 4u <= size; ++i) {
        int32_t w;
        std::memcpy(&w, words + 4 * i, 4);
        const float f = ToFloat(w);
        std::memcpy(words + 4 * i, &f, 4);
      }
    });
    return result;
  }
  MIVContainerHandle FindFont(const char* name, int32_t kind) override {
    return TLFindFont(fontSet_, name, kind);
  }
  MIVContainerHandle FindFontSimple(const char* name, uintptr_t flags, const char** cmapName,
                                    int32_t* direction, float* designVector, int32_t* axisCount,
                                    uintptr_t) override {
    if (axisCount && (*axisCount < 0 || *axisCount > kMaxAxes)) *axisCount = kMaxAxes;
    int32_t fixed[kMaxAxes] = {};
    MIVContainerHandle font = TLFindFontSimple(fontSet_, name, flags, cmapName, direction,
                                               designVector ? fixed : nullptr, axisCount);
    if (font && designVector && axisCount) {
      const int32_t n = *axisCount < 0 ? 0 : (*axisCount > kMaxAxes ? kMaxAxes : *axisCount);
      for (int32_t i = 0; i < n; ++i) designVector[i] = ToFloat(fixed[i]);
    }
    return font;
  }
  MIVContainerHandle NewFontFromValues(const char* name, TLFontValuesRecord* values,
                                       TLFontStatus* status) override {
    return TLNewFontFromValues(fontSet_, name, tagHandle_, values, status);
  }
  TLEncodingRecord* GetPreDefEncoding(uint32_t kind) override { return TLGetPreDefEncoding(kind); }
  TLEncodingRecord* NewEncoding() override { return TLNewEncoding(); }
  void DisposeEncoding(TLEncodingRecord* record) override { TLDisposeEncoding(record); }
  void SetEncodingInstance(TLEncodingRecord* record, uintptr_t base, uintptr_t unused,
                           int32_t flagA) override {
    TLSetEncodingInstance(record, base, unused, flagA);
  }
  void SetEncodingFromcmap(TLEncodingRecord* record, uintptr_t w1, uintptr_t w2, uintptr_t w3,
                           uintptr_t w4) override {
    TLSetEncodingFromcmap(record, w1, w2, w3, w4);
  }
  void SetEncodingFromCMap(TLEncodingRecord* record, const char* cmapName,
                           int32_t vertical) override {
    TLSetEncodingFromCMap(record, cmapName, vertical);
  }
  MIVContainerHandle NewTranslator(MIVContainerHandle font,
                                   const TLEncodingRecord* record) override {
    return TLNewTranslator(font, record);
  }
  void DisposeTranslator(MIVContainerHandle translator) override {
    TLDisposeTranslator(translator);
  }
  uint8_t TranslateEncoding(MIVContainerHandle translator, const void* source,
                            uint32_t* sourceLength, const TLEncodingRecord* destinationRecord,
                            void* destination, uint32_t* capacity, uint32_t* length,
                            uint32_t flags) override {
    return TLTranslateEncoding(translator, source, sourceLength, destinationRecord, destination,
                               capacity, length, flags);
  }
  uint8_t GetGlyphIDs(MIVContainerHandle font, const void* codes, uint32_t codeBytes,
                      const TLEncodingRecord* encoding, int32_t vertical, TLGlyphRecord* records,
                      uint32_t* count) override {
    return TLGetGlyphIDs(font, codes, codeBytes, encoding, vertical, records, count);
  }
  uint8_t GetGlyphLocations(MIVContainerHandle font, TLGlyphRecord* records, int32_t count,
                            const float* matrix, const float* designVector, float* pen,
                            int32_t vertical) override {
    return GuardedCall<uint8_t>(kTLErrOther, [&]() -> uint8_t {
      FixedMatrix4 m(matrix);
      FixedDesignVector design(font, designVector);
      if (design.refused) return kTLErrOther;
      int32_t fixedPen[2] = {pen ? ToFixed(pen[0]) : 0, pen ? ToFixed(pen[1]) : 0};
      const uint8_t result = TLGetGlyphLocations(font, records, count, m.pointer, design.pointer,
                                                 pen ? fixedPen : nullptr, vertical);
      if (result != kTLNoErr) return result;
      if (pen) {
        pen[0] = ToFloat(fixedPen[0]);
        pen[1] = ToFloat(fixedPen[1]);
      }
      RecordsToFloat(records, count);
      return result;
    });
  }
  uint8_t Unused24(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                   uintptr_t, uintptr_t, uintptr_t) override {
    return kTLErrEngineID2;
  }
  void Unused25(uintptr_t) override {}
  MIVContainerHandle CreateFontInstance(MIVContainerHandle font, const float* matrix,
                                        const float* designVector,
                                        const TLEncodingRecord* encoding,
                                        int32_t vertical) override {
    return GuardedCall<MIVContainerHandle>(nullptr, [&]() -> MIVContainerHandle {
      FixedMatrix4 m(matrix);
      FixedDesignVector design(font, designVector);
      if (design.refused) return nullptr;
      return TLCreateFontInstance(font, m.pointer, design.pointer, encoding, vertical);
    });
  }
  void DisposeFontInstance(MIVContainerHandle instance) override {
    TLDisposeFontInstance(instance);
  }
  uint32_t GetInstanceGlyphID(MIVContainerHandle instance, uintptr_t a, uintptr_t c,
                              int32_t* out) override {
    return TLGetInstanceGlyphID(instance, a, c, out);
  }
  void GetGlyphMetrics(MIVContainerHandle instance, uint32_t glyph, float* advanceX,
                       float* advanceY, float* box, float* extra1, float* extra2) override {
    int32_t ax = 0, ay = 0, b[4] = {0, 0, 0, 0}, e1 = 0, e2 = 0;
    TLGetGlyphMetrics(instance, glyph, advanceX ? &ax : nullptr, advanceY ? &ay : nullptr,
                      box ? b : nullptr, extra1 ? &e1 : nullptr, extra2 ? &e2 : nullptr);
    if (advanceX) *advanceX = ToFloat(ax);
    if (advanceY) *advanceY = ToFloat(ay);
    if (box)
      for (int i = 0; i < 4; ++i) box[i] = ToFloat(b[i]);
    if (extra1) *extra1 = ToFloat(e1);
    if (extra2) *extra2 = ToFloat(e2);
  }
  bool HasKerning(MIVContainerHandle instance) override { return TLHasKerning(instance); }
  int32_t GetKernPair(MIVContainerHandle instance, const uint32_t* glyphs, int32_t count,
                      float* x, float* y) override {
    int32_t fx = 0, fy = 0;
    const int32_t result = TLGetKernPair(instance, glyphs, count > 5 ? 5 : count, &fx, &fy);
    if (result >= 1) {
      if (x) *x = ToFloat(fx);
      if (y) *y = ToFloat(fy);
    }
    return result;
  }
  TLOutlineIter* NewOutlineIterSimple(MIVContainerHandle font, const float* matrix,
                                      const float* designVector, TLGlyphRecord* records,
                                      int32_t count, int32_t flag) override {
    return GuardedCall<TLOutlineIter*>(nullptr, [&]() -> TLOutlineIter* {
      FixedMatrix4 m(matrix);
      FixedDesignVector design(font, designVector);
      if (design.refused) return nullptr;
      RecordsToFixed(records, count);
      TLOutlineIter* iter =
          TLNewOutlineIterSimple(font, m.pointer, design.pointer, records, count, flag);
      RecordsToFloat(records, count);
      return iter;
    });
  }
  void FreeOutlineIter(TLOutlineIter* iter) override { TLFreeOutlineIter(iter); }
  int8_t OutlineIterNext(TLOutlineIter* iter, float* points) override {
    int32_t p[6] = {0, 0, 0, 0, 0, 0};
    const int8_t step = TLOutlineIterNext(iter, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5]);
    if (points)
      for (int i = 0; i < 6; ++i) points[i] = ToFloat(p[i]);
    return step;
  }
  int32_t Unused35(uintptr_t, uintptr_t, uintptr_t) override { return 0; }
  int32_t GetFontStatus(MIVContainerHandle font) override { return TLGetFontStatus(font); }
  MIVContainerHandle GetShadowFont(MIVContainerHandle font) override {
    return TLGetShadowFont(font);
  }
  int32_t Unused38() override { return 0; }
  MIVContainerHandle FindFontInNewSet(const char* name) override {
    return TLFindFontInNewSet(name);
  }
  void Unused40(uintptr_t, uintptr_t) override {}
  int32_t Unused41(uintptr_t) override { return 0; }
  void Unused42(uintptr_t, uintptr_t) override {}
  int32_t Unused43(uintptr_t) override { return 0; }
  MIVContainerHandle AddTempFontFromStream(TLClientStream* stream, uintptr_t flags) override {
    if (tempFonts_ == nullptr) return nullptr;
    return TLAddTempFontFromStream(fontSet_, stream, flags, tempFonts_);
  }
  MIVContainerHandle AddTempFontFromStreamWithBase(TLClientStream* stream,
                                                   MIVContainerHandle baseFont,
                                                   uintptr_t flags) override {
    if (tempFonts_ == nullptr) return nullptr;
    return TLAddTempFontFromStreamWithBase(fontSet_, stream, baseFont, flags, tempFonts_);
  }
  int32_t IsCMapAvailable(const char* cmapName) override {
    return TLIsCMapAvailable(fontSet_, cmapName);
  }
  int32_t StreamFont(MIVContainerHandle font, uint32_t flags, TLClientStream* stream) override {
    return TLStreamFont(font, flags, stream);
  }
  int32_t StreamCMap(const char* cmapName, TLClientStream* stream) override {
    return TLStreamCMap(cmapName, stream);
  }
  int32_t Unused49(uintptr_t, uintptr_t) override { return 0; }
  MIVContainerHandle NewCompositeFontFromNames(const char* cmapName, const char* const* names,
                                               const float* const* matrices,
                                               const TLEncodingRecord* const* encodings,
                                               int32_t count) override {
    constexpr int32_t kMaxComponents = 16;
    if (count > kMaxComponents) return nullptr;
    int32_t words[kMaxComponents][6];
    const int32_t* pointers[kMaxComponents] = {};
    for (int32_t i = 0; matrices && i < count; ++i) {
      if (matrices[i] == nullptr) continue;
      for (int k = 0; k < 6; ++k) words[i][k] = ToFixed(matrices[i][k]);
      pointers[i] = words[i];
    }
    return TLNewCompositeFontFromNames(fontSet_, cmapName, names, matrices ? pointers : nullptr,
                                       encodings, count);
  }
  int32_t Unused51(uintptr_t, uintptr_t, uintptr_t) override { return 0; }
  int32_t OTFeature(MIVContainerHandle instance, TLGlyphRecord* records, uint32_t* count,
                    uint32_t* capacity, const float* designVector,
                    const TLFeatureRequest* request) override {
    return GuardedCall<int32_t>(kTLErrOther, [&]() -> int32_t {
      TLFontDictRef font;
      if (designVector && instance) {
        // An engine error reading the instance's font ends the operation as a classic code.
        try {
          font = TLFontInstanceRef(instance).GetFont();
        } catch (const MIV_T_NMT::CMIVError& e) {
          return ClassicErrorFromException(e);
        }
      }
      FixedDesignVector converted(font.Get(), font ? designVector : nullptr);
      if (converted.refused) return kTLErrOther;
      const int32_t* design = converted.pointer;
      const uint32_t before = count ? *count : 0;
      RecordsToFixed(records, before);
      const int32_t result = TLOTFeature(instance, records, count, capacity,
                                         reinterpret_cast<uintptr_t>(design), request);
      RecordsToFloat(records, count ? *count : 0);
      return result;
    });
  }
  int32_t OTAvailableFeatures(MIVContainerHandle font, uint32_t tag, uint32_t* array,
                              int32_t* count) override {
    return TLOTAvailableFeatures(font, tag, array, count);
  }
  int32_t OTNumberOfAlternates(MIVContainerHandle font, TLGlyphRecord* records,
                               const int32_t* count, int32_t* alternates,
                               uint32_t tag) override {
    const int32_t n = count ? *count : 0;
    RecordsToFixed(records, n);
    const int32_t result = TLOTNumberOfAlternates(font, records, count, alternates, tag);
    RecordsToFloat(records, n);
    return result;
  }
  void FindScript(const char* name, uintptr_t word, int32_t* script,
                  const char** cmapName) override {
    TLFindScript(fontSet_, name, word, script, cmapName);
  }
  void Unused56(uintptr_t, uintptr_t, uintptr_t, uintptr_t) override {}
  uint32_t QueryEngine() override { return CallEngineOrdinal2(); }
  void SetEncodingCodePage(TLEncodingRecord* record, int32_t codePage) override {
    TLSetEncodingCodePage(record, codePage);
  }
  int32_t StreamProcSet(const char* name, int16_t mode, uintptr_t word,
                        TLClientStream* stream) override {
    return TLStreamProcSet(name, mode, word, stream);
  }
  PSDownloadRecord* NewPSDownload(MIVContainerHandle font, const PSDownloadOptions* options,
                                  TLClientStream* stream) override {
    return TLNewPSDownload(font, options, stream);
  }
  int32_t DownloadGlyphs(PSDownloadRecord* record, int16_t count, const uint32_t* glyphs,
                         uintptr_t word, const uint16_t* codes, uintptr_t last) override {
    return TLDownloadGlyphs(record, count, glyphs, word, codes, last);
  }
  int32_t ClearDownloadedGlyphs(PSDownloadRecord* record) override {
    return TLClearDownloadedGlyphs(record);
  }
  void DisposePSDownload(PSDownloadRecord* record) override { TLDisposePSDownload(record); }
  uint8_t GetPSNameFromMenuName(const char* menuName, const int32_t* nameLength,
                                const int32_t* style, char* output, int32_t* length,
                                uintptr_t platform, uintptr_t unused, uintptr_t last) override {
    return TLGetPSNameFromMenuName(fontSet_, menuName, nameLength, style, output, length,
                                   platform, unused, last);
  }
  uint8_t TranslateGlyphID(MIVContainerHandle translator, uintptr_t glyph, uint8_t* buffer,
                           uint32_t* length, uint32_t flags) override {
    return TLTranslateGlyphID(translator, glyph, buffer, length, flags);
  }
  void AddCurrentDirectory(uintptr_t kind, uintptr_t) override {
    TLAddCurrentDirectory(fontSet_, kind);
  }
  const int32_t* const* SetTagList(const int32_t* const* list) override {
    inlineList_[0] = kTLServerEndOfTags;
    if (list == nullptr) {
      tagHandle_ = nullptr;
      return nullptr;
    }
    CopyTagList(list);
    return tagHandle_;
  }
  const int32_t* const* GetTagList() override { return tagHandle_; }
  uint8_t GetPlatformMenuName(MIVContainerHandle font, char* buffer, int32_t* size, uintptr_t w1,
                              uintptr_t w2, uintptr_t) override {
    return TLGetPlatformMenuName(font, buffer, size, w1, w2);
  }
  void GetEncodingGlyphNameInfo(TLEncodingRecord* record, const char* const** table,
                                int32_t* word, int32_t* flag, uintptr_t) override {
    TLGetEncodingGlyphNameInfo(record, table, word, flag);
  }
  void GetEncodingSFNTIDs(const TLEncodingRecord* record, int32_t* w1, int32_t* w2, int32_t* w3,
                          int32_t* w4) override {
    TLGetEncodingSFNTIDs(record, w1, w2, w3, w4);
  }
  void GetEncodingCodePage(const TLEncodingRecord* record, int32_t* codePage) override {
    TLGetEncodingCodePage(record, codePage);
  }
  void GetEncodingCMapInfo(const TLEncodingRecord* record, const char** cmapName, int32_t* flag,
                           uintptr_t) override {
    TLGetEncodingCMapInfo(record, cmapName, flag);
  }
  int32_t NewCreateOutlineIter(MIVContainerHandle font, TLOutlineIter** iter,
                               const float* matrix, const float* designVector,
                               TLGlyphRecord* records, const int32_t* count,
                               uint32_t flags) override {
    return GuardedCall<int32_t>(kTLErrOther, [&]() -> int32_t {
      FixedMatrix4 m(matrix);
      FixedDesignVector design(font, designVector);
      if (design.refused) return kTLErrOther;
      const int32_t n = count ? *count : 0;
      RecordsToFixed(records, n);
      const int32_t result =
          TLNewCreateOutlineIter(font, iter, m.pointer, design.pointer, records, count, flags);
      RecordsToFloat(records, n);
      return result;
    });
  }
  MIVContainerHandle ReplaceFontWithCopy(MIVContainerHandle font,
                                         const MIVContainerHandle* values) override {
    return TLReplaceFontWithCopy(fontSet_, font, values);
  }
  MIVContainerHandle AddFontCopy(MIVContainerHandle font) override {
    return TLAddFontCopy(fontSet_, font);
  }
  int32_t OTGlyphAccess(MIVContainerHandle font, TLGlyphRecord* records, int32_t count,
                        const TLGlyphAccessRequest* request) override {
    RecordsToFixed(records, count, true);
    const int32_t result = TLOTGlyphAccess(font, records, count, request);
    RecordsToFloat(records, count);
    return result;
  }
  void AddFont(MIVContainerHandle font) override {
    // An engine error here would otherwise leave the operation as an exception.
    GuardedCall([&] {
      auto p = tl_client::RequireProc<TLFontSetAddFontProc>(gTLFontSetInterfaceTable,
                                                            TLFontSetInterfaceSel::AddFont);
      tl_client::Check(p(fontSet_, font, 1));
    });
  }
  void RemoveFont(MIVContainerHandle font) override {
    GuardedCall([&] {
      auto p = tl_client::RequireProc<TLFontSetObjProc>(gTLFontSetInterfaceTable,
                                                        TLFontSetInterfaceSel::RemoveFont);
      tl_client::Check(p(fontSet_, font));
    });
  }

 private:
  void CopyTagList(const int32_t* const* list) {
    const int32_t* source = *list;
    inlineList_[0] = kTLServerEndOfTags;
    for (int32_t i = 0; source && i < kTLServerTagListWords; ++i) {
      inlineList_[i] = source[i];
      if (source[i] == kTLServerEndOfTags) break;
    }
    tagHandle_ = &tagListPointer_;
  }

  MIVContainerHandle fontSet_;
  const int32_t* const* tagHandle_ = nullptr;
  uintptr_t reserved_ = 0;
  TempFontList* tempFonts_;
  const int32_t* tagListPointer_ = inlineList_;
  FontLookupTagList inlineList_;
};

}  // namespace
}  // namespace tl_classic::server

TLServer* NewTLServer(MIVContainerHandle fontSet, const int32_t* const* tagList,
                      TempFontList* tempFonts) noexcept {
  return tl_classic::GuardedCall<TLServer*>(nullptr, [&]() -> TLServer* {
    return new tl_classic::server::TLServer_API(fontSet, tagList, tempFonts);
  });
}
