// The host's side of effect calls: records as the host fills them for one call, and what tests
// look at afterwards (callbacks made, live worlds and handles). Plug-ins never include this.
#pragma once

#include <string>

#include "platform/tessary/effect_call.h"

namespace tessary {

struct EffectCallOptions {
  bool basic_suite = true;    // false: the input record lends no basic suite
  int32_t mode = EF_Mode_DRAFT;
  bool progress = true;       // false: the input record has no progress callback
  int cancel_at_check = 0;    // the n-th abort or progress check answers QX_ERR_USER_CANCEL (0: never)
};

// One effect call's input and output records, valid while the object lives.
class EffectCall {
 public:
  explicit EffectCall(const EffectCallOptions& options = {});
  ~EffectCall();
  EffectCall(const EffectCall&) = delete;
  EffectCall& operator=(const EffectCall&) = delete;

  EF_InData* in() { return &in_; }
  EF_OutData* out() { return &out_; }

  // What the effect did during the call.
  int abort_checks = 0;
  int progress_calls = 0;
  int32_t last_progress_count = 0, last_progress_total = 0;
  std::string options_button_name;

 private:
  EffectCallOptions options_;
  EF_EffectRecord record_{};
  EF_InData in_{};
  EF_OutData out_{};
  friend struct EffectCallAccessImpl;
};

// The utility callbacks every effect call gets.
const EF_UtilCallbacks* EffectUtilCallbacks();

// Faults, for tests: the n-th NewWorld / NewHandle from now fails (0: none fails).
void FailNewWorldAt(int n);
void FailNewHandleAt(int n);

struct EffectLiveCounts {
  int worlds = 0, handles = 0;
  int sampler_readied = 0;   // transfers whose hook readied the sampler, since the start
  int transfers = 0;
};
EffectLiveCounts CurrentEffectCounts();

}  // namespace tessary
