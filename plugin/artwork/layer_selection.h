// The layer of a multi-layer artwork that the drawing ports draw: a record attached to the port
// while the engine plays the artwork, counted on by the comments that bound each layer.
#pragma once

#include <cstdint>

#include "platform/broker/miv_types.h"

namespace pelagon::artwork {

inline constexpr const char* kLayerSelectionType = "nox_old_df_layer_data";

struct DraftonLayerSelection {
  int32_t wanted = -1;  // the visible layer index
  int32_t counter = 0;  // layers ended so far
};

// Attached without a deleter: the record lives in the caller's frame while the port plays.
void AttachLayerSelection(MIVContainerHandle port, DraftonLayerSelection* selection);
// A port draws everything when no selection is attached, else only the wanted layer.
bool IsPortActive(MIVContainerHandle port) noexcept;

}  // namespace pelagon::artwork
