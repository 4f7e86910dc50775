// The object files of the engine client that hold lazy objects (method caches and their
// terminators, the data-store registrations, the colour-conversion keys). Each defines its link
// function and start-up calls MIVLinkLazyObjects, so that a program linking the client's static
// archive gets every one of them: the linker leaves out an object file that nothing references,
// and its lazy objects then never join the list that start-up initialises.
#pragma once

void MIVLinkDataStores();                 // core/data_stores.cpp
void MIVLinkStreamMethodCaches();         // core/streams.cpp
void MIVLinkPortMethodCaches();           // grv/grv_clients.cpp
void MIVLinkCCOKeys();                    // grv/grv_cco_keys.cpp
void MIVLinkProgramClientMethodCaches();  // grv/grv_program_clients.cpp
void MIVLinkVirtualImageMethodCaches();   // grv/grv_virtual_images.cpp
void MIVLinkTextMethodCaches();           // tl/tl_method_lists.cpp
void MIVLinkVelinMethodCaches();          // velin/velin_clients.cpp

void MIVLinkLazyObjects();
