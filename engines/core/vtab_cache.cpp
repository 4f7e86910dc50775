/*
 * Keeps, for each class list, a linked list of method tables keyed by container signature.
 * FindEntry finds or adds a table and MIVVTabFill loads it; an MIVVTabRef then points at the entry
 * and rechecks it at each method read. An entry counts as current only while both the connection
 * number and the unregister counter equal those stamped on it. Entries belong to their list, so
 * refs must not touch them after the connection ends.
 */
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

// An entry without a predecessor is the head, so the list itself must move on. The destructor is
// called by hand because the entry was built in a raw block, and freeing that would not release
// the signature.
void MIVVTabGeneric::Delete(MIVVTabGeneric* entry) noexcept {
  CMIVClientBasePMT* list = entry->parent;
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
  // Stays false if anything below throws, so half-loaded methods are never used.
  entry->valid = false;
  const char* signature = SignatureOf(container);
  if (signature == nullptr) ThrowMissingSignature();
  entry->signature = MIVString(signature);
  entry->valid = fetch(container, true, entry->Methods());
}

MIVProcPtr* MIVVTabListGeneric::Lookup(MIVContainerHandle container, MIVMethodFetch fetch) {
  MIVVTabGeneric* entry = FindEntry(container, fetch);
  return entry->valid ? entry->Methods() : nullptr;
}

MIVVTabGeneric* MIVVTabListGeneric::FindEntry(MIVContainerHandle container,
                                              MIVMethodFetch fetch) {
  const char* signature = SignatureOf(container);
  if (signature == nullptr) ThrowMissingSignature();
  for (MIVVTabGeneric* e = first; e; e = e->next) {
    // Compares addresses, not characters: a match relies on one signature text having one address.
    if (e->signature.Text() != signature) continue;
    if (!Current(e)) MIVVTabFill(e, container, fetch);
    return e;
  }
  // The slots follow the header in the same block: with 3 methods and 8-byte pointers, 24 bytes
  // are added.
  size_t bytes = sizeof(MIVVTabGeneric) + sizeof(MIVProcPtr) * static_cast<size_t>(methodsPerTable);
  void* block = MIVAllocOrThrow(bytes);
  auto* entry = new (block) MIVVTabGeneric{first, nullptr, this, MIVString(), 0, 0, false};
  for (int32_t i = 0; i < methodsPerTable; ++i) entry->Methods()[i] = nullptr;
  // Linked before the fill, so that if the fill throws the entry still belongs to the list and
  // DeleteAll frees it.
  if (first) first->previous = entry;
  first = entry;
  ++count;
  MIVVTabFill(entry, container, fetch);
  return entry;
}

void MIVVTabListGeneric::DeleteAll() noexcept {
  while (first) MIVVTabGeneric::Delete(first);
}

MIVVTabRef::MIVVTabRef(MIVVTabListGeneric& list, MIVContainerHandle container,
                       MIVMethodFetch fetch) {
  MIVVTabGeneric* entry = list.FindEntry(container, fetch);
  // A table that could not be fetched leaves the ref empty, which MIVRequireMethods tests for.
  if (!entry->valid) return;
  entry_ = entry;
  fetch_ = fetch;
  connection_ = MIVConnectionNumber();
}

MIVProcPtr MIVVTabRef::Method(MIVContainerHandle container, int32_t index) const {
  if (entry_ == nullptr) ThrowInvalidContainer();
  // Checked before the entry is touched: shut-down frees every cached table.
  if (!MIVIsConnected() || connection_ != MIVConnectionNumber()) ThrowMissingInterface();
  // Refills in place, so other refs to this entry see the new methods too. With stamp 4 and
  // counter 5 the fetch runs once and stamps 5; the next read goes straight to the slot.
  if (!Current(entry_)) MIVVTabFill(entry_, container, fetch_);
  if (!entry_->valid) ThrowMissingProc();
  return entry_->Methods()[index];
}

MIVVTabRef MIVRequireMethods(MIVVTabListGeneric& list, MIVContainerHandle container,
                             MIVMethodFetch fetch) {
  // Tested first, since FindEntry would report a null container as a missing signature.
  if (container == nullptr) ThrowInvalidContainer();
  MIVVTabRef methods(list, container, fetch);
  if (!methods) ThrowInvalidContainer();
  return methods;
}

MIVVTabRef MIVRequireMethods(TDelVTabList& list, MIVContainerHandle container) {
  return MIVRequireMethods(list.List(), container, list.Fetch());
}

MIVVTabClient::MIVVTabClient(MIVContainerHandle container, TDelVTabList& list)
    : container_(container) {
  if (miv_core::ContainerAddRef(container_) == 0) {
    container_ = nullptr;
    ThrowInvalidContainer();
  }
  // A constructor that throws never reaches its destructor, so the reference taken above must be
  // given back here.
  try {
    methods_ = MIVRequireMethods(list, container_);
  } catch (...) {
    miv_core::ContainerRelease(container_);
    throw;
  }
}

MIVVTabClient::~MIVVTabClient() { miv_core::ContainerRelease(container_); }

}  // namespace MIV_T_NMT
