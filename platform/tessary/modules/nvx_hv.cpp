// Modules NVX (the host's streams: layer markers) and HV (outline comparison).
#include <new>
#include <vector>

#include "platform/tessary/host/host_state.h"
#include "platform/tessary/mod_hv.h"
#include "platform/tessary/mod_nvx.h"
#include "platform/tessary/suites/references.h"
#include "platform/tessary/text/text_objects.h"

const char* const ORB_StreamName_MARKER = "QX Marker";
const char* const ORB_StreamGroupName_TEXT = "QX Text Properties";
const char* const ORB_StreamName_TEXT_DOCUMENT = "QX Text Document";

struct NVX_StreamPathOpaque {
  std::vector<int32_t> ids;
};

// A layer's marker stream: the layer itself stands for it.
struct NVX_StreamOpaque {};

namespace {

enum { kMarkerId = 1, kTextGroupId = 2, kTextDocumentId = 3 };

tessary::host::LiveSet<NVX_StreamPathOpaque>& Paths() {
  static tessary::host::LiveSet<NVX_StreamPathOpaque> paths;
  return paths;
}

// A marker stream is the layer handle under another type, so the layer lookup doubles as the
// validity check: a stream it does not know yields null. Nothing is allocated for such a stream,
// so there is nothing to free.
const tessary::model::Layer* MarkerLayer(NVX_Stream stream) { return tessary::host::FindLayer(reinterpret_cast<QXGP_LayerH>(stream)); }

}  // namespace

// Null and unknown names give -1, which matches none of the ids used in paths, so a path built
// from it ends in QX_ERR_NOT_FOUND in ORB_GetStream.
QX_API int32_t NVX_StreamID(const char* name) {
  if (!name) return -1;
  const std::string n(name);
  if (n == ORB_StreamName_MARKER) return kMarkerId;
  if (n == ORB_StreamGroupName_TEXT) return kTextGroupId;
  if (n == ORB_StreamName_TEXT_DOCUMENT) return kTextDocumentId;
  return -1;
}

// Accepts 1 to 16 ids and copies them, so the caller's array may go away after the call. The path
// lives until NVX_DisposeStreamIDPath.
QX_API QXErr NVX_StreamIDPath(int32_t count, const int32_t* ids, NVX_StreamPath* path) {
  if (!path || count <= 0 || count > 16 || !ids) return QX_ERR_PARAMETER;
  auto* p = new (std::nothrow) NVX_StreamPathOpaque{std::vector<int32_t>(ids, ids + count)};
  if (!p) return QX_ERR_OUT_OF_MEMORY;
  *path = Paths().Add(p);
  return QX_ERR_NONE;
}

QX_API QXErr NVX_DisposeStreamIDPath(NVX_StreamPath path) {
  NVX_StreamPathOpaque* p = Paths().Find(path);
  if (!p) return QX_ERR_PARAMETER;
  Paths().Remove(p);
  delete p;
  return QX_ERR_NONE;
}

QX_API QXErr ORB_GetStream(QXGP_LayerH layer, NVX_StreamPath path, NVX_Stream* stream) {
  const tessary::model::Layer* l = tessary::host::FindLayer(layer);
  const NVX_StreamPathOpaque* p = Paths().Find(path);
  if (!l || !p || !stream) return QX_ERR_PARAMETER;
  // The path must match in full and in order: the text group, then the document, that is {2, 3}.
  // On a layer that is not text the same path falls through to the marker test and ends in
  // QX_ERR_NOT_FOUND.
  if (p->ids == std::vector<int32_t>{kTextGroupId, kTextDocumentId} && l->object_type == QXGP_ObjectType_TEXT) {
    *stream = reinterpret_cast<NVX_Stream>(tessary::text::TextObjects().DocumentStream(l));
    return QX_ERR_NONE;
  }
  if (p->ids != std::vector<int32_t>{kMarkerId}) return QX_ERR_NOT_FOUND;
  *stream = reinterpret_cast<NVX_Stream>(layer);
  return QX_ERR_NONE;
}

// Counts the layer's markers. A stream that is not a known layer gives 0 and not an error, so a
// loop over the keys simply does not run.
QX_API int32_t NVX_NumKeys(NVX_Stream stream) {
  const tessary::model::Layer* l = MarkerLayer(stream);
  return l ? static_cast<int32_t>(l->markers.size()) : 0;
}

QX_API QXErr NVX_IndexToTime(NVX_Stream stream, int32_t index, Z_Time* layer_time) {
  const tessary::model::Layer* l = MarkerLayer(stream);
  // Indexes count from 0. The negative test has to come before the cast, which would turn -1 into
  // a huge unsigned number.
  if (!l || !layer_time || index < 0 || static_cast<size_t>(index) >= l->markers.size()) return QX_ERR_PARAMETER;
  *layer_time = l->markers[static_cast<size_t>(index)].time;
  return QX_ERR_NONE;
}

// The texts are taken by value and moved into the object. The getters return pointers into these
// strings, so they are valid only while the marker value lives.
ORB_MarkerValue::ORB_MarkerValue(std::u16string comment, std::u16string url, std::u16string target)
    : comment_(std::move(comment)), url_(std::move(url)), target_(std::move(target)) {}
ORB_MarkerValue::~ORB_MarkerValue() = default;
const char16_t* ORB_MarkerValue::GetComment() const { return comment_.c_str(); }
const char16_t* ORB_MarkerValue::GetURL() const { return url_.c_str(); }
const char16_t* ORB_MarkerValue::GetFrameTarget() const { return target_.c_str(); }

// Each call creates a new object with its own copies of the marker's texts, so it does not depend
// on the layer afterwards. The caller owns it and must delete it.
QX_API QXErr NVX_GetKey(NVX_Stream stream, int32_t index, ORB_MarkerValue** value) {
  const tessary::model::Layer* l = MarkerLayer(stream);
  if (!l || !value || index < 0 || static_cast<size_t>(index) >= l->markers.size()) return QX_ERR_PARAMETER;
  const tessary::model::Marker& m = l->markers[static_cast<size_t>(index)];
  *value = new (std::nothrow) ORB_MarkerValue(m.comment, m.url, m.target);
  return *value ? QX_ERR_NONE : QX_ERR_OUT_OF_MEMORY;
}

// Compares the paths behind the two handles, so two different outlines with equal paths count as
// equal. If either handle is unknown the call fails and equal is left unwritten.
QX_API QXErr HV_ShapeCompare(QXGP_MaskOutlineValH a, QXGP_MaskOutlineValH b, uint8_t* equal) {
  const auto* x = tessary::suites::Refs().outlines.Find(a);
  const auto* y = tessary::suites::Refs().outlines.Find(b);
  if (!x || !y || !equal) return QX_ERR_PARAMETER;
  *equal = x->path == y->path ? 1 : 0;
  return QX_ERR_NONE;
}
