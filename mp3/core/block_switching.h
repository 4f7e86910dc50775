#pragma once
// Attack detection and block switching: one granule of look-ahead decides whether the granule now
// being transformed is normal, start, short or stop; in stereo a fixed table pairs the two channels.
#include <cstdint>

namespace mp3 {

struct AttackState {
  int32_t final_type;
  int32_t tentative_type;
  int32_t attack;
  int32_t pending;
  float e_prev[3];  // E-3, E-2, E-1
  float e[3];       // E0, E1, E2
  float x_prev;
  float y_prev;
};

constexpr float kAttackLevel = 4.711e7f;

extern const int32_t kBlockPairing[4][4];

int32_t attack_state_alloc(AttackState** out);
void attack_state_free(AttackState* state);
void attack_state_reset(AttackState* state);
// samples: the channel's first sample; consecutive samples are two floats apart.
void attack_filter(const float* samples, AttackState* state);
int32_t block_type_decide(AttackState* state, const float* samples);
int32_t block_type_pair(AttackState* s0, AttackState* s1, int32_t channels, int32_t paired, int32_t* bt0,
                        int32_t* bt1);

}  // namespace mp3
