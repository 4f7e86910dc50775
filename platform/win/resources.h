// Resources embedded into a module at build time (win_embed_resources in win_resources.cmake):
// a module carries a directory of resources, each with a type, a name or number, a language and
// its bytes. Lookups go through the module handle, as on Windows.
#pragma once

#include "platform/win/module.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct WinResource {
  const char* type;              // "PIPL", "LSTR", "txt", ...
  const char* name;              // null for a numbered resource
  int32_t id;                    // the number of a numbered resource, else 0
  uint16_t language;             // a Windows language id (1033 English), 0 neutral
  const unsigned char* data;
  uint32_t size;
} WinResource;

typedef struct WinResourceDirectory {
  uint32_t count;
  const WinResource* entries;
} WinResourceDirectory;

// The exported variable through which a module shows its directory.
#define WIN_RESOURCE_DIRECTORY_SYMBOL "WinResourceDirectory_v1"

// The resource of that type and name (when name is not null) or number (when name is null).
// language 0 takes the first match; another language prefers an exact match, then a neutral
// resource, then English (1033). Type and name compare without regard to ASCII case. Null when
// the module has no such resource.
__attribute__((visibility("default"))) const WinResource* WinFindResource(WinModuleH module, const char* type,
                                                                          const char* name, int32_t id,
                                                                          uint16_t language);

#ifdef __cplusplus
}
#endif
