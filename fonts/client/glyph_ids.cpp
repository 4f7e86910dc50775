// TLGetPreDefEncoding and TLGetGlyphIDs.
#include <cstdint>
#include <limits>

#include "engines/core/miv_memory.h"
#include "engines/generated/tl_tables.h"
#include "engines/tl/tl_factories.h"
#include "fonts/client/classic_errors.h"
#include "fonts/client/tl_classic.h"
#include "fonts/client/font_client_state.h"
#include "fonts/client/tl_holders.h"
#include "fonts/client/tl_procs_access.h"

using namespace tl_client;

namespace {

constexpr uint32_t kGlyphIDRecordBytes = 12;

}  // namespace

TLEncodingRecord* TLGetPreDefEncoding(uint32_t kind) noexcept {
  TLEncodingRecord** slot = EncodingSlot(kind);
  if (slot == nullptr) return nullptr;
  if (*slot) return *slot;
  try {
    TLHeldObject encoding(TLEncodingNewFromPreDefEncoding(kind), TLHeldObject::FromNew{});
    // Not connected, or the engine kept no reference: no record is kept for nothing.
    if (encoding.Get() == nullptr) return nullptr;
    auto* record = static_cast<TLEncodingRecord*>(MIVAllocOrThrow(sizeof(TLEncodingRecord)));
    record->encoding = nullptr;
    record->buffer = nullptr;
    record->encoding = TLAddRef(encoding.Get());
    *slot = record;
    return record;
  } catch (...) {
    return nullptr;
  }
}

uint8_t TLGetGlyphIDs(MIVContainerHandle font, const void* codes, uint32_t codeBytes,
                      const TLEncodingRecord* encodingRecord, int32_t vertical,
                      TLGlyphRecord* records, uint32_t* count) noexcept {
  // A missing count, or a missing array that is not empty, is answered like any other failure;
  // no records and a count of 0 ask for the run's glyph count.
  if (count == nullptr || (codes == nullptr && codeBytes > 0) ||
      (records == nullptr && *count > 0))
    return kTLErrOther;
  return ClassicBoundary([&]() -> uint8_t {
    TLHeldObject fontRef(font);
    TLHeldObject encoding(encodingRecord ? encodingRecord->encoding : nullptr);
    auto newInstance = RequireProc<TLFontInstanceNewFontInstanceProc>(
        gTLFontInstanceInterfaceTable, TLFontInstanceInterfaceSel::NewFontInstance);
    const float identity[6] = {1, 0, 0, 1, 0, 0};
    MIVContainerHandle made = nullptr;
    Check(newInstance(&made, fontRef.Get(), identity, vertical, encoding.Get(), nullptr, 0, 0, 15,
                      0, 0));
    TLHeldObject instance(made, TLHeldObject::FromNew{});

    auto getNum = RequireProc<TLFontInstanceGetNumGlyphIDsProc>(
        gTLFontInstanceInterfaceTable, TLFontInstanceInterfaceSel::GetNumGlyphIDs);
    uint32_t n = 0;
    Check(getNum(instance.Get(), &n, codes, codeBytes, 0));
    const uint32_t capacity = *count;
    *count = n;
    if (n > capacity) return kTLErrArrayTooSmall;
    // An empty run needs no buffer; a run whose records do not fit in a buffer size is refused
    // before anything is allocated.
    if (n == 0) return kTLNoErr;
    if (n > std::numeric_limits<uint32_t>::max() / kGlyphIDRecordBytes)
      throw KSTException("Can't get glyph ids");

    TLSharedBuffer buffer(n * kGlyphIDRecordBytes);
    auto getIDs = RequireProc<TLFontInstanceGetGlyphIDsProc>(
        gTLFontInstanceInterfaceTable, TLFontInstanceInterfaceSel::GetGlyphIDs);
    Check(getIDs(instance.Get(), codes, codeBytes, buffer.Handle(), 0));
    const auto* words = static_cast<const uint32_t*>(buffer.Memory());
    for (uint32_t i = 0; i < n; ++i) records[i].glyphID = words[i * 3];
    return kTLNoErr;
  });
}
