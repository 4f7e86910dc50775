// The utility callbacks of effect calls: pixel worlds, their fill and transfer, handles, and the
// message and rounding helpers.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "platform/tessary/effect_call_host.h"
#include "platform/tessary/host/host_state.h"
#include "platform/tessary/suites/suite_tables.h"

namespace tessary {
namespace {

// Provides the callbacks an effect uses during a call: it allocates pixel worlds and memory
// handles, fills and composites worlds, and copies messages. Blocks are owned here and tracked in
// live sets, while the effect holds a world description or a handle that is checked against those
// sets before use. Transfer maps each destination pixel back into the source, samples it there and
// blends the result. The same shared state holds armed allocation faults and the counters that can
// be read from outside.
struct WorldBlock {
  std::vector<EF_Pixel> pixels;
};
struct HandleBlock {
  std::vector<unsigned char> bytes;
  int locks = 0;
};

// The live sets hold what has been allocated and not yet disposed of. The fault fields count down
// to a failing call, with 0 for none armed; the last two counters only rise.
struct EffectBooks {
  host::LiveSet<WorldBlock> worlds;
  host::LiveSet<HandleBlock> handles;
  int fail_world_at = 0, fail_handle_at = 0;
  int sampler_readied = 0, transfers = 0;
};
EffectBooks& Books() {
  static EffectBooks books;
  return books;
}

// A fault armed for the n-th call fires once.
bool FaultFires(int& countdown) {
  if (countdown <= 0) return false;
  // Armed with 3, the calls leave 2, 1 and 0, and the third one fails; at 0 the check above keeps
  // later calls from failing.
  return --countdown == 0;
}

// The world description lies in the effect's memory and may have been changed, so it is accepted
// only when its block is live and its data pointer is still that block's first pixel.
WorldBlock* BlockOf(const EF_World* world) {
  if (!world || !world->data) return nullptr;
  WorldBlock* block = Books().worlds.Find(world->host_reserved);
  if (!block || block->pixels.data() != world->data) return nullptr;
  return block;
}

// At this limit a row takes 65536 bytes, so width * 4 fits 32 bits with ease.
constexpr int32_t kMaxWorldSide = 16384;

// The description is cleared first, so any later failure leaves an empty world that DisposeWorld
// accepts.
QXErr NewWorld(EF_EffectRef, int32_t width, int32_t height, int32_t, EF_World* world) {
  if (!world) return QX_ERR_PARAMETER;
  *world = EF_World{};
  if (width < 1 || height < 1 || width > kMaxWorldSide || height > kMaxWorldSide) return QX_ERR_PARAMETER;
  // Comes after the size checks, so calls with bad arguments do not use up the countdown.
  if (FaultFires(Books().fail_world_at)) return QX_ERR_OUT_OF_MEMORY;
  auto* block = new (std::nothrow) WorldBlock;
  if (!block) return QX_ERR_OUT_OF_MEMORY;
  try {
    block->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), EF_Pixel{0, 0, 0, 0});
  } catch (const std::bad_alloc&) {
    delete block;
    return QX_ERR_OUT_OF_MEMORY;
  }
  Books().worlds.Add(block);
  *world = EF_World{width, height, width * 4, block->pixels.data(), block};
  return QX_ERR_NONE;
}

QXErr DisposeWorld(EF_EffectRef, EF_World* world) {
  if (!world) return QX_ERR_PARAMETER;
  // A cleared world counts as already disposed of. Since success clears the description below, a
  // second call on it returns no error.
  if (!world->data) return QX_ERR_NONE;
  WorldBlock* block = BlockOf(world);
  if (!block) return QX_ERR_PARAMETER;
  Books().worlds.Remove(block);
  delete block;
  *world = EF_World{};
  return QX_ERR_NONE;
}

// The stride is in bytes, so the offset is added to a byte pointer before the cast back to pixels.
EF_Pixel* Row(const EF_World* world, int32_t y) {
  return reinterpret_cast<EF_Pixel*>(reinterpret_cast<unsigned char*>(world->data) +
                                     static_cast<ptrdiff_t>(y) * world->row_bytes);
}

// A null rectangle means the whole world. Right and bottom are exclusive: on a world 100 wide,
// left -5 and right 120 become 0 and 100.
EF_Rect Clipped(const EF_Rect* rect, const EF_World* world) {
  EF_Rect r = rect ? *rect : EF_Rect{0, 0, world->width, world->height};
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, world->width);
  r.bottom = std::min(r.bottom, world->height);
  return r;
}

QXErr FillWorld(EF_EffectRef, const EF_Pixel* colour, const EF_Rect* rect, EF_World* world) {
  if (!colour || !BlockOf(world)) return QX_ERR_PARAMETER;
  const EF_Rect r = Clipped(rect, world);
  for (int32_t y = r.top; y < r.bottom; ++y) std::fill(Row(world, y) + r.left, Row(world, y) + r.right, *colour);
  return QX_ERR_NONE;
}

