/*
 * Renders project items into pixel buffers for plug-ins and keeps the render options and frames
 * that they hold by handle. A caller makes options for an item, sets time, step, quality and matte
 * mode on them, and checks out a frame, which is rendered at once from those settings. Both kinds
 * of object live in sets of live handles: a handle is looked up there before use, and disposal or
 * check-in removes the object before deleting it. ORB_IsItemROSufficient compares two options to
 * tell whether a render made with one can serve the other.
 */
#include <algorithm>
#include <new>

#include "platform/tessary/host/host_state.h"
#include "platform/tessary/host/render_objects.h"
#include "platform/tessary/host/work_timers.h"
#include "platform/tessary/model/animated.h"
#include "platform/tessary/render/comp_renderer.h"
#include "platform/tessary/render/footage_frame.h"
#include "platform/tessary/render/render_log.h"

namespace tessary::host {
namespace {

// The set is built on first use. It records which options are live, while the functions below
// allocate and delete the objects themselves.
LiveSet<ORB_RenderOptionsOpaque>& Options() {
  static LiveSet<ORB_RenderOptionsOpaque> set;
  return set;
}
LiveSet<ORB_FrameOpaque>& Frames() {
  static LiveSet<ORB_FrameOpaque> set;
  return set;
}

}  // namespace

// Gives code outside this unnamed namespace a way to resolve a frame handle without reaching the
// set itself.
ORB_FrameOpaque* FindFrame(ORB_FrameH frame) { return Frames().Find(frame); }
int LiveOutputSpecs();  // module KEL's
int LiveColorObjects();
// Two live options and one checked-out frame, with no output specs or colour objects, give 3.
int LiveRenderObjects() { return Options().size() + Frames().size() + LiveOutputSpecs() + LiveColorObjects(); }

}  // namespace tessary::host

using tessary::host::Options;

QX_API QXErr ORB_NewItemRenderOptions(QXGP_ItemH item, ORB_RenderOptionsH* options) {
  // The output is cleared before the item is looked up, so a later failure leaves a null handle
  // instead of an old value.
  if (!options) return QX_ERR_PARAMETER;
  *options = nullptr;
  const tessary::model::Item* found = tessary::host::FindItem(item);
  if (!found) return QX_ERR_PARAMETER;
  auto* o = new (std::nothrow) ORB_RenderOptionsOpaque;
  if (!o) return QX_ERR_OUT_OF_MEMORY;
  // The options point at the project's item and do not copy it, so the item has to outlive them.
  o->item = found;
  *options = tessary::host::Options().Add(o);
  return QX_ERR_NONE;
}

QX_API QXErr ORB_CopyRenderOptions(ORB_RenderOptionsH options, ORB_RenderOptionsH* copy) {
  ORB_RenderOptionsOpaque* o = Options().Find(options);
  if (!o || !copy) return QX_ERR_PARAMETER;
  // The copy takes over the current settings and points at the same item. It has its own handle,
  // so later changes to one do not reach the other, and each needs its own disposal.
  auto* c = new (std::nothrow) ORB_RenderOptionsOpaque(*o);
  if (!c) return QX_ERR_OUT_OF_MEMORY;
  *copy = Options().Add(c);
  return QX_ERR_NONE;
}

QX_API QXErr ORB_DisposeRenderOptions(ORB_RenderOptionsH options) {
  // Disposing of null succeeds, so a caller can clean up without testing. A handle that is not in
  // the set is an error, and nothing is deleted.
  if (!options) return QX_ERR_NONE;
  ORB_RenderOptionsOpaque* o = Options().Find(options);
  if (!o) return QX_ERR_PARAMETER;
  Options().Remove(o);
  delete o;
  return QX_ERR_NONE;
}

QX_API QXErr ORB_RenderOptionsItem(ORB_RenderOptionsH options, QXGP_ItemH* item) {
  ORB_RenderOptionsOpaque* o = Options().Find(options);
  if (!o || !item) return QX_ERR_PARAMETER;
  *item = tessary::host::ItemHandle(o->item);
  return QX_ERR_NONE;
}

QX_API QXErr ORB_RenderOptionsSetTime(ORB_RenderOptionsH options, const Z_Time* time) {
  ORB_RenderOptionsOpaque* o = Options().Find(options);
  // A time is a value over its scale, so a zero scale names no time and is refused before it can
  // reach a comparison or a render.
  if (!o || !time || time->scale == 0) return QX_ERR_PARAMETER;
  o->time = *time;
  return QX_ERR_NONE;
}

QX_API QXErr ORB_RenderOptionsSetTimeStep(ORB_RenderOptionsH options, const Z_Time* step) {
  ORB_RenderOptionsOpaque* o = Options().Find(options);
  if (!o || !step || step->scale == 0) return QX_ERR_PARAMETER;
  // The step is not passed to the renderer. It counts in ORB_IsItemROSufficient, where two renders
  // of a composition need equal steps to match.
  o->step = *step;
  return QX_ERR_NONE;
}

