#include "engines/grv/grv_interfaces.h"

#include "engines/core/miv_error.h"

const MIVProcPtr* gGRVNewColorSpaceInterface = nullptr;
const MIVProcPtr* gGRVNewImageInterface = nullptr;
const MIVProcPtr* gGRVNewPaintInterface = nullptr;
const MIVProcPtr* gGRVNewDictionaryInterface = nullptr;
const MIVProcPtr* gGRVNewRasterPortInterface = nullptr;

bool EnsureGRVNewColorSpaceInterface() {
  return (gGRVNewColorSpaceInterface = GetGRVNewColorSpaceInterface()) != nullptr;
}
bool EnsureGRVNewImageInterface() {
  return (gGRVNewImageInterface = GetGRVNewImageInterface()) != nullptr;
}
bool EnsureGRVNewPaintInterface() {
  return (gGRVNewPaintInterface = GetGRVNewPaintInterface()) != nullptr;
}
bool EnsureGRVNewDictionaryInterface() {
  return (gGRVNewDictionaryInterface = GetGRVNewDictionaryInterface()) != nullptr;
}
bool EnsureGRVNewRasterPortInterface() {
  return (gGRVNewRasterPortInterface = GetGRVNewRasterPortInterface()) != nullptr;
}

const MIVProcPtr* CGRVFlatSettings::GetInterface() {
  const MIVProcPtr* table = GetGRVFlatSettingsInterface();
  if (table == nullptr) throw KSTException("couldn't load flattening settings manager interface");
  return table;
}
