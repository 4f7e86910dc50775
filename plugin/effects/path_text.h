// Path-text items: one display item per character of the host's path-text effect, outlined
// through the font client from the effect's font and character code, placed, sized, coloured
// and stroked as the effect answers.
#pragma once

#include <cstdint>

#include "plugin/display_list.h"
#include "platform/tessary/mod_g.h"

namespace pelagon {

// Command 3 at the composition time; an alpha byte 0 means opaque. With map_fill_over_stroke,
// mode 3 becomes 1 (what Ignore exports).
QXErr GetPathTextStyle(const SuiteTable* suites, const RenderItem& item, const Z_Time& time, bool map_fill_over_stroke,
                       PathTextStyle* style);
// Command 6: alpha, red, green, blue; an alpha byte 0 means opaque.
QXErr GetPathTextColor(const SuiteTable* suites, const RenderItem& item, const Z_Time& time, uint8_t color[4]);
// Command 9 as pixels.
QXErr GetPathTextSize(const SuiteTable* suites, const RenderItem& item, const Z_Time& time, double* size);

QXErr InitPathTextStyle(const SuiteTable* suites, RenderItem* item, const Z_Time& time);
QXErr UpdatePathTextColor(const SuiteTable* suites, RenderItem* item, const Z_Time& time, bool* unchanged);
QXErr PathTextStyleUnchanged(const SuiteTable* suites, RenderItem* item, const Z_Time& time, bool* unchanged);
// The character's placement: fill-only characters are outlined at size 100 and scaled here.
QXErr PathTextItemMatrix(const SuiteTable* suites, const RenderItem& item, const Z_Time& time, G_Matrix4* matrix,
                         float* opacity);
// The character's glyph into the item's shape; 1 when the font client fails.
QXErr DrawPathText(const SuiteTable* suites, RenderItem* item, const Z_Time& time);

}  // namespace pelagon
