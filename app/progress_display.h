// The progress dialog on the terminal: a bar redrawn in place when stderr is a terminal, plain
// lines otherwise (one per change), nothing with --quiet. What it showed last is kept, shown or
// not, so that the command can say where an export stopped.
#pragma once

#include <cstdio>
#include <string>

#include "platform/tessary/host_control.h"

namespace tessary::app {

class ProgressDisplay : public ProgressSink {
 public:
  enum class Mode { kBar, kLines, kQuiet };
  ProgressDisplay(Mode mode, std::FILE* out) : mode_(mode), out_(out) {}
  void Started(const std::string& title) override;
  void Progress(int32_t current, int32_t maximum, const std::string& status) override;
  void Stopped() override;
  int32_t last_current() const { return last_current_; }
  int32_t last_maximum() const { return last_maximum_; }

 private:
  Mode mode_;
  std::FILE* out_;
  int32_t last_current_ = -1, last_maximum_ = -1;
  std::string last_status_;
  bool bar_drawn_ = false;
};

}  // namespace tessary::app
