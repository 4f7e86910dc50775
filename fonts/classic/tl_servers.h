// The classic font interface as two reference-counted server objects with tables of virtual
// operations, for a host that holds one: the font server (80 operations) and the font-menu
// server (9). A server takes float geometry and hands the classic calls 16.16 fixed values
// (float to 16.16 truncates toward zero; operation 77 rounds half away from zero). No exception
// leaves an operation. The servers live in broker memory and hold no references: the font set
// and the temporary font list given to them must outlive them.
#pragma once

#include <cstdint>

#include "fonts/classic/tl_download_calls.h"
#include "fonts/classic/tl_instance_calls.h"
#include "fonts/client/tl_classic.h"

struct TempFontList;
struct TLFontValuesRecord;
struct TLFontStatus;

// The answer of QueryInterface: no interface is handed out.
constexpr uint32_t kZebNoInterface = 0x80000004u;
// Ends a tag list of TLNewFontFromValues.
constexpr int32_t kTLServerEndOfTags = 0x7fffffff;
constexpr int32_t kTLServerTagListWords = 32;
// The lookups a server makes for a font, in order, ended by kTLServerEndOfTags.
using FontLookupTagList = int32_t[kTLServerTagListWords];

// Operations 0 to 2 of both servers. The slots are the declaration order; no destructor takes
// one.
class IzebUnknown {
 public:
  virtual uint32_t QueryInterface(const void* identifier, void** out) = 0;
  // The new count.
  virtual uint32_t AddRef() = 0;
  // A count of 0 stays 0; a count that falls to 0 frees the object (result 0).
  virtual uint32_t Release() = 0;

 protected:
  ~IzebUnknown() = default;
};

// The reference count the servers keep.
class zeb_BaseClass {
 protected:
  uint32_t refCount_ = 1;
};

