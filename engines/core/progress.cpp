/*
 * Hands a client progress object to the broker together with two callbacks, one forwarding Update
 * and one deleting the object. After successful construction the broker owns the object, while
 * CMIVProgress owns just the handle that it releases on destruction.
 */
#include "engines/core/progress.h"

#include "engines/core/miv_error.h"
#include "engines/core/proc_tables.h"
#include "engines/core/registration.h"
#include "engines/generated/core_tables.h"
#include "platform/broker/miv_core_procs.h"

namespace {

int32_t UpdateCallback(void* object, float fraction, int32_t a, int32_t b) {
  return MIV_T_NMT::MIVSilentBarrier<int32_t>(0, [&] {
    return static_cast<MIV_T_NMT::MIVClientProgress*>(object)->Update(fraction, a, b) ? 1 : 0;
  });
}

void ReleaseCallback(void* object) {
  MIV_T_NMT::MIVSilentBarrier<int>(0, [&] {
    delete static_cast<MIV_T_NMT::MIVClientProgress*>(object);
    return 0;
  });
}

}  // namespace

namespace MIV_T_NMT {

CMIVProgress::CMIVProgress(MIVClientProgress* object) {
  try {
    if (MIVTableRef table = GetMIVProgressInterface()) {
      auto make = MIVProcAs<MIVProgressNewClientProgressProc>(
          table[MIVProgressInterfaceSel::NewClientProgress]);
      handle_ = make(object, &UpdateCallback, &ReleaseCallback);
    }
  } catch (...) {
    handle_ = nullptr;
  }
  // A null interface, a null handle and an exception all arrive here, so the object is deleted in
  // one place.
  if (handle_ == nullptr) {
    delete object;
    ThrowMIVError("couldn't construct CMIVProgress", "", 0, 0, 0);
  }
}

CMIVProgress::~CMIVProgress() {
  if (handle_ == nullptr) return;
  // This lookup does not reload, so it cannot throw out of the destructor; without a table of this
  // connection nothing is released.
  auto release = MIVProcAs<MIVProgressReleaseProc>(
      MIVLoadedProc(gMIVProgressInterfaceTable, MIVProgressInterfaceSel::Release));
  if (release) release(handle_);
}

}  // namespace MIV_T_NMT
