// The host's own side of the stand-in: what the `tessary` program and the tests use to set the
// host up, drive it and look into it. Plug-ins never include this header.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/broker/clx_procs.h"
#include "platform/tessary/basic_suite.h"
#include "platform/tessary/model/project.h"

namespace tessary {

// ---- the project ----
void SetProject(std::unique_ptr<model::Project> project);   // replaces the open project (null: none)
const model::Project* GetProject();
void SetActiveItem(const model::Item* item);                 // an item of the open project, or null
// Releases the graphics-engine display lists the host made of artwork footage (mod_dymp.h); also
// done when the project is replaced. The next use reads the files again.
void ForgetArtworkImports();

// ---- suites ----
const QXSP_BasicSuite1* BasicSuite();
// A switched-off suite answers QX_ERR_MISSING_SUITE to AcquireSuite, as on a host without it.
void SetSuiteEnabled(const std::string& name, int32_t version, bool enabled);
// Also gives the broker access back (SetBrokerAccessEnabled).
void EnableAllSuites();
// Off: "QXFX Text MIV Suite" is still offered but GetMIVAccess hands over no broker, as on a host
// that runs none. On by default.
void SetBrokerAccessEnabled(bool enabled);
bool BrokerAccessEnabled();
struct SuiteLogEntry {
  bool acquire;          // false: a release
  std::string name;
  int32_t version;
  QXErr result;
};
const std::vector<SuiteLogEntry>& SuiteLog();
void ClearSuiteLog();
// Acquisitions not yet released, by name and version (empty when every acquire was balanced).
std::map<std::pair<std::string, int32_t>, int> HeldSuites();

// ---- module version checks ----
// Every *_CheckVersions call, in order: the module's prefix ("CHR", "Q", ...) and the arguments.
struct VersionCheck {
  std::string module;
  uint32_t api_word;
  int32_t min_version;
  bool operator==(const VersionCheck&) const = default;
};
const std::vector<VersionCheck>& VersionChecks();
void ClearVersionChecks();

// ---- what the user sees ----
// Every message the host shows (error reports, failed verifications, exceptions) goes to the
// sink and into the message log. The default sink writes "tessary: MESSAGE" to stderr.
using MessageSink = std::function<void(const std::string& message)>;
void SetMessageSink(MessageSink sink);
const std::vector<std::string>& Messages();
void ClearMessages();
// Warnings the host gives while it works (what its renderer drew only approximately, each said
// once per project) go to the warning sink and into the warning log, apart from the messages: a
// warning does not fail a command. The default sink writes "tessary: warning: WARNING" to stderr.
void SetWarningSink(MessageSink sink);
const std::vector<std::string>& Warnings();
void ClearWarnings();

// The progress dialog shows through a sink; without one it shows nothing.
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void Started(const std::string& title) = 0;
  virtual void Progress(int32_t current, int32_t maximum, const std::string& status) = 0;
  virtual void Stopped() = 0;
};
void SetProgressSink(ProgressSink* sink);   // not owned
// The user presses the dialog's cancel button at the n-th CheckForCancel (0: never).
void SetCancelAtCheck(int n);
// The user presses the abort key (as Ctrl-C does): EventAvail reports it and dialogs cancel.
void RequestUserAbort();
void ClearUserAbort();
// Whether a plug-in has been told of the abort key (by EventAvail or a cancel check) since the
// last ClearUserAbort: a key pressed after the last look changed nothing.
bool UserAbortSeen();
// Whether the abort key has been pressed since the last ClearUserAbort, seen or not. Safe in a
// signal handler.
bool UserAbortRequested();
// The process sends itself SIGINT (or the given signals, one after the other) at the n-th
// CheckForCancel of a progress dialog (0: never), as a Ctrl-C at that moment would: a fixed point
// to stop an export at, for tests of the command.
void SetInterruptAtCheck(int n, const std::vector<int>& signals = {SIGINT});

