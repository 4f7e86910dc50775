/*
 * Keeps a linked list of purge elements, which add themselves at the front on construction and
 * unlink on destruction. If the list has elements at start-up, one callback is registered with the
 * broker's cache interface, and it purges them all.
 */
#include "engines/core/purge_list.h"

#include "engines/core/miv_error.h"
#include "engines/core/proc_tables.h"
#include "engines/generated/core_tables.h"

namespace {

// Constant-initialised so that elements built by static initialisers elsewhere find a usable list
// head.
constinit MIV_T_NMT::MIVPurgeElement* gFirst = nullptr;
constinit int32_t gCount = 0;

using PurgeCallback = void (*)(void* context);
using AddRemoveClientPurgeProc = void (*)(PurgeCallback callback, void* context);

void PurgeCallbackProc(void*) { MIVPurgeAll(); }

void CallCache(int32_t selector) {
  MIVTableRef cache = GetMIVCacheInterface();
  if (cache == nullptr) MIV_T_NMT::ThrowMissingInterface();
  // Adding and removing pass the same callback and null context, so both name the same
  // registration.
  MIVProcAs<AddRemoveClientPurgeProc>(cache[selector])(&PurgeCallbackProc, nullptr);
}

}  // namespace

namespace MIV_T_NMT {

MIVPurgeElement::MIVPurgeElement() : next_(gFirst) {
  if (gFirst) gFirst->previous_ = this;
  gFirst = this;
  ++gCount;
}

MIVPurgeElement::~MIVPurgeElement() {
  if (next_) next_->previous_ = previous_;
  if (previous_)
    previous_->next_ = next_;
  else
    gFirst = next_;
  --gCount;
}

}  // namespace MIV_T_NMT

int32_t MIVPurgeListCount() { return gCount; }

void MIVAddClientPurgeIfAny() {
  if (gCount > 0) CallCache(MIVCacheInterfaceSel::AddClientPurge);
}

void MIVRemoveClientPurgeIfAny() {
  if (gCount > 0) CallCache(MIVCacheInterfaceSel::RemoveClientPurge);
}

void MIVPurgeAll() noexcept {
  // Next is read after Purge returns, so Purge must not destroy its own element.
  for (auto* e = gFirst; e; e = e->Next()) {
    try {
      e->Purge();
    } catch (...) {
    }
  }
}

void MIVResetPurgeElements() noexcept {
  for (auto* e = gFirst; e; e = e->Next()) {
    try {
      e->ResetPurge();
    } catch (...) {
    }
  }
}
