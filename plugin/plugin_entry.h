// The plug-in's entry, its shut-down and the module-wide values kept for its life.
#pragma once

#include <string>

#include "platform/tessary/entry.h"
#include "platform/tessary/mod_kel.h"
#include "platform/tessary/mod_q.h"
#include "platform/tessary/mod_stor.h"

namespace pelagon {

extern STOR_FileSpecH gPluginFile;
extern KEL_ModuleSig gJpegModuleSig;
extern QXGP_Command gCommandId;
extern std::string gAudioBufferName;
// The options for the host's JPEG output module, made anew at every command (a host handle).
extern Q_Handle gJpegOutputOptions;

QXErr ShutdownPlugin();
QXErr AcquireMIVAccess(QXFX_MIVGetProcFunc* access);

}  // namespace pelagon

extern "C" {
__attribute__((visibility("default"))) QXErr GPMain_Nox(const QXSP_BasicSuite1* basic, int32_t major_version,
                                                        int32_t minor_version, int32_t host_flags,
                                                        STOR_PluginFileRef plugin_file, QXGP_PluginID plugin_id,
                                                        QXGP_GlobalRefcon* global_refcon);
}
