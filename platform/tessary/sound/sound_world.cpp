// Module AUR: the worlds' registry, locking and lengthening.
#include "platform/tessary/sound/sound_world.h"

#include <new>

namespace tessary::sound {

// Keeps sound worlds as interleaved 16-bit samples behind opaque handles, and measures time spans
// in whole sample frames. The exported calls look their handle up in one shared registry, so an
// unknown handle gives an error code. Extending turns a start and a duration into a frame count
// and grows the sample buffer to it. Locking hands out the raw buffer and counts the lock; while a
// count is held, growth and disposal are refused.
host::LiveSet<AUR_WorldOpaque>& Worlds() {
  static host::LiveSet<AUR_WorldOpaque> worlds;
  return worlds;
}

// Integer division rounds toward zero, so a negative time with a remainder needs one step down.
// With value -1, scale 2 and rate 3, scaled is -3, the quotient is -1 and the result is -2, the
// floor of -1.5.
int64_t FrameAtTime(const Z_Time& time, int32_t rate) {
  const int64_t scaled = static_cast<int64_t>(time.value) * rate;  // fits: 2^31 x 2^31
  const int64_t scale = time.scale;
  int64_t q = scaled / scale;
  if (scaled % scale != 0 && scaled < 0) --q;  // floor, not truncation, before time 0
  return q;
}

// Both ends are floored, not the duration, so that adjoining spans add up. At rate 10, a quarter
// second from 0 gives 2 frames and the next quarter gives 5 - 2 = 3, together the 5 of the half
// second.
int64_t FramesOfSpan(const Z_Time& start, const Z_Time& duration, int32_t rate) {
  if (start.scale == 0 || duration.scale == 0 || duration.value < 0 || rate <= 0) return -1;
  // end = start + duration without the rounding of a 32-bit time: work in whole frames plus the
  // exact remainders, on a common denominator of at most 64 bits.
  const __int128 num = static_cast<__int128>(start.value) * duration.scale +
                       static_cast<__int128>(duration.value) * start.scale;
  const __int128 den = static_cast<__int128>(start.scale) * duration.scale;
  __int128 scaled = num * rate;
  __int128 end = scaled / den;
  if (scaled % den != 0 && scaled < 0) --end;
  const int64_t frames = static_cast<int64_t>(end) - FrameAtTime(start, rate);
  return frames > INT32_MAX ? -1 : frames;
}

}  // namespace tessary::sound

using tessary::sound::Worlds;

// Grows a world but never shrinks it: a span no longer than the present one succeeds without
// change, even while the buffer is locked.
QX_API QXErr AUR_Extend(const Z_Time* start, const Z_Time* duration, AUR_WorldH world) {
  AUR_WorldOpaque* w = Worlds().Find(world);
  if (!w || !start || !duration) return QX_ERR_PARAMETER;
  const int64_t frames = tessary::sound::FramesOfSpan(*start, *duration, w->format.sample_rate);
  if (frames < 0) return QX_ERR_PARAMETER;
  if (frames <= w->frames) return QX_ERR_NONE;
  // Resizing may move the samples, which would leave a pointer from AUR_LockBuffer dangling.
  if (w->locks) return QX_ERR_STRUCT;
  try {
    w->samples.resize(static_cast<size_t>(frames) * static_cast<size_t>(w->format.channels), 0);
  } catch (const std::bad_alloc&) {
    return QX_ERR_OUT_OF_MEMORY;
  }
  // Set after the resize has succeeded, so running out of memory leaves count and samples in
  // agreement.
  w->frames = static_cast<int32_t>(frames);
  return QX_ERR_NONE;
}

QX_API QXErr AUR_GetWorldInfo(AUR_WorldH world, AUR_SoundFormat* format, int32_t* frames) {
  const AUR_WorldOpaque* w = Worlds().Find(world);
  if (!w) return QX_ERR_PARAMETER;
  if (format) *format = w->format;
  if (frames) *frames = w->frames;
  return QX_ERR_NONE;
}

QX_API QXErr AUR_LockBuffer(int32_t, AUR_WorldH world, void** buffer) {
  AUR_WorldOpaque* w = Worlds().Find(world);
  if (!w || !buffer) return QX_ERR_PARAMETER;
  static int16_t empty = 0;
  *buffer = w->samples.empty() ? &empty : w->samples.data();
  ++w->locks;
  return QX_ERR_NONE;
}

QX_API QXErr AUR_UnlockBuffer(AUR_WorldH world) {
  AUR_WorldOpaque* w = Worlds().Find(world);
  if (!w || w->locks == 0) return QX_ERR_PARAMETER;
  --w->locks;
  return QX_ERR_NONE;
}

QX_API QXErr AUR_DisposeWorld(AUR_WorldH world) {
  if (!world) return QX_ERR_NONE;
  AUR_WorldOpaque* w = Worlds().Find(world);
  if (!w) return QX_ERR_PARAMETER;
  if (w->locks) return QX_ERR_STRUCT;
  // Leaves the registry before the memory goes, so later lookups do not find a deleted world.
  Worlds().Remove(w);
  delete w;
  return QX_ERR_NONE;
}

QX_API int32_t AUR_LiveWorldCount(void) { return Worlds().size(); }
