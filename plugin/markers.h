// Layer markers as frame labels and GetURL actions ("Include Layer Marker Web Links").
#pragma once

#include "plugin/suite_table.h"
#include "platform/tessary/mod_arr.h"

class SwfFrame;

namespace pelagon {

// Every marker of every layer whose video is on, in composition time order.
QXErr BuildMarkerList(const SuiteTable* suites, QXGP_CompH comp, ARR_ListH* list);
// Labels (and GetURL actions for markers with a URL) of the markers in [time, time + duration).
QXErr EmitMarkerActions(const SuiteTable* suites, ARR_ListH list, const Z_Time& time, const Z_Time& duration,
                        SwfFrame* frame);

}  // namespace pelagon
