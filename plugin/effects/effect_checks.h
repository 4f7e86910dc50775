// What an item's effect makes the movie lose: path-text options the movie cannot show, and
// effects that are not exported at all.
#pragma once

#include "plugin/display_list.h"

namespace pelagon {

class ExportReport;

// Raises *severity (0, 1, 2) for the item's effect and writes its rows, named by full_name.
QXErr CheckItemEffect(const SuiteTable* suites, const Z_Time& time, const RenderItem& item,
                      const void* previous_effect_holder, const char* full_name, ExportReport* report,
                      int32_t* severity);
QXErr CheckPathTextOptions(const SuiteTable* suites, const Z_Time& time, const RenderItem& item,
                           const void* previous_effect_holder, const char* name, ExportReport* report,
                           int32_t* severity);

}  // namespace pelagon
