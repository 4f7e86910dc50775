// One SWF frame of the display list: how severe the frame's unsupported features are, then either
// every item defined, placed, moved or removed with change detection, or the whole composition
// frame as one bitmap at depth 0.
#pragma once

#include "plugin/display_list.h"
#include "plugin/raster/render_to_bitmap.h"
#include "plugin/suite_table.h"
#include "platform/tessary/mod_arr.h"

class SwfFrame;

namespace pelagon {

class ExportReport;

// What every item of one frame is exported with. movie_file: the temporary JPEG files of the
// host renders are made next to it.
struct FramePassContext {
  const SuiteTable* suites = nullptr;
  ExportReport* report = nullptr;
  BitmapCache* render_cache = nullptr;    // every host render of an item or of the composition
  BitmapCache* artwork_cache = nullptr;   // the converted Drafton artwork
  SwfFrame* frame = nullptr;
  STOR_FileSpecH movie_file = nullptr;
  QXGP_CompH comp = nullptr;
  Z_Time time{0, 1};
  Z_Time duration{0, 1};
};

QXErr ExportFrameLayers(const SuiteTable* suites, DisplayList list, ExportReport* report, BitmapCache* render_cache,
                        BitmapCache* artwork_cache, SwfFrame* frame, const Z_Time& time, const Z_Time& duration,
                        STOR_FileSpecH movie_file);

// Defines or redefines the item's object for the frame; an unchanged item keeps its object.
QXErr ExportItem(const FramePassContext& context, RenderItem* item);
// The item's shape (outline and fill), object, depth and, with the object-names option, name.
QXErr BuildItemShape(const FramePassContext& context, RenderItem* item);

QXErr GetStreamValueAt(const SuiteTable* suites, QXGP_PluginID plugin, QXGP_StreamRefH stream, int32_t time_mode,
                       const Z_Time& time, QXGP_StreamValue* value);
// *equal is written only when the host could compare the outlines.
QXErr CompareMaskShapes(const QXGP_StreamValue& stored, const QXGP_StreamValue& fresh, bool* equal);

}  // namespace pelagon
