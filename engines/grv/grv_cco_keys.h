// The colour-conversion option keys as string atoms, made at broker start-up and released at
// shut-down. The program puts none of them into a dictionary; they exist for the engine's
// option dictionaries.
#pragma once

#include <cstdint>

#include "engines/core/lazy_terminate.h"
#include "engines/core/miv_string.h"

namespace MIV_T_NMT {

class GRV_CCO_keys : public LazyTerminate {
 public:
  static constexpr int32_t kCount = 18;
  GRV_CCO_keys() = default;
  ~GRV_CCO_keys() override;  // forgets the atoms: the broker may be gone by now
  bool Initialize() override;
  void Terminate() override;
  void Reset() override;
  // Key n (0 first) in the order of kTexts; empty outside start-up and shut-down.
  const MIVString& Key(int32_t n) const { return keys_[n]; }
  static const char* const kTexts[kCount];

 private:
  MIVString keys_[kCount];
};

// The program's one instance, linked into the lazy-object list when the program loads.
GRV_CCO_keys& GRVCCOKeys();

}  // namespace MIV_T_NMT
