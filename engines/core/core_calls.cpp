/*
 * Forwards calls to the broker's core procs. Four small templates, one per interface table, fetch
 * a proc by index and cast it to its type, and each wrapper calls it only when it is there. The
 * lookup is repeated on every call, so no proc pointer is kept between calls.
 */
#include "engines/core/core_calls.h"

#include "engines/core/proc_tables.h"
#include "engines/generated/core_tables.h"

namespace miv_core {
namespace {

// F must be the signature of the proc at index; the cast checks nothing, so type and selector have
// to be changed together.
template <typename F>
F Container(int32_t index) {
  return MIVProcAs<F>(MIVLoadedProc(gMIVContainerInterfaceTable, index));
}
template <typename F>
F Error(int32_t index) {
  return MIVProcAs<F>(MIVLoadedProc(gMIVErrorInterfaceTable, index));
}
template <typename F>
F String(int32_t index) {
  return MIVProcAs<F>(MIVLoadedProc(gMIVStringInterfaceTable, index));
}
template <typename F>
F Memory(int32_t index) {
  return MIVProcAs<F>(MIVLoadedProc(gMIVMemoryInterfaceTable, index));
}

}  // namespace

// Gives 0 without the proc too, so the container holders treat a lost connection like a refused
// container.
int32_t ContainerAddRef(MIVContainerHandle c) {
  auto p = Container<MIVContainerAddRefProc>(MIVContainerInterfaceSel::AddRef);
  return p ? p(c) : 0;
}

void ContainerRelease(MIVContainerHandle c) {
  if (auto p = Container<MIVContainerReleaseProc>(MIVContainerInterfaceSel::Release)) p(c);
}

void ContainerDecrementWithoutDelete(MIVContainerHandle c) {
  auto p = Container<MIVDecrementWithoutDeleteProc>(
      MIVContainerInterfaceSel::DecrementWithoutDelete);
  if (p) p(c);
}

// Null when no error object could be made, so a null result here does not mean success.
MIVErrorHandle ErrorNew(const char* message, const char* component, int32_t a, int32_t b,
                        int32_t c) {
  auto p = Error<MIVNewErrorProc>(MIVErrorInterfaceSel::NewError);
  return p ? p(message, component, a, b, c) : nullptr;
}

MIVErrorHandle ErrorCore(int32_t code) {
  auto p = Error<MIVGetCoreErrorProc>(MIVErrorInterfaceSel::GetCoreError);
  return p ? p(code) : nullptr;
}

MIVErrorHandle ErrorAddRef(MIVErrorHandle e) {
  auto p = Error<MIVErrorAddRefProc>(MIVErrorInterfaceSel::AddRef);
  // Without the proc the same handle comes back uncounted, so a copied error keeps its handle
  // instead of turning null.
  return p ? p(e) : e;
}

void ErrorRelease(MIVErrorHandle e) {
  if (auto p = Error<MIVErrorReleaseProc>(MIVErrorInterfaceSel::Release)) p(e);
}

MIVStringAtom ErrorMessage(MIVErrorHandle e) {
  auto p = Error<MIVErrorGetMessageProc>(MIVErrorInterfaceSel::GetErrorMessage);
  return p ? p(e) : nullptr;
}

MIVStringAtom ErrorComponent(MIVErrorHandle e) {
  auto p = Error<MIVErrorGetComponentProc>(MIVErrorInterfaceSel::GetComponent);
  return p ? p(e) : nullptr;
}

int32_t ErrorID(MIVErrorHandle e) {
  auto p = Error<MIVErrorGetIDProc>(MIVErrorInterfaceSel::GetID);
  // An ID of 0 can also mean that the proc was not available.
  return p ? p(e) : 0;
}

MIVStringAtom AtomNew(const char* text) {
  auto p = String<MIVNewStringAtomProc>(MIVStringInterfaceSel::NewStringAtom);
  return p ? p(text) : nullptr;
}

void AtomDelete(MIVStringAtom a) {
  if (auto p = String<MIVDeleteStringAtomProc>(MIVStringInterfaceSel::DeleteStringAtom)) p(a);
}

const char* AtomText(MIVStringAtom a) {
  auto p = String<MIVGetCStringProc>(MIVStringInterfaceSel::GetCString);
  return p ? p(a) : nullptr;
}

MIVStringAtom AtomAddRef(MIVStringAtom a) {
  auto p = String<MIVStringAddRefProc>(MIVStringInterfaceSel::AddRef);
  // Like ErrorAddRef, falls back to the atom itself, uncounted.
  return p ? p(a) : a;
}

void* MemAlloc(size_t size) {
  auto p = Memory<MIVMemAllocProc>(MIVMemoryInterfaceSel::Alloc);
  return p ? p(size) : nullptr;
}

void* MemRealloc(void* block, size_t size) {
  auto p = Memory<MIVMemReallocProc>(MIVMemoryInterfaceSel::Realloc);
  // When null comes from a missing proc, block has not been touched and still belongs to the
  // caller.
  return p ? p(block, size) : nullptr;
}

void MemFree(void* block) {
  if (auto p = Memory<MIVMemFreeProc>(MIVMemoryInterfaceSel::Free)) p(block);
}

}  // namespace miv_core
