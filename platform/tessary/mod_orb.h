// Module ORB: the project's objects as the host's own code sees them: layer activity and time
// mapping, composition settings and the render callback.
#pragma once

#include "platform/tessary/gp_suites.h"

// Layer time = composition time - start time of the layer.
QX_API QXErr ORB_LayerToCompTime(QXGP_LayerH layer, const Z_Time* layer_time, Z_Time* comp_time);
// *active: the layer's video is on (as the Layer suite's IsVideoActive answers) and in point <= comp_time < out point. layer_time (may be
// null) receives the layer time of comp_time. flags, reserved: 0.
QX_API QXErr ORB_LayerActive(QXGP_LayerH layer, const Z_Time* comp_time, int32_t flags, uint8_t* active, void* reserved,
                             Z_Time* layer_time);

typedef struct ORB_CompSettings {
  double frame_rate;
  Z_Time frame_duration;
  Z_Time display_start;   // the time shown for composition time 0
  int32_t width, height;
} ORB_CompSettings;
QX_API QXErr ORB_GetCompSettings(QXGP_ItemH comp_item, ORB_CompSettings* settings);

// The render callback: called on the host's thread during renders; a non-zero result aborts the
// render with that code. flag 0 marks the calls at which a user abort may be polled.
typedef QXErr (*ORB_RenderCallback)(void* refcon, int32_t flag, void* data);
typedef struct ORB_Globals {
  ORB_RenderCallback callback;
  void* callback_refcon;
} ORB_Globals;
#ifdef __cplusplus
extern "C" __attribute__((visibility("default"))) ORB_Globals ORB_G;
#else
extern ORB_Globals ORB_G;
#endif
QX_API QXErr ORB_SetCallbackFunc(ORB_RenderCallback callback, void* refcon);
