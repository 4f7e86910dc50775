#include "engines/core/lazy_terminate.h"

namespace MIV_T_NMT {
namespace {

// Constant-initialised, so static objects of any translation unit may link into it.
constinit MIVDLLEParent<LazyTerminate> gLazyList{nullptr, 0};

}  // namespace

MIVDLLEParent<LazyTerminate>& LazyList() { return gLazyList; }

LazyTerminate::LazyTerminate() : double_linked_list_element<LazyTerminate>(&gLazyList) {}

}  // namespace MIV_T_NMT

using MIV_T_NMT::LazyList;
using MIV_T_NMT::LazyTerminate;

bool RunAutoRegistrations() {
  LazyTerminate* failed = nullptr;
  for (LazyTerminate* e = LazyList().First(); e; e = e->Next()) {
    bool ok = false;
    try {
      ok = e->Initialize();
    } catch (...) {
      ok = false;
    }
    if (!ok) {
      failed = e;
      break;
    }
  }
  if (failed == nullptr) return true;
  for (LazyTerminate* e = LazyList().First(); e && e != failed; e = e->Next()) {
    try {
      e->Terminate();
    } catch (...) {
    }
  }
  return false;
}

void TerminateLazyObjects() noexcept {
  for (LazyTerminate* e = LazyList().First(); e; e = e->Next()) {
    try {
      e->Terminate();
    } catch (...) {
      // Shut-down goes on: the remaining objects still hold broker resources.
    }
  }
}

void ResetLazyObjects() noexcept {
  for (LazyTerminate* e = LazyList().First(); e; e = e->Next()) e->Reset();
}
