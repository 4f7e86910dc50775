// Calls of the broker's core procs (Container, Error, String, Memory). Each checks that the
// broker is connected and the table was loaded during this connection, so that objects which
// outlive a connection (static holders, errors caught late) never call into a broker that is
// gone: releases then do nothing and makers return 0.
#pragma once

#include "platform/broker/miv_core_procs.h"

namespace miv_core {

int32_t ContainerAddRef(MIVContainerHandle c);
void ContainerRelease(MIVContainerHandle c);
void ContainerDecrementWithoutDelete(MIVContainerHandle c);

MIVErrorHandle ErrorNew(const char* message, const char* component, int32_t a, int32_t b,
                        int32_t c);
MIVErrorHandle ErrorCore(int32_t code);
MIVErrorHandle ErrorAddRef(MIVErrorHandle e);
void ErrorRelease(MIVErrorHandle e);
MIVStringAtom ErrorMessage(MIVErrorHandle e);
MIVStringAtom ErrorComponent(MIVErrorHandle e);
int32_t ErrorID(MIVErrorHandle e);

MIVStringAtom AtomNew(const char* text);
void AtomDelete(MIVStringAtom a);
const char* AtomText(MIVStringAtom a);
MIVStringAtom AtomAddRef(MIVStringAtom a);

void* MemAlloc(size_t size);
void* MemRealloc(void* block, size_t size);
void MemFree(void* block);

}  // namespace miv_core
