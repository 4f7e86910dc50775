// Sets the x87 unit's rounding and precision (and optionally the SSE rounding) for the span of
// a conversion; restores what it changed. Destroy on the creating thread, in reverse order.
#pragma once

#include <cstdint>

class FPModeGuard {
 public:
  // precision 4: 24-bit x87 precision, else 53-bit; roundDown: toward -infinity, else nearest.
  FPModeGuard(int32_t precision, bool roundDown, bool touchSSE) noexcept;
  FPModeGuard(const FPModeGuard&) = delete;
  FPModeGuard& operator=(const FPModeGuard&) = delete;
  ~FPModeGuard();

 private:
  uint16_t savedControlWord_ = 0;
  bool controlWordChanged_ = false;
  bool mxcsrChanged_ = false;
  uint32_t savedMxcsr_ = 0;
};

// Control words for tests and the guard itself.
uint16_t ReadX87ControlWord() noexcept;
uint32_t ReadMxcsr() noexcept;
