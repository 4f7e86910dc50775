/*
 * Finds sudden energy rises in a granule and turns them into window types. Each call of
 * block_type_decide high-pass filters the granule, compares its three thirds with the ones before,
 * and releases the type of the previous granule, adjusted to what has just been seen.
 * block_type_pair then works on the finished states, so it must follow the decision for both
 * channels.
 */
#include "mp3/core/block_switching.h"

#include <cstring>

#include "mp3/front/aligned_memory.h"
#include "mp3/front/vector_kernels.h"

namespace mp3 {

const int32_t kBlockPairing[4][4] = {{0, 1, 2, 3}, {1, 1, 2, 2}, {2, 2, 2, 2}, {3, 2, 2, 3}};

int32_t attack_state_alloc(AttackState** out) {
  *out = static_cast<AttackState*>(mem_alloc_zeroed(1, sizeof(AttackState), "", 0));
  return *out == nullptr ? 1 : 0;
}

void attack_state_free(AttackState* state) { mem_free(state, "", 0); }

void attack_state_reset(AttackState* state) { std::memset(state, 0, sizeof *state); }

void attack_filter(const float* samples, AttackState* s) {
  alignas(16) float y[576];
  float xp = s->x_prev, yp = s->y_prev;
  for (int32_t i = 0; i < 576; ++i) {
    const float x = samples[2 * i];
    const float v = 0.5095f * yp + 0.7548f * (x - xp);
    y[i] = v;
    xp = x;
    yp = v;
  }
  s->x_prev = xp;
  s->y_prev = yp;
  for (int32_t k = 0; k < 3; ++k) s->e[k] = float(vec_dot(y + 192 * k, y + 192 * k, 192));
}

int32_t block_type_decide(AttackState* s, const float* samples) {
  // The old energies must be saved before the filter overwrites them.
  std::memcpy(s->e_prev, s->e, sizeof s->e);
  attack_filter(samples, s);
  s->attack = 0;
  const float Em2 = s->e_prev[1], Em1 = s->e_prev[2];
  const float E0 = s->e[0], E1 = s->e[1], E2 = s->e[2];
  // A third counts as a rise when it exceeds four times each of the two thirds before it and the
  // absolute level.
  const bool rise = (0.25f * E2 > E1 && 0.25f * E2 > E0 && E2 > kAttackLevel) ||
                    (0.25f * E1 > E0 && 0.25f * E1 > Em1 && E1 > kAttackLevel) ||
                    (0.25f * E0 > Em1 && 0.25f * E0 > Em2 && E0 > kAttackLevel);
  bool attack = false;
  if (rise) {
    attack = true;
    s->pending = 1;
  } else if (s->pending) {
    attack = (E0 > kAttackLevel && 0.25f * E0 > E1) || (Em1 > kAttackLevel && 0.25f * Em1 > E0);
    s->pending = 0;
  }
  s->attack = attack ? 1 : 0;
  const int32_t t = s->tentative_type;
  if (attack) {
    // From normal, a single attack gives final types 1, 2 and 3 over this call and the next two; a
    // new attack while a stop waits makes it short.
    s->final_type = t == 0 ? 1 : (t == 3 ? 2 : t);
    s->tentative_type = 2;
  } else {
    s->final_type = t;
    s->tentative_type = t == 2 ? 3 : 0;
  }
  return 1;
}

int32_t block_type_pair(AttackState* s0, AttackState* s1, int32_t channels, int32_t paired, int32_t* bt0,
                        int32_t* bt1) {
  if (channels < 2) {
    *bt0 = s0->final_type;
    return 1;
  }
  if (!paired) {
    *bt0 = s0->final_type;
    *bt1 = s1->final_type;
    return 1;
  }
  const int32_t p = kBlockPairing[s0->final_type][s1->final_type];
  s0->final_type = s1->final_type = p;
  *bt0 = *bt1 = p;
  return 1;
}

}  // namespace mp3
