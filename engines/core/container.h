// Holders of broker containers: each owns one reference.
#pragma once

#include "engines/core/miv_string.h"
#include "platform/broker/miv_types.h"

namespace MIV_T_NMT {

class MIVContainerBaseGeneric {
 public:
  MIVContainerBaseGeneric() noexcept = default;
  // Takes a reference; "invalid container" (handle left 0) when the broker refuses it, which
  // it does for container 0.
  explicit MIVContainerBaseGeneric(MIVContainerHandle container);
  // With adopt, the reference the caller obtained passes to the holder; else one is taken
  // (containers other than 0 only).
  MIVContainerBaseGeneric(MIVContainerHandle container, bool adopt);
  MIVContainerBaseGeneric(const MIVContainerBaseGeneric& other);
  MIVContainerBaseGeneric& operator=(const MIVContainerBaseGeneric& other);
  ~MIVContainerBaseGeneric();

  MIVContainerHandle Container() const noexcept { return container_; }
  // Releases (also 0) and clears: what the destructor of every client wrapper does.
  void Release() noexcept;
  // Releases only a held handle.
  void ReleaseIfSet() noexcept;
  // Gives up the reference without releasing it.
  MIVContainerHandle Detach() noexcept;

 protected:
  MIVContainerHandle container_ = nullptr;
};

// The typed holder, one instance per engine object kind (Tag names the kind).
template <typename Tag>
class TMIVContainerBase : public MIVContainerBaseGeneric {
 public:
  using MIVContainerBaseGeneric::MIVContainerBaseGeneric;
};

void MIVContainerRelease(MIVContainerBaseGeneric& holder) noexcept;

// The program object attached to container under typeName (Container NGetInstance), or 0.
void* MIVGetInstance(MIVContainerHandle container, const MIVString& typeName);

}  // namespace MIV_T_NMT
