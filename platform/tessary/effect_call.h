// The records of an effect call: what the host hands to effect code (the input record with the
// basic suite, the utility callbacks and the effect reference) and what that code hands back
// (the output record with its flags and message). Also the pixel worlds and handles the utility
// callbacks make, and the effect suites that run inside an effect call.
#pragma once

#include "platform/tessary/basic_suite.h"
#include "platform/tessary/mod_g.h"

// ---- pixel worlds ----
// A pixel is four bytes in the order alpha, red, green, blue, with straight alpha (a half-covered
// red pixel is {128, 255, 0, 0}), as the graphics engine's 32-bit images hold them.
typedef struct EF_Pixel {
  uint8_t alpha, red, green, blue;
} EF_Pixel;

typedef struct EF_Rect {
  int32_t left, top, right, bottom;  // right and bottom exclusive
} EF_Rect;

// A world the host made (EF_UtilCallbacks.NewWorld). The pixels belong to the host.
typedef struct EF_World {
  int32_t width, height;
  int32_t row_bytes;      // bytes from one row to the next, at least 4 * width
  EF_Pixel* data;         // row 0 first; null for a world not made by the host
  void* host_reserved;    // the host's own bookkeeping; never touched by effect code
} EF_World;

// How TransferWorld combines source pixels with the destination.
enum {
  EF_Transfer_COPY = 1,   // the source replaces the destination
  EF_Transfer_OVER = 2,   // the source over the destination ("over", computed premultiplied)
};
typedef struct EF_TransferMode {
  int32_t mode;           // EF_Transfer_*
  int32_t flags;          // 0; no flag is defined yet
  int32_t opacity;        // 0 to 255, applied to the source
  int32_t opacity_scale;  // 32768 stands for 1.0 and is the only value this host takes
} EF_TransferMode;

typedef struct EF_HandleOpaque* EF_Handle;

// The effect reference: the host's record of the running effect call. Word 2 is the transfer
// hook: while it is not 0, TransferWorld calls it once per transfer, before it samples, with
// the host's sampler object, whose operation 1 readies the sampler (given the object).
typedef struct EF_Sampler {
  QXErr (*const* operations)(struct EF_Sampler* sampler);  // 0: reserved, 1: ready
} EF_Sampler;
typedef void (*EF_TransferHook)(EF_Sampler* sampler);
typedef struct EF_EffectRecord {
  uintptr_t words[4];  // 0, 1, 3: the host's; 2: the EF_TransferHook or 0
} EF_EffectRecord;
typedef EF_EffectRecord* EF_EffectRef;

