// A small general plug-in for the tests of the host and of `tessary`: it starts up the way the
// exporter does (broker access, version checks, string table from its resources, a menu command
// in the export menu, command, update-menu and death hooks) and its command runs the exporter's
// road in small: settings from the preferences, save dialog, options dialog from a layout
// script, progress over the work area's frames, a file written through STOR, settings written
// back. What it saw goes into the file, so that the tests can check it.
//
// TESSARY_TEST_PLUGIN_MODE: "start-fail" (the entry fails), "fail" (the command reports an error
// and returns 1), "fail-silent" (the command returns a host code without a message), anything
// else: a normal run. TESSARY_TEST_PLUGIN_LOG: a file to which each hook
// appends its name.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/mox/layout.h"
#include "platform/mox/resources.h"
#include "platform/mox/utility.h"
#include "platform/mox/workspace.h"
#include "platform/tessary/fx_suites.h"
#include "platform/tessary/mod_legc.h"
#include "platform/tessary/mod_q.h"
#include "platform/tessary/mod_stor.h"
#include "platform/tessary/mod_tesshost.h"
#include "platform/tessary/mod_versions.h"
#include "platform/tessary/mod_z.h"
#include "platform/tessary/pipl.h"
#include "platform/win/resources.h"

namespace {

// The host's suite table, stored first by GPMain_Nox because Acquire and the ReleaseSuite calls go
// through it.
const QXSP_BasicSuite1* basic = nullptr;
QXGP_PluginID plugin_id = 0;
// Handed out by the host at start; CommandHook compares against it and UpdateMenuHook enables it.
QXGP_Command command_id = 0;
// Made by GPMain_Nox from the host's file reference and disposed of by Shutdown.
STOR_FileSpecH plugin_file = nullptr;
// Stored by DllMain on process attach; RunDialog needs it to find the layout script among the
// resources.
WinModuleH module = nullptr;

// The position in this table is the index given to LStr: 1 is the menu command, 2 the title of the
// save dialog, 3 the progress text and 4 the file extension. Each entry holds a key and, after the
// equals sign, the default text. Inserting an entry shifts the later indices and must be matched
// in GermanTable.
const Q_LStrEntry kEntries[] = {
    {"$$$/QX/TEST/LStr/0000=Test Plug-in", {0, 0, 0}},
    {"$$$/QX/TEST/LStr/0001=Test Export (SWF)...", {0, 0, 0}},
    {"$$$/QX/TEST/LStr/0002=Save File As", {0, 0, 0}},
    {"$$$/QX/TEST/LStr/0003=Frame ^^L1 of ^^L2 #{ldquo}^^3#{rdquo}", {0, 0, 0}},
    {"$$$/QX/TEST/LStr/0004=.swf", {0, 0, 0}},
    {nullptr, {-1, -1, 0}},
};
// The count of 6 includes the closing null entry: five strings and the end mark.
const Q_LStrTable kTable = {"TEST", 6, kEntries, 0};
// Starts out at the built-in table. Registration and unregistration receive the address of this
// pointer, so LStr has to go through it and not through kTable.
void* string_cache = const_cast<Q_LStrTable*>(&kTable);

const char* LStr(int index) { return Q_ZLookupLStrCache(string_cache, index, 0, 0); }

// The stream is a temporary that is opened for appending and closed within the statement, so a
// line has left the program's buffer before the hook goes on. Nothing is logged when the variable
// is unset.
void Log(const char* what) {
  if (const char* path = std::getenv("TESSARY_TEST_PLUGIN_LOG")) {
    std::ofstream(path, std::ios::app) << what << "\n";
  }
}

// Reads the environment on each call, so the mode may change between start and command. An unset
// variable becomes an empty string, since a std::string must not be built from null.
std::string Mode() {
  const char* m = std::getenv("TESSARY_TEST_PLUGIN_MODE");
  return m ? m : "";
}

// Returns null when the host refuses the suite, which callers must test. Each suite obtained here
// has to be given back through ReleaseSuite with the same name and version.
template <class Suite>
const Suite* Acquire(const char* name, int32_t version) {
  const void* s = nullptr;
  return basic->AcquireSuite(name, version, &s) == QX_ERR_NONE ? static_cast<const Suite*>(s) : nullptr;
}

// ---- resources: property list, a German string table, the dialog's layout script ----
const char kScript[] = R"(moxlyt_dialog {
  mox_dialog { name: "$$$/QX/Test/Dlg=Test Settings" identifier: 'TestOptions' placement: place_column
    mox_group_box { name: "$$$/QX/Test/Images=Images" identifier: 'imageGroup'
      mox_row {
        mox_hot_text_number { identifier: 'jpegQualityValue' name: "$$$/QX/Test/Q=JPEG Quality" minValue: 0 maxValue: 10 }
        mox_popup { identifier: 'jpegQualityPopup' minWidth: 190 }
      }
      mox_popup { identifier: 'unsupportedFeaturesPopup' }
    }
    mox_group_box { name: "$$$/QX/Test/Audio=Audio"
      mox_checkbox { identifier: 'exportAudioCheck' name: "$$$/QX/Test/A=Export Audio" }
      mox_popup { identifier: 'sampleRatePopup' name: "$$$/QX/Test/SR=Sample Rate:" }
      mox_popup { identifier: 'channelsPopup' name: "$$$/QX/Test/C=Channels:" }
      mox_popup { identifier: 'bitRatePopup' name: "$$$/QX/Test/BR=Bit Rate:" }
    }
    mox_group_box { name: "$$$/QX/Test/Options=Options"
      mox_checkbox { identifier: 'loopContinouslyCheck' }
      mox_checkbox { identifier: 'preventImportCheck' }
      mox_checkbox { identifier: 'includeObjectNamesCheck' }
      mox_checkbox { identifier: 'includeWebLinksCheck' }
      mox_checkbox { identifier: 'flattenDraftonCheck' }
    }
    mox_ok_cancel_row { }
  }
}
)";