QX_API QXErr ORB_RenderOptionsSetItemQuality(ORB_RenderOptionsH options, uint8_t quality) {
  ORB_RenderOptionsOpaque* o = Options().Find(options);
  // Quality is 0 or 1, and the order matters: a cached render at 1 serves a request at 0, but not
  // the reverse.
  if (!o || quality > 1) return QX_ERR_PARAMETER;
  o->quality = quality;
  return QX_ERR_NONE;
}

QX_API QXErr ORB_RenderOptionsSetMatteMode(ORB_RenderOptionsH options, int32_t mode) {
  ORB_RenderOptionsOpaque* o = Options().Find(options);
  // Mode 0 makes ORB_CheckoutItemFrame divide the alpha out of the colour, and mode 1 keeps the
  // colour premultiplied.
  if (!o || (mode != 0 && mode != 1)) return QX_ERR_PARAMETER;
  o->matte_mode = mode;
  return QX_ERR_NONE;
}

QX_API QXErr ORB_RenderOptionsSetDSF(ORB_RenderOptionsH options, int16_t horizontal, int16_t vertical) {
  if (!Options().Find(options)) return QX_ERR_PARAMETER;
  // Frames are rendered at full size only, so 1 by 1 is accepted with nothing to store and other
  // factors are reported as unsupported.
  return horizontal == 1 && vertical == 1 ? QX_ERR_NONE : QX_ERR_UNSUPPORTED;
}

QX_API QXErr ORB_RenderOptionsSetBitDepth(ORB_RenderOptionsH options, int32_t code) {
  if (!Options().Find(options)) return QX_ERR_PARAMETER;
  // Code 0 is the one depth accepted. Frames are written with 8 bits a channel, so there is
  // nothing to store.
  return code == 0 ? QX_ERR_NONE : QX_ERR_UNSUPPORTED;
}

QX_API QXErr ORB_IsItemROSufficient(QXGP_ItemH item, ORB_RenderOptionsH requested, ORB_RenderOptionsH cached,
                                    uint8_t* sufficient) {
  const ORB_RenderOptionsOpaque* r = Options().Find(requested);
  const ORB_RenderOptionsOpaque* c = Options().Find(cached);
  if (!r || !c || !sufficient || !tessary::host::FindItem(item)) return QX_ERR_PARAMETER;
  using tessary::model::CompareTimes;
  using Kind = tessary::model::Item::Kind;
  // Footage of images is drawn from one file whatever the time step: a render made at another
  // time serves when that time shows the same file, wherever the sequence names it again. A
  // composition may change at any time, so only a render at the same time and step serves.
  const tessary::model::Item* shown = r->item;
  const bool footage = shown && (shown->kind == Kind::kImage || shown->kind == Kind::kStillSequence);
  const bool same_time = CompareTimes(r->time, c->time) == 0 && CompareTimes(r->step, c->step) == 0;
  const auto same_file = [shown](const Z_Time& a, const Z_Time& b) {
    const size_t i = tessary::render::FootageFileIndex(*shown, a), j = tessary::render::FootageFileIndex(*shown, b);
    // The same index matches even outside the file list. Different indexes match only when both
    // are inside it and name the same file: in a sequence a, b, a, indexes 0 and 2 match.
    return i == j || (i < shown->files.size() && j < shown->files.size() && shown->files[i] == shown->files[j]);
  };
  // A solid looks the same at any time, so neither time nor step is compared for it.
  const bool same_picture = (shown && shown->kind == Kind::kSolid) || (footage && same_file(r->time, c->time));
  *sufficient = r->item == c->item && (same_time || same_picture) && r->quality <= c->quality &&
                r->matte_mode == c->matte_mode;
  return QX_ERR_NONE;
}

