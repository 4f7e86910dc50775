// The font engine's procs for one call: the table reloaded when stale, "Missing Interface"
// when it or the proc is absent.
#pragma once

#include "engines/core/miv_error.h"
#include "engines/core/proc_tables.h"
#include "platform/broker/tl_procs.h"

namespace tl_client {

template <typename F>
F RequireProc(MIVProcTable& table, int32_t index) {
  const MIVProcPtr* procs = MIVRequireTable(table);
  F proc = MIVProcAs<F>(procs[index]);
  if (proc == nullptr) MIV_T_NMT::ThrowMissingInterface();
  return proc;
}

inline void Check(MIVErrorHandle error) {
  if (error != nullptr) ThrowMIVErrorHandle(error);
}

// 16.16 value to the engine's float (value times 2^-16, nearest float).
inline float FloatFromFixed(int32_t v) { return static_cast<float>(v / 65536.0); }

// The engine's matrix for four 16.16 values {a, b, c, d} or null (the identity).
inline void FloatMatrixFromFixed4(const int32_t* m, float* out) {
  const float identity[6] = {1, 0, 0, 1, 0, 0};
  for (int i = 0; i < 6; ++i) out[i] = identity[i];
  if (m)
    for (int i = 0; i < 4; ++i) out[i] = FloatFromFixed(m[i]);
}

}  // namespace tl_client
