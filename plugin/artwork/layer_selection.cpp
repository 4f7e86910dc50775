/*
 * Keys a caller-owned layer record to its port, so that drawing procs can ask whether their
 * operation counts.
 */
#include "plugin/artwork/layer_selection.h"

#include "plugin/artwork/port_containers.h"

namespace pelagon::artwork {
namespace {

void NoOpInstanceDeleter(void*) {}

}  // namespace

void AttachLayerSelection(MIVContainerHandle port, DraftonLayerSelection* selection) {
  RegisterPortInstance(port, kLayerSelectionType, selection, &NoOpInstanceDeleter);
}

bool IsPortActive(MIVContainerHandle port) noexcept {
  const auto* selection =
      static_cast<const DraftonLayerSelection*>(FindPortInstance(port, kLayerSelectionType));
  // With wanted at 2, operations count only while counter is 2.
  return selection == nullptr || selection->wanted == selection->counter;
}

}  // namespace pelagon::artwork
