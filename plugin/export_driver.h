// One composition into the frames of the movie: display list, markers, header, report tables,
// the frame loop over the work area, Stop action and the end of the file.
#pragma once

#include "plugin/suite_table.h"
#include "platform/tessary/mod_arr.h"

class CDirDlgIntProgress;
class SwfAnimation;
class SwfFrame;

namespace pelagon {

class ExportReport;
class ONoxStream;

// Never throws; every failure is a host error code (0 success, also after a user cancel).
QXErr ExportComposition(ExportReport* report, QXGP_CompH comp, SuiteTable* suites, CDirDlgIntProgress* progress,
                        const char* output_name, double frame_rate, SwfAnimation* movie, ONoxStream* stream);

QXErr CountCompFrames(const SuiteTable* suites, QXGP_CompH comp, Z_Time* start, Z_Time* duration,
                      Z_Time* frame_duration, int32_t* frame_count);

// The tags of the frames made so far are written after every fourth frame, never after the
// last one (the final flush writes it).
bool FlushAfterFrame(int32_t index, int32_t frame_count);

// The frame that receives the Stop action: the last exported frame, or, when that one has
// already been written by a flush, the last frame the final flush will still write (null when
// there is none, so the action could not reach the file).
SwfFrame* StopActionFrame(const SwfAnimation& movie, SwfFrame* last_exported);

QXErr RenderAbortCallback(void* refcon, int32_t flag, void* data);
QXErr IsUserAbortKeyDown();

}  // namespace pelagon
