#include "plugin/plugin_entry.h"

#include <type_traits>

#include "engines/core/miv_client.h"
#include "fonts/client/tl_classic.h"
#include "plugin/artwork/nox_port.h"
#include "plugin/artwork/nox_translate_port.h"
#include "plugin/export_command.h"
#include "plugin/localized_strings.h"
#include "plugin/plugin_module.h"
#include "plugin/suite_table.h"
#include "platform/tessary/fx_suites.h"
#include "platform/tessary/mod_q.h"
#include "platform/tessary/mod_versions.h"

namespace pelagon {

STOR_FileSpecH gPluginFile = nullptr;
KEL_ModuleSig gJpegModuleSig = KEL_NO_MODULE;
QXGP_Command gCommandId = 0;
std::string gAudioBufferName;
Q_Handle gJpegOutputOptions = nullptr;

namespace {

WinModuleH gModule = nullptr;

QXErr DeathHook(QXGP_GlobalRefcon, QXGP_DeathRefcon) { return ShutdownPlugin(); }

// The host's access value is the broker's get-proc, handed on as it is.
static_assert(std::is_same_v<QXFX_MIVGetProcFunc, MIVGetProcPtr>);

// Connects to the broker, registers the drawing ports and starts the font client, each only
// after the one before it succeeded. A failure gives 1, with a message only for the font client;
// start-up still runs the version checks and then shuts down, which undoes a half-made connection.
QXErr StartEngineClients(QXFX_MIVGetProcFunc access) {
  if (!MIVStartup(access)) return kErrGeneric;
  // Both drawing ports are unregistered by the broker client's shut-down.
  if (!artwork::RegisterNOXPortInterface()) return kErrGeneric;
  if (!artwork::RegisterNOXTranslatePortInterface()) return kErrGeneric;
  if (TL4CLInit(access) == 0) {
    Q_ReportFailedVerification(0, 7280, 0, "TL4CLInit failed in SWF Exporter.");
    return kErrGeneric;
  }
  return kErrNone;
}

// Every step accepts clients that were never started: start-up may have stopped before them.
QXErr StopEngineClients() {
  // The font client stops first: its caches live in broker memory.
  TL4CLTerminate();
  MIVShutdown();
  return kErrNone;
}

QXErr InsertMenuCommand() {
  ScopedSuite commands(QXGP_COMMAND_SUITE, QXGP_COMMAND_SUITE_VERSION);
  if (!commands) return kErrNone;
  const auto* suite = commands.get<QXGP_CommandSuite1>();
  if (QXErr e = suite->GetUniqueCommand(&gCommandId)) return e;
  return suite->InsertMenuCommand(gCommandId, LStr(1), QXGP_Menu_EXPORT, QXGP_MENU_INSERT_AT_BOTTOM);
}

QXErr RegisterHooks() {
  ScopedSuite reg(QXGP_REGISTER_SUITE, QXGP_REGISTER_SUITE_VERSION);
  if (!reg) return kErrNone;
  const auto* suite = reg.get<QXGP_RegisterSuite1>();
  QXErr e = suite->RegisterCommandHook(gPluginId, 1, 0, &ExportCommandHook, nullptr);
  if (!e) e = suite->RegisterUpdateMenuHook(gPluginId, &UpdateMenuHook, nullptr);
  if (!e) e = suite->RegisterDeathHook(gPluginId, &DeathHook, nullptr);
  return e;
}

QXErr RegisterStringTable(STOR_PluginFileRef plugin_file) {
  STOR_FileRefRecord record = {STOR_REC_PLUGIN_FILE, plugin_file};
  if (QXErr e = STOR_New(&record, 0, &gPluginFile)) return e;
  uint8_t was_open = 0;
  if (QXErr e = STOR_OpenResFile(STOR_PERM_READ, &was_open, gPluginFile)) return e;
  const QXErr e = Q_ZRegisterLStrCache(&gStringCache, kLStrResourceId);
  const QXErr close = STOR_CloseResFile(gPluginFile);
  return e ? e : close;
}

}  // namespace

WinModuleH GetModuleHandleOfPlugin() { return gModule; }

QXErr AcquireMIVAccess(QXFX_MIVGetProcFunc* access) {
  *access = nullptr;
  ScopedSuite miv(QXFX_TEXT_MIV_SUITE, QXFX_TEXT_MIV_SUITE_VERSION);
  if (miv) miv.get<QXFX_TextMIVSuite1>()->GetMIVAccess(access);
  return kErrNone;
}

QXErr ShutdownPlugin() {
  QXErr result = kErrNone;
  const auto keep = [&result](QXErr e) {
    if (!result) result = e;
  };
  // An unregistered cache answers an error here; start-up may have stopped before registering.
  if (gStringCache != &BuiltInStringTable()) Q_ZUnregisterLStrCache(&gStringCache);
  if (gPluginFile) {
    keep(STOR_Dispose(gPluginFile));
    gPluginFile = nullptr;
  }
  if (gJpegOutputOptions) {
    keep(Q_FreeHandle(gJpegOutputOptions));
    gJpegOutputOptions = nullptr;
  }
  keep(StopEngineClients());
  return result;
}

}  // namespace pelagon

using namespace pelagon;

extern "C" __attribute__((visibility("default"))) int32_t DllMain(WinModuleH module, uint32_t reason, void*) {
  if (reason == WIN_DLL_PROCESS_ATTACH) gModule = module;
  if (reason == WIN_DLL_PROCESS_DETACH) gModule = nullptr;
  return 1;
}

extern "C" QXErr GPMain_Nox(const QXSP_BasicSuite1* basic, int32_t, int32_t, int32_t, STOR_PluginFileRef plugin_file,
                            QXGP_PluginID plugin_id, QXGP_GlobalRefcon* global_refcon) {
  QXErr result = kErrNone;
  SuiteTable suites;
  try {
    gBasicSuite = basic;
    gPluginId = plugin_id;
    QXFX_MIVGetProcFunc access = nullptr;
    AcquireMIVAccess(&access);
    if (StartEngineClients(access) != kErrNone) result = kErrGeneric;
    const uint32_t api = QX_MODULE_API_WORD;
    result |= CHR_CheckVersions(api, 3);
    result |= Q_CheckVersions(api, 61);
    result |= STOR_CheckVersions(api, 39);
    result |= G_CheckVersions(api, 18);
    result |= HV_CheckVersions(api, 20);
    result |= Z_CheckVersions(api, 2);
    result |= KEL_CheckVersions(api, 51);
    result |= ORB_CheckVersions(api, 263);
    if (!result) result = RegisterStringTable(plugin_file);
    if (!result) result = AcquireSuites(basic, &suites);
    if (!result) result = KEL_GetSigFromType(QX_FOUR_CHAR('J', 'P', 'E', 'G'), -1, 0, 0, &gJpegModuleSig);
    if (!result && gJpegModuleSig == KEL_NO_MODULE) {
      ReportToUser(&suites, LStr(4));
      result = kErrGeneric;
    }
    if (!result) result = InsertMenuCommand();
    if (!result) result = RegisterHooks();
    if (!result && global_refcon) *global_refcon = nullptr;
  } catch (const std::exception& error) {
    if (!result) result = Q_TranslateAndReportException(error);
  } catch (...) {
    if (!result) result = kErrGeneric;
  }
  ReleaseSuites(basic, &suites);
  if (result) {
    ShutdownPlugin();
    return result;
  }
  gAudioBufferName = LStr(85);
  return kErrNone;
}
