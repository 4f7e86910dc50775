// Module ORB, rendering: the host renders an item (solid, footage, composition) at a time into a
// frame that a plug-in checks out and back in. Render options say what to render and how.
#pragma once

#include "platform/tessary/gp_suites.h"

typedef struct ORB_RenderOptionsOpaque* ORB_RenderOptionsH;
typedef struct ORB_FrameOpaque* ORB_FrameH;

// A checked-out frame's pixels: 32 bits a pixel, bytes alpha, red, green, blue in that order;
// rows row_bytes apart. base_address may be null: PXp_GetPixBaseAddr gives it then.
typedef struct PX_World {
  int16_t width, height;
  void* base_address;
  int32_t row_bytes;
} PX_World;

// New options for rendering item (a composition, solid or footage) at time 0, time step 0,
// quality 1, matte mode 0 (straight colour), down-sample factors 1 and 1, bit-depth code 0.
QX_API QXErr ORB_NewItemRenderOptions(QXGP_ItemH item, ORB_RenderOptionsH* options);
QX_API QXErr ORB_CopyRenderOptions(ORB_RenderOptionsH options, ORB_RenderOptionsH* copy);
QX_API QXErr ORB_DisposeRenderOptions(ORB_RenderOptionsH options);  // null is accepted
// The item the options render.
QX_API QXErr ORB_RenderOptionsItem(ORB_RenderOptionsH options, QXGP_ItemH* item);
QX_API QXErr ORB_RenderOptionsSetTime(ORB_RenderOptionsH options, const Z_Time* time);
QX_API QXErr ORB_RenderOptionsSetTimeStep(ORB_RenderOptionsH options, const Z_Time* step);
// 0 draft, 1 best.
QX_API QXErr ORB_RenderOptionsSetItemQuality(ORB_RenderOptionsH options, uint8_t quality);
// 0: straight colour; 1: colour premultiplied by alpha (over black), as SWF players take a JPEG
// bitmap with alpha. Other values: QX_ERR_PARAMETER.
QX_API QXErr ORB_RenderOptionsSetMatteMode(ORB_RenderOptionsH options, int32_t mode);
// Down-sample factors; this host renders at full size only (1, 1), others: QX_ERR_UNSUPPORTED.
QX_API QXErr ORB_RenderOptionsSetDSF(ORB_RenderOptionsH options, int16_t horizontal, int16_t vertical);
// 0: 8 bits a channel, the only depth this host renders; others: QX_ERR_UNSUPPORTED.
QX_API QXErr ORB_RenderOptionsSetBitDepth(ORB_RenderOptionsH options, int32_t code);
// *sufficient: a frame rendered with `cached` serves a request of `requested` for item (same item,
// time, time step, quality and matte mode; for a solid the time and step do not matter, nor for
// image footage when both times show the same image: a still image always, a still sequence
// within one of its frames or once it holds its last image). A composition is sufficient only
// at the same time and step.
QX_API QXErr ORB_IsItemROSufficient(QXGP_ItemH item, ORB_RenderOptionsH requested, ORB_RenderOptionsH cached,
                                    uint8_t* sufficient);

// Renders the options' item; *frame must go back through ORB_CheckinFrame. *world stays valid
// until then. An item larger than 32767 pixels a side: QX_ERR_RANGE. What the host draws only
// approximately (a 3-D layer flat, an effect it does not know left out) it gives as a warning
// (host_control.h), once per project.
QX_API QXErr ORB_CheckoutItemFrame(ORB_RenderOptionsH options, ORB_FrameH* frame, PX_World** world);
// flags: 0. Null is accepted.
QX_API QXErr ORB_CheckinFrame(int32_t flags, ORB_FrameH frame);
QX_API void* PXp_GetPixBaseAddr(const PX_World* world);

// The source time and duration that a layer shows for layer_time and time_step (its source
// runs at layer time: no time remapping or stretch in this host).
QX_API QXErr ORB_LayerToSourceTimeSpan(QXGP_LayerH layer, const Z_Time* layer_time, const Z_Time* time_step,
                                       Z_Time* source_time, Z_Time* source_duration);
// The source time that a layer shows at *time (a layer time), in place; as the span's start.
QX_API QXErr ORB_LayerToSourceTime(QXGP_LayerH layer, Z_Time* time);
