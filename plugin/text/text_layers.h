// Text layers as one SWF shape per renderable character: how many character items a layer
// needs over the work area, each character's attributes, placement, opacity and outline.
// Every function here throws the host error code (QXErr) on a host failure.
#pragma once

#include <memory>

#include "plugin/display_list.h"
#include "plugin/text/text_grids.h"
#include "platform/tessary/mod_orb_text.h"

class SwfShape;

namespace pelagon {

// The display list's step for a layer item: a text character template goes to ExportTextLayer
// (errors become codes), any other item is appended at the next depth. Returns a host code.
QXErr AddLayerItems(const SuiteTable* suites, QXGP_LayerH layer, QXGP_CompH comp, int32_t* next_depth,
                    RenderItem* item, DisplayList list);
// Appends one kind-6 item per renderable character the layer ever shows in the work area. The
// template is not inserted; a mask it carries goes to the first character item, or is disposed
// when there is none.
void ExportTextLayer(const SuiteTable* suites, QXGP_LayerH layer, QXGP_CompH comp, int32_t* next_depth,
                     RenderItem* item, DisplayList list);

ORB_TextLayer* TextLayerOf(QXGP_LayerH layer);   // reports and throws 3 unless a text layer
int32_t CountRenderableChars(const ORB_TextLayer& layer, const Z_Time& layer_time);
// The grid index of renderable character n (0-based), -1 when fewer; looked up in the index that
// the grid was given when it was made.
int32_t FindRenderableCharIndex(const IndexedTextGrid& grid, int32_t n);
ORB_TextDocumentStream* CheckedDynamicCast(NVX_Stream stream, int32_t code, const char* message);
// The host's path of the text-document stream; the caller disposes it.
NVX_StreamPath GetTextDocStreamPath();

void GetTextCharInfo(const SuiteTable* suites, const RenderItem& item, const Z_Time& comp_time,
                     TextCharAttributes* out);
void MakeTextCharFill(const SuiteTable* suites, RenderItem* item, const Z_Time& comp_time);
void DrawTextCharShape(const SuiteTable* suites, RenderItem* item, const Z_Time& comp_time);
void TextCharMatrix(const SuiteTable* suites, const RenderItem& item, const Z_Time& comp_time, G_Matrix4* matrix,
                    float* opacity);
bool TextGlyphUnchanged(const SuiteTable* suites, RenderItem* item, const Z_Time& comp_time);
// The attributes that make the character's colour, stroke, glyph and transform as they were.
bool TextCharUnchanged(const SuiteTable* suites, const RenderItem& item, const Z_Time& comp_time);

}  // namespace pelagon
