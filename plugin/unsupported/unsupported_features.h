// Which features of a render item the SWF movie cannot express at a frame: each finding is a row
// of the export report's unsupported-feature table and raises the item's severity (0 none,
// 1 a feature is lost, 2 the item cannot be exported as it looks).
#pragma once

#include <cstdint>

#include "plugin/display_list.h"
#include "plugin/suite_table.h"

namespace pelagon {

class ExportReport;

// Bits of the layer-level checks already reported for the current layer (cleared by the caller
// when the layer changes).
enum ReportedFeatures : uint32_t {
  kReportedAdjustment = 0x1,
  kReportedTrackMatte = 0x2,
  kReportedEffects = 0x4,
  kReportedLayerMode = 0x8,
  kReported3D = 0x10,
  kReportedTextFillOverStroke = 0x20,
  kReportedMotionBlur = 0x40,
  kReportedTextBlur = 0x80,
  kReportedShapeLayer = 0x100,
};

// Room for the index, the longest layer name, the separator and the longest mask or effect
// name, so that a real name is never cut short; a cut falls on a character boundary.
inline constexpr int32_t kItemReportNameSize = 16 + QXGP_MAX_LAYER_NAME_SIZE + 4 + QXGP_MAX_MASK_NAME_SIZE;
// The text that names an item in the report's rows, and its object with the object-names option.
using ItemReportName = char[kItemReportNameSize];

// full: "N: layer name" (source name for an empty layer name), then separator and mask name.
// layer_level (may be null): the "N: layer name" part alone. An item of an effect adds the
// separator and the effect's name; with_effect_index puts the item's number in the effect
// (separator and number) after that name.
QXErr GetItemReportName(const SuiteTable* suites, const RenderItem& item, bool with_index, bool with_effect_index,
                        const char* separator, ItemReportName& full, ItemReportName* layer_level);

QXErr HasMaskFeather(const SuiteTable* suites, QXGP_MaskRefH mask, const Z_Time& time, float* x, float* y);
QXErr GetMaskOpacity(const SuiteTable* suites, QXGP_MaskRefH mask, const Z_Time& time, float* opacity);
QXErr HasMaskExpansion(const SuiteTable* suites, QXGP_MaskRefH mask, const Z_Time& time, float* expansion);
QXErr CollectMaskProperties(const SuiteTable* suites, const Z_Time& time, QXGP_LayerH layer, bool* feather,
                            bool* partial_opacity, bool* inverted, bool* expansion);

// *severity: 0 under the Ignore setting, whatever was found (the rows are written all the same).
QXErr CheckUnsupportedFeatures(const Z_Time& time, ExportReport* report, const SuiteTable* suites,
                               const RenderItem& item, const void* previous_effect_holder, uint32_t* reported,
                               int32_t* severity);

}  // namespace pelagon