// Alpha runs from 0 to 255 and the colours are already multiplied by coverage, as doubles so that
// rounding waits until the final store.
struct Sample {
  double a = 0, r = 0, g = 0, b = 0;
};

// A pixel premultiplied by its alpha, so that sampling and compositing weigh colour by coverage.
Sample PixelAt(const EF_World* world, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= world->width || y >= world->height) return {};
  const EF_Pixel p = Row(world, y)[x];
  // Alpha 128 with red 200 gives a premultiplied red of about 100.4.
  const double a = p.alpha / 255.0;
  return {double(p.alpha), p.red * a, p.green * a, p.blue * a};
}

// Bilinear over pixel centres; outside the world counts as transparent.
Sample Bilinear(const EF_World* world, double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return {};
  // Pixel centres lie at halves: x = 0.5 gives fx = 0 and reads pixel 0 alone, while x = 1.0 gives
  // tx = 0.5, an even mix of pixels 0 and 1.
  const double fx = x - 0.5, fy = y - 0.5;
  const double x0 = std::floor(fx), y0 = std::floor(fy);
  const double tx = fx - x0, ty = fy - y0;
  // Must come before the casts, since converting a double outside the int32_t range is undefined.
  // The margin keeps x0 = -1, where pixel 0 still blends with the transparent outside.
  if (x0 < -2 || y0 < -2 || x0 > world->width + 1 || y0 > world->height + 1) return {};
  const auto ix = static_cast<int32_t>(x0), iy = static_cast<int32_t>(y0);
  const Sample s00 = PixelAt(world, ix, iy), s10 = PixelAt(world, ix + 1, iy);
  const Sample s01 = PixelAt(world, ix, iy + 1), s11 = PixelAt(world, ix + 1, iy + 1);
  auto mix = [&](double Sample::*c) {
    return (s00.*c * (1 - tx) + s10.*c * tx) * (1 - ty) + (s01.*c * (1 - tx) + s11.*c * tx) * ty;
  };
  return {mix(&Sample::a), mix(&Sample::r), mix(&Sample::g), mix(&Sample::b)};
}

uint8_t ToByte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

QXErr ReadySampler(EF_Sampler*) {
  ++Books().sampler_readied;
  return QX_ERR_NONE;
}
QXErr SamplerReserved(EF_Sampler*) { return QX_ERR_NONE; }

// Walks the destination and looks back through the inverse matrix, so each pixel in the clipped
// rectangle is written once, without gaps when the source is enlarged. COPY replaces the
// destination even where the source is transparent; OVER keeps what shows through.
QXErr TransferWorld(EF_EffectRef effect, const EF_World* source, const G_Matrix3* matrix, const EF_Rect* rect,
                    const EF_TransferMode* mode, EF_World* destination) {
  if (!BlockOf(source) || !BlockOf(destination) || !matrix || !rect || !mode) return QX_ERR_PARAMETER;
  if ((mode->mode != EF_Transfer_COPY && mode->mode != EF_Transfer_OVER) || mode->opacity < 0 ||
      mode->opacity > 255 || mode->opacity_scale != 32768)
    return QX_ERR_PARAMETER;
  G_Matrix3 inverse;
  // A matrix without an inverse is refused before the transfer is counted or a pixel changes.
  if (!G_InvertMatrix(matrix, &inverse)) return QX_ERR_PARAMETER;
  ++Books().transfers;
  // An effect may supply a hook in this word. It runs once per transfer, before any pixel, and
  // receives a sampler whose second operation raises the readied counter.
  if (effect && effect->words[2]) {
    static QXErr (*const operations[2])(EF_Sampler*) = {&SamplerReserved, &ReadySampler};
    EF_Sampler sampler{operations};
    reinterpret_cast<EF_TransferHook>(effect->words[2])(&sampler);
  }
  const double opacity = mode->opacity / 255.0;
  const EF_Rect r = Clipped(rect, destination);
  for (int32_t y = r.top; y < r.bottom; ++y) {
    EF_Pixel* row = Row(destination, y);
    for (int32_t x = r.left; x < r.right; ++x) {
      const double dx = x + 0.5, dy = y + 0.5;
      // Points are row vectors, with the translation in the third row. For a shift of 10 to the
      // right, the inverse holds -10, so destination pixel 12 maps from 12.5 to 2.5, the centre of
      // source pixel 2.
      const double sx = dx * inverse.mat[0][0] + dy * inverse.mat[1][0] + inverse.mat[2][0];
      const double sy = dx * inverse.mat[0][1] + dy * inverse.mat[1][1] + inverse.mat[2][1];
      Sample s = Bilinear(source, sx, sy);
      // Alpha and the premultiplied colours scale together, so opacity lowers coverage without
      // shifting the hue.
      s = {s.a * opacity, s.r * opacity, s.g * opacity, s.b * opacity};
      EF_Pixel& d = row[x];
      Sample out = s;
      if (mode->mode == EF_Transfer_OVER) {
        // The destination stores plain colour, so it is premultiplied here. Source alpha 128 over
        // an opaque pixel keeps 127/255 of it, and the alphas add to 128 + 127 = 255.
        const double keep = 1 - s.a / 255.0, da = d.alpha / 255.0;
        out = {s.a + d.alpha * keep, s.r + d.red * da * keep, s.g + d.green * da * keep, s.b + d.blue * da * keep};
      }
      // Returns to plain colour for storage; a fully transparent result has no colour to recover,
      // and 0 avoids the division by zero.
      const double unmultiply = out.a > 0 ? 255.0 / out.a : 0;
      d = {ToByte(out.a), ToByte(out.r * unmultiply), ToByte(out.g * unmultiply), ToByte(out.b * unmultiply)};
    }
  }
  return QX_ERR_NONE;
}

