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

extern const MIVProcPtr* gGRVNewColorSpaceInterface;
extern const MIVProcPtr* gGRVNewImageInterface;
extern const MIVProcPtr* gGRVNewPaintInterface;
extern const MIVProcPtr* gGRVNewDictionaryInterface;
extern const MIVProcPtr* gGRVNewRasterPortInterface;

class CGRVFlatSettings {
 public:
  // The table without which the class is unusable: KSTException "couldn't load flattening
  // settings manager interface" when it cannot be loaded.
  static const MIVProcPtr* GetInterface();
};
