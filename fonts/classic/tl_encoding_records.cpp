// Encoding records from cmap subtables, CMaps and encoding instances, and what they carry.
#include <cstring>

#include "engines/core/miv_memory.h"
#include "engines/tl/tl_factories.h"
#include "fonts/classic/cache_maps.h"
#include "fonts/classic/classic_barrier.h"
#include "fonts/classic/tl_classic_calls.h"
#include "fonts/classic/tl_object_ref.h"

namespace tl_classic {
namespace {

// Reads and changes the encoding held in a record. An engine encoding is not edited in place: a
// setter takes what it wants to keep from the current one (CMap, glyph names, four SFNT words),
// builds a new encoding with its own part changed, and puts that into the record. The record's
// buffer holds a table of glyph name pointers that setters and getters share through
// FillEncodingGlyphNames. Setters skip null and predefined records, and the getters write nothing
// when there is no encoding. The functions at global scope only forward to those in the calls
// namespace.
constexpr int kGlyphNameCodes = 256;

// The int overload keeps the sign, so -1 becomes a word with all bits set; the bool overload
// yields exactly 1 or 0.
TLWord W(int32_t v) { return static_cast<TLWord>(static_cast<intptr_t>(v)); }
TLWord W(bool v) { return v ? 1 : 0; }

// Holds a reference of its own, so the old encoding and the parts read from it stay alive while
// Replace swaps the record's handle.
TLEncodingRef CurrentEncoding(const TLEncodingRecord& record) {
  return AdoptAs<TLEncodingRef>(record.CopyHandle());
}

// A record with no encoding passes, because IsPreDefinedEncodingRecord is false for it. That is
// how a record straight from TLNewEncoding gets its first encoding.
bool Changeable(const TLEncodingRecord* record) {
  return record != nullptr && !IsPreDefinedEncodingRecord(record);
}

// The record takes the new encoding (a null one leaves it with none).
void Replace(TLEncodingRecord& record, TLEncodingRef&& next) {
  // SetHandle adds the record's own reference; the one in next is still dropped when the caller's
  // variable goes out of scope.
  record.SetHandle(next.Get());
}

}  // namespace

// Allocates the table once and overwrites it in place on later calls, so a pointer already handed
// out shows the new names. An encoding without names leaves the buffer as it was, which means a
// non-null buffer does not prove that the current encoding has names.
void FillEncodingGlyphNames(TLEncodingRecord& record) {
  if (record.encoding == nullptr) return;
  TLEncodingRef encoding(record.encoding);
  // The name of code 0 decides for the whole table: if it is empty, the encoding counts as having
  // no glyph names.
  if (encoding.GetNthName(0).Empty()) return;
  if (record.buffer == nullptr) {
    record.buffer = MIVAllocOrThrow(kGlyphNameCodes * sizeof(const char*));
    // Cleared first, so that a failure partway through the loop leaves null entries and not random
    // pointers in a buffer the record already owns.
    std::memset(record.buffer, 0, kGlyphNameCodes * sizeof(const char*));
  }
  auto* names = static_cast<const char**>(record.buffer);
  for (int code = 0; code < kGlyphNameCodes; ++code)
    names[code] = InternString(encoding.GetNthName(code));
}

}  // namespace tl_classic

