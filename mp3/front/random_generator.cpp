/*
 * Keeps one block of 607 doubles as process-wide state and hands its entries out in order,
 * recomputing the whole block once it is used up. random_init fills the block from a seed,
 * random_next draws from it, and the fill, save and restore functions work on that same state. The
 * block starts as zeros, which the recurrence leaves at zero, so a seed or a restore has to come
 * before the numbers vary. There is no lock, so threads must take turns.
 */
#include "mp3/front/random_generator.h"

#include <cmath>

namespace mp3 {
namespace {

struct GeneratorState {
  double block[kRandomLag];
  int32_t used;
  int32_t remembered_seed;
};

GeneratorState g_state = {{}, 0, 1802};

double frac(double t) { return t - std::trunc(t); }

// Replaces the block by the next 607 values of x_k = frac(x_(k-607) + x_(k-273)).
void advance_block() {
  double* x = g_state.block;
  constexpr int32_t kFirst = kRandomLag - kRandomShortLag;  // 334
  // New entry i needs x_(k-273), which is old entry i + 607 - 273 = i + 334; going upwards,
  // entries 334 to 606 are still old when read.
  for (int32_t i = 0; i < kRandomShortLag; ++i) x[i] = frac(x[i + kFirst] + x[i]);
  // From entry 273 on, x_(k-273) already lies in the new block, so this loop must follow the
  // first.
  for (int32_t i = kRandomShortLag; i < kRandomLag; ++i) x[i] = frac(x[i - kRandomShortLag] + x[i]);
  g_state.used = 0;
}

void random_state_save(double* state) {
  state[0] = g_state.used;
  for (int32_t i = 0; i < kRandomLag; ++i) state[i + 1] = g_state.block[i];
}

void random_state_restore(const double* state) {
  // A NaN fails both range tests below and is treated like a used-up block.
  const double used = std::trunc(state[0]);
  // A saved count outside the block would hand out values from beyond it.
  g_state.used = used >= 0.0 && used <= kRandomLag ? static_cast<int32_t>(used) : kRandomLag;
  for (int32_t i = 0; i < kRandomLag; ++i) g_state.block[i] = state[i + 1];
  if (g_state.used == kRandomLag) advance_block();
}

}  // namespace

void random_next(int32_t n, double* out) {
  for (int32_t k = 0; k < n; ++k) {
    if (g_state.used >= kRandomLag) advance_block();
    out[k] = g_state.block[g_state.used++];
    // Refilling right after the last entry keeps used within 0 to 606 between calls.
    if (g_state.used == kRandomLag) advance_block();
  }
}

void random_fill(float* out, int32_t n) {
  double portion[10];
  for (int32_t done = 0; done < n;) {
    const int32_t m = n - done < 10 ? n - done : 10;
    random_next(m, portion);
    // Seeded entries are multiples of 2^-24 and the recurrence keeps them so, which makes the
    // narrowing exact: no value rounds up to 1.
    for (int32_t i = 0; i < m; ++i) out[done + i] = static_cast<float>(portion[i]);
    done += m;
  }
}

void random_fill_double(double* out, int32_t n) { random_next(n, out); }

// A multiple of 31328 becomes 0, which random_init takes as a request for the remembered seed;
// 31329 becomes 1.
void random_seed(int32_t seed) { random_init(seed % 31328); }

void random_init(int32_t ij) {
  if (ij != 0) {
    g_state.remembered_seed = ij;
  } else {
    ij = g_state.remembered_seed;
  }
  // Seed 1802 gives i = 10 + 2 = 12 and j = 32 + 2 = 34.
  int32_t i = (ij / 177) % 177 + 2;
  int32_t j = ij % 177 + 2;
  int32_t k = 56;
  int32_t l = 78;
  for (double& entry : g_state.block) {
    double s = 0.0;
    double t = 0.5;
    // Builds the entry from 24 binary digits, the first worth 0.5 and each next one half as much,
    // so the sum stays below 1.
    for (int32_t bitn = 0; bitn < 24; ++bitn) {
      const int32_t m = ((i * j) % 179 * k) % 179;
      i = j;
      j = k;
      k = m;
      l = (53 * l + 1) % 169;
      if ((l * m) % 64 >= 32) s += t;
      t *= 0.5;
    }
    entry = s;
  }
}

void random_save(double* state) { random_state_save(state); }

void random_restore(const double* state) { random_state_restore(state); }

void random_reset() { g_state = GeneratorState{{}, 0, 1802}; }

}  // namespace mp3
