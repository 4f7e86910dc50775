// Modules MID (the graphics engine's error flags) and PX (bitmap worlds).
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/tessary/mod_mid.h"
#include "platform/tessary/mod_px.h"

namespace {

// One value for the whole process, shared by all callers and not locked. The setter reduces any
// non-zero input to 1.
uint8_t gGRVErrorReported = 0;
int32_t gAbortError = 0;

}  // namespace

QX_API void MID_SetGRVErrorWasReported(uint8_t reported) { gGRVErrorReported = reported ? 1 : 0; }
QX_API uint8_t MID_GetGRVErrorWasReported(void) { return gGRVErrorReported; }
QX_API int32_t MID_MIVGetAbortError(void) { return gAbortError; }
QX_API void MID_MIVSetAbortError(int32_t error) { gAbortError = error; }

QX_API QXErr PX_NewWorld(int32_t, int32_t, const int32_t rect[4], int32_t depth, int32_t, int32_t,
                         PX_World** world) {
  if (!world) return QX_ERR_PARAMETER;
  *world = nullptr;
  if (!rect || depth != 32) return QX_ERR_PARAMETER;
  // The corners are subtracted in 64 bits, as the difference of two extreme 32-bit values would
  // overflow.
  const int64_t width = static_cast<int64_t>(rect[2]) - rect[0];
  const int64_t height = static_cast<int64_t>(rect[3]) - rect[1];
  // Empty and reversed rectangles are refused. The limit of 30000 lets both sides fit the 16-bit
  // fields stored below.
  if (width <= 0 || height <= 0 || width > 30000 || height > 30000) return QX_ERR_PARAMETER;
  auto* w = new (std::nothrow) PX_World{};
  if (!w) return QX_ERR_OUT_OF_MEMORY;
  w->width = static_cast<int16_t>(width);
  w->height = static_cast<int16_t>(height);
  w->row_bytes = static_cast<int32_t>(width * 4);
  // The pixels start at zero, four bytes each with no row padding. Memory from calloc must go back
  // through free, as PX_DisposeWorld does.
  w->base_address = std::calloc(static_cast<size_t>(width * height), 4);
  if (!w->base_address) {
    delete w;
    return QX_ERR_OUT_OF_MEMORY;
  }
  *world = w;
  return QX_ERR_NONE;
}

QX_API QXErr PX_DisposeWorld(PX_World* world) {
  if (!world) return QX_ERR_NONE;
  std::free(world->base_address);
  delete world;
  return QX_ERR_NONE;
}
