// Module ORB: layer activity and time mapping, composition settings, the render callback.
#include <cmath>

#include "platform/tessary/host/host_state.h"
#include "platform/tessary/mod_orb.h"
#include "platform/tessary/mod_z.h"
#include "platform/tessary/model/animated.h"

// The callback and its refcon, both null until ORB_SetCallbackFunc stores a pair.
ORB_Globals ORB_G = {nullptr, nullptr};

QX_API QXErr ORB_LayerToCompTime(QXGP_LayerH layer, const Z_Time* layer_time, Z_Time* comp_time) {
  const tessary::model::Layer* l = tessary::host::FindLayer(layer);
  if (!l || !layer_time || !comp_time) return QX_ERR_PARAMETER;
  return tessary::host::LayerToCompTime(*l, *layer_time, comp_time);
}

QX_API QXErr ORB_LayerActive(QXGP_LayerH layer, const Z_Time* comp_time, int32_t, uint8_t* active, void*,
                             Z_Time* layer_time) {
  const tessary::model::Layer* l = tessary::host::FindLayer(layer);
  if (!l || !comp_time || !active || comp_time->scale == 0) return QX_ERR_PARAMETER;
  // The layer time is optional. When its conversion fails, the error returns before *active is
  // written. The active span includes the in point and excludes the out point: a layer from 2 s to
  // 5 s is active at 2 s but not at 5 s.
  if (layer_time)
    if (QXErr err = tessary::host::CompToLayerTime(*l, *comp_time, layer_time)) return err;
  using tessary::model::CompareTimes;
  *active = tessary::host::VideoActive(*l) && CompareTimes(l->in_point, *comp_time) <= 0 &&
            CompareTimes(*comp_time, l->out_point) < 0;
  return QX_ERR_NONE;
}

QX_API QXErr ORB_GetCompSettings(QXGP_ItemH comp_item, ORB_CompSettings* settings) {
  const tessary::model::Item* item = tessary::host::FindItem(comp_item);
  // An item without a composition, such as footage, is refused.
  if (!item || !item->comp || !settings) return QX_ERR_PARAMETER;
  const tessary::model::Composition& c = *item->comp;
  settings->frame_rate = c.frame_rate;
  // Z_FrameRate2Duration is given the rate as 16.16 fixed point. Rounding picks the nearest step:
  // 29.97 * 65536 = 1964113.92 becomes 1964114. If the call fails, frame_rate has already been
  // written while the start and size are left as they were.
  const double fixed = std::round(c.frame_rate * 65536.0);
  if (QXErr err = Z_FrameRate2Duration(static_cast<int32_t>(fixed), &settings->frame_duration)) return err;
  settings->display_start = c.display_start;
  settings->width = item->width;
  settings->height = item->height;
  return QX_ERR_NONE;
}

QX_API QXErr ORB_SetCallbackFunc(ORB_RenderCallback callback, void* refcon) {
  // The new pair replaces the earlier one, so the refcon always belongs to the callback stored
  // beside it.
  ORB_G.callback = callback;
  ORB_G.callback_refcon = refcon;
  return QX_ERR_NONE;
}
