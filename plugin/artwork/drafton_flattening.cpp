// Flattening the transparency of an artwork through the engine, with a progress dialog of its
// own that the user can stop.
#include <optional>

#include "engines/core/progress.h"
#include "engines/core/streams.h"
#include "engines/grv/grv_interfaces.h"
#include "plugin/artwork/drafton_artwork.h"
#include "plugin/export_settings.h"
#include "plugin/guarded_call.h"
#include "plugin/localized_strings.h"
#include "platform/tessary/mod_mid.h"
#include "platform/tessary/mod_q.h"
#include "platform/tessary/mod_tesshost.h"

namespace pelagon::artwork {
namespace {

using MIV_T_NMT::CGRVDisplayListPort;

constexpr int32_t kSiteFlatten = 15;

class FlatteningProgressDialog : public CDirDlgIntProgress {
 public:
  ~FlatteningProgressDialog() override = default;
};

// The engine's progress through the dialog; stopping is asked for once the user pressed Stop or
// the engine reported an error.
class NOX_MIVProgress : public MIV_T_NMT::MIVClientProgress {
 public:
  explicit NOX_MIVProgress(CDirDlgIntProgress* dialog, bool* cancelled, bool* engine_error)
      : dialog_(dialog), cancelled_(cancelled), engine_error_(engine_error) {}
  bool Update(float fraction, int32_t, int32_t) override {
    // The fraction is clamped before it becomes an integer, so no engine value overflows.
    const float f = fraction < 0.0f || !(fraction == fraction) ? 0.0f : fraction > 1.0f ? 1.0f : fraction;
    dialog_->SetNewProgress(static_cast<int32_t>(f * 100.0f), 100);
    dialog_->ProcessProgressEvent();
    if (!*cancelled_ && !*engine_error_) {
      *cancelled_ = dialog_->CheckForCancel();
      *engine_error_ = MID_GetGRVErrorWasReported() != 0;
      if (*cancelled_ || *engine_error_) MID_MIVSetAbortError(kErrUserCancel);
    }
    return *cancelled_ || *engine_error_;
  }

 private:
  CDirDlgIntProgress* dialog_;
  bool* cancelled_;
  bool* engine_error_;
};

}  // namespace

QXErr FlattenDraftonArtwork(const SuiteTable* suites, QXGP_LayerH layer, const CGRVDisplayListPort& artwork,
                            const float bounds[4], CGRVDisplayListPort* flattened) {
  MID_SetGRVErrorWasReported(0);
  *flattened = CGRVDisplayListPort();
  QXErr result = kErrNone;
  FlatteningProgressDialog* dialog = nullptr;
  const int32_t abort_error = MID_MIVGetAbortError();
  // The flags live outside the progress object, which the broker owns and frees.
  bool cancelled = false, engine_error = false;
  CGRVDisplayListPort recording;
  const QXErr caught = Guarded(kSiteFlatten, suites, [&] {
    const MIV_T_NMT::CGRVColorSpace space(1, false, true, false, false, false);
    {
      MIV_T_NMT::CMIVPositionableStream stream;
      if (MIVContainerHandle port = CGRVDisplayListPort::NewPort(stream.Container()))
        recording = CGRVDisplayListPort(port, true);
    }
    if (!space.Container() || !recording.Container()) {
      result = kErrOutOfMemory;
      return;
    }
    char name[QXGP_MAX_LAYER_NAME_SIZE] = {}, source_name[QXGP_MAX_LAYER_NAME_SIZE] = {};
    if ((result = suites->layer->GetLayerName(layer, name, source_name))) return;
    char title[512];
    Q_SubString(title, sizeof title, LStr(122), source_name);
    dialog = new FlatteningProgressDialog;
    dialog->IDirDlgIntProgress(nullptr);
    dialog->SetDlgTitle(title);
    dialog->SetCancelButtonTitle(LStr(15));
    dialog->StartProgressDialog();
    for (int i = 0; i < 10; ++i) dialog->ProcessProgressEvent();
    int32_t flags = 0, threshold = 0, clip = 0;
    if ((result = ReadFlattenSettings(suites, &flags, &threshold, &clip))) return;
    MIV_T_NMT::CMIVProgress progress(new NOX_MIVProgress(dialog, &cancelled, &engine_error));
    CGRVFlatSettings settings(static_cast<uint32_t>(flags), 150.0f, 300.0f, 2.0f, 800.0f, 36.0f);
    settings.ApplyRegionPreferences(static_cast<uint32_t>(threshold), static_cast<uint32_t>(clip));
    const MIV_T_NMT::CGRVFlatteningPort port(settings.Container(), space.Container(), bounds);
    if (!port.Container()) {
      result = kErrOutOfMemory;
      return;
    }
    port.Rect(bounds[0], bounds[1], bounds[2], bounds[3]);
    port.Clip();
    port.NewPath();
    artwork.PlayDisplayList(port, nullptr);
    try {
      port.ShowPageB(recording, progress.Handle());
    } catch (...) {
      // An engine that stops because it was asked to may say so as an error: the stop is the
      // answer then, and no message is due.
      if (!cancelled && !engine_error) throw;
    }
    if (cancelled) result = kErrUserCancel;
    else if (engine_error) result = kErrGeneric;
    else if (port.HasMIVError() || recording.HasMIVError()) result = kErrOutOfMemory;
  });
  if (!result) result = caught;
  // A stop asked for while the engine was still busy is a stop, whatever the engine answered.
  if (cancelled) result = kErrUserCancel;
  if (dialog) {
    GuardedHost([&] { dialog->StopProgressDialog(); });
    dialog->Dispose();
  }
  MID_MIVSetAbortError(abort_error);
  if (!result) {
    *flattened = recording;
    return kErrNone;
  }
  if (result == kErrOutOfMemory && !MID_GetGRVErrorWasReported()) ReportToUser(suites, LStr(121));
  return result;
}

}  // namespace pelagon::artwork
