#include "plugin/artwork/sequence_frame.h"

#include "platform/tessary/mod_orb_render.h"

namespace pelagon::artwork {
namespace {

// The spec of what the item shows at time: the footage's own, or the frame spec of a still
// sequence (also in *built, for the caller to give back) with its frame (else -1).
QXErr FrameSpecAt(const SuiteTable* suites, const RenderItem& item, const Z_Time& time, KEL_SeqSpecH* spec,
                  KEL_SeqSpecH* built, int32_t* frame_shown) {
  *built = nullptr;
  *frame_shown = -1;
  auto* layer = static_cast<QXGP_LayerH>(item.layer);
  Z_Time source{0, 1};
  if (QXErr e = suites->layer->ConvertCompToLayerTime(layer, &time, &source)) return e;
  if (QXErr e = ORB_LayerToSourceTime(layer, &source)) return e;
  D_YMp_FootageRecord record{};
  if (QXErr e = D_YMp_GetFootageRecord(item.footage, &record)) return e;
  *spec = record.spec;
  uint8_t sequence = 0;
  if (QXErr e = KEL_IsStillSeq(*spec, &sequence)) return e;
  if (!sequence) return kErrNone;
  int32_t frame = 0;
  if (QXErr e = KELp_GetFrameNumForStillSeq(*spec, source.value, source.scale, &frame)) return e;
  if (QXErr e = KELp_BuildFrameSeqFromFolder(frame, *spec, built)) return e;
  *spec = *built;
  *frame_shown = frame;
  return kErrNone;
}

// The footage shows the file of the sequence's frame, as far as its change indicator goes.
QXErr ShowSequenceFrame(const RenderItem& item, int32_t frame) {
  D_YMp_FootageRecord record{};
  if (QXErr e = D_YMp_GetFootageRecord(item.footage, &record)) return e;
  KEL_SeqSpecH built = nullptr;
  const QXErr e = KELp_BuildFrameSeqFromFolder(frame, record.spec, &built);
  const QXErr disposed = KEL_DisposeSeqSpec(built);
  return e ? e : disposed;
}

}  // namespace

QXErr ResolveStillSequenceFrame(const SuiteTable* suites, const RenderItem& item, const Z_Time& time, bool* missing,
                                std::optional<MIV_T_NMT::CGRVDisplayListPort>* list, D_YMp_FootageRecord* record,
                                KEL_SeqSpecH* sequence_spec, int32_t* frame) {
  *missing = true;
  KEL_SeqSpecH spec = nullptr;
  if (QXErr e = FrameSpecAt(suites, item, time, &spec, sequence_spec, frame)) return e;
  uint8_t absent = 1;
  if (QXErr e = KEL_IsMissingSilent(spec, &absent)) return e;
  *missing = absent != 0;
  if (!*missing)
    if (QXErr e = D_YMp_ReloadPurged(spec)) return e;
  // Read after the frame spec was built: it holds the indicator for this frame.
  if (QXErr e = D_YMp_GetFootageRecord(item.footage, record)) return e;
  if (*missing) return kErrNone;
  MIVContainerHandle recording = nullptr;
  if (QXErr e = D_YMp_GetDisplayList(spec, &recording)) return e;
  // A file that is there but not artwork is missing footage too.
  *missing = recording == nullptr;
  if (recording) list->emplace(recording);
  return kErrNone;
}

QXErr DraftonItemChanged(const SuiteTable* suites, const RenderItem& item, const Z_Time& time, bool* changed) {
  *changed = false;
  if (item.artwork_frame >= 0)
    if (QXErr e = ShowSequenceFrame(item, item.artwork_frame)) return e;
  KEL_SeqSpecH spec = nullptr, built = nullptr;
  int32_t frame = -1;
  QXErr result = FrameSpecAt(suites, item, time, &spec, &built, &frame);
  D_YMp_FootageRecord record{};
  if (!result) result = D_YMp_GetFootageRecord(item.footage, &record);
  if (!result) *changed = record.changed != 0;
  const QXErr disposed = KEL_DisposeSeqSpec(built);
  return result ? result : disposed;
}

}  // namespace pelagon::artwork