// The bytes start at zero. Null is the one sign of failure, whether from an armed fault or from a
// lack of memory.
EF_Handle NewHandle(size_t size) {
  if (FaultFires(Books().fail_handle_at)) return nullptr;
  auto* block = new (std::nothrow) HandleBlock;
  if (!block) return nullptr;
  try {
    block->bytes.assign(size, 0);
  } catch (const std::bad_alloc&) {
    delete block;
    return nullptr;
  }
  return reinterpret_cast<EF_Handle>(Books().handles.Add(block));
}

// The byte vector is not resized after creation, so the pointer holds until the handle is disposed
// of. Each lock needs its own UnlockHandle, which refuses a surplus one.
void* LockHandle(EF_Handle handle) {
  HandleBlock* block = Books().handles.Find(handle);
  if (!block) return nullptr;
  ++block->locks;
  return block->bytes.data();
}

QXErr UnlockHandle(EF_Handle handle) {
  HandleBlock* block = Books().handles.Find(handle);
  if (!block || block->locks == 0) return QX_ERR_PARAMETER;
  --block->locks;
  return QX_ERR_NONE;
}

QXErr DisposeHandle(EF_Handle handle) {
  if (!handle) return QX_ERR_NONE;
  HandleBlock* block = Books().handles.Find(handle);
  if (!block) return QX_ERR_PARAMETER;
  Books().handles.Remove(block);
  delete block;
  return QX_ERR_NONE;
}

double RoundUp(double value) { return std::ceil(value); }

QXErr WriteMessage(char* buffer, const char* message) {
  if (!buffer || !message) return QX_ERR_PARAMETER;
  // The copy is told the buffer holds EF_MAX_MESSAGE bytes, so the caller must supply that many.
  host::CopyName(message, buffer, EF_MAX_MESSAGE);
  return QX_ERR_NONE;
}

}  // namespace

const EF_UtilCallbacks* EffectUtilCallbacks() {
  static const EF_UtilCallbacks callbacks = [] {
    auto c = suites::FilledWithUnsupported<EF_UtilCallbacks>();
    c.FillWorld = &FillWorld;
    c.NewWorld = &NewWorld;
    c.DisposeWorld = &DisposeWorld;
    c.TransferWorld = &TransferWorld;
    c.NewHandle = &NewHandle;
    c.LockHandle = &LockHandle;
    c.UnlockHandle = &UnlockHandle;
    c.DisposeHandle = &DisposeHandle;
    c.RoundUp = &RoundUp;
    c.WriteMessage = &WriteMessage;
    return c;
  }();
  return &callbacks;
}

// Counts from now: 1 fails the next NewWorld call with valid arguments, and 0 disarms the fault.
void FailNewWorldAt(int n) { Books().fail_world_at = n; }
void FailNewHandleAt(int n) { Books().fail_handle_at = n; }

EffectLiveCounts CurrentEffectCounts() {
  return {Books().worlds.size(), Books().handles.size(), Books().sampler_readied, Books().transfers};
}

// Effects reach these callbacks by position in the table. The asserts stop the build if a change
// to the struct moves one of the slots checked here.
static_assert(offsetof(EF_UtilCallbacks, FillWorld) == 9 * sizeof(void*));
static_assert(offsetof(EF_UtilCallbacks, NewWorld) == 14 * sizeof(void*));
static_assert(offsetof(EF_UtilCallbacks, DisposeWorld) == 16 * sizeof(void*));
static_assert(offsetof(EF_UtilCallbacks, TransferWorld) == 20 * sizeof(void*));
static_assert(offsetof(EF_UtilCallbacks, DisposeHandle) == 24 * sizeof(void*));
static_assert(offsetof(EF_UtilCallbacks, RoundUp) == 29 * sizeof(void*));
static_assert(offsetof(EF_UtilCallbacks, WriteMessage) == 42 * sizeof(void*));

}  // namespace tessary
