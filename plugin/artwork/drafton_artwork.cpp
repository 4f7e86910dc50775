/*
 * Exports one artwork item of a frame, as a movie clip where its drawing can be translated and as
 * a bitmap fill otherwise. ExportDraftonItem resolves the artwork, may flatten it, plays it into
 * an analysing port and, depending on the answer, plays it again into a translating port that
 * fills the clip. When a single layer is wanted, both plays start with drawing suppressed, and
 * DraftonLayerCallback lifts that between the layer's begin and end comments. Errors from inside a
 * guarded block travel in result, and cleanup stands outside the block so that early returns reach
 * it.
 */
#include "plugin/artwork/drafton_artwork.h"

#include <cstring>
#include <optional>
#include <type_traits>

#include "engines/core/miv_error.h"
#include "engines/core/registration.h"
#include "plugin/artwork/port_containers.h"
#include "platform/broker/grv_port_procs.h"
#include "plugin/artwork/layer_selection.h"
#include "plugin/artwork/nox_port.h"
#include "plugin/artwork/nox_translate_port.h"
#include "plugin/export_settings.h"
#include "plugin/guarded_call.h"
#include "plugin/localized_strings.h"
#include "platform/tessary/mod_dymp.h"
#include "platform/tessary/mod_g.h"
#include "platform/tessary/mod_mid.h"
#include "platform/tessary/mod_px.h"
#include "platform/tessary/mod_q.h"
#include "swf/model/bitmap.h"
#include "swf/model/fill_style.h"
#include "swf/model/frame.h"
#include "swf/model/movie_clip.h"

