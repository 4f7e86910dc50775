/*
 * Sums the time and number of the host's render and JPEG calls in one process-wide record, which
 * each timer adds to when it is destroyed.
 */
#include "platform/tessary/host/work_timers.h"

namespace tessary {
namespace {

HostWorkTimes& Times() {
  static HostWorkTimes times;
  return times;
}

}  // namespace

HostWorkTimes HostWork() { return Times(); }
void ClearHostWork() { Times() = HostWorkTimes{}; }

namespace host {

HostWorkTimer::~HostWorkTimer() {
  // The steady clock keeps system time changes out of the sum.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  HostWorkTimes& t = Times();
  if (kind_ == HostWorkKind::kRender) {
    t.render_seconds += seconds;
    ++t.renders;
  } else {
    t.jpeg_seconds += seconds;
    ++t.jpeg_frames;
  }
}

}  // namespace host
}  // namespace tessary