namespace tl_classic::calls {

// Sets the four SFNT words and carries over the CMap and glyph names of the current encoding.
// Without a current encoding there is nothing to carry over, so the new one is built from the four
// words alone.
void TLSetEncodingFromcmap(TLEncodingRecord* record, uintptr_t w1, uintptr_t w2, uintptr_t w3,
                           uintptr_t w4) noexcept {
  GuardedCall([&] {
    if (!Changeable(record)) return;
    TLEncodingRef current = CurrentEncoding(*record);
    TLEncodingRef next;
    if (!current) {
      next = TLEncodingRef(TLEncodingNewFromcmap(w1, w2, w3, w4), true);
    } else {
      TLCMapRef cmap = current.GetCMap();
      // Without a CMap the flag is 0, whatever the current encoding says about using one.
      const bool useCMap = cmap && current.UseCMapWithTrueType();
      bool useNames = false;
      if (!current.GetNthName(0).Empty()) {
        // Has to run before the new encoding is built, since record->buffer is passed to it as the
        // name table.
        FillEncodingGlyphNames(*record);
        useNames = current.UseGlyphNamesWithTrueType();
      }
      next = TLEncodingRef(
          TLEncodingNewEncodingInstance(reinterpret_cast<TLWord>(cmap.Get()), W(useCMap),
                                        reinterpret_cast<TLWord>(record->buffer), W(useNames),
                                        w1, w2, w3, w4, 0),
          true);
    }
    // Comes last, so a failure while building leaves the record with its old encoding.
    Replace(*record, std::move(next));
  });
}

// Changes the CMap and keeps names and SFNT words. The vertical argument goes into the slot that
// TLSetEncodingFromcmap fills from UseCMapWithTrueType, and TLGetEncodingCMapInfo reads that
// setting back as its flag. If no CMap is found, cmapWord is 0 and the record still gets a new
// encoding.
void TLSetEncodingFromCMap(TLEncodingRecord* record, const char* cmapName,
                           int32_t vertical) noexcept {
  GuardedCall([&] {
    if (!Changeable(record)) return;
    TLFontSetRef set = TLFontSetRef::New(1);
    TLCMapRef cmap = set.FindCMap(cmapName);
    TLEncodingRef current = CurrentEncoding(*record);
    const TLWord cmapWord = reinterpret_cast<TLWord>(cmap.Get());
    TLEncodingRef next;
    if (!current) {
      // An empty record starts with the SFNT words 1, 0, 0, 0, the same start that
      // TLSetEncodingInstanceV2 uses.
      next = TLEncodingRef(
          TLEncodingNewEncodingInstance(cmapWord, W(vertical != 0), 0, 0, 1, 0, 0, 0, 0), true);
    } else {
      bool useNames = false;
      if (!current.GetNthName(0).Empty()) {
        FillEncodingGlyphNames(*record);
        useNames = current.UseGlyphNamesWithTrueType();
      }
      int32_t sfnt[4] = {};
      current.GetSFNTEncoding(sfnt);
      next = TLEncodingRef(
          TLEncodingNewEncodingInstance(cmapWord, W(vertical != 0),
                                        reinterpret_cast<TLWord>(record->buffer), W(useNames),
                                        W(sfnt[0]), W(sfnt[1]), W(sfnt[2]), W(sfnt[3]), 0),
          true);
    }
    Replace(*record, std::move(next));
  });
}

// The record is not const because the names are filled in on demand. The table belongs to the
// record: callers must not free it, and it is gone once the record is disposed of or a setter
// frees the buffer.
void TLGetEncodingGlyphNameInfo(TLEncodingRecord* record, const char* const** table,
                                int32_t* word, int32_t* flag) noexcept {
  GuardedCall([&] {
    if (record == nullptr || record->encoding == nullptr) return;
    FillEncodingGlyphNames(*record);
    TLEncodingRef encoding(record->encoding);
    const bool hasNames = !encoding.GetNthName(0).Empty();
    // Tests the encoding and not the buffer, which may still hold the table of an earlier
    // encoding.
    if (table) *table = hasNames ? static_cast<const char* const*>(record->buffer) : nullptr;
    if (flag) *flag = encoding.UseGlyphNamesWithTrueType() ? 1 : 0;
    if (word) *word = 0;
  });
}

void TLGetEncodingCMapInfo(const TLEncodingRecord* record, const char** cmapName,
                           int32_t* flag) noexcept {
  GuardedCall([&] {
    if (record == nullptr || record->encoding == nullptr) return;
    TLEncodingRef encoding(record->encoding);
    TLCMapRef cmap = encoding.GetCMap();
    // The name is interned because cmap and encoding are released on return, while the caller
    // keeps the pointer.
    if (cmapName) *cmapName = cmap ? InternString(cmap.GetName()) : nullptr;
    if (flag) *flag = encoding.UseCMapWithTrueType() ? 1 : 0;
  });
}

// Puts base into the slot where the other setters pass the glyph name table, and keeps the CMap
// and SFNT words. On an empty record the engine gets 0, 0, base, flagA, then 1, 0, 0, 0 and flagB.
void TLSetEncodingInstanceV2(TLEncodingRecord* record, uintptr_t base, uintptr_t unused,
                             int32_t flagA, int32_t flagB) noexcept {
  (void)unused;  // the engine never reads it
  GuardedCall([&] {
    if (!Changeable(record)) return;
    TLEncodingRef current = CurrentEncoding(*record);
    TLEncodingRef next;
    if (!current) {
      next = TLEncodingRef(TLEncodingNewEncodingInstance(0, 0, base, W(flagA != 0), 1, 0, 0, 0,
                                                         W(flagB != 0)),
                           true);
    } else {
      TLCMapRef cmap = current.GetCMap();
      const bool useCMap = cmap && current.UseCMapWithTrueType();
      int32_t sfnt[4] = {};
      current.GetSFNTEncoding(sfnt);
      next = TLEncodingRef(
          TLEncodingNewEncodingInstance(reinterpret_cast<TLWord>(cmap.Get()), W(useCMap), base,
                                        W(flagA != 0), W(sfnt[0]), W(sfnt[1]), W(sfnt[2]),
                                        W(sfnt[3]), W(flagB != 0)),
          true);
    }
    // A null result leaves both the old encoding and its name table in place.
    if (!next) return;
    Replace(*record, std::move(next));
    // The table belongs to the replaced encoding. With the pointer null, the next
    // FillEncodingGlyphNames that finds names allocates a new one.
    MIVFreeBlock(record->buffer);
    record->buffer = nullptr;
  });
}

void TLSetEncodingInstance(TLEncodingRecord* record, uintptr_t base, uintptr_t unused,
                           int32_t flagA) noexcept {
  // Passing 0 for flagB also clears a value set by an earlier TLSetEncodingInstanceV2 call.
  calls::TLSetEncodingInstanceV2(record, base, unused, flagA, 0);
}

void TLGetEncodingSFNTIDs(const TLEncodingRecord* record, int32_t* w1, int32_t* w2, int32_t* w3,
                          int32_t* w4) noexcept {
  GuardedCall([&] {
    if (record == nullptr || record->encoding == nullptr) return;
    int32_t sfnt[4] = {};
    TLEncodingRef(record->encoding).GetSFNTEncoding(sfnt);
    int32_t* outs[4] = {w1, w2, w3, w4};
    for (int i = 0; i < 4; ++i)
      if (outs[i]) *outs[i] = sfnt[i];
  });
}

// The translator is made with an empty font reference. Detach hands its reference to the caller,
// who gives it back through TLDisposeTranslator.
MIVContainerHandle TLNewTranslatorFromCMap(const char* cmapName) noexcept {
  return GuardedCall<MIVContainerHandle>(nullptr, [&]() -> MIVContainerHandle {
    TLFontSetRef set = TLFontSetRef::New(1);
    TLCMapRef cmap = set.FindCMap(cmapName);
    // An unknown name gives null here, whereas TLSetEncodingFromCMap goes on without a CMap.
    if (!cmap) return nullptr;
    TLEncodingRef encoding(TLEncodingNewFromTLCMap(cmap.Get()), true);
    return TLTranslatorRef::New(encoding, TLFontDictRef()).Detach();
  });
}

}  // namespace tl_classic::calls

