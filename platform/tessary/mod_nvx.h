// Module NVX: the host's own keyframed streams, reached by stream name paths, and the marker
// values of layer marker streams.
#pragma once

#include "platform/tessary/gp_suites.h"

#ifdef __cplusplus
#include <string>
#endif

// Names of the host's streams (for NVX_StreamID).
QX_API const char* const ORB_StreamName_MARKER;
QX_API const char* const ORB_StreamGroupName_TEXT;
QX_API const char* const ORB_StreamName_TEXT_DOCUMENT;

typedef struct NVX_StreamPathOpaque* NVX_StreamPath;
typedef struct NVX_StreamOpaque* NVX_Stream;

// The number of a stream name; -1 for a name the host does not know.
QX_API int32_t NVX_StreamID(const char* name);
// A path of stream numbers from a layer down to one of its streams (a group, then a stream in
// it, ...). Give it back with NVX_DisposeStreamIDPath.
QX_API QXErr NVX_StreamIDPath(int32_t count, const int32_t* ids, NVX_StreamPath* path);
QX_API QXErr NVX_DisposeStreamIDPath(NVX_StreamPath path);

// The layer's stream at the path; it belongs to the layer (no dispose). QX_ERR_NOT_FOUND when the
// layer has no such stream (only the marker stream is reachable this way so far).
QX_API QXErr ORB_GetStream(QXGP_LayerH layer, NVX_StreamPath path, NVX_Stream* stream);
QX_API int32_t NVX_NumKeys(NVX_Stream stream);
// The layer time of key index (0 first, in time order).
QX_API QXErr NVX_IndexToTime(NVX_Stream stream, int32_t index, Z_Time* layer_time);

#ifdef __cplusplus
// A layer marker's value: its texts in UTF-16, zero-terminated. The caller owns a value it got
// from NVX_GetKey and destroys it with delete.
class __attribute__((visibility("default"))) ORB_MarkerValue {
 public:
  ORB_MarkerValue(std::u16string comment, std::u16string url, std::u16string target);
  virtual ~ORB_MarkerValue();
  const char16_t* GetComment() const;
  const char16_t* GetURL() const;
  const char16_t* GetFrameTarget() const;

 private:
  std::u16string comment_, url_, target_;
};

// A copy of the marker at key index of a marker stream.
QX_API QXErr NVX_GetKey(NVX_Stream stream, int32_t index, ORB_MarkerValue** value);
#endif
