#include "plugin/export_command.h"

#include <cstring>
#include <memory>

#include "plugin/export_driver.h"
#include "plugin/export_report.h"
#include "plugin/export_settings.h"
#include "plugin/guarded_call.h"
#include "plugin/localized_strings.h"
#include "plugin/nox_stream.h"
#include "plugin/options_dialog.h"
#include "plugin/plugin_entry.h"
#include "plugin/raster/render_to_bitmap.h"
#include "platform/tessary/mod_stor.h"
#include "platform/tessary/mod_tesshost.h"
#include "swf/model/animation.h"

namespace pelagon {

namespace {

constexpr int32_t kSiteDriver = 14;
constexpr int32_t kSiteMovie = 10;

// The block the host's JPEG output module reads; bytes 36 and 37 hold the quality (big-endian).
const uint8_t kJpegOptionsTemplate[42] = {0x4A, 0x50, 0x45, 0x47, 0x00, 0x2D, 0x00, 0x00, 0x00, 0x2A, 0x00,
                                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14,
                                          0x4A, 0x50, 0x45, 0x47, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x01};

uint16_t ByteSwap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }

// The value with its two bytes swapped, as the block keeps it: high byte first.
void StoreSwappedShort(uint8_t* at, uint16_t v) {
  const uint16_t swapped = ByteSwap16(v);
  at[0] = static_cast<uint8_t>(swapped & 0xFF);
  at[1] = static_cast<uint8_t>(swapped >> 8);
}

class ExportProgressDialog : public CDirDlgIntProgress {
 public:
  ~ExportProgressDialog() override = default;
};

}  // namespace

QXErr MakeJpegModuleKey(int32_t quality) {
  if (gJpegOutputOptions) {
    Q_FreeHandle(gJpegOutputOptions);
    gJpegOutputOptions = nullptr;
  }
  Q_Handle handle = nullptr;
  if (Q_AllocateHandleClear(0x13A70006u, LStr(61), sizeof kJpegOptionsTemplate, &handle) || !handle)
    return kErrOutOfMemory;
  auto* bytes = static_cast<uint8_t*>(Q_HandleData(handle));
  std::memcpy(bytes, kJpegOptionsTemplate, sizeof kJpegOptionsTemplate);
  StoreSwappedShort(bytes + 36, static_cast<uint16_t>(quality));
  gJpegOutputOptions = handle;
  return kErrNone;
}

namespace {

QXErr CheckJpegOutput(QXGP_ItemH comp_item) {
  // Made once before any file is written, so that a missing JPEG module or colour engine ends
  // the export at once; the spec itself is not kept.
  bool fresh = false;
  KEL_OutputSpecH spec = nullptr;
  if (QXErr e = BuildJpegOutputSpec(comp_item, gJpegOutputOptions, &fresh, &spec)) return e;
  QXErr e = kErrNone;
  if (fresh) {
    KEL_DisposeOutputOptions(gJpegOutputOptions);
    gJpegOutputOptions = nullptr;
    e = KEL_GetOutputOptions(spec, &gJpegOutputOptions);
  }
  const QXErr disposed = KEL_DisposeOutputSpec(spec);
  return e ? e : disposed;
}

}  // namespace

QXErr CreateAnimationForComp(QXGP_CompH comp, const SuiteTable* suites, QXGP_ItemH item, double* frame_rate,
                             SwfAnimation** movie) {
  int32_t width = 0, height = 0;
  QXGP_ColorVal background{};
  if (QXErr e = suites->item->GetItemDimensions(item, &width, &height)) return e;
  if (QXErr e = suites->comp->GetCompBGColor(comp, &background)) return e;
  if (QXErr e = suites->comp->GetCompFramerate(comp, frame_rate)) return e;
  return Guarded(kSiteMovie, suites, [&] {
    auto made = std::make_unique<SwfAnimation>();
    made->SetFrameRate(static_cast<float>(*frame_rate));
    made->SetFrameSize(static_cast<uint32_t>(width < 0 ? 0 : width), static_cast<uint32_t>(height < 0 ? 0 : height));
    made->SetBackgroundColor(static_cast<float>(background.red), static_cast<float>(background.green),
                             static_cast<float>(background.blue));
    made->mProtect = (gExportSettings.flags & kOptionPreventImport) ? 1 : 0;
    made->mFlags = SwfAnimation::kFlagMysteryTag;
    *movie = made.release();
  });
}