// The classic calls themselves, at global scope.
void TLSetEncodingFromcmap(TLEncodingRecord* record, uintptr_t w1, uintptr_t w2, uintptr_t w3,
                           uintptr_t w4) noexcept {
  // The full qualification matters here and in the forwarders below: the bare name would find this
  // function itself and recurse without end.
  tl_classic::calls::TLSetEncodingFromcmap(record, w1, w2, w3, w4);
}

void TLSetEncodingFromCMap(TLEncodingRecord* record, const char* cmapName,
                           int32_t vertical) noexcept {
  tl_classic::calls::TLSetEncodingFromCMap(record, cmapName, vertical);
}

void TLGetEncodingGlyphNameInfo(TLEncodingRecord* record, const char* const** table,
                                int32_t* word, int32_t* flag) noexcept {
  tl_classic::calls::TLGetEncodingGlyphNameInfo(record, table, word, flag);
}

void TLGetEncodingCMapInfo(const TLEncodingRecord* record, const char** cmapName,
                           int32_t* flag) noexcept {
  tl_classic::calls::TLGetEncodingCMapInfo(record, cmapName, flag);
}

void TLSetEncodingInstanceV2(TLEncodingRecord* record, uintptr_t base, uintptr_t unused,
                             int32_t flagA, int32_t flagB) noexcept {
  tl_classic::calls::TLSetEncodingInstanceV2(record, base, unused, flagA, flagB);
}

void TLSetEncodingInstance(TLEncodingRecord* record, uintptr_t base, uintptr_t unused,
                           int32_t flagA) noexcept {
  tl_classic::calls::TLSetEncodingInstance(record, base, unused, flagA);
}

void TLGetEncodingSFNTIDs(const TLEncodingRecord* record, int32_t* w1, int32_t* w2, int32_t* w3,
                          int32_t* w4) noexcept {
  tl_classic::calls::TLGetEncodingSFNTIDs(record, w1, w2, w3, w4);
}

MIVContainerHandle TLNewTranslatorFromCMap(const char* cmapName) noexcept {
  return tl_classic::calls::TLNewTranslatorFromCMap(cmapName);
}

