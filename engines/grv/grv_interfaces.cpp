/*
 * Loads the engine's factory tables. Each Ensure function asks the getter again on every call,
 * stores the answer in its global and reports whether it is non-null, so a global may be indexed
 * only after its Ensure function has returned true.
 */
#include "engines/grv/grv_interfaces.h"

#include "engines/core/miv_error.h"

MIVTableRef gGRVNewColorSpaceInterface = nullptr;
MIVTableRef gGRVNewImageInterface = nullptr;
MIVTableRef gGRVNewPaintInterface = nullptr;
MIVTableRef gGRVNewDictionaryInterface = nullptr;
MIVTableRef gGRVNewRasterPortInterface = nullptr;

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

// Throws instead of answering null, which lets CGRVFlatSettings use its table without testing it.
MIVTableRef CGRVFlatSettings::GetInterface() {
  MIVTableRef table = GetGRVFlatSettingsInterface();
  if (table == nullptr) throw KSTException("couldn't load flattening settings manager interface");
  return table;
}
