/*
 * Shows an export's progress as a redrawn bar, as one line per change, or not at all. In each mode
 * it remembers the last report, which serves both to skip repeats and to tell later where the
 * export stood. Started clears that memory; Stopped leaves it.
 */
#include "app/progress_display.h"

namespace tessary::app {

void ProgressDisplay::Started(const std::string& title) {
  // -1 marks that no report has come yet.
  last_current_ = last_maximum_ = -1;
  last_status_.clear();
  if (mode_ == Mode::kQuiet) return;
  std::fprintf(out_, "%s\n", title.c_str());
  std::fflush(out_);
}

void ProgressDisplay::Progress(int32_t current, int32_t maximum, const std::string& status) {
  if (current == last_current_ && maximum == last_maximum_ && status == last_status_) return;
  last_current_ = current;
  last_maximum_ = maximum;
  last_status_ = status;
  if (mode_ == Mode::kQuiet) return;
  if (mode_ == Mode::kLines) {
    std::fprintf(out_, "%d/%d %s\n", current, maximum, status.c_str());
  } else {
    constexpr int kWidth = 30;
    // The product is taken in 64 bits so that a large frame number cannot overflow; 15 of 60 fills
    // 7 of 30 places.
    const int filled = maximum > 0 ? static_cast<int>(static_cast<int64_t>(current) * kWidth / maximum) : 0;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.resize(kWidth, '-');
    // Clear to the end of the line so that a shorter status leaves nothing behind.
    std::fprintf(out_, "\r[%s] %d/%d %.60s\x1b[K", bar.c_str(), current, maximum, status.c_str());
    bar_drawn_ = true;
  }
  std::fflush(out_);
}

void ProgressDisplay::Stopped() {
  // The bar leaves the cursor on its own line, so later messages need this line break.
  if (bar_drawn_) std::fputc('\n', out_);
  bar_drawn_ = false;
  std::fflush(out_);
}

}  // namespace tessary::app
