// Encoding records of the classic interface.
#include <new>

#include "engines/core/miv_memory.h"
#include "fonts/classic/classic_barrier.h"
#include "fonts/classic/tl_classic_calls.h"
#include "fonts/classic/tl_object_ref.h"
#include "fonts/client/tl_holders.h"

// Creates, fills and frees encoding records, and makes or releases the translators, font sets and
// font instances of the classic interface. A record owns one reference to its encoding and one
// block of glyph names, and both go when it is disposed of. Records of predefined encodings are
// shared, so the code page setter and the dispose call leave them alone.
MIVContainerHandle TLEncodingRecord::CopyHandle() const noexcept { return tl_client::TLAddRef(encoding); }

void TLEncodingRecord::SetHandle(MIVContainerHandle next) noexcept {
  // The new reference first: the new handle may be the record's own.
  MIVContainerHandle held = tl_client::TLAddRef(next);
  MIVContainerHandle old = encoding;
  encoding = held;
  tl_client::TLRelease(old);
}

namespace tl_classic {

// Empties the record before releasing anything, so it never points at freed data. The record's own
// memory stays; TLDisposeEncoding frees that afterwards.
void ReleaseTLEncodingRecord(TLEncodingRecord& record) noexcept {
  void* buffer = record.buffer;
  MIVContainerHandle encoding = record.encoding;
  record.buffer = nullptr;
  record.encoding = nullptr;
  MIVFreeBlock(buffer);
  tl_client::TLRelease(encoding);
}

// A null record, one without an encoding and a failure all give false, so callers must test for
// null themselves.
bool IsPreDefinedEncodingRecord(const TLEncodingRecord* record) noexcept {
  if (record == nullptr || record->encoding == nullptr) return false;
  return GuardedCall(false, [&] {
    return TLEncodingRef(record->encoding).GetWhichPreDefined() != TL_NOT_PREDEFINED;
  });
}

}  // namespace tl_classic

using namespace tl_classic;

TLEncodingRecord* TLNewEncoding() noexcept {
  return GuardedCall<TLEncodingRecord*>(nullptr, [] {
    // This is raw memory with no constructor run, so both fields must be set here: SetHandle and
    // ReleaseTLEncodingRecord read them.
    auto* record = static_cast<TLEncodingRecord*>(MIVAllocOrThrow(sizeof(TLEncodingRecord)));
    record->encoding = nullptr;
    record->buffer = nullptr;
    return record;
  });
}

void TLDisposeEncoding(TLEncodingRecord* record) noexcept {
  GuardedCall([&] {
    if (record == nullptr || IsPreDefinedEncodingRecord(record)) return;
    ReleaseTLEncodingRecord(*record);
    MIVFreeBlock(record);
  });
}

// Returns the shared record for a predefined encoding and a new one otherwise. The caller may pass
// either to TLDisposeEncoding, which ignores the shared kind.
TLEncodingRecord* EncodingRecordFromHandle(MIVContainerHandle encoding) noexcept {
  return GuardedCall<TLEncodingRecord*>(nullptr, [&]() -> TLEncodingRecord* {
    if (encoding == nullptr) return nullptr;
    TLEncodingRef held(encoding);
    const int32_t kind = held.GetWhichPreDefined();
    if (kind != TL_NOT_PREDEFINED) return TLGetPreDefEncoding(static_cast<uint32_t>(kind));
    TLEncodingRecord* record = TLNewEncoding();
    if (record == nullptr) return nullptr;
    record->SetHandle(encoding);
    return record;
  });
}

// A null record stands for predefined encoding 3. The handle is borrowed: no reference is added,
// so a caller that keeps it must take its own, as TLNewTranslator does.
MIVContainerHandle EncodingHandleOfRecord(const TLEncodingRecord* record) noexcept {
  if (record == nullptr) record = TLGetPreDefEncoding(3);
  return record ? record->encoding : nullptr;
}

void TLSetEncodingCodePage(TLEncodingRecord* record, int32_t codePage) noexcept {
  GuardedCall([&] {
    if (record == nullptr || IsPreDefinedEncodingRecord(record)) return;
    TLEncodingRef encoding = TLEncodingRef::FromCodePage(codePage);
    // An unknown code page leaves the record and its names unchanged.
    if (!encoding) return;
    record->SetHandle(encoding.Get());
    // Glyph names of the old encoding no longer apply.
    MIVFreeBlock(record->buffer);
    record->buffer = nullptr;
  });
}

// The engine's TL_NOT_PREDEFINED reaches the caller as -1. Without an encoding the output is not
// written.
void TLGetEncodingCodePage(const TLEncodingRecord* record, int32_t* codePage) noexcept {
  GuardedCall([&] {
    if (record == nullptr || record->encoding == nullptr || codePage == nullptr) return;
    const int32_t page = TLEncodingRef(record->encoding).GetCodePage();
    *codePage = page == TL_NOT_PREDEFINED ? -1 : page;
  });
}

MIVContainerHandle TLNewTranslator(MIVContainerHandle font,
                                   const TLEncodingRecord* record) noexcept {
  return GuardedCall<MIVContainerHandle>(nullptr, [&] {
    TLFontDictRef heldFont(font);
    TLEncodingRef encoding(EncodingHandleOfRecord(record));
    // Detach passes the new reference to the caller, to be returned through TLDisposeTranslator.
    return TLTranslatorRef::New(encoding, heldFont).Detach();
  });
}

void TLDisposeTranslator(MIVContainerHandle translator) noexcept {
  GuardedCall([&] { tl_client::TLRelease(translator); });
}

void TLDisposeFontSet(MIVContainerHandle fontSet) noexcept {
  GuardedCall([&] {
    // Held while the caller's reference goes, so the set outlives this call's own work.
    TLFontSetRef held(fontSet);
    tl_client::TLRelease(fontSet);
  });
}

void TLDisposeFontInstance(MIVContainerHandle instance) noexcept {
  GuardedCall([&] { tl_client::TLRelease(instance); });
}
