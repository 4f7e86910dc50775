// Module Tesshost: the host application's own classes and helpers that plug-ins use: the progress
// dialog (shown by this stand-in on the terminal), the time-offset text and the default type and
// creator of HTML files.
#pragma once

#include "platform/tessary/qx_types.h"

#ifdef __cplusplus
#include <cstddef>

namespace moxworkspace::workspace {
class Workspace;
}

// Base of the host's objects; they live in the host's heap.
class __attribute__((visibility("default"))) CObject {
 public:
  static void* operator new(std::size_t size);   // throws std::bad_alloc
  static void operator delete(void* block) noexcept;
  virtual ~CObject();
};

// A dialog window with a title.
class __attribute__((visibility("default"))) CDirDLOG : public CObject {
 public:
  CDirDLOG();
  ~CDirDLOG() override;
  CDirDLOG(const CDirDLOG&) = delete;
  CDirDLOG& operator=(const CDirDLOG&) = delete;
  void SetDlgTitle(const char* title);   // null counts as empty
  const char* GetDlgTitle() const;

 private:
  struct Title;
  Title* title_;
};

// The modal progress dialog with a bar, a status line and a cancel button.
// Life: new, IDirDlgIntProgress, titles, StartProgressDialog, any number of progress calls,
// StopProgressDialog, Dispose. The progress calls throw the host error code (QXErr) when the
// dialog is not started. Only one dialog shows at a time; a second one started while another
// shows stacks on it.
class __attribute__((visibility("default"))) CDirDlgIntProgress : public CDirDLOG {
 public:
  CDirDlgIntProgress();
  ~CDirDlgIntProgress() override;
  void IDirDlgIntProgress(CDirDLOG* owner);          // owner may be null
  void SetCancelButtonTitle(const char* title);
  void StartProgressDialog();
  void SetNewProgress(int32_t current, int32_t maximum);   // clamped to 0..maximum
  void SetStatusText(const char* text);
  void ProcessProgressEvent();                       // lets the dialog draw and see the user
  bool CheckForCancel();                             // true once the user pressed the cancel button
  void StopProgressDialog();                         // hides the dialog; a stopped dialog may start again
  virtual void Dispose();                            // deletes the dialog (stopping it first)

 private:
  struct State;
  State* state_;
};

// The host application object: what plug-ins reach of the running application.
class __attribute__((visibility("default"))) CPluvoApplication : public CObject {
 public:
  moxworkspace::workspace::Workspace* GetWorkspace() const;   // the main workspace (no windows here)
};
__attribute__((visibility("default"))) extern CPluvoApplication* gPluvo;
#endif

// The type and creator the host gives HTML files it writes.
QX_API QXErr GetDefaultHTMLTypeAndCreator(uint32_t* file_type, uint32_t* creator);

#define TESSHOST_TIME_TEXT_SIZE 64
// The time as the host shows it in its time rulers: "H:MM:SS:FF" of time + display_start, FF
// the frame within the second at frame_rate_fixed (16.16 fps; a fractional rate counts its
// frames up to the next whole number). display_start may be null (0). Negative times get a
// leading "-".
QX_API QXErr FormatTimeOffset(const Z_Time* time, int32_t frame_rate_fixed, const Z_Time* display_start,
                              char text[TESSHOST_TIME_TEXT_SIZE]);