namespace {

// Steps 14 to 21 of one export: everything made here is torn down before it returns.
QXErr RunExport(const SuiteTable* suites, QXGP_CompH comp, QXGP_ItemH item, STOR_FileSpecH* output_file,
                const char* output_name, const char* progress_title, uint32_t creator) {
  QXErr result = kErrNone;
  std::unique_ptr<ONoxStream> stream;
  SwfAnimation* movie = nullptr;
  ExportProgressDialog* progress = nullptr;
  std::unique_ptr<ExportReport> report;
  const QXErr caught = Guarded(kSiteDriver, suites, [&] {
    STOR_FileSpecH file = *output_file;
    *output_file = nullptr;  // the stream owns the reference from here on, also when it fails
    stream = std::make_unique<ONoxStream>(file, creator);
    double frame_rate = 0;
    result = CreateAnimationForComp(comp, suites, item, &frame_rate, &movie);
    if (result) return;
    progress = new ExportProgressDialog;
    progress->IDirDlgIntProgress(nullptr);
    progress->SetDlgTitle(progress_title);
    progress->SetCancelButtonTitle(LStr(15));
    progress->StartProgressDialog();
    report = std::make_unique<ExportReport>();
    result = report->Open(stream->file());
    if (!result) result = report->WriteHeader();
    if (result) return;
    result = ExportComposition(report.get(), comp, const_cast<SuiteTable*>(suites), progress, output_name, frame_rate,
                               movie, stream.get());
    if (result) return;
    result = report->WriteFooter();
  });
  // Tear-down runs whatever happened above; nothing of it may throw into the host. A report that
  // could not be written whole is a failure of the export, not a success.
  if (report && report->IsOpen()) {
    const QXErr closed = report->Close();
    if (!result && !caught) result = closed;
  }
  // Only a whole export takes the places of the files that were there; otherwise the new files
  // go with their objects below and the old ones stay as they were.
  if (!result && !caught) {
    result = GuardedHost([&] { stream->Commit(); });
    if (!result) result = report->CommitFiles();
  }
  report.reset();
  if (progress) {
    Guarded(kSiteDriver, suites, [&] {
      progress->StopProgressDialog();
      progress->Dispose();
    });
  }
  delete movie;
  stream.reset();
  if (!result) result = caught;
  return result;
}

// Steps 4 to 22 of the command, once the settings are read.
QXErr RunCommand(const SuiteTable* suites) {
  ScopedSuite adv_app(EF_QX_ADV_APP_SUITE, EF_QX_ADV_APP_SUITE_VERSION);
  if (!adv_app) {
    // The export cannot run without it; saying so beats a command that silently does nothing.
    ReportToUser(suites, LStr(3));
    return kErrMissingSuite;
  }
  QXGP_ItemH item = nullptr;
  int32_t type = 0;
  if (QXErr e = suites->item->GetActiveItem(&item)) return e;
  if (item)
    if (QXErr e = suites->item->GetItemType(item, &type)) return e;
  if (!item || type != QXGP_ItemType_COMP) return kErrNone;

  QXGP_CompH comp = nullptr;
  if (QXErr e = suites->comp->GetCompFromItem(item, &comp)) return e;
  char name[QXGP_MAX_ITEM_NAME_SIZE + 8] = {};
  if (QXErr e = suites->item->GetItemName(item, name)) return e;
  Q_ConcatString(LStr(10), sizeof name, name);
  STOR_FileSpecH output_file = nullptr;
  if (QXErr e = STOR_CreateLocSaveInteractive(0, name, LStr(2), &output_file)) return e;
  if (!output_file) return kErrNone;
  // Whatever ends the command below, the reference is given back exactly once.
  struct FileRef {
    STOR_FileSpecH* ref;
    ~FileRef() {
      if (*ref) STOR_Dispose(*ref);
    }
  } file_guard{&output_file};
  char output_name[STOR_MAX_NAME_SIZE] = {};
  if (QXErr e = STOR_InqName(output_file, 0, output_name)) return e;

  ExportSettings copy = gExportSettings;
  copy.dialog_accepted = 0;
  if (QXErr e = Guarded(kSiteDriver, suites, [&] { RunOptionsDialog(&copy); })) return e;
  if (!copy.dialog_accepted) return kErrUserCancel;
  gExportSettings = copy;
  gExportSettings.dialog_accepted = 0;

  if (QXErr e = MakeJpegModuleKey(gExportSettings.jpeg_quality)) return e;
  if (QXErr e = CheckJpegOutput(item)) return e;

  char title[320];
  Q_SubString(title, sizeof title, LStr(5), output_name);
  uint32_t creator = 0;
  if (QXErr e = ReadSwfFileCreator(suites, &creator)) return e;
  return RunExport(suites, comp, item, &output_file, output_name, title, creator);
}

}  // namespace

QXErr ExportCommandHook(QXGP_GlobalRefcon, QXGP_CommandRefcon, QXGP_Command command, int32_t, uint8_t,
                        uint8_t* handled) {
  if (handled) *handled = 0;
  if (command != gCommandId || gCommandId == 0) return kErrNone;
  SuiteTable suites;
  QXErr result = AcquireSuites(gBasicSuite, &suites);
  if (result) return result;
  try {
    result = ReadExportSettings(&gExportSettings, &suites);
    if (!result) result = RunCommand(&suites);
  } catch (const SwfException& error) {
    if (!result) result = ReportSwfException(kSiteDriver, suites.utility, error);
  } catch (QXErr code) {
    if (!result) result = code ? code : kErrGeneric;
  } catch (const std::exception& error) {
    if (!result) result = Q_TranslateAndReportException(error);
  } catch (...) {
    if (!result) result = kErrGeneric;
  }
  if (handled) *handled = 1;
  if (result == kErrNone) result = WriteExportSettings(&gExportSettings, &suites);
  ReleaseSuites(gBasicSuite, &suites);
  return result;
}

QXErr UpdateMenuHook(QXGP_GlobalRefcon, QXGP_UpdateMenuRefcon, int32_t) {
  try {
    ScopedSuite commands(QXGP_COMMAND_SUITE, QXGP_COMMAND_SUITE_VERSION);
    if (!commands) return kErrNone;
    if (gCommandId == 0) return kErrNone;
    ScopedSuite items(QXGP_ITEM_SUITE, QXGP_ITEM_SUITE_VERSION);
    if (!items) return kErrNone;
    QXGP_ItemH item = nullptr;
    int32_t type = 0;
    if (QXErr e = items.get<QXGP_ItemSuite3>()->GetActiveItem(&item)) return e;
    if (!item) return kErrNone;
    if (QXErr e = items.get<QXGP_ItemSuite3>()->GetItemType(item, &type)) return e;
    if (type == QXGP_ItemType_COMP) return commands.get<QXGP_CommandSuite1>()->EnableCommand(gCommandId);
    return kErrNone;
  } catch (...) {
    return kErrGeneric;
  }
}

}  // namespace pelagon