// Host callbacks of the running effect. Slot numbers are part of the interface; reserved slots
// answer QX_ERR_UNSUPPORTED.
typedef struct EF_UtilCallbacks {
  QXGP_ReservedFunc reserved0, reserved1, reserved2, reserved3, reserved4, reserved5, reserved6,
      reserved7, reserved8;
  // 9: fills rect of world (all of it when rect is null) with colour; the rectangle is clipped
  // to the world. QX_ERR_PARAMETER for a world the host did not make.
  QXErr (*FillWorld)(EF_EffectRef effect, const EF_Pixel* colour, const EF_Rect* rect, EF_World* world);
  QXGP_ReservedFunc reserved10, reserved11, reserved12, reserved13;
  // 14: a new world of width x height, every pixel {0, 0, 0, 0}. Flags: 0. QX_ERR_PARAMETER for
  // a size below 1 or above 16384; QX_ERR_OUT_OF_MEMORY when there is no memory. On failure
  // *world is left with data null.
  QXErr (*NewWorld)(EF_EffectRef effect, int32_t width, int32_t height, int32_t flags, EF_World* world);
  QXGP_ReservedFunc reserved15;
  // 16: frees the world's pixels and clears the record. A record with data null is accepted.
  QXErr (*DisposeWorld)(EF_EffectRef effect, EF_World* world);
  QXGP_ReservedFunc reserved17, reserved18, reserved19;
  // 20: draws source into destination through matrix (source pixel coordinates to destination
  // pixel coordinates, row-vector convention), touching only the pixels of rect (clipped to
  // the destination). Each touched pixel takes the source, sampled bilinearly at the pixel
  // centre mapped back through the matrix (outside the source: transparent), combined by mode.
  // QX_ERR_PARAMETER for a world the host did not make, a matrix without an inverse or a mode
  // this host does not know.
  QXErr (*TransferWorld)(EF_EffectRef effect, const EF_World* source, const G_Matrix3* matrix,
                         const EF_Rect* rect, const EF_TransferMode* mode, EF_World* destination);
  // 21: a new handle of size bytes, zero-filled; null when there is no memory.
  EF_Handle (*NewHandle)(size_t size);
  // 22: the handle's memory (locks nest); null for a handle the host did not make.
  void* (*LockHandle)(EF_Handle handle);
  // 23, 24: unlock; dispose (null accepted).
  QXErr (*UnlockHandle)(EF_Handle handle);
  QXErr (*DisposeHandle)(EF_Handle handle);
  QXGP_ReservedFunc reserved25, reserved26, reserved27, reserved28;
  // 29: the smallest whole number not below value (as the C library's ceil).
  double (*RoundUp)(double value);
  QXGP_ReservedFunc reserved30, reserved31, reserved32, reserved33, reserved34, reserved35,
      reserved36, reserved37, reserved38, reserved39, reserved40, reserved41;
  // 42: copies message into buffer, the message buffer of an EF_OutData (EF_MAX_MESSAGE bytes),
  // cut at a character boundary when longer; always zero-terminated. The message is text, never
  // a format. QX_ERR_PARAMETER for a null argument.
  QXErr (*WriteMessage)(char* buffer, const char* message);
} EF_UtilCallbacks;

// Checked by effect code after each unit of work: a non-zero answer (QX_ERR_USER_CANCEL when the
// user cancelled) ends the work with that code.
typedef QXErr (*EF_AbortFunc)(EF_EffectRef effect);
typedef QXErr (*EF_ProgressFunc)(EF_EffectRef effect, int32_t count, int32_t total);

enum {
  EF_Mode_DRAFT = 0,
  EF_Mode_HIGH_QUALITY = 1,  // effect code may oversample
};

// The input record of an effect call.
typedef struct EF_InData {
  const QXSP_BasicSuite1* basic_suite;  // null on a host that lends no suites to this call
  const EF_UtilCallbacks* utils;
  EF_EffectRef effect_ref;
  int32_t mode;  // EF_Mode_*
  EF_AbortFunc abort;
  EF_ProgressFunc progress;
} EF_InData;

#define EF_MAX_MESSAGE 256
enum { EF_OutFlag_DISPLAY_MESSAGE = 0x100 };  // the host shows message after the call

// The output record of an effect call.
typedef struct EF_OutData {
  uint32_t out_flags;
  char message[EF_MAX_MESSAGE];
} EF_OutData;

// ---- "EF Effect UI Suite" version 1 ----
#define EF_EFFECT_UI_SUITE "EF Effect UI Suite"
#define EF_EFFECT_UI_SUITE_VERSION 1
typedef struct EF_EffectUISuite1 {
  // 0: the name of the effect's options button (at most 31 bytes are kept). QX_ERR_PARAMETER
  // for an effect reference the host did not make or a null name.
  QXErr (*SetOptionsButtonName)(EF_EffectRef effect, const char* name);
} EF_EffectUISuite1;

// ---- "QX Plugin Helper Suite2" version 2 ----
#define QX_PLUGIN_HELPER_SUITE2 "QX Plugin Helper Suite2"
#define QX_PLUGIN_HELPER_SUITE2_VERSION 2
typedef struct QX_PluginHelperSuite2 {
  // 0: asks the host to read its clipboard again before the effect pastes; this host keeps no
  // clipboard and answers 0.
  QXErr (*ParseClipboard)(void);
} QX_PluginHelperSuite2;
