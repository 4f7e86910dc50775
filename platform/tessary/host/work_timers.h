// Time the host spends in its own work for plug-ins (rendering, JPEG encoding), so that a
// benchmark can tell it from the plug-in's own.
#pragma once

#include <chrono>

#include "platform/tessary/host_control.h"

namespace tessary::host {

enum class HostWorkKind { kRender, kJpeg };

// Adds the time from construction to destruction, and one call, to its kind.
class HostWorkTimer {
 public:
  explicit HostWorkTimer(HostWorkKind kind) : kind_(kind), start_(std::chrono::steady_clock::now()) {}
  HostWorkTimer(const HostWorkTimer&) = delete;
  HostWorkTimer& operator=(const HostWorkTimer&) = delete;
  ~HostWorkTimer();

 private:
  HostWorkKind kind_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace tessary::host
