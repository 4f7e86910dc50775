#include "engines/core/vtab_cache.h"

#include <new>

#include "engines/core/client_state.h"
#include "engines/core/core_calls.h"
#include "engines/core/miv_error.h"
#include "engines/core/miv_memory.h"

namespace MIV_T_NMT {
namespace {

const char* SignatureOf(MIVContainerHandle container) {
  const MIVPrimaryInstanceRecord* record = MIVPrimaryRecord(container);
  return record ? record->signature : nullptr;
}

bool Current(const MIVVTabGeneric* entry) {
  return entry->connection == MIVConnectionNumber() &&
         entry->stamp == MIVUnregisterCount();
}

}  // namespace

void MIVVTabGeneric::Delete(MIVVTabGeneric* entry) noexcept {
  MIVVTabListGeneric* list = entry->parent;
  if (entry->next) entry->next->previous = entry->previous;
  if (entry->previous)
    entry->previous->next = entry->next;
  else
    list->first = entry->next;
  --list->count;
  entry->~MIVVTabGeneric();
  MIVFreeBlock(entry);
}

void MIVVTabFill(MIVVTabGeneric* entry, MIVContainerHandle container, MIVMethodFetch fetch) {
  // Stamped before fetching: a failed fetch is not retried until the counter changes.
  entry->stamp = MIVUnregisterCount();
  entry->connection = MIVConnectionNumber();
  entry->valid = false;
  const char* signature = SignatureOf(container);
  if (signature == nullptr) ThrowMissingSignature();
  entry->signature = MIVString(signature);
  entry->valid = fetch(container, true, entry->Methods());
}

MIVProcPtr* MIVVTabListGeneric::Lookup(MIVContainerHandle container, MIVMethodFetch fetch) {
  const char* signature = SignatureOf(container);
  if (signature == nullptr) ThrowMissingSignature();
  for (MIVVTabGeneric* e = first; e; e = e->next) {
    if (e->signature.Text() != signature) continue;
    if (!Current(e)) MIVVTabFill(e, container, fetch);
    return e->valid ? e->Methods() : nullptr;
  }
  size_t bytes = sizeof(MIVVTabGeneric) + sizeof(MIVProcPtr) * static_cast<size_t>(methodsPerTable);
  void* block = MIVAllocOrThrow(bytes);
  auto* entry = new (block) MIVVTabGeneric{first, nullptr, this, MIVString(), 0, 0, false};
  for (int32_t i = 0; i < methodsPerTable; ++i) entry->Methods()[i] = nullptr;
  if (first) first->previous = entry;
  first = entry;
  ++count;
  MIVVTabFill(entry, container, fetch);
  return entry->valid ? entry->Methods() : nullptr;
}

void MIVVTabListGeneric::DeleteAll() noexcept {
  while (first) MIVVTabGeneric::Delete(first);
}

MIVVTabClient::MIVVTabClient(MIVContainerHandle container, TDelVTabList& list)
    : container_(container) {
  if (miv_core::ContainerAddRef(container_) == 0) {
    container_ = nullptr;
    ThrowInvalidContainer();
  }
  try {
    methods_ = list.Lookup(container_);
    if (methods_ == nullptr) ThrowInvalidContainer();
  } catch (...) {
    miv_core::ContainerRelease(container_);
    throw;
  }
}

MIVVTabClient::~MIVVTabClient() { miv_core::ContainerRelease(container_); }

}  // namespace MIV_T_NMT
