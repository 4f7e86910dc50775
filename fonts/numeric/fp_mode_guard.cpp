/*
 * Switches the x87 control word, and on request MXCSR, to the asked modes and puts the saved words
 * back on destruction. Each register is written only when its value would change, and a flag per
 * register tells the destructor what to restore.
 */
#include "fonts/numeric/fp_mode_guard.h"

#include <xmmintrin.h>

#include "fonts/numeric/cpu_features.h"

namespace {

constexpr uint16_t kPrecisionMask = 0x0300, kPrecision53 = 0x0200;
constexpr uint16_t kRoundingMask = 0x0C00, kRoundDown = 0x0400;
constexpr uint32_t kSseRoundingMask = 0x6000, kSseRoundDown = 0x2000, kFlushToZero = 0x8000;

void LoadX87ControlWord(uint16_t word) noexcept { asm volatile("fldcw %0" : : "m"(word)); }

}  // namespace

uint16_t ReadX87ControlWord() noexcept {
  uint16_t word = 0;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

uint32_t ReadMxcsr() noexcept { return _mm_getcsr(); }

FPModeGuard::FPModeGuard(int32_t precision, bool roundDown, bool touchSSE) noexcept {
  savedControlWord_ = ReadX87ControlWord();
  // With both fields cleared, zero already means 24-bit precision and round to nearest. From
  // 0x037F, precision 4 with round-down gives 0x047F.
  uint16_t word = savedControlWord_ & static_cast<uint16_t>(~(kPrecisionMask | kRoundingMask));
  if (roundDown) word |= kRoundDown;
  if (precision != 4) word |= kPrecision53;
  if (word != savedControlWord_) {
    LoadX87ControlWord(word);
    controlWordChanged_ = true;
  }
  const CPUFeatures& f = ProcessCPUFeatures();
  // MXCSR exists only on processors with SSE, so it is not even read otherwise.
  if (touchSSE && (f.sse || f.sse2 || f.sse3)) {
    savedMxcsr_ = ReadMxcsr();
    // Flush-to-zero is switched on whichever rounding is asked for.
    uint32_t csr = (savedMxcsr_ & ~kSseRoundingMask) | kFlushToZero;
    if (roundDown) csr |= kSseRoundDown;
    if (csr != savedMxcsr_) {
      _mm_setcsr(csr);
      mxcsrChanged_ = true;
    }
  }
}

FPModeGuard::~FPModeGuard() {
  if (mxcsrChanged_) _mm_setcsr(savedMxcsr_);
  if (controlWordChanged_) LoadX87ControlWord(savedControlWord_);
}