// The texts stand in the order of kEntries, because LStr finds them by index.
std::vector<unsigned char> GermanTable() {
  const char* texts[] = {"Test-Zusatzmodul", "Test-Export (SWF)...", "Datei speichern unter",
                         "Bild ^L1 von ^L2 #{ldquo}^3#{rdquo}", ".swf"};
  std::vector<unsigned char> out = {0, 0, 0, 5};
  // The extra 1 copies the terminating null along, which separates one text from the next.
  for (const char* t : texts) out.insert(out.end(), t, t + std::strlen(t) + 1);
  out.push_back(0);
  return out;
}

// This vector and kGerman have to be defined before kResources, which takes their data pointers
// and sizes while the file's globals are initialized in order. They must not change afterwards, or
// those pointers would dangle.
const std::vector<unsigned char> kPipl = tessary::EncodePipl({QXGP_PIPL_KIND_GENERAL, "Test Plug-in", "General Plugin",
                                                              "GPMain_Nox", 0x00010000, 0});
const std::vector<unsigned char> kGerman = GermanTable();
// The id 5031 is the one GPMain_Nox registers, and the script's name and type are those RunDialog
// asks for. Language 1031 is German and 1033 US English. The script's size leaves out the
// terminating null, so the parser gets text alone.
const WinResource kResources[] = {
    {"PIPL", nullptr, QXGP_PIPL_RESOURCE_ID, 1033, kPipl.data(), static_cast<uint32_t>(kPipl.size())},
    {"LSTR", nullptr, 5031, 1031, kGerman.data(), static_cast<uint32_t>(kGerman.size())},
    {"txt", "options_dialog_script", 0, 1033, reinterpret_cast<const unsigned char*>(kScript), sizeof kScript - 1},
};

}  // namespace

// Exported with C linkage so that it can be looked up by its plain name. The 3 has to match the
// number of entries in kResources.
extern "C" __attribute__((visibility("default"))) const WinResourceDirectory WinResourceDirectory_v1 = {3, kResources};

