// The export command: its hooks, and the translation of caught SWF writer exceptions.
#pragma once

#include "plugin/suite_table.h"
#include "swf/tags/swf_exception.h"

class SwfAnimation;

namespace pelagon {

QXErr ExportCommandHook(QXGP_GlobalRefcon plugin_refcon, QXGP_CommandRefcon refcon, QXGP_Command command,
                        int32_t hook_priority, uint8_t already_handled, uint8_t* handled);
QXErr UpdateMenuHook(QXGP_GlobalRefcon plugin_refcon, QXGP_UpdateMenuRefcon refcon, int32_t active_window);

// Shows the message for a caught SwfException (with the catch site's number) and gives the code.
// layer, when given and not empty, names the layer whose export failed, before the message.
QXErr ReportSwfException(int32_t site, const QXGP_UtilitySuite3* utility, const SwfException& error,
                         const char* layer = nullptr);

// The 42-byte options block of the host's JPEG output module, with the quality (0..10) put in.
QXErr MakeJpegModuleKey(int32_t quality);

QXErr CreateAnimationForComp(QXGP_CompH comp, const SuiteTable* suites, QXGP_ItemH item, double* frame_rate,
                             SwfAnimation** movie);

}  // namespace pelagon
