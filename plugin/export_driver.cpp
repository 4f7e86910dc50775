/*
 * Turns one composition into movie frames and report tables, with ExportComposition running the
 * whole sequence. It gathers the display list, markers and frame timing, opens the stream and the
 * movie, lets the sound pass run, then makes one frame per step of the work area. The first error
 * is held in a single result that makes later steps skip themselves, while the cleanup at the end
 * undoes just the stages that were reached. During the export a render callback polls for the
 * abort key and chains to the callback it replaced, which is kept in two file-wide variables.
 */
#include "plugin/export_driver.h"

#include <algorithm>
#include <cmath>

#include "plugin/audio_pass.h"
#include "plugin/display_list.h"
#include "plugin/export_report.h"
#include "plugin/export_settings.h"
#include "plugin/frame_pass/frame_pass.h"
#include "plugin/guarded_call.h"
#include "plugin/localized_strings.h"
#include "plugin/markers.h"
#include "plugin/nox_stream.h"
#include "platform/tessary/mod_legc.h"
#include "platform/tessary/mod_orb.h"
#include "platform/tessary/mod_tesshost.h"
#include "platform/tessary/mod_z.h"
#include "swf/model/animation.h"
#include "swf/model/frame.h"
#include "swf/model/script.h"

namespace pelagon {

namespace {

constexpr int32_t kSite = 14;

// Filled by ExportComposition before it installs RenderAbortCallback, which reads them on each
// call. As they are file-wide, they hold the callback of one export at a time.
ORB_RenderCallback gSavedCallback = nullptr;
void* gSavedRefcon = nullptr;

// 16.16 fixed point of a frame rate, rounded half away from zero; 0 for a rate out of range.
int32_t FixedFrameRate(double rate) {
  // For example 29.97 * 65536 is 1964113.92, which becomes 1964114.
  const double fixed = std::round(rate * 65536.0);
  // Written as a negated test so that NaN, which fails every comparison, gives 0 too. The upper
  // bound keeps the cast defined: a rate of 32768 would need 2147483648, one more than int32_t
  // holds.
  if (!(fixed > 0) || fixed > 2147483647.0) return 0;
  return static_cast<int32_t>(fixed);
}


}  // namespace

// Reads the work area, not the whole composition, and divides it by the length of one frame. A
// rate that has no fixed point form stops with QX_ERR_PARAMETER, by which time start and duration
// are already filled in.
QXErr CountCompFrames(const SuiteTable* suites, QXGP_CompH comp, Z_Time* start, Z_Time* duration,
                      Z_Time* frame_duration, int32_t* frame_count) {
  double rate = 0;
  if (QXErr e = suites->comp->GetCompWorkAreaStart(comp, start)) return e;
  if (QXErr e = suites->comp->GetCompWorkAreaDuration(comp, duration)) return e;
  if (QXErr e = suites->comp->GetCompFramerate(comp, &rate)) return e;
  const int32_t fixed = FixedFrameRate(rate);
  if (fixed <= 0) return QX_ERR_PARAMETER;
  if (QXErr e = Z_FrameRate2Duration(fixed, frame_duration)) return e;
  return Z_CountFrames(duration, frame_duration, Z_Count_WHOLE, frame_count);
}

QXErr IsUserAbortKeyDown() {
  // EventAvail looks at the event without taking it from the queue, so the key press is still
  // there for later polls. The low byte of the message is the character, tested here for a period
  // with Command held.
  LEGC_EventRecord event{};
  if (EventAvail(LEGC_MASK_KEY_DOWN, &event) && event.what == LEGC_EVENT_KEY_DOWN &&
      (event.modifiers & LEGC_MODIFIER_COMMAND) && (event.message & 0xFF) == '.')
    return kErrUserCancel;
  return kErrNone;
}

QXErr RenderAbortCallback(void*, int32_t flag, void* data) {
  // The earlier callback runs first, and its real errors win. A cancel from it is not passed on;
  // the key check below decides, and that runs only when flag is 0.
  if (gSavedCallback) {
    const QXErr e = gSavedCallback(gSavedRefcon, flag, data);
    if (e && e != kErrUserCancel) return e;
  }
  return flag == 0 ? IsUserAbortKeyDown() : kErrNone;
}

// With 10 frames this is true for indexes 3 and 7, leaving 8 and 9 to the final flush. With 8
// frames it is true for 3 only, because 7 is the last.
bool FlushAfterFrame(int32_t index, int32_t frame_count) { return index < frame_count - 1 && (index & 3) == 3; }

// The second case arises when frame 3 was exported and flushed and the export is then cancelled
// inside frame 4. Frame 3 can no longer take an action, so the begun frame 4 receives it.
SwfFrame* StopActionFrame(const SwfAnimation& movie, SwfFrame* last_exported) {
  if (!last_exported) return nullptr;
  const std::vector<SwfFrame*>& unflushed = movie.UnflushedFrames();
  if (std::find(unflushed.begin(), unflushed.end(), last_exported) != unflushed.end()) return last_exported;
  return unflushed.empty() ? nullptr : unflushed.back();
}

QXErr ExportComposition(ExportReport* report, QXGP_CompH comp, SuiteTable* suites, CDirDlgIntProgress* progress,
                        const char* output_name, double frame_rate, SwfAnimation* movie, ONoxStream* stream) {
  QXErr result = kErrNone;
  // Used for cleanup steps: each one still runs after a failure, but its error never hides an
  // earlier one.
  const auto keep = [&result](QXErr e) {
    if (!result) result = e;
  };
  const ExportSettings& settings = gExportSettings;

  // 1. The path data suite is optional: its absence is said once and the export goes on.
  if (!suites->path_data) {
    const void* suite = nullptr;
    if (gBasicSuite->AcquireSuite(EF_PATH_DATA_SUITE, EF_PATH_DATA_SUITE_VERSION, &suite) == kErrNone)
      suites->path_data = suite;
    if (!suites->path_data) ReportToUser(suites, LStr(3));
  }
  int32_t initial_latency = 0;
  if (QXErr e = ReadInitialAudioStreamValue(suites, &initial_latency)) return e;

  // Up to the end of this block a failure may return directly. From then on there must be no early
  // return, since the display list, markers, files and callback are released only at the bottom.
  DisplayList display_list = nullptr;
  if (QXErr e = NewDisplayList(&display_list)) return e;
  if (QXErr e = BuildDisplayList(suites, comp, display_list)) {
    ARR_Dispose(display_list, suites);
    return e;
  }

  ARR_ListH markers = nullptr;
  Z_Time start{0, 1}, duration{0, 1}, frame_duration{0, 1}, frame_time{0, 1};
  int32_t frame_count = 0;
  QXGP_ItemH item = nullptr;
  // Each flag is set only when its step succeeded. If BeginFile throws, for instance, the stream
  // is closed but EndFile is not called.
  bool opened = false, begun = false, callback_installed = false;

  result = BuildMarkerList(suites, comp, &markers);
  if (!result) result = CountCompFrames(suites, comp, &start, &duration, &frame_duration, &frame_count);
  if (!result) frame_time = start;
  if (!result) result = suites->comp->GetItemFromComp(comp, &item);
  if (!result) {
    result = Guarded(kSite, suites, [&] { stream->Open(); });
    opened = result == kErrNone;
  }
  if (!result) {
    result = Guarded(kSite, suites, [&] { movie->BeginFile(stream, 3); });
    begun = result == kErrNone;
  }
  char report_name[STOR_MAX_NAME_SIZE] = {};
  if (begun) {
    result = report->GetFileName(report_name);
    // The old callback has to be saved before the new one goes in, because RenderAbortCallback
    // calls it and the cleanup puts it back.
    gSavedCallback = ORB_G.callback;
    gSavedRefcon = ORB_G.callback_refcon;
    if (!result) result = ORB_SetCallbackFunc(&RenderAbortCallback, gSavedRefcon);
    callback_installed = result == kErrNone;
  }

  SwfFrame* last_exported = nullptr;
  int32_t bit_rate = 192000;
  AudioStream audio;
  bool sound_stopped = false;
  if (begun && !result) {
    bool audio_failed = false;
    if (settings.export_audio) {
      result = RunAudioPass(settings, suites, progress, item, start, duration, frame_rate, initial_latency, movie,
                            &audio, &bit_rate);
      // Any failed sound pass skips the tables and the frame loop. A cancel is remembered apart,
      // since it is treated differently from a cancel in the loop.
      audio_failed = result != kErrNone;
      sound_stopped = result == kErrUserCancel;
    }
    if (!audio_failed) {
      // 14. The report's tables.
      char item_name[QXGP_MAX_ITEM_NAME_SIZE] = {}, project_name[QXGP_MAX_PROJ_NAME_SIZE] = {};
      QXGP_ProjectH project = nullptr;
      bool embed = true;
      int32_t width = 0, height = 0;
      result = suites->item->GetItemName(item, item_name);
      if (!result) result = suites->proj->GetProjectByIndex(0, &project);
      if (!result) result = suites->proj->GetProjectName(project, project_name);
      if (!result) result = report->WriteProjectTable(project_name, item_name);
      if (!result) result = ReadEmbedSwfInReport(suites, &embed);
      if (!result && embed) {
        result = suites->item->GetItemDimensions(item, &width, &height);
        if (!result)
          result = report->WriteEmbeddedPage(output_name, width, height, (settings.flags & kOptionLoop) ? 1 : 0);
      }
      if (!result) result = report->WriteSettingsTable(settings, bit_rate);
      if (!result) result = report->ResetUnsupportedTable();

      // 15. The frame loop.
      BitmapCache render_cache, artwork_cache;
      // Used only for the time text of the report rows. The step from frame to frame is
      // frame_duration, which comes from the composition's own rate.
      const int32_t fixed_rate = FixedFrameRate(frame_rate);
      for (int32_t i = 0; !result && i < frame_count; ++i) {
        char status[384];
        Q_SubString(status, sizeof status, LStr(8), i + 1, frame_count, report_name);
        result = GuardedHost([&] {
          progress->SetNewProgress(i + 1, frame_count);
          progress->SetStatusText(status);
          progress->ProcessProgressEvent();
        });
        SwfFrame* frame = nullptr;
        if (!result) result = Guarded(kSite, suites, [&] { frame = movie->NewFrame(true); });
        // Sound goes into the new frame until none remains. Latency, cursor and remaining are
        // passed by address, so each block carries on where the last one ended.
        if (!result && settings.export_audio && audio.remaining > 0)
          result = Guarded(kSite, suites, [&] {
            if (QXErr e = EmitSoundStreamBlock(audio.samples_per_mp3_frame, audio.bytes_per_mp3_frame,
                                               audio.samples_per_swf_frame, &audio.latency, &audio.cursor,
                                               &audio.remaining, frame)) {
              ReportToUser(suites, LStr(197));
              throw e;
            }
          });
        ORB_CompSettings comp_settings{};
        if (!result) result = ORB_GetCompSettings(item, &comp_settings);
        char time_text[TESSHOST_TIME_TEXT_SIZE] = {};
        if (!result)
          result = GuardedHost([&] {
            if (QXErr e = FormatTimeOffset(&frame_time, fixed_rate, &comp_settings.display_start, time_text)) throw e;
          });
        // The row time must be set before the layers are exported, because an unsupported feature
        // met there opens its row with this text.
        if (!result) result = report->SetRowTime(time_text);
        if (!result) result = ExportFrameLayers(suites, display_list, report, &render_cache, &artwork_cache, frame, frame_time,
                                              frame_duration, stream->file());
        if (!result) result = report->EndRow();
        if (!result) {
          // Set only once the layers and the row are complete, so a frame abandoned halfway never
          // counts as exported.
          last_exported = frame;
          if (settings.flags & kOptionWebLinks)
            result = EmitMarkerActions(suites, markers, frame_time, frame_duration, frame);
        }
        // Asked after the frame is complete and before the flush, so a cancel here keeps this
        // frame and leaves it able to take the Stop action.
        if (!result)
          result = GuardedHost([&] {
            if (progress->CheckForCancel()) throw kErrUserCancel;
          });
        if (!result && FlushAfterFrame(i, frame_count))
          result = Guarded(kSite, suites, [&] { movie->FlushFrames(); });
        Z_Time next{0, 1};
        if (!result) result = Z_AddTime(&frame_time, &frame_duration, &next);
        if (!result) frame_time = next;
      }
      keep(report->CloseUnsupportedTable());
    }
  }
  // Also reached after a failed sound pass. The unlock comes before the handle is freed further
  // down.
  if (audio.locked) keep(suites->memory->UnlockMemHandle(audio.handle));

  // 18. A user cancel in the frame loop ends the export as a success with the frames written so
  // far. One in the sound pass comes before any frame: a movie of no frames is no export the user
  // wanted, so the cancel stands and nothing takes the place of the files that were there.
  if (result == kErrUserCancel && !sound_stopped) result = kErrNone;
  if (callback_installed) keep(ORB_SetCallbackFunc(gSavedCallback, gSavedRefcon));
  if (begun && !result) {
    // The Stop action has to be added before the final flush, which writes the remaining frames.
    if (!(settings.flags & kOptionLoop)) {
      if (SwfFrame* target = StopActionFrame(*movie, last_exported))
        result = Guarded(kSite, suites, [&] { target->GetScript()->AddStop(); });
    }
    if (!result) result = Guarded(kSite, suites, [&] { movie->FlushFrames(); });
  }
  // The movie is ended before its stream is closed, after a failure as well.
  if (begun) keep(Guarded(kSite, suites, [&] { movie->EndFile(); }));
  if (opened) keep(Guarded(kSite, suites, [&] { stream->Close(); }));
  if (audio.handle) keep(suites->memory->FreeMemHandle(audio.handle));
  if (markers) keep(ARR_Dispose(markers, nullptr));
  keep(ARR_Dispose(display_list, suites));
  return result;
}

}  // namespace pelagon
