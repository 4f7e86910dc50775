/*
 * Gives the linker a reference into each listed object file through one start-up call.
 */
#include "engines/linked_lazy_objects.h"

void MIVLinkLazyObjects() {
  MIVLinkDataStores();
  MIVLinkStreamMethodCaches();
  MIVLinkPortMethodCaches();
  MIVLinkCCOKeys();
  MIVLinkProgramClientMethodCaches();
  MIVLinkVirtualImageMethodCaches();
  MIVLinkTextMethodCaches();
  MIVLinkVelinMethodCaches();
}
