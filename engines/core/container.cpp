/*
 * Keeps one broker reference per non-empty holder and looks up program objects attached to a
 * container. References are taken and given back through miv_core, where a count of 0 means
 * refusal and becomes an "invalid container" error. Release and Detach both empty the holder, but
 * Detach leaves the reference to the caller.
 */
#include "engines/core/container.h"

#include <utility>

#include "engines/core/core_calls.h"
#include "engines/core/miv_error.h"
#include "engines/core/proc_tables.h"
#include "engines/generated/core_tables.h"

namespace MIV_T_NMT {

MIVContainerBaseGeneric::MIVContainerBaseGeneric(MIVContainerHandle container)
    : container_(container) {
  // A throwing constructor never reaches the destructor, so the refused reference is not released.
  if (miv_core::ContainerAddRef(container_) == 0) {
    container_ = nullptr;
    ThrowInvalidContainer();
  }
}

MIVContainerBaseGeneric::MIVContainerBaseGeneric(MIVContainerHandle container, bool adopt)
    : container_(container) {
  if (container_ != nullptr && !adopt && miv_core::ContainerAddRef(container_) == 0) {
    container_ = nullptr;
    ThrowInvalidContainer();
  }
}

MIVContainerBaseGeneric::MIVContainerBaseGeneric(const MIVContainerBaseGeneric& other)
    : container_(other.container_) {
  // Copying an empty holder gives an empty holder; a count of 0 is an error only when the source
  // held a container.
  if (miv_core::ContainerAddRef(container_) == 0) {
    container_ = nullptr;
    if (other.container_ != nullptr) ThrowInvalidContainer();
  }
}

MIVContainerBaseGeneric& MIVContainerBaseGeneric::operator=(const MIVContainerBaseGeneric& other) {
  if (this == &other) return *this;
  MIVContainerHandle fresh = other.container_;
  // The new reference comes first: a refusal leaves this holder unchanged, and two holders of one
  // container never drop its last reference in between.
  if (fresh && miv_core::ContainerAddRef(fresh) == 0) ThrowInvalidContainer();
  miv_core::ContainerRelease(std::exchange(container_, fresh));
  return *this;
}

MIVContainerBaseGeneric::~MIVContainerBaseGeneric() { miv_core::ContainerRelease(container_); }

void MIVContainerBaseGeneric::Release() noexcept {
  miv_core::ContainerRelease(std::exchange(container_, nullptr));
}

void MIVContainerBaseGeneric::ReleaseIfSet() noexcept {
  if (container_) Release();
}

MIVContainerHandle MIVContainerBaseGeneric::Detach() noexcept {
  return std::exchange(container_, nullptr);
}

void MIVContainerRelease(MIVContainerBaseGeneric& holder) noexcept { holder.Release(); }

void* MIVGetInstance(MIVContainerHandle container, const MIVString& typeName) {
  auto nGetInstance = MIVProcAs<MIVNGetInstanceProc>(
      MIVLoadedProc(gMIVContainerInterfaceTable, MIVContainerInterfaceSel::NGetInstance));
  if (nGetInstance == nullptr) ThrowMissingInterface();
  void* instance = nullptr;
  // Success does not promise an object: instance can still be null, which callers such as
  // FindStore check.
  if (MIVErrorHandle error = nGetInstance(&instance, container, typeName.Atom()))
    ThrowMIVErrorHandle(error);
  return instance;
}

}  // namespace MIV_T_NMT