QX_API QXErr ORB_CheckoutItemFrame(ORB_RenderOptionsH options, ORB_FrameH* frame, PX_World** world) {
  // Both outputs are cleared first, so each failure below leaves the caller with null pointers.
  if (frame) *frame = nullptr;
  if (world) *world = nullptr;
  ORB_RenderOptionsOpaque* o = Options().Find(options);
  if (!o || !frame || !world) return QX_ERR_PARAMETER;
  // The timer lives until the function returns, so it spans the render and the pixel conversion.
  const tessary::host::HostWorkTimer timer(tessary::host::HostWorkKind::kRender);
  // PX_World holds its sizes as 16-bit numbers. An item over 32767 on a side is refused here,
  // before any rendering work. The check after the render covers the image's own size, which is
  // the one cast below.
  if (o->item->width > INT16_MAX || o->item->height > INT16_MAX) return QX_ERR_RANGE;
  tessary::render::RenderLog log;
  const tessary::render::Image image = tessary::render::RenderItem(*o->item, o->time, log);
  // Footage that cannot be decoded fails the render, as missing footage would: a frame drawn
  // without it is not the frame the user made.
  if (!log.UnreadableFiles().empty()) {
    // Only the first unreadable file is named, even when the log holds several.
    tessary::host::ShowMessage("The footage file \"" + *log.UnreadableFiles().begin() +
                               "\" cannot be read: it is damaged or not an image of its kind.");
    return QX_ERR_FILE;
  }
  // What a frame shows only approximately is the user's to know, as `tessary render` tells it.
  for (const std::string& line : log.Lines()) tessary::host::ShowWarning(line);
  if (image.width > INT16_MAX || image.height > INT16_MAX) return QX_ERR_RANGE;
  auto* f = new (std::nothrow) ORB_FrameOpaque;
  if (!f) return QX_ERR_OUT_OF_MEMORY;
  // The frame keeps its own copy of the options, so they can be changed or disposed of while the
  // frame is checked out.
  f->options = *o;
  try {
    // The cast makes the product size_t from the start: 32767 * 32767 * 4 is about 4.29 billion,
    // more than a 32-bit int holds.
    f->pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
  } catch (const std::bad_alloc&) {
    delete f;
    return QX_ERR_OUT_OF_MEMORY;
  }
  // The renderer's colour is premultiplied; matte mode 0 asks for straight colour.
  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      // The pixel holds alpha in its top byte and three colour bytes below it. The output keeps
      // that order in memory, alpha first: 0x80402010 is written as 80 40 20 10 in matte mode 1.
      const uint32_t p = image.Pixel(x, y);
      uint8_t* out = f->pixels.data() + (static_cast<size_t>(y) * image.width + x) * 4;
      const uint32_t a = p >> 24;
      out[0] = static_cast<uint8_t>(a);
      for (int i = 0; i < 3; ++i) {
        uint32_t c = (p >> (16 - 8 * i)) & 0xFF;
        // Divides the alpha out, with a / 2 added to round to nearest: c = 64 at a = 128 gives
        // (16320 + 64) / 128 = 128. Alpha 0 would divide by zero, and alpha 255 changes nothing,
        // so both are skipped. The cap holds a colour larger than its alpha within a byte.
        if (o->matte_mode == 0 && a != 0 && a != 255) c = std::min<uint32_t>(255, (c * 255 + a / 2) / a);
        out[1 + i] = static_cast<uint8_t>(c);
      }
    }
  }
  f->world.width = static_cast<int16_t>(image.width);
  f->world.height = static_cast<int16_t>(image.height);
  // The world points into the frame's own pixels and is itself part of the frame, so both pointers
  // are good until ORB_CheckinFrame.
  f->world.base_address = f->pixels.empty() ? nullptr : f->pixels.data();
  // Rows are packed without padding: a width of 100 gives 400 bytes.
  f->world.row_bytes = image.width * 4;
  *frame = tessary::host::Frames().Add(f);
  *world = &f->world;
  return QX_ERR_NONE;
}

QX_API QXErr ORB_CheckinFrame(int32_t, ORB_FrameH frame) {
  if (!frame) return QX_ERR_NONE;
  ORB_FrameOpaque* f = tessary::host::Frames().Find(frame);
  if (!f) return QX_ERR_PARAMETER;
  tessary::host::Frames().Remove(f);
  // This frees the pixels together with the world, so pointers taken from either end here.
  delete f;
  return QX_ERR_NONE;
}

// A null world gives a null address, as does the world of an empty image.
QX_API void* PXp_GetPixBaseAddr(const PX_World* world) { return world ? world->base_address : nullptr; }

QX_API QXErr ORB_LayerToSourceTimeSpan(QXGP_LayerH layer, const Z_Time* layer_time, const Z_Time* time_step,
                                       Z_Time* source_time, Z_Time* source_duration) {
  // Both outputs are written only when the layer and all four pointers pass. Time and step are
  // then handed over unchanged, so layer time 2 s gives source time 2 s.
  if (!tessary::host::FindLayer(layer) || !layer_time || !time_step || !source_time || !source_duration)
    return QX_ERR_PARAMETER;
  *source_time = *layer_time;
  *source_duration = *time_step;
  return QX_ERR_NONE;
}

QX_API QXErr ORB_LayerToSourceTime(QXGP_LayerH layer, Z_Time* time) {
  if (!tessary::host::FindLayer(layer) || !time) return QX_ERR_PARAMETER;
  // A source runs at layer time in this host: the time stays as it is.
  return QX_ERR_NONE;
}
