// Basic types of the Tessary plug-in interface: error codes, time values, four-char codes and the
// opaque handles the host hands to plug-ins. Everything here is plain C so that a plug-in can be
// written against it with any compiler; handles are pointers to distinct incomplete structs, so a
// layer can never be passed where an item is expected.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define QX_EXTERN_C extern "C"
#else
#define QX_EXTERN_C
#endif

#define QX_API QX_EXTERN_C __attribute__((visibility("default")))

// Host error code. 0 is success; the host passes codes of its own through unchanged.
typedef int32_t QXErr;

enum {
  QX_ERR_NONE = 0,
  QX_ERR_GENERIC = 1,
  QX_ERR_STRUCT = 2,          // a record or handle of the wrong kind was passed
  QX_ERR_PARAMETER = 3,       // a bad argument (null pointer, index out of range, bad time scale)
  QX_ERR_OUT_OF_MEMORY = 4,
  QX_ERR_NOT_FOUND = 5,       // no such item, key, resource or file
  QX_ERR_RANGE = 6,           // arithmetic result does not fit
  QX_ERR_VERSION = 7,         // a host module is older than the caller needs
  QX_ERR_FILE = 8,            // a file system call failed
  QX_ERR_BAD_NAME = 9,        // a file name that would leave its folder
  QX_ERR_UNSUPPORTED = 10,    // the host has no such service (yet)
  QX_ERR_BUFFER = 11,         // the caller's buffer is too small for the answer
  QX_ERR_MISSING_SUITE = 13,
  QX_ERR_USER_CANCEL = 517,
};

// Four-char codes are 32-bit values with the first character in the most significant byte.
#define QX_FOUR_CHAR(a, b, c, d) \
  ((uint32_t)(uint8_t)(a) << 24 | (uint32_t)(uint8_t)(b) << 16 | (uint32_t)(uint8_t)(c) << 8 | (uint32_t)(uint8_t)(d))

// A rational time in seconds: value / scale. The scale is never 0 in a valid time.
typedef struct Z_Time {
  int32_t value;
  uint32_t scale;
} Z_Time;

typedef int32_t QXGP_PluginID;
typedef int32_t QXGP_Command;

typedef struct QXGP_GlobalRefconOpaque* QXGP_GlobalRefcon;
typedef struct QXGP_CommandRefconOpaque* QXGP_CommandRefcon;
typedef struct QXGP_UpdateMenuRefconOpaque* QXGP_UpdateMenuRefcon;
typedef struct QXGP_DeathRefconOpaque* QXGP_DeathRefcon;

typedef struct QXGP_ProjectOpaque* QXGP_ProjectH;
typedef struct QXGP_ItemOpaque* QXGP_ItemH;
typedef struct QXGP_CompOpaque* QXGP_CompH;
typedef struct QXGP_FootageOpaque* QXGP_FootageH;
typedef struct QXGP_LayerOpaque* QXGP_LayerH;
typedef struct QXGP_EffectRefOpaque* QXGP_EffectRefH;
typedef struct QXGP_InstalledEffectKeyOpaque* QXGP_InstalledEffectKey;
typedef struct QXGP_MaskRefOpaque* QXGP_MaskRefH;
typedef struct QXGP_MaskOutlineOpaque* QXGP_MaskOutlineValH;
typedef struct QXGP_StreamRefOpaque* QXGP_StreamRefH;
typedef struct QXGP_MemHandleOpaque* QXGP_MemHandle;
typedef struct QXGP_PersistentBlobOpaque* QXGP_PersistentBlobH;

// The broker's get-proc function (interface name, selector, proc name) -> proc address or null.
// Procs come back as a plain function pointer, which the caller casts to the proc's own type.
typedef void (*QXFX_MIVProc)(void);
typedef QXFX_MIVProc (*QXFX_MIVGetProcFunc)(const char* interface_name, const char* selector, const char* proc_name);
