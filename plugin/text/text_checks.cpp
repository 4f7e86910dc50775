/*
 * Looks for text settings the movie cannot show and adds a row to the export report for each. The
 * caller's bit mask carries what has already been reported from one call to the next.
 */
#include "plugin/text/text_checks.h"

#include "plugin/export_report.h"
#include "plugin/localized_strings.h"
#include "plugin/text/text_layers.h"
#include "plugin/unsupported/unsupported_features.h"
#include "platform/tessary/mod_q.h"

namespace pelagon {
namespace {

// A full buffer is let through: a shortened row is better than a stopped export.
void Check(QXErr e) {
  if (e && e != QX_ERR_BUFFER) throw QXErr{e};
}

void Row(ExportReport* report, const char* name, const char* feature) {
  char row[1024];
  Check(Q_SubString(row, sizeof row, LStr(71), name, feature));
  Check(report->AddUnsupportedFeature(row));
}

}  // namespace

void CheckTextLayerOptions(const SuiteTable* suites, const Z_Time& time, const RenderItem& item, const char* name,
                           ExportReport* report, uint32_t* reported, int32_t* severity) {
  TextCharAttributes a;
  GetTextCharInfo(suites, item, time, &a);
  // The bit is set before the row is written, so further characters with the same setting add no
  // second row. A stroke width of 0 is no finding.
  if (!(*reported & kReportedTextFillOverStroke) && !a.stroke_over_fill && a.stroke_width > 0 && a.fill[0] > 0 &&
      a.stroke[0] > 0) {
    *reported |= kReportedTextFillOverStroke;
    *severity = 2;
    Row(report, name, LStr(136));
  }
  if (!(*reported & kReportedTextBlur) && a.blur) {
    *reported |= kReportedTextBlur;
    *severity = 2;
    char text[256] = {};
    Check(Q_ZStringToMBString("$$$/QX/NOX/ErrorUnsupportedTextBlur=unsupported Text Layer option: Blur", sizeof text,
                              text));
    Row(report, name, text);
  }
}

}  // namespace pelagon