// ---- the settings and their dialog ----
namespace {

// The initial values also serve as defaults for preferences that are not stored yet. In flags, bit
// 0 is the choice for unsupported features and bits 1 to 5 are the option checkboxes. The fields
// rate and channels hold popup positions, while bit_rate holds bits per second, with 0 for Auto.
struct Settings {
  int32_t flags = 1, quality = 5, rate = 1, channels = 0, bit_rate = 0;
  bool audio = false;
};

// The order is that of the indices in Field; entry 2 is the audio switch.
const char* const kKeys[] = {"Dialog Options", "Dialog JPEG Quality", "Dialog Output Audio (Boolean)",
                             "Dialog Audio Sample Rate", "Dialog Audio Num Channels", "Dialog Audio Bit Rate"};

// Maps a key's index to its setting. The audio switch is a bool, so index 2 yields a static copy:
// good for reading, but a write through it would not reach the settings. The copy is overwritten
// by the next such call.
int32_t* Field(Settings& s, int i) {
  static int32_t audio_word;
  switch (i) {
    case 0: return &s.flags;
    case 1: return &s.quality;
    case 3: return &s.rate;
    case 4: return &s.channels;
    case 5: return &s.bit_rate;
    default: audio_word = s.audio ? 1 : 0; return &audio_word;
  }
}

// Reads the preferences one by one over the values already in s. The first error ends the loop,
// and fields read before it keep their new values.
QXErr ReadSettings(const QXGP_PersistentDataSuite1* pd, Settings& s) {
  QXGP_PersistentBlobH blob;
  if (QXErr err = pd->GetApplicationBlob(&blob)) return err;
  for (int i = 0; i < 6; ++i) {
    char def[256], value[256];
    // The present value is turned into text and offered as the default for the key.
    Q_SubString(def, sizeof def, "^L1", *Field(s, i));
    if (QXErr err = pd->GetString(blob, "KRVNPelagon", kKeys[i], def, sizeof value, value, nullptr)) return err;
    const int32_t v = static_cast<int32_t>(std::strtol(value, nullptr, 10));
    // Audio is assigned directly, because Field returns only a copy for index 2.
    if (i == 2) s.audio = v != 0;
    else *Field(s, i) = v;
  }
  return QX_ERR_NONE;
}

// Writes the settings as decimal text under the keys ReadSettings uses. An error stops the loop
// with the earlier keys already set.
QXErr WriteSettings(const QXGP_PersistentDataSuite1* pd, Settings& s) {
  QXGP_PersistentBlobH blob;
  if (QXErr err = pd->GetApplicationBlob(&blob)) return err;
  for (int i = 0; i < 6; ++i) {
    char value[256];
    Q_SubString(value, sizeof value, "^L1", *Field(s, i));
    if (QXErr err = pd->SetString(blob, "KRVNPelagon", kKeys[i], value)) return err;
  }
  return QX_ERR_NONE;
}

// Bits per second in steps of 1024, shown as 32, 64 and 128 Kbps. Position i here is entry i + 2
// of the bit rate popup.
const int32_t kRates[] = {32768, 65536, 131072};

class TestDialog : public moxlyt::UI_Lyt {
 public:
  // The name has to equal the identifier of the dialog in kScript.
  explicit TestDialog(Settings& s)
      : UI_Lyt(moxcore::utility::AsciiToUTF16("TestOptions"), gPluvo->GetWorkspace()->GetDrawSupplier(),
               gPluvo->GetWorkspace()->GetMainTopLevelWindow()),
        s_(s) {}

