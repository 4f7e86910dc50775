/*
 * Cuts the client loose from a broker that has gone: held state is forgotten first, then the table
 * slots used by destructors are pointed at local stubs, so objects destroyed later call no broker
 * code.
 */
#include "engines/core/reset_all.h"

#include "engines/core/lazy_terminate.h"
#include "engines/core/proc_tables.h"
#include "engines/core/purge_list.h"
#include "engines/generated/core_tables.h"
#include "platform/broker/miv_core_procs.h"

namespace {

void IgnoreContainer(MIVContainerHandle) {}
void IgnoreBlock(void*) {}
// Hands the same handle back, so code that takes its new reference from the result still gets the
// error and not null.
MIVErrorHandle KeepError(MIVErrorHandle error) { return error; }
void IgnoreError(MIVErrorHandle) {}
void IgnoreAtom(MIVStringAtom) {}
void IgnoreBuffer(MIVSharedBufferHandle) {}

// The cast drops the signature, so the compiler cannot check it: proc must match the type that
// callers cast this slot back to.
template <typename F>
void Put(MIVProcTable& table, int32_t index, F proc) {
  table.procs[index] = reinterpret_cast<MIVProcPtr>(proc);
}

}  // namespace

void MIVResetAll() noexcept {
  MIVResetPurgeElements();
  ResetLazyObjects();
  Put(gMIVContainerInterfaceTable, MIVContainerInterfaceSel::Release, &IgnoreContainer);
  Put(gMIVMemoryInterfaceTable, MIVMemoryInterfaceSel::Free, &IgnoreBlock);
  Put(gMIVErrorInterfaceTable, MIVErrorInterfaceSel::AddRef, &KeepError);
  Put(gMIVErrorInterfaceTable, MIVErrorInterfaceSel::Release, &IgnoreError);
  Put(gMIVSharedBuffInterfaceTable, MIVSharedBuffInterfaceSel::Release, &IgnoreBuffer);
  Put(gMIVStringInterfaceTable, MIVStringInterfaceSel::DeleteStringAtom, &IgnoreAtom);
}
