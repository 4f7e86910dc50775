// Module NVX and the ORB calls around it: the host's own keyframed streams of a layer, as the
// exporter reads layer markers. Added beside the suites because the marker stream of the Stream
// suite gives only the number of markers, not their texts.
#pragma once

#include "platform/tessary/gp_suites.h"

// A stream of the host's own (not a Stream suite reference): valid while the layer exists, not
// disposed by the caller.
typedef struct NVX_StreamOpaque* NVX_StreamH;
// A copy of one marker; the caller gives it back with NVX_DisposeMarkerValue.
typedef struct NVX_MarkerValueOpaque* NVX_MarkerValueH;

#define ORB_StreamName_MARKER "ADBE Marker"

// *stream: the layer's stream of that name. QX_ERR_NOT_FOUND for a name the host does not know,
// QX_ERR_PARAMETER for an unknown layer.
QX_API QXErr ORB_GetStream(QXGP_LayerH layer, const char* stream_name, NVX_StreamH* stream);
// Keys of the stream (for the marker stream: its markers, in time order).
QX_API QXErr NVX_NumKeys(NVX_StreamH stream, int32_t* count);
// The layer time of key `index` (0 first). QX_ERR_PARAMETER out of range.
QX_API QXErr NVX_IndexToTime(NVX_StreamH stream, int32_t index, Z_Time* layer_time);
// A new copy of marker `index`. QX_ERR_PARAMETER out of range.
QX_API QXErr NVX_GetMarkerKey(NVX_StreamH stream, int32_t index, NVX_MarkerValueH* value);
// The marker's three texts, owned by the value (never null; empty when absent).
QX_API QXErr NVX_GetMarkerTexts(NVX_MarkerValueH value, const char16_t** comment, const char16_t** url,
                                const char16_t** frame_target);
// Null is accepted.
QX_API void NVX_DisposeMarkerValue(NVX_MarkerValueH value);