namespace pelagon::artwork {
namespace {

using MIV_T_NMT::CGRVDisplayListPort;

constexpr int32_t kSiteTranslate = 11;
constexpr int32_t kSiteArtwork = 16;

// The engine's port options that switch drawing off and on again.
constexpr int32_t kSetOptions = 2;
constexpr int32_t kClearOptions = 3;

QXErr ReportNoMemory(const SuiteTable* suites) {
  // The user hears of the failure only if the engine has not already reported one, so callers
  // clear that flag before they create a port.
  if (!MID_GetGRVErrorWasReported()) ReportToUser(suites, LStr(121));
  return kErrOutOfMemory;
}

// The render options of the layer's source at the frame, as the host render of it would use.
QXErr SetupRenderOptions(const FramePassContext& c, QXGP_LayerH layer, QXGP_ItemH* item,
                         ORB_RenderOptionsH* options) {
  int32_t quality = 0;
  Z_Time layer_time{0, 1}, source_time{0, 1}, source_step{0, 1};
  // Each step runs only if those before it succeeded, so the first error is the one returned. Time
  // goes from composition to layer to source, and the frame's duration becomes the source step.
  QXErr e = c.suites->layer->GetLayerQuality(layer, &quality);
  if (!e) e = c.suites->layer->ConvertCompToLayerTime(layer, &c.time, &layer_time);
  if (!e) e = c.suites->layer->GetLayerSourceItem(layer, item);
  if (!e && !*item) e = QX_ERR_PARAMETER;
  if (!e) e = ORB_LayerToSourceTimeSpan(layer, &layer_time, &c.duration, &source_time, &source_step);
  if (!e) e = InitItemRenderOptions(*item, quality, source_time, source_step, options);
  return e;
}

QXErr WantedLayer(const RenderItem& item, const D_YMp_FootageRecord& record, int32_t* wanted) {
  *wanted = -1;
  // A wanted index of -1 stands for the whole artwork; that is the answer for flagged records and
  // for those with at most one layer.
  if (record.flags || Q_LongSwap(static_cast<int32_t>(record.layer_count)) <= 1) return kErrNone;
  return D_YMp_GetVisIndex(item.footage, wanted);
}

QXErr BitmapFill(const FramePassContext& c, RenderItem* item) {
  SwfJPEGBitmap* bitmap = nullptr;
  if (QXErr e = RenderItemToBitmap(c.suites, c.comp, static_cast<QXGP_LayerH>(item->layer), c.time, c.duration,
                                   c.frame, c.movie_file, c.render_cache, &bitmap))
    return e;
  // Success without a bitmap still counts as a failure, since the fill needs one to refer to.
  if (!bitmap) return kErrGeneric;
  bitmap->CreateTags();
  item->fill = new SwfBitmapFill(*bitmap, 0);
  return kErrNone;
}

// Plays the artwork into port, restricted to the wanted layer when there is one.
void PlayInto(const CGRVDisplayListPort& artwork, const MIV_T_NMT::CGRVPort& port, int32_t wanted,
              DraftonLayerSelection* selection) {
  // The callback finds selection through the port, so the caller must keep it alive for the whole
  // play. Drawing is suppressed again after the wanted layer, so callers clear the option
  // themselves afterwards.
  if (wanted >= 0) {
    *selection = {wanted, 0};
    AttachLayerSelection(port.Container(), selection);
    port.PortOptions(kSetOptions, kDrawingSuppressed);
  }
  artwork.PlayDisplayList(port, wanted >= 0 ? reinterpret_cast<MIVProcPtr>(&DraftonLayerCallback) : nullptr);
}

}  // namespace

void ByteSwapRect(int32_t rect[4]) {
  // The swap is done in place, so a rectangle must pass through here exactly once.
  for (int i = 0; i < 4; ++i) rect[i] = Q_LongSwap(rect[i]);
}

QXErr GetArtworkBounds(const RenderItem& item, int32_t bounds[4]) {
  D_YMp_FootageRecord record{};
  if (QXErr e = D_YMp_GetFootageRecord(item.footage, &record)) return e;
  std::memcpy(bounds, record.bounds, sizeof record.bounds);
  ByteSwapRect(bounds);
  return kErrNone;
}

void ArtworkCorrection(const int32_t bounds[4], QXGP_Matrix4* correction) {
  // The engine keeps artwork in page units, y upward: turned over and moved so that the top left
  // corner of the bounds (left, bottom, right, top) is the layer's origin.
  G_Matrix4 m{};
  G_IdentityMatrix4(&m);
  // The order matters. With left 10 and top 220, the corner (10, 220) is first flipped to (10,
  // -220) and then moved by (-10, 220) to (0, 0). Bounds are 16.16 fixed point, hence the division
  // by 65536.
  G_ScaleMatrix4(1, -1, 0, &m);
  G_TranslateMatrix4(-bounds[0] / 65536.0, bounds[3] / 65536.0, 0, &m);
  std::memcpy(correction->mat, m.mat, sizeof m.mat);
}

static_assert(std::is_same_v<decltype(&DraftonLayerCallback), GRVDisplayListCommentProc>,
              "the engine calls the comment callback through its own type");

void DraftonLayerCallback(MIVContainerHandle port, const char* comment) {
  auto* selection = static_cast<DraftonLayerSelection*>(FindPortInstance(port, kLayerSelectionType));
  if (!selection || !comment) return;
  MIV_T_NMT::MIVReportBarrier([&] {
    const MIV_T_NMT::CGRVPort target(port);
    if (std::strstr(comment, "DF5_BeginLayer")) {
      // The counter holds the number of layers ended so far. With wanted 1, the first end raises
      // it to 1, the second begin turns drawing on, and the second end turns it off and moves the
      // counter past the match.
      if (selection->counter == selection->wanted) target.PortOptions(kClearOptions, kDrawingSuppressed);
    } else if (std::strstr(comment, "DF5_EndLayer")) {
      if (selection->counter == selection->wanted) target.PortOptions(kSetOptions, kDrawingSuppressed);
      ++selection->counter;
    }
    return true;
  });
}

QXErr AnalyzeDraftonArtwork(const SuiteTable* suites, ExportReport* report, const CGRVDisplayListPort& artwork,
                            int32_t wanted, bool* convertible) {
  // Cleared before the port is made, because a failed construction already consults the flag in
  // ReportNoMemory.
  MID_SetGRVErrorWasReported(0);
  *convertible = false;
  C_NOXPort port(report);
  if (!port.Container()) return ReportNoMemory(suites);
  DraftonLayerSelection selection;
  PlayInto(artwork, port, wanted, &selection);
  // Undoes the suppression left by PlayInto before the port is asked for its verdict.
  if (wanted >= 0) port.PortOptions(kClearOptions, kDrawingSuppressed);
  *convertible = port.IsTranslatable();
  return kErrNone;
}

QXErr TranslateDraftonArtwork(const FramePassContext& c, RenderItem* item, const CGRVDisplayListPort& artwork,
                              int32_t wanted, SwfMovieClip** clip) {
  *clip = nullptr;
  QXErr result = kErrNone;
  // These live outside the guarded block so that the code after it can release them and finish the
  // clip on every path.
  PX_World* world = nullptr;
  ORB_RenderOptionsH options = nullptr;
  SwfMovieClip* made = nullptr;
  bool tagged = false;
  const QXErr caught = Guarded(kSiteTranslate, c.suites, [&] {
    QXGP_ItemH source = nullptr;
    if ((result = SetupRenderOptions(c, static_cast<QXGP_LayerH>(item->layer), &source, &options))) return;
    // A clip made earlier from the same source and matching render options is reused; made then
    // stays null and no tags are written.
    if (SwfMovieClip* hit = FindCachedClip(*c.artwork_cache, source, options)) {
      *clip = hit;
      return;
    }
    made = c.frame->NewMovieClip();
    made->Use();
    // A single pixel is enough whatever the artwork's size, as the result is taken from the clip
    // and not from this world.
    const int32_t rect[4] = {0, 0, 1, 1};
    if ((result = PX_NewWorld(0, 8, rect, 32, 0, 0, &world))) return;
    MID_SetGRVErrorWasReported(0);
    {
      // The inner scope ends the port before the clip's tags are made and before the world it was
      // given is disposed of.
      C_NOXTranslatePort port(c.suites, world, made, c.frame);
      if (!port.Container()) {
        result = ReportNoMemory(c.suites);
        return;
      }
      DraftonLayerSelection selection;
      PlayInto(artwork, port, wanted, &selection);
      // Playing returns no error; failures are read afterwards from the port and the artwork.
      if (port.HasMIVError() || artwork.HasMIVError()) {
        result = ReportNoMemory(c.suites);
        return;
      }
      if (wanted >= 0) port.PortOptions(kClearOptions, kDrawingSuppressed);
      // The clip is complete before its tags are made, whoever else still holds the port.
      port.Finish();
    }
    made->CreateTags();
    // Set before the cache entry is tried, so that a failure there does not make the tags a second
    // time.
    tagged = true;
    if ((result = AddClipCacheEntry(options, source, made, *c.artwork_cache))) return;
    *clip = made;
  });
  // A clip left unfinished by a failure still gets its tags, so that the movie's file stays
  // whole when its frame is written.
  if (made && !tagged) Guarded(kSiteTranslate, c.suites, [&] { made->CreateTags(); });
  PX_DisposeWorld(world);
  ORB_DisposeRenderOptions(options);
  // The error recorded by the steps takes precedence over the one returned by Guarded.
  return result ? result : caught;
}

QXErr ExportDraftonItem(const FramePassContext& c, RenderItem* item) {
  // The item owns its fill. Dropping the old one first means an item exported again holds either a
  // clip or a new bitmap fill, not a leftover.
  delete item->fill;
  item->fill = nullptr;
  QXErr result = kErrNone;
  KEL_SeqSpecH sequence_spec = nullptr;
  const QXErr caught = Guarded(kSiteArtwork, c.suites, [&] {
    bool missing = false;
    std::optional<CGRVDisplayListPort> artwork, flattened;
    D_YMp_FootageRecord record{};
    int32_t frame = -1;
    if ((result = ResolveStillSequenceFrame(c.suites, *item, c.time, &missing, &artwork, &record, &sequence_spec,
                                            &frame)))
      return;
    item->artwork_frame = frame;
    int32_t wanted = -1;
    if ((result = WantedLayer(*item, record, &wanted))) return;
    // Only whole artwork is flattened; a wanted layer is played from the original list, whose
    // layer comments the callback needs. Artwork is dereferenced here, so a successful resolve
    // that is not missing must have supplied it.
    if (!missing && wanted < 0 && (gExportSettings.flags & kOptionFlattenArtwork)) {
      int32_t fixed[4];
      std::memcpy(fixed, record.bounds, sizeof fixed);
      ByteSwapRect(fixed);
      // A stored 4718592 becomes 4718592 / 65536 = 72 units.
      const float bounds[4] = {fixed[0] / 65536.0f, fixed[1] / 65536.0f, fixed[2] / 65536.0f,
                               fixed[3] / 65536.0f};
      CGRVDisplayListPort out;
      if ((result = FlattenDraftonArtwork(c.suites, static_cast<QXGP_LayerH>(item->layer), *artwork, bounds, &out)))
        return;
      flattened.emplace(out);
    }
    // The flattened copy wins over the original. The pointer may be null for missing artwork, so
    // its uses below are guarded by !missing; both optionals outlive it.
    const CGRVDisplayListPort* drawing = flattened ? &*flattened : artwork ? &*artwork : nullptr;
    bool convertible = false;
    if (!missing && (result = AnalyzeDraftonArtwork(c.suites, c.report, *drawing, wanted, &convertible))) return;
    // The option forces a clip even after a negative analysis. If that translation fails, the
    // error is returned and no bitmap is tried instead.
    if (!missing && (convertible || (gExportSettings.flags & kOptionIgnoreUnsupported))) {
      SwfMovieClip* clip = nullptr;
      if ((result = TranslateDraftonArtwork(c, item, *drawing, wanted, &clip))) return;
      item->character = clip;
      return;
    }
    item->character = nullptr;
    // Reached for missing artwork and for drawings that cannot be translated.
    result = BitmapFill(c, item);
  });
  const QXErr disposed = KEL_DisposeSeqSpec(sequence_spec);
  // An error in disposing of the sequence spec is reported only when the export itself had none.
  return result ? result : caught ? caught : disposed;
}

}  // namespace pelagon::artwork
