// Ensure functions of the graphics engine's creating interfaces: each runs the cached loader,
// keeps its result in the interface pointer that the factory wrappers use, and says whether
// it is non-null.
#pragma once

#include "engines/generated/grv_tables.h"

bool EnsureGRVNewColorSpaceInterface();
bool EnsureGRVNewImageInterface();
bool EnsureGRVNewPaintInterface();
bool EnsureGRVNewDictionaryInterface();
bool EnsureGRVNewRasterPortInterface();

extern MIVTableRef gGRVNewColorSpaceInterface;
extern MIVTableRef gGRVNewImageInterface;
extern MIVTableRef gGRVNewPaintInterface;
extern MIVTableRef gGRVNewDictionaryInterface;
extern MIVTableRef gGRVNewRasterPortInterface;

#include "engines/core/container.h"

struct GRVFlatSettingsTag;
namespace MIV_T_NMT {
class GRVFlattenerEventsHandler;
}

// Flattening settings (grv_flattening.cpp): the settings container and the table driving it.
class CGRVFlatSettings : public MIV_T_NMT::TMIVContainerBase<GRVFlatSettingsTag> {
 public:
  // The table without which the class is unusable: KSTException "couldn't load flattening
  // settings manager interface" when it cannot be loaded.
  static MIVTableRef GetInterface();
  // New settings from the flags and five values; the engine's error is thrown.
  CGRVFlatSettings(uint32_t flags, float f1, float f2, float f3, float f4, float f5);
  // Takes a reference on settings the engine made (none for 0).
  explicit CGRVFlatSettings(MIVContainerHandle settings);
  void SetUseComplexRegions(bool use, int32_t threshold, bool clip);
  void SetPlanarMapOptions(uint32_t value);
  // The flattener's events go to handler (grv_virtual_images.h); the engine's error is thrown.
  void SetFlattenerEventsHandler(MIV_T_NMT::GRVFlattenerEventsHandler* handler);
  // The exporter's "Flatten Threshold" and "Flatten Clip" preferences, by their low 16 bits:
  // complex regions are used unless the threshold is 0xFFFF, and a clip other than 0 also
  // sets the planar-map options.
  void ApplyRegionPreferences(uint32_t thresholdPreference, uint32_t clipPreference);
  MIVTableRef Table() const noexcept { return table_; }

 private:
  MIVTableRef table_ = nullptr;
};