  // Fills the controls from the settings; Read does the reverse. The popups get their items before
  // a position is selected, and the change callbacks are attached last, so setting the initial
  // values cannot trigger them.
  void InitializeControls() override {
    using namespace moxui::controls;
    Popup("jpegQualityPopup")->SetItems({u"Low", u"Medium", u"High", u"Maximum"});
    Popup("unsupportedFeaturesPopup")->SetItems({u"Rasterize", u"Ignore"});
    Popup("sampleRatePopup")->SetItems({u"11,025 kHz", u"22,050 kHz", u"44,100 kHz"});
    Popup("channelsPopup")->SetItems({u"Mono", u"Stereo"});
    // Auto and the empty entry take positions 0 and 1, so the rates begin at 2.
    std::vector<std::u16string> rates = {u"Auto", u""};
    for (int32_t r : kRates)
      rates.push_back(moxcore::utility::ReplaceInString(u"@0 Kbps", moxcore::utility::NumberToString(r / 1024.0, 0, 0)));
    Popup("bitRatePopup")->SetItems(rates);
    GetView()->SetButtons(dynamic_cast<UI_Button*>(GetUINodePtr("okButton")),
                          dynamic_cast<UI_Button*>(GetUINodePtr("cancelButton")));
    Popup("unsupportedFeaturesPopup")->SetValue(s_.flags & 1);
    Number()->SetValue(s_.quality);
    // Maps the quality from 0 to 10 onto four names by integer division: 0 to 3 is Low, 4 to 6
    // Medium, 7 to 9 High and 10 Maximum. The default of 5 gives 15 / 10 = 1, Medium.
    Popup("jpegQualityPopup")->SetValue(s_.quality * 3 / 10);
    Check("exportAudioCheck")->SetValue(s_.audio);
    EnableAudio(s_.audio);
    Popup("sampleRatePopup")->SetValue(s_.rate);
    Popup("channelsPopup")->SetValue(s_.channels);
    // A stored rate that is not in kRates stays at 0 and shows as Auto; 65536 is found at i = 1
    // and selects entry 3.
    int32_t bit_index = 0;
    for (int i = 0; i < 3; ++i)
      if (kRates[i] == s_.bit_rate) bit_index = i + 2;
    Popup("bitRatePopup")->SetValue(bit_index);
    const char* boxes[] = {"loopContinouslyCheck", "preventImportCheck", "includeObjectNamesCheck",
                           "includeWebLinksCheck", "flattenDraftonCheck"};
    // Bit 0 is taken by the popup, so the boxes use 2, 4, 8, 16 and 32. Read needs the same list
    // in the same order.
    for (int i = 0; i < 5; ++i) Check(boxes[i])->SetValue(s_.flags & (2 << i));
    // The popup follows the number and not the other way round; Read takes the quality from the
    // number alone. The callback holds a plain pointer to the dialog, so it must not run after the
    // dialog is gone.
    auto on_number = std::make_shared<UI_InteractiveControlView::ChangeCallback>(
        [this](const UI_InteractiveControlChangedMessage&) {
          Popup("jpegQualityPopup")->SetValue(static_cast<int32_t>(Number()->GetValue()) * 3 / 10);
        });
    Number()->NotifyWhenChangedInteractively(on_number);
    // The three audio popups can be used only while the box is ticked; the same call above sets
    // their first state.
    auto on_audio = std::make_shared<UI_InteractiveControlView::ChangeCallback>(
        [this](const UI_InteractiveControlChangedMessage& m) {
          EnableAudio(dynamic_cast<UI_Checkbox*>(m.GetControl())->GetValue());
        });
    Check("exportAudioCheck")->NotifyWhenChangedInteractively(on_audio);
  }

  void Read() {
    const char* boxes[] = {"loopContinouslyCheck", "preventImportCheck", "includeObjectNamesCheck",
                           "includeWebLinksCheck", "flattenDraftonCheck"};
    // Assigns and so clears the old flags; the loop then adds the boxes, so this line has to come
    // first.
    s_.flags = Popup("unsupportedFeaturesPopup")->GetValue() ? 1 : 0;
    for (int i = 0; i < 5; ++i)
      if (Check(boxes[i])->GetValue()) s_.flags |= 2 << i;
    s_.quality = static_cast<int32_t>(Number()->GetValue());
    s_.audio = Check("exportAudioCheck")->GetValue();
    // The audio choices are taken over even when audio is off, so they are still there when it is
    // switched on again.
    s_.rate = Popup("sampleRatePopup")->GetValue();
    s_.channels = Popup("channelsPopup")->GetValue();
    const int32_t b = Popup("bitRatePopup")->GetValue();
    // Entries 0 and 1 both mean Auto and are stored as 0; entry 3 gives kRates[1], which is 65536.
    // The test also keeps the index from going below zero.
    s_.bit_rate = b < 2 ? 0 : kRates[b - 2];
  }