class TLServer : public IzebUnknown {
 public:
  virtual uintptr_t GetReserved() = 0;  // 3
  virtual int32_t SetFontValue(MIVContainerHandle font, const char* key, uintptr_t value) = 0;
  virtual void UndefineFontValue(MIVContainerHandle font, const char* key) = 0;
  virtual int32_t Unused6(uintptr_t, uintptr_t, uintptr_t) = 0;
  virtual bool IsFontValueDefined(MIVContainerHandle font, const char* key) = 0;
  virtual uint32_t GetValueSize(MIVContainerHandle font, const char* key) = 0;
  // Numbers of "installedmminstances", "fontbbox", "italicangle", "designaxeslimits" and
  // "defaultdesignvector" come back as floats; other keys as TLGetValue writes them.
  virtual int32_t GetValue(MIVContainerHandle font, const char* key, void* buffer,
                           uint32_t size) = 0;
  virtual MIVContainerHandle FindFont(const char* name, int32_t kind) = 0;  // 10
  // designVector: four floats; *axisCount in: their room (treated as 4 below 0 or above 4).
  virtual MIVContainerHandle FindFontSimple(const char* name, uintptr_t flags,
                                            const char** cmapName, int32_t* direction,
                                            float* designVector, int32_t* axisCount,
                                            uintptr_t unused) = 0;
  virtual MIVContainerHandle NewFontFromValues(const char* name, TLFontValuesRecord* values,
                                               TLFontStatus* status) = 0;
  virtual TLEncodingRecord* GetPreDefEncoding(uint32_t kind) = 0;
  virtual TLEncodingRecord* NewEncoding() = 0;
  virtual void DisposeEncoding(TLEncodingRecord* record) = 0;  // 15
  virtual void SetEncodingInstance(TLEncodingRecord* record, uintptr_t base, uintptr_t unused,
                                   int32_t flagA) = 0;
  virtual void SetEncodingFromcmap(TLEncodingRecord* record, uintptr_t w1, uintptr_t w2,
                                   uintptr_t w3, uintptr_t w4) = 0;
  virtual void SetEncodingFromCMap(TLEncodingRecord* record, const char* cmapName,
                                   int32_t vertical) = 0;
  virtual MIVContainerHandle NewTranslator(MIVContainerHandle font,
                                           const TLEncodingRecord* record) = 0;
  virtual void DisposeTranslator(MIVContainerHandle translator) = 0;  // 20
  virtual uint8_t TranslateEncoding(MIVContainerHandle translator, const void* source,
                                    uint32_t* sourceLength,
                                    const TLEncodingRecord* destinationRecord, void* destination,
                                    uint32_t* capacity, uint32_t* length, uint32_t flags) = 0;
  virtual uint8_t GetGlyphIDs(MIVContainerHandle font, const void* codes, uint32_t codeBytes,
                              const TLEncodingRecord* encoding, int32_t vertical,
                              TLGlyphRecord* records, uint32_t* count) = 0;
  // matrix: 2x2 floats or null; pen: two floats. On success the pen and the records' x and y
  // come back as floats (stored in the records' words); on failure they stay as they were
  // given to the call (records' positions in 16.16).
  virtual uint8_t GetGlyphLocations(MIVContainerHandle font, TLGlyphRecord* records,
                                    int32_t count, const float* matrix,
                                    const float* designVector, float* pen, int32_t vertical) = 0;
  virtual uint8_t Unused24(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                           uintptr_t, uintptr_t, uintptr_t, uintptr_t) = 0;
  virtual void Unused25(uintptr_t) = 0;  // 25
  virtual MIVContainerHandle CreateFontInstance(MIVContainerHandle font, const float* matrix,
                                                const float* designVector,
                                                const TLEncodingRecord* encoding,
                                                int32_t vertical) = 0;
  virtual void DisposeFontInstance(MIVContainerHandle instance) = 0;
  virtual uint32_t GetInstanceGlyphID(MIVContainerHandle instance, uintptr_t a, uintptr_t c,
                                      int32_t* out) = 0;
  // Each output null or a float place; box: four floats.
  virtual void GetGlyphMetrics(MIVContainerHandle instance, uint32_t glyph, float* advanceX,
                               float* advanceY, float* box, float* extra1, float* extra2) = 0;
  virtual bool HasKerning(MIVContainerHandle instance) = 0;  // 30
  virtual int32_t GetKernPair(MIVContainerHandle instance, const uint32_t* glyphs, int32_t count,
                              float* x, float* y) = 0;
  // The records' x and y are floats before and after the call.
  virtual TLOutlineIter* NewOutlineIterSimple(MIVContainerHandle font, const float* matrix,
                                              const float* designVector, TLGlyphRecord* records,
                                              int32_t count, int32_t flag) = 0;
  virtual void FreeOutlineIter(TLOutlineIter* iter) = 0;
  // points: six floats, zero where the step has fewer points.
  virtual int8_t OutlineIterNext(TLOutlineIter* iter, float* points) = 0;
  virtual int32_t Unused35(uintptr_t, uintptr_t, uintptr_t) = 0;  // 35
  virtual int32_t GetFontStatus(MIVContainerHandle font) = 0;
  virtual MIVContainerHandle GetShadowFont(MIVContainerHandle font) = 0;
  virtual int32_t Unused38() = 0;
  virtual MIVContainerHandle FindFontInNewSet(const char* name) = 0;
  virtual void Unused40(uintptr_t, uintptr_t) = 0;  // 40
  virtual int32_t Unused41(uintptr_t) = 0;
  virtual void Unused42(uintptr_t, uintptr_t) = 0;
  virtual int32_t Unused43(uintptr_t) = 0;
  virtual MIVContainerHandle AddTempFontFromStream(TLClientStream* stream, uintptr_t flags) = 0;
  virtual MIVContainerHandle AddTempFontFromStreamWithBase(TLClientStream* stream,
                                                           MIVContainerHandle baseFont,
                                                           uintptr_t flags) = 0;  // 45
  virtual int32_t IsCMapAvailable(const char* cmapName) = 0;
  virtual int32_t StreamFont(MIVContainerHandle font, uint32_t flags, TLClientStream* stream) = 0;
  virtual int32_t StreamCMap(const char* cmapName, TLClientStream* stream) = 0;
  virtual int32_t Unused49(uintptr_t, uintptr_t) = 0;
  // matrices: count pointers to six-float matrices (null entries stay null); at most 16.
  virtual MIVContainerHandle NewCompositeFontFromNames(const char* cmapName,
                                                       const char* const* names,
                                                       const float* const* matrices,
                                                       const TLEncodingRecord* const* encodings,
                                                       int32_t count) = 0;  // 50
  virtual int32_t Unused51(uintptr_t, uintptr_t, uintptr_t) = 0;
  // The records' x and y are floats before and after the call.
  virtual int32_t OTFeature(MIVContainerHandle instance, TLGlyphRecord* records, uint32_t* count,
                            uint32_t* capacity, const float* designVector,
                            const TLFeatureRequest* request) = 0;
  virtual int32_t OTAvailableFeatures(MIVContainerHandle font, uint32_t tag, uint32_t* array,
                                      int32_t* count) = 0;
  virtual int32_t OTNumberOfAlternates(MIVContainerHandle font, TLGlyphRecord* records,
                                       const int32_t* count, int32_t* alternates,
                                       uint32_t tag) = 0;
  virtual void FindScript(const char* name, uintptr_t word, int32_t* script,
                          const char** cmapName) = 0;  // 55
  virtual void Unused56(uintptr_t, uintptr_t, uintptr_t, uintptr_t) = 0;
  virtual uint32_t QueryEngine() = 0;
  virtual void SetEncodingCodePage(TLEncodingRecord* record, int32_t codePage) = 0;
  virtual int32_t StreamProcSet(const char* name, int16_t mode, uintptr_t word,
                                TLClientStream* stream) = 0;
  virtual PSDownloadRecord* NewPSDownload(MIVContainerHandle font,
                                          const PSDownloadOptions* options,
                                          TLClientStream* stream) = 0;  // 60
  virtual int32_t DownloadGlyphs(PSDownloadRecord* record, int16_t count, const uint32_t* glyphs,
                                 uintptr_t word, const uint16_t* codes, uintptr_t last) = 0;
  virtual int32_t ClearDownloadedGlyphs(PSDownloadRecord* record) = 0;
  virtual void DisposePSDownload(PSDownloadRecord* record) = 0;
  virtual uint8_t GetPSNameFromMenuName(const char* menuName, const int32_t* nameLength,
                                        const int32_t* style, char* output, int32_t* length,
                                        uintptr_t platform, uintptr_t unused,
                                        uintptr_t last) = 0;
  virtual uint8_t TranslateGlyphID(MIVContainerHandle translator, uintptr_t glyph,
                                   uint8_t* buffer, uint32_t* length,
                                   uint32_t flags) = 0;  // 65
  virtual void AddCurrentDirectory(uintptr_t kind, uintptr_t unused) = 0;
  // list: a pointer to a tag list (copied, at most 32 words up to its end marker) or null
  // (the default list); the new handle.
  virtual const int32_t* const* SetTagList(const int32_t* const* list) = 0;
  virtual const int32_t* const* GetTagList() = 0;
  virtual uint8_t GetPlatformMenuName(MIVContainerHandle font, char* buffer, int32_t* size,
                                      uintptr_t w1, uintptr_t w2, uintptr_t unused) = 0;
  virtual void GetEncodingGlyphNameInfo(TLEncodingRecord* record, const char* const** table,
                                        int32_t* word, int32_t* flag,
                                        uintptr_t unused) = 0;  // 70
  virtual void GetEncodingSFNTIDs(const TLEncodingRecord* record, int32_t* w1, int32_t* w2,
                                  int32_t* w3, int32_t* w4) = 0;
  virtual void GetEncodingCodePage(const TLEncodingRecord* record, int32_t* codePage) = 0;
  virtual void GetEncodingCMapInfo(const TLEncodingRecord* record, const char** cmapName,
                                   int32_t* flag, uintptr_t unused) = 0;
  // The records' x and y are floats before and after the call.
  virtual int32_t NewCreateOutlineIter(MIVContainerHandle font, TLOutlineIter** iter,
                                       const float* matrix, const float* designVector,
                                       TLGlyphRecord* records, const int32_t* count,
                                       uint32_t flags) = 0;
  virtual MIVContainerHandle ReplaceFontWithCopy(MIVContainerHandle font,
                                                 const MIVContainerHandle* values) = 0;  // 75
  virtual MIVContainerHandle AddFontCopy(MIVContainerHandle font) = 0;
  // The records' x and y are floats before and after the call.
  virtual int32_t OTGlyphAccess(MIVContainerHandle font, TLGlyphRecord* records, int32_t count,
                                const TLGlyphAccessRequest* request) = 0;
  virtual void AddFont(MIVContainerHandle font) = 0;
  virtual void RemoveFont(MIVContainerHandle font) = 0;  // 79

 protected:
  ~TLServer() = default;
};

class TLUIServer : public IzebUnknown {
 public:
  virtual int32_t GetNumFamilies(const char* groupingKey) = 0;  // 3
  virtual MIVContainerHandle GetNthFamilyName(const char* groupingKey, int32_t index,
                                              const char** name) = 0;
  virtual MIVContainerHandle GetFamilyIndex(const char* groupingKey, const char* name,
                                            int32_t* index) = 0;
  virtual int32_t GetNumFontsInFamily(MIVContainerHandle family) = 0;
  virtual MIVContainerHandle GetNthFontInFamily(MIVContainerHandle family, int32_t index) = 0;
  virtual int32_t SyncFontSet(uintptr_t unused, uint32_t flag) = 0;  // 8

 protected:
  ~TLUIServer() = default;
};

// A font server over fontSet (no reference taken) with count 1; tagList: a tag list to copy
// or null; tempFonts: the caller's list for the temporary-font operations, or null. 0 when
// there is no memory.
TLServer* NewTLServer(MIVContainerHandle fontSet, const int32_t* const* tagList,
                      TempFontList* tempFonts) noexcept;
TLUIServer* NewTLUIServer(MIVContainerHandle fontSet) noexcept;