// ---- ending the process at once ----
// Ends the process as `signal` would by default, after removing the files it must not leave: the
// new files of replacements still pending (STOR_CREATE_REPLACING, PNG files being written) and
// the scratch files made with STOR_CREATE_EXCLUSIVE whose specs live. Safe in a signal handler.
[[noreturn]] void EndBySignal(int signal);
// For a command with nothing to finish once it is told to stop: SIGINT, SIGTERM and SIGHUP write
// `farewell` to stderr and end the process through EndBySignal; SIGPIPE and SIGXFSZ are ignored,
// so that a write to a pipe nobody reads, or beyond the file size limit, fails as any write.
void EndAtOnceOnSignals(const std::string& farewell);

// The save dialog's answer: a path (relative to the current folder) or, when empty, the name the
// plug-in proposed in the current folder; cancel: the user closes the dialog.
struct SaveDialogAnswer {
  bool cancel = false;
  std::string path;
};
void SetSaveDialogAnswer(SaveDialogAnswer answer);
// The prompt and proposed name of the last save dialog.
std::pair<std::string, std::string> LastSaveDialog();

// ---- clock ----
void FixClock(uint32_t seconds_since_1904, int32_t ticks);
void UnfixClock();

// ---- persistent data ----
// The preferences file; its contents are read now (a missing file holds nothing). Throws
// std::runtime_error naming the file when it cannot be read or is malformed.
void SetPreferencesFile(const std::string& path);
// $XDG_CONFIG_HOME/tessary/preferences.ini, else ~/.config/tessary/preferences.ini.
std::string DefaultPreferencesFile();

// ---- file system failures ----
// The failures of the file module to create, write or put a file in place since the last clear,
// the first of each file, in order: the file by the name the caller gave (never a temporary
// name), what was being done ("create", "write", "replace") and the system's reason ("no space
// left on device").
struct FileFailure {
  std::string path, action, reason;
};
std::vector<FileFailure> FileFailures();
void ClearFileFailures();
// A failed write of the preferences file is told apart, for the host's side to say how the work
// stands: the first failure since the last clear, with action "write" (an empty path: none). The
// settings stay in memory for the run.
FileFailure SettingsFailure();
void ClearSettingsFailure();

// ---- file system faults, for tests ----
// Every write after the first `bytes` bytes (counted over all files from now) fails, as on a full
// disk.
void FailWritesAfter(int64_t bytes);
// Every ARR_Insert after the next `inserts` ones fails with QX_ERR_OUT_OF_MEMORY, as when the list
// cannot grow (negative: none fails).
void FailListInsertsAfter(int64_t inserts);
void ClearFileFaults();
// Type and creator recorded for a path by STOR_Create; false when none is known.
bool RecordedTypeCreator(const std::string& path, uint32_t* file_type, uint32_t* creator);

// ---- what the JPEG module writes ----
// The colour settings a KEL_OutputFrame writes its file with.
struct OutputFrameColor {
  bool has_settings = false;
  CLXProfileHandle profile = nullptr;  // the assigned colour-engine profile, live while observed
  int32_t linear_light = 0;
  bool in_working_space = true;
};
using OutputFrameObserver = std::function<void(const OutputFrameColor& color)>;
// Called by every KEL_OutputFrame before it writes (an empty observer: none).
void SetOutputFrameObserver(OutputFrameObserver observer);

// ---- the host's own work, for benchmarks ----
// Time spent inside ORB_CheckoutItemFrame (rendering) and KEL_OutputFrame (JPEG encoding and
// writing the file), and the number of those calls, since the start or the last clear.
struct HostWorkTimes {
  double render_seconds = 0;
  int64_t renders = 0;
  double jpeg_seconds = 0;
  int64_t jpeg_frames = 0;
};
HostWorkTimes HostWork();
void ClearHostWork();

// ---- memory ----
// Handles (Q and Memory suite), objects in the tracked heap (Q_MemTrackedObject) and references (effects, masks, streams, values, file specs,
// lists) that are still live; every export should leave them as it found them.
struct LiveCounts {
  int handles = 0, mem_handles = 0, effect_refs = 0, mask_refs = 0, streams = 0, outline_values = 0, file_specs = 0,
      lists = 0, tracked_objects = 0;
  int seq_specs = 0;       // frame specs of still sequences built and not given back (mod_kel_sequence.h)
  int render_objects = 0;  // render options, checked-out frames, output specs, colour settings and profiles
  bool operator==(const LiveCounts&) const = default;
};
LiveCounts CurrentLiveCounts();

}  // namespace tessary