 private:
  // A control of another kind makes the cast null, so the ids passed to these helpers have to name
  // the right kind of control in kScript.
  moxui::controls::UI_Popup* Popup(const char* id) { return dynamic_cast<moxui::controls::UI_Popup*>(GetUINodePtr(id)); }
  moxui::controls::UI_Checkbox* Check(const char* id) {
    return dynamic_cast<moxui::controls::UI_Checkbox*>(GetUINodePtr(id));
  }
  moxui::controls::UI_HotTextNumber* Number() {
    return dynamic_cast<moxui::controls::UI_HotTextNumber*>(GetUINodePtr("jpegQualityValue"));
  }
  void EnableAudio(bool on) {
    for (const char* id : {"sampleRatePopup", "channelsPopup", "bitRatePopup"}) Popup(id)->SetDisabled(!on);
  }
  // Refers to the caller's settings, which must outlive the dialog; Read writes straight into
  // them.
  Settings& s_;
};

// Shows the options dialog and returns true only for a result of 1. In the other case s is left
// untouched, because Read is the only step that changes it.
bool RunDialog(Settings& s) {
  std::vector<unsigned char> bytes;
  moxui::utility::OS_ResourceManager(module).GetBinary(u"options_dialog_script", u"txt", bytes);
  std::istringstream script(std::string(bytes.begin(), bytes.end()));
  TestDialog dialog(s);
  // The result is asked for right after this call, so the dialog has to have been run by the time
  // it returns.
  dialog.ParseLytScript(script);
  if (dialog.GetView()->GetResult() != 1) return false;
  dialog.Read();
  return true;
}

// ---- hooks ----
QXErr Export(QXGP_ItemH item, STOR_FileSpecH file, const Settings& s, const QXGP_ItemSuite3* items,
             const QXGP_CompSuite4* comps) {
  QXGP_CompH comp;
  char name[QXGP_MAX_ITEM_NAME_SIZE];
  Z_Time start, duration, frame;
  double fps;
  if (QXErr err = comps->GetCompFromItem(item, &comp)) return err;
  if (QXErr err = items->GetItemName(item, name)) return err;
  comps->GetCompWorkAreaStart(comp, &start);
  comps->GetCompWorkAreaDuration(comp, &duration);
  comps->GetCompFramerate(comp, &fps);
  // The rate becomes a 16.16 value, with 0.5 added to round it: 29.97 * 65536 is 1964113.92 and
  // gives 1964114, where plain truncation would lose one.
  Z_FrameRate2Duration(static_cast<int32_t>(fps * 65536 + 0.5), &frame);
  int32_t frames = 0;
  Z_CountFrames(&duration, &frame, Z_Count_WHOLE, &frames);

  if (QXErr err = STOR_Create(0, QX_FOUR_CHAR('S', 'W', 'F', 'L'), QX_FOUR_CHAR('S', 'W', 'F', '2'), file)) return err;
  // The last early return: from here on every path reaches STOR_Close.
  if (QXErr err = STOR_Open(STOR_PERM_WRITE, file)) return err;
  // Made with new but ended through Dispose, so it must not be deleted here as well.
  auto* progress = new CDirDlgIntProgress;
  progress->IDirDlgIntProgress(nullptr);
  progress->SetDlgTitle("Exporting");
  progress->StartProgressDialog();
  int32_t done = 0;
  // The variable done counts completed frames, while the display counts from 1. A cancel noticed
  // while frame 3 is shown leaves it at 2.
  for (; done < frames; ++done) {
    char status[384];
    Q_SubString(status, sizeof status, LStr(3), done + 1, frames, name);
    progress->SetNewProgress(done + 1, frames);
    progress->SetStatusText(status);
    progress->ProcessProgressEvent();
    // Cancelling ends the loop without an error; the file is still written, and written falls
    // below frames in it.
    if (progress->CheckForCancel()) break;
  }
  progress->Dispose();
  char text[1024];
  // The text opens with the signature of an uncompressed SWF; the lines after it are plain values
  // for the tests to compare. Output beyond the buffer is cut off, still with a terminating null.
  std::snprintf(text, sizeof text,
                "FWS\ncomp=%s\nflags=%d\nquality=%d\naudio=%d\nrate=%d\nchannels=%d\nbitrate=%d\nframes=%d\nwritten=%d\n",
                name, s.flags, s.quality, s.audio ? 1 : 0, s.rate, s.channels, s.bit_rate, frames, done);
  // A byte at a time, as the exporter's stream writes, to go through the host's buffer.
  QXErr err = QX_ERR_NONE;
  for (const char* p = text; *p && !err; ++p) err = STOR_NWrite(file, 1, p);
  // The file is closed even after a failed write, and the write error takes precedence over one
  // from closing.
  const QXErr close_err = STOR_Close(file);
  return err ? err : close_err;
}

// Runs the export for the plug-in's own menu command. After the command test there is no early
// return: each step looks at err, so a failure skips the rest of the work but still reaches the
// clean-up at the end.
QXErr CommandHook(QXGP_GlobalRefcon, QXGP_CommandRefcon, QXGP_Command command, int32_t, uint8_t, uint8_t* handled) {
  *handled = 0;
  // Another command is left with handled at 0 and no error, so the host can pass it on.
  if (command != command_id) return QX_ERR_NONE;
  Log("command");
  auto* util = Acquire<QXGP_UtilitySuite3>(QXGP_UTILITY_SUITE, QXGP_UTILITY_SUITE_VERSION);
  auto* items = Acquire<QXGP_ItemSuite3>(QXGP_ITEM_SUITE, QXGP_ITEM_SUITE_VERSION);
  auto* comps = Acquire<QXGP_CompSuite4>(QXGP_COMP_SUITE, QXGP_COMP_SUITE_VERSION);
  auto* pd = Acquire<QXGP_PersistentDataSuite1>(QXGP_PERSISTENT_DATA_SUITE, QXGP_PERSISTENT_DATA_SUITE_VERSION);
  // One missing suite is enough to stop the work; those that were obtained are still released
  // below.
  QXErr err = util && items && comps && pd ? QX_ERR_NONE : QX_ERR_MISSING_SUITE;
  Settings s;
  if (!err) err = ReadSettings(pd, s);
  // With no active item, or one that is not a composition, file stays null and the export is
  // skipped without an error.
  QXGP_ItemH item = nullptr;
  int32_t type = 0;
  STOR_FileSpecH file = nullptr;
  if (!err) err = items->GetActiveItem(&item);
  if (!err && item) err = items->GetItemType(item, &type);
  if (!err && type == QXGP_ItemType_COMP) {
    // The extra 8 bytes leave room for the extension from LStr(4).
    char name[QXGP_MAX_ITEM_NAME_SIZE + 8];
    items->GetItemName(item, name);
    Q_ConcatString(LStr(4), sizeof name, name);
    err = STOR_CreateLocSaveInteractive(0, name, LStr(2), &file);
  }
  // A null file without an error, as when no place was chosen, skips both the dialog and the
  // export.
  if (!err && file) {
    // Reported as an error code, which also keeps the settings from being written back.
    if (!RunDialog(s)) err = QX_ERR_USER_CANCEL;
    else if (Mode() == "fail") {
      util->ReportError(plugin_id, "the test export failed.");
      err = QX_ERR_GENERIC;
    } else if (Mode() == "fail-silent") {
      err = static_cast<QXErr>(0x67656E20);  // 'gen ', with no message of its own
    } else {
      err = Export(item, file, s, items, comps);
    }
  }
  STOR_Dispose(file);
  *handled = 1;
  // Only a run without error stores the settings, so a cancelled options dialog or a failed export
  // keeps the earlier ones. This has to happen before the preferences suite is released.
  if (!err && pd) err = WriteSettings(pd, s);
  if (util) basic->ReleaseSuite(QXGP_UTILITY_SUITE, QXGP_UTILITY_SUITE_VERSION);
  if (items) basic->ReleaseSuite(QXGP_ITEM_SUITE, QXGP_ITEM_SUITE_VERSION);
  if (comps) basic->ReleaseSuite(QXGP_COMP_SUITE, QXGP_COMP_SUITE_VERSION);
  if (pd) basic->ReleaseSuite(QXGP_PERSISTENT_DATA_SUITE, QXGP_PERSISTENT_DATA_SUITE_VERSION);
  return err;
}

// Enables the menu command when the active item is a composition. Failed queries are not passed
// on; the command is then simply not enabled.
QXErr UpdateMenuHook(QXGP_GlobalRefcon, QXGP_UpdateMenuRefcon, int32_t) {
  Log("update");
  auto* commands = Acquire<QXGP_CommandSuite1>(QXGP_COMMAND_SUITE, QXGP_COMMAND_SUITE_VERSION);
  if (!commands) return QX_ERR_NONE;
  if (auto* items = Acquire<QXGP_ItemSuite3>(QXGP_ITEM_SUITE, QXGP_ITEM_SUITE_VERSION)) {
    QXGP_ItemH item = nullptr;
    int32_t type = 0;
    // The suite calls return 0 on success, hence the negations. The order matters: item is tested
    // for null before its type is asked for.
    if (!items->GetActiveItem(&item) && item && !items->GetItemType(item, &type) && type == QXGP_ItemType_COMP)
      commands->EnableCommand(command_id);
    basic->ReleaseSuite(QXGP_ITEM_SUITE, QXGP_ITEM_SUITE_VERSION);
  }
  basic->ReleaseSuite(QXGP_COMMAND_SUITE, QXGP_COMMAND_SUITE_VERSION);
  return QX_ERR_NONE;
}

// Shared by the death hook and a failed start, which may come here before the string table is
// registered or the file specification made. Clearing plugin_file keeps the disposed handle from
// being used again.
QXErr Shutdown() {
  Q_ZUnregisterLStrCache(&string_cache);
  const QXErr err = STOR_Dispose(plugin_file);
  plugin_file = nullptr;
  return err;
}

QXErr DeathHook(QXGP_GlobalRefcon, QXGP_DeathRefcon) {
  Log("death");
  return Shutdown();
}

}  // namespace

