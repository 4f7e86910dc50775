// Module NVX: the layer's marker stream, read from the project model.
#include <cstring>
#include <string>

#include "platform/tessary/host/host_state.h"
#include "platform/tessary/mod_nvx.h"

namespace {

// The value owns copies of a marker's three texts. NVX_GetMarkerKey allocates it, the caller holds
// it as an opaque handle, and NVX_DisposeMarkerValue frees it.
struct MarkerValue {
  std::u16string comment, url, target;
};

// Undoes the cast made in ORB_GetStream. The lookup goes through FindLayer rather than a plain
// cast, so callers test the result for null before they use it.
const tessary::model::Layer* LayerOf(NVX_StreamH stream) {
  return tessary::host::FindLayer(reinterpret_cast<QXGP_LayerH>(stream));
}

}  // namespace

QX_API QXErr ORB_GetStream(QXGP_LayerH layer, const char* stream_name, NVX_StreamH* stream) {
  // A bad layer is reported before an unknown stream name, and *stream is written only on success.
  if (!stream || !stream_name || !tessary::host::FindLayer(layer)) return QX_ERR_PARAMETER;
  if (std::strcmp(stream_name, ORB_StreamName_MARKER) != 0) return QX_ERR_NOT_FOUND;
  // The marker stream is the layer itself: no object to keep alive or to free.
  *stream = reinterpret_cast<NVX_StreamH>(layer);
  return QX_ERR_NONE;
}

QX_API QXErr NVX_NumKeys(NVX_StreamH stream, int32_t* count) {
  const tessary::model::Layer* layer = LayerOf(stream);
  if (!layer || !count) return QX_ERR_PARAMETER;
  *count = static_cast<int32_t>(layer->markers.size());
  return QX_ERR_NONE;
}

QX_API QXErr NVX_IndexToTime(NVX_StreamH stream, int32_t index, Z_Time* layer_time) {
  const tessary::model::Layer* layer = LayerOf(stream);
  // Valid indexes run from 0 to the count less one: with three markers, 2 is accepted and 3 is
  // refused.
  if (!layer || !layer_time || index < 0 || static_cast<size_t>(index) >= layer->markers.size())
    return QX_ERR_PARAMETER;
  *layer_time = layer->markers[static_cast<size_t>(index)].time;
  return QX_ERR_NONE;
}

QX_API QXErr NVX_GetMarkerKey(NVX_StreamH stream, int32_t index, NVX_MarkerValueH* value) {
  const tessary::model::Layer* layer = LayerOf(stream);
  if (!layer || !value || index < 0 || static_cast<size_t>(index) >= layer->markers.size()) return QX_ERR_PARAMETER;
  // Each call makes a new value that needs its own disposal, even for the same index.
  const tessary::model::Marker& m = layer->markers[static_cast<size_t>(index)];
  *value = reinterpret_cast<NVX_MarkerValueH>(new MarkerValue{m.comment, m.url, m.target});
  return QX_ERR_NONE;
}

QX_API QXErr NVX_GetMarkerTexts(NVX_MarkerValueH value, const char16_t** comment, const char16_t** url,
                                const char16_t** frame_target) {
  const auto* v = reinterpret_cast<const MarkerValue*>(value);
  if (!v) return QX_ERR_PARAMETER;
  // The pointers lead into the value's own strings, so they end with NVX_DisposeMarkerValue. A
  // caller may pass null for a text it does not want.
  if (comment) *comment = v->comment.c_str();
  if (url) *url = v->url.c_str();
  if (frame_target) *frame_target = v->target.c_str();
  return QX_ERR_NONE;
}

QX_API void NVX_DisposeMarkerValue(NVX_MarkerValueH value) { delete reinterpret_cast<MarkerValue*>(value); }
