// What a text character asks for that the movie cannot show: fill over stroke and blur. Each is
// a layer-level finding, reported once per layer and frame.
#pragma once

#include "plugin/display_list.h"

namespace pelagon {

class ExportReport;

// Throws the host error code of a failing host call, format or report step.
void CheckTextLayerOptions(const SuiteTable* suites, const Z_Time& time, const RenderItem& item, const char* name,
                           ExportReport* report, uint32_t* reported, int32_t* severity);

}  // namespace pelagon