// Keeps the module handle for the time the library is loaded; other reasons, such as thread
// notices, change nothing. On attach, a result of 0 would make loading fail.
extern "C" __attribute__((visibility("default"))) int32_t DllMain(WinModuleH m, uint32_t reason, void*) {
  if (reason == WIN_DLL_PROCESS_ATTACH) module = m;
  if (reason == WIN_DLL_PROCESS_DETACH) module = nullptr;
  return 1;
}

// Starts the plug-in in dependent steps: suite table, version checks, string table, menu command,
// hooks. The menu text comes from LStr and so needs the table first. Each step runs only while err
// is 0.
extern "C" __attribute__((visibility("default"))) QXErr GPMain_Nox(const QXSP_BasicSuite1* b, int32_t, int32_t, int32_t,
                                                                   STOR_PluginFileRef file, QXGP_PluginID id,
                                                                   QXGP_GlobalRefcon* refcon) {
  basic = b;
  plugin_id = id;
  Log("start");
  QXErr err = QX_ERR_NONE;
  // Only exercises the access to this suite: the function obtained is not used, and a missing
  // suite does not stop the start.
  if (auto* miv = Acquire<QXFX_TextMIVSuite1>(QXFX_TEXT_MIV_SUITE, QXFX_TEXT_MIV_SUITE_VERSION)) {
    QXFX_MIVGetProcFunc access = nullptr;
    miv->GetMIVAccess(&access);
    basic->ReleaseSuite(QXFX_TEXT_MIV_SUITE, QXFX_TEXT_MIV_SUITE_VERSION);
  }
  // The results are joined with a bitwise or, so all four checks run and one failure is enough to
  // make err nonzero.
  err |= CHR_CheckVersions(QX_MODULE_API_WORD, 3) | Q_CheckVersions(QX_MODULE_API_WORD, 61) |
         STOR_CheckVersions(QX_MODULE_API_WORD, 39) | Z_CheckVersions(QX_MODULE_API_WORD, 2);
  STOR_FileRefRecord record = {STOR_REC_PLUGIN_FILE, file};
  if (!err) err = STOR_New(&record, 0, &plugin_file);
  uint8_t was_open = 0;
  if (!err) err = STOR_OpenResFile(1, &was_open, plugin_file);
  if (!err) {
    // The resource file has to be open for this call. It is closed whatever the outcome, and an
    // error from registering goes before one from closing.
    err = Q_ZRegisterLStrCache(&string_cache, 5031);
    const QXErr close_err = STOR_CloseResFile(plugin_file);
    if (!err) err = close_err;
  }
  // Fails only after the file and the string table are set up, so that Shutdown has both to
  // release.
  if (!err && Mode() == "start-fail") err = QX_ERR_GENERIC;
  if (!err) {
    if (auto* commands = Acquire<QXGP_CommandSuite1>(QXGP_COMMAND_SUITE, QXGP_COMMAND_SUITE_VERSION)) {
      err = commands->GetUniqueCommand(&command_id);
      if (!err) err = commands->InsertMenuCommand(command_id, LStr(1), QXGP_Menu_EXPORT, QXGP_MENU_INSERT_AT_BOTTOM);
      basic->ReleaseSuite(QXGP_COMMAND_SUITE, QXGP_COMMAND_SUITE_VERSION);
    }
  }
  if (!err) {
    if (auto* reg = Acquire<QXGP_RegisterSuite1>(QXGP_REGISTER_SUITE, QXGP_REGISTER_SUITE_VERSION)) {
      // CommandHook sorts out other commands itself by comparing with command_id, which is why the
      // id has to be obtained before this.
      err = reg->RegisterCommandHook(id, 1, 0, &CommandHook, nullptr);
      if (!err) err = reg->RegisterUpdateMenuHook(id, &UpdateMenuHook, nullptr);
      if (!err) err = reg->RegisterDeathHook(id, &DeathHook, nullptr);
      basic->ReleaseSuite(QXGP_REGISTER_SUITE, QXGP_REGISTER_SUITE_VERSION);
    }
    *refcon = nullptr;
  }
  // A failed start cleans up here itself, since the death hook may not have been registered yet.
  if (err) Shutdown();
  return err;
}
