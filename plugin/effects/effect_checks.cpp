/*
 * Judges one item's effect for the report of unsupported features. The effect is classified first;
 * path text is then asked for its style and options, the two audio kinds pass, and the rest is
 * reported outright. Findings raise a severity that belongs to the caller and is never lowered
 * here, so one value can gather the results of several items.
 */
#include "plugin/effects/effect_checks.h"

#include "plugin/effects/path_text.h"
#include "plugin/export_report.h"
#include "plugin/layer_effects.h"
#include "plugin/localized_strings.h"
#include "platform/tessary/mod_q.h"

namespace pelagon {
namespace {

void RaiseTo(int32_t* found, int32_t level) {
  if (level > *found) *found = level;
}

QXErr Row(ExportReport* report, const char* name, const char* feature) {
  char row[1024];
  // QX_ERR_BUFFER is let through, so a name too long for the row does not end the check.
  if (QXErr e = Q_SubString(row, sizeof row, LStr(71), name, feature); e && e != QX_ERR_BUFFER) return e;
  return report->AddUnsupportedFeature(row);
}

}  // namespace

QXErr CheckPathTextOptions(const SuiteTable* suites, const Z_Time& time, const RenderItem& item,
                           const void* previous_effect_holder, const char* name, ExportReport* report,
                           int32_t* severity) {
  // One effect spans several items in a row: it is examined at its first.
  if (item.effect_holder == previous_effect_holder) return kErrNone;
  PathTextStyle style;
  // Mode 3 is deliberately not mapped to 1 here; with the mapping on, the test below could never
  // be true.
  if (QXErr e = GetPathTextStyle(suites, item, time, false, &style)) return e;
  if (style.mode == 3) {
    RaiseTo(severity, 1);
    if (QXErr e = Row(report, name, LStr(80))) return e;
  }
  EffectExportCommand r{};
  SetEffectField<int32_t>(r, 0, kPathTextOptions);
  SetEffectField<int32_t>(r, 4, item.path_text_item);
  if (QXErr e = CallEffectExport(gPluginId, static_cast<QXGP_LayerH>(item.layer), QXGP_LTimeMode_CompTime, &r, time,
                                 item.effect_holder, suites))
    return e;
  // A nonzero answer at offset 8 raises the severity without a row; byte 12 brings a row as well.
  if (EffectField<int32_t>(r, 8) != 0) RaiseTo(severity, 1);
  if (r.bytes[12]) {
    RaiseTo(severity, 1);
    if (QXErr e = Row(report, name, LStr(81))) return e;
  }
  return kErrNone;
}

QXErr CheckItemEffect(const SuiteTable* suites, const Z_Time& time, const RenderItem& item,
                      const void* previous_effect_holder, const char* full_name, ExportReport* report,
                      int32_t* severity) {
  EffectExportKind kind = kEffectNotExported;
  if (QXErr e = ClassifyLayerEffect(suites, HolderEffect(item.effect_holder), &kind)) return e;
  switch (kind) {
    case kEffectPathText:
      return CheckPathTextOptions(suites, time, item, previous_effect_holder, full_name, report, severity);
    case kEffectAudioWaveform:
    case kEffectAudioSpectrum: return kErrNone;
    // Only path text looks at the previous holder, so each call that lands here hands the report a
    // row.
    default:
      RaiseTo(severity, 1);
      return Row(report, full_name, LStr(73));
  }
}

}  // namespace pelagon
