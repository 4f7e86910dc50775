/*
 * Collects layer markers into one list and writes them into SWF frames. BuildMarkerList walks the
 * layers and has AddLayerMarkers insert a handle for each marker, sorted by composition time.
 * EmitMarkerActions then takes the markers that fall within one frame's time span and adds a
 * label, and for those with a URL also a GetURL action. The list must be built first, and its
 * order is what lets the emitting loop stop early.
 */
#include "plugin/markers.h"

#include "plugin/guarded_call.h"
#include "plugin/localized_strings.h"
#include "platform/tessary/mod_nvx.h"
#include "platform/tessary/mod_orb.h"
#include "platform/tessary/mod_z.h"
#include "swf/model/frame.h"
#include "swf/model/script.h"

namespace pelagon {

namespace {

constexpr int32_t kSiteLabel = 7;
constexpr int32_t kSiteWebLink = 8;

// The list's element: a host handle holding this record.
struct MarkerEntry {
  Z_Time time;  // composition time
  ORB_MarkerValue* value;  // owned
};

// The list stores handles, so an element pointer is a pointer to a Q_Handle and the record is one
// step further on.
MarkerEntry* EntryOf(const void* element) {
  return static_cast<MarkerEntry*>(Q_HandleData(*static_cast<Q_Handle const*>(element)));
}

// Frees the marker value before the handle, since the only pointer to the value lies in the
// handle's memory.
QXErr DisposeMarkerEntry(void*, void* element) {
  Q_Handle handle = *static_cast<Q_Handle*>(element);
  if (MarkerEntry* entry = static_cast<MarkerEntry*>(Q_HandleData(handle))) delete entry->value;
  Q_FreeHandle(handle);
  return kErrNone;
}

QXErr CompareMarkerTimes(const void* a, const void* b, int32_t* order) {
  return Z_CompareTime(&EntryOf(a)->time, &EntryOf(b)->time, order);
}

// The buffer starts zeroed, so the result is an empty string if the conversion writes nothing.
std::string ToMultibyte(const char16_t* text) {
  char out[1024] = {};
  Q_UTF16ToMBString(text, 0, sizeof out, out);
  return out;
}

// Adds one layer's markers to the list, or none when its video is off. The host's stream suite
// only tells whether there are keys; the marker values and times come from the NVX stream of the
// same layer.
QXErr AddLayerMarkers(const SuiteTable* suites, QXGP_LayerH layer, ARR_ListH list) {
  uint8_t video = 0;
  if (QXErr e = suites->layer->IsVideoActive(layer, &video)) return e;
  if (!video) return kErrNone;
  QXGP_StreamRefH stream = nullptr;
  if (QXErr e = suites->stream->GetNewLayerStream(gPluginId, layer, QXGP_LayerStream_MARKER, &stream)) return e;
  int32_t count = 0;
  QXErr result = suites->keyframe->GetStreamNumKFs(stream, &count);
  NVX_Stream markers = nullptr;
  if (!result && count > 0) {
    const int32_t id = NVX_StreamID(ORB_StreamName_MARKER);
    NVX_StreamPath path = nullptr;
    result = NVX_StreamIDPath(1, &id, &path);
    if (!result) result = ORB_GetStream(layer, path, &markers);
    // The path is needed only for the lookup and is given back whether or not that succeeded.
    if (path) NVX_DisposeStreamIDPath(path);
    // Counted again on this stream, because the indices in the loop below refer to its keys.
    if (!result) count = NVX_NumKeys(markers);
  }
  for (int32_t k = count - 1; !result && markers && k >= 0; --k) {
    Z_Time layer_time{0, 1}, comp_time{0, 1};
    ORB_MarkerValue* value = nullptr;
    result = NVX_GetKey(markers, k, &value);
    if (!result) result = NVX_IndexToTime(markers, k, &layer_time);
    // Layers can start at different times, so only composition times can be compared across the
    // whole list.
    if (!result) result = ORB_LayerToCompTime(layer, &layer_time, &comp_time);
    Q_Handle handle = nullptr;
    if (!result && (Q_AllocateHandle(0x13A70003u, LStr(11), sizeof(MarkerEntry), &handle) || !handle))
      result = kErrOutOfMemory;
    if (result) {
      // No entry owns the value yet, so it is freed here; it is still null if NVX_GetKey gave
      // none.
      delete value;
      break;
    }
    *static_cast<MarkerEntry*>(Q_HandleData(handle)) = MarkerEntry{comp_time, value};
    result = ARR_InsertSorted(&handle, list);
    // The list did not take the handle, so the entry and its value are freed here.
    if (result) DisposeMarkerEntry(nullptr, &handle);
  }
  // Reached after errors too, so the stream is given back either way; an earlier error takes
  // precedence over a failed disposal.
  const QXErr disposed = suites->stream->DisposeStream(stream);
  return result ? result : disposed;
}

QXErr EmitFrameLabel(const SuiteTable* suites, const char16_t* comment, SwfFrame* frame) {
  const std::string label = ToMultibyte(comment);
  return Guarded(kSiteLabel, suites, [&] { frame->AddFrameLabel(label); });
}

// The label is written first, so a marker with a URL gets both, and no action is added when the
// label fails.
QXErr EmitGetUrl(const SuiteTable* suites, const char16_t* comment, const char16_t* url, const char16_t* target,
                 SwfFrame* frame) {
  if (QXErr e = EmitFrameLabel(suites, comment, frame)) return e;
  const std::string address = ToMultibyte(url), window = ToMultibyte(target);
  return Guarded(kSiteWebLink, suites, [&] {
    SwfScript* script = frame->GetScript();
    if (!window.empty()) script->AddGetURL(address.c_str(), window.c_str());
    else script->AddGetURL(address.c_str(), 1u);
  });
}

}  // namespace

QXErr BuildMarkerList(const SuiteTable* suites, QXGP_CompH comp, ARR_ListH* out) {
  *out = nullptr;
  ARR_ListH list = nullptr;
  if (QXErr e = ARR_New(0, sizeof(Q_Handle), 1, 1, &list)) return e;
  const ARR_Funcs3 funcs = {nullptr, &DisposeMarkerEntry, &CompareMarkerTimes};
  // The functions must be in place before the first insertion, which needs CompareMarkerTimes to
  // find the position.
  QXErr result = ARR_SetFuncs(list, 3, &funcs);
  int32_t layers = 0;
  if (!result) result = suites->layer->GetCompNumLayers(comp, &layers);
  for (int32_t i = 0; !result && i < layers; ++i) {
    QXGP_LayerH layer = nullptr;
    result = suites->layer->GetCompLayerByIndex(comp, i, &layer);
    if (!result) result = AddLayerMarkers(suites, layer, list);
  }
  if (result) {
    // The caller gets either a complete list or null, never a partly filled one.
    ARR_Dispose(list, nullptr);
    return result;
  }
  *out = list;
  return kErrNone;
}

QXErr EmitMarkerActions(const SuiteTable* suites, ARR_ListH list, const Z_Time& time, const Z_Time& duration,
                        SwfFrame* frame) {
  Z_Time end{0, 1};
  if (QXErr e = Z_AddTime(&time, &duration, &end)) return e;
  const int32_t count = ARR_Count(list);
  for (int32_t i = 0; i < count; ++i) {
    const MarkerEntry* entry = EntryOf(ARR_Get(list, i));
    int32_t before = 0, after = 0;
    if (QXErr e = Z_CompareTime(&entry->time, &time, &before)) return e;
    if (before < 0) continue;
    if (QXErr e = Z_CompareTime(&entry->time, &end, &after)) return e;
    // The end is excluded: with a time of 2 and a duration of 1, a marker at 2 is written now and
    // one at 3 is left to the call that starts at 3. The list is sorted, so no later entry can
    // fall inside.
    if (after >= 0) break;
    const char16_t* comment = entry->value->GetComment();
    const char16_t* url = entry->value->GetURL();
    const char16_t* target = entry->value->GetFrameTarget();
    const QXErr e = url[0] == 0 ? EmitFrameLabel(suites, comment, frame) : EmitGetUrl(suites, comment, url, target, frame);
    if (e) return e;
  }
  return kErrNone;
}

}  // namespace pelagon
