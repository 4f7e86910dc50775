/*
 * Wraps caller memory in a broker buffer and settles who releases that memory when the creation
 * fails.
 */
#include "engines/core/shared_buffer.h"

#include "engines/core/miv_error.h"
#include "engines/core/proc_tables.h"
#include "engines/generated/core_tables.h"

MIVTableRef EnsureMIVSharedBuffInterface() {
  MIVTableRef table = GetMIVSharedBuffInterface();
  if (table == nullptr) MIV_T_NMT::ThrowMissingInterface();
  return table;
}

MIVSharedBufferHandle MIVNewSharedBuffer(uint32_t size, void* memory,
                                         MIVSharedBufferReleaseProc release, uintptr_t reserved) {
  // Called on the failure paths only. After a success the broker holds the release proc, and a
  // second release here would free the memory twice.
  auto giveBack = [&] {
    if (memory && release) release(memory);
  };
  MIVTableRef table;
  try {
    table = EnsureMIVSharedBuffInterface();
  } catch (...) {
    giveBack();
    throw;
  }
  auto newBuffer =
      MIVProcAs<MIVSharedBuffNewBufferProc>(table[MIVSharedBuffInterfaceSel::NewBuffer]);
  MIVSharedBufferHandle buffer = newBuffer(size, memory, release, reserved);
  // The broker took nothing over, so the memory goes back before the throw.
  if (buffer == nullptr) {
    giveBack();
    ThrowBadAlloc();
  }
  return buffer;
}
