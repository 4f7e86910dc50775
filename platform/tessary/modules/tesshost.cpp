// Module Tesshost: the progress dialog, shown through the host's progress sink, and two helpers.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/mox/workspace.h"
#include "platform/tessary/host/user_input.h"
#include "platform/tessary/host_control.h"
#include "platform/tessary/mod_tesshost.h"

namespace {

// The one receiver of progress for all dialogs, set from outside and not owned here. It may be
// null; the dialogs then keep their state and simply report to no one. A dialog is initialised,
// started, updated and stopped in that order: the setters only store values, ProcessProgressEvent
// passes them on, and updates outside the showing period throw.
tessary::ProgressSink* sink = nullptr;

}  // namespace

namespace tessary {
void SetProgressSink(ProgressSink* s) { sink = s; }
}  // namespace tessary

void* CObject::operator new(std::size_t size) {
  // malloc may return null for size 0, which would look like a failure, so at least one byte is
  // asked for. The matching delete must use free.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void CObject::operator delete(void* block) noexcept { std::free(block); }

CObject::~CObject() = default;

struct CDirDLOG::Title {
  std::string text;
};

CDirDLOG::CDirDLOG() : title_(new Title) {}
CDirDLOG::~CDirDLOG() { delete title_; }
void CDirDLOG::SetDlgTitle(const char* title) { title_->text = title ? title : ""; }
const char* CDirDLOG::GetDlgTitle() const { return title_->text.c_str(); }

struct CDirDlgIntProgress::State {
  bool initialised = false;
  bool showing = false;
  bool cancelled = false;
  int32_t current = 0, maximum = 0;
  std::string status, cancel_title = "Cancel";
};

CDirDlgIntProgress::CDirDlgIntProgress() : state_(new State) {}

CDirDlgIntProgress::~CDirDlgIntProgress() {
  // A dialog destroyed while showing still ends its report, so the sink gets a Stopped for its
  // Started.
  if (state_->showing && sink) sink->Stopped();
  delete state_;
}

void CDirDlgIntProgress::IDirDlgIntProgress(CDirDLOG*) { state_->initialised = true; }

void CDirDlgIntProgress::SetCancelButtonTitle(const char* title) { state_->cancel_title = title ? title : ""; }

void CDirDlgIntProgress::StartProgressDialog() {
  if (!state_->initialised) throw static_cast<QXErr>(QX_ERR_STRUCT);
  // A second start changes nothing and does not clear a cancel already seen.
  if (state_->showing) return;
  state_->showing = true;
  state_->cancelled = false;
  if (sink) sink->Started(GetDlgTitle());
}

void CDirDlgIntProgress::SetNewProgress(int32_t current, int32_t maximum) {
  if (!state_->showing) throw static_cast<QXErr>(QX_ERR_STRUCT);
  state_->maximum = maximum < 0 ? 0 : maximum;
  // Kept within 0 and the maximum: 120 of 100 becomes 100, and -5 becomes 0. The maximum is set
  // first because this line depends on it.
  state_->current = current < 0 ? 0 : (current > state_->maximum ? state_->maximum : current);
}

void CDirDlgIntProgress::SetStatusText(const char* text) {
  if (!state_->showing) throw static_cast<QXErr>(QX_ERR_STRUCT);
  state_->status = text ? text : "";
}

void CDirDlgIntProgress::ProcessProgressEvent() {
  if (!state_->showing) throw static_cast<QXErr>(QX_ERR_STRUCT);
  if (sink) sink->Progress(state_->current, state_->maximum, state_->status);
}

bool CDirDlgIntProgress::CheckForCancel() {
  if (!state_->showing) throw static_cast<QXErr>(QX_ERR_STRUCT);
  // Once a cancel is seen it holds until the next start, and the host is not asked again.
  if (!state_->cancelled) state_->cancelled = tessary::host::CancelPressedAtCheck();
  return state_->cancelled;
}

void CDirDlgIntProgress::StopProgressDialog() {
  if (!state_->showing) return;
  state_->showing = false;
  if (sink) sink->Stopped();
}

void CDirDlgIntProgress::Dispose() {
  StopProgressDialog();
  // The object must have been made with new and must not be touched after this call.
  delete this;
}

moxworkspace::workspace::Workspace* CPluvoApplication::GetWorkspace() const {
  return &moxworkspace::workspace::Workspace::Main();
}

namespace {
CPluvoApplication application;
}
CPluvoApplication* gPluvo = &application;

QX_API QXErr GetDefaultHTMLTypeAndCreator(uint32_t* file_type, uint32_t* creator) {
  if (!file_type || !creator) return QX_ERR_PARAMETER;
  *file_type = QX_FOUR_CHAR('T', 'E', 'X', 'T');
  *creator = QX_FOUR_CHAR('T', 'Q', 'Z', 'H');
  return QX_ERR_NONE;
}

QX_API QXErr FormatTimeOffset(const Z_Time* time, int32_t frame_rate_fixed, const Z_Time* display_start,
                              char text[TESSHOST_TIME_TEXT_SIZE]) {
  if (!time || time->scale == 0 || frame_rate_fixed <= 0 || !text) return QX_ERR_PARAMETER;
  if (display_start && display_start->scale == 0) return QX_ERR_PARAMETER;
  // Exact: seconds = value / scale; frames counted at the rate, the fraction of a frame dropped.
  const long double seconds = static_cast<long double>(time->value) / time->scale +
                              (display_start ? static_cast<long double>(display_start->value) / display_start->scale : 0);
  // The rate is 16.16 fixed point: 1966080 means 30 frames a second.
  const long double rate = static_cast<long double>(frame_rate_fixed) / 65536.0L;
  const long long base = static_cast<long long>(std::ceil(rate));  // frames shown per second
  // The tiny addition keeps a product that lands just under a whole number from losing a frame. At
  // 30 frames, 7325/2 seconds gives 109875 frames, shown as 1:01:02:15.
  const long double total_frames = std::floor(std::fabs(seconds) * rate + 1e-9L);
  if (total_frames > 9.0e15L) return QX_ERR_RANGE;
  const long long frames = static_cast<long long>(total_frames);
  const long long whole_seconds = static_cast<long long>(std::floor(frames / rate + 1e-9L));
  // Subtracts the first frame at or after the start of the second. At 12.5 frames a second, second
  // 1 starts with frame 13, so frame 13 shows as frame 0.
  long long frame_in_second = frames - static_cast<long long>(std::ceil(whole_seconds * rate - 1e-9L));
  if (frame_in_second < 0) frame_in_second = 0;
  if (frame_in_second >= base) frame_in_second = base - 1;
  // At a base of 100 the highest frame number is 99, so a third digit is needed only above that.
  const int digits = base > 100 ? 3 : 2;
  // The sign comes from the seconds, because the frames were counted from their magnitude.
  std::snprintf(text, TESSHOST_TIME_TEXT_SIZE, "%s%lld:%02lld:%02lld:%0*lld", seconds < 0 ? "-" : "",
                whole_seconds / 3600, whole_seconds / 60 % 60, whole_seconds % 60, digits, frame_in_second);
  return QX_ERR_NONE;
}
