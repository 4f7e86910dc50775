/*
 * Writes one packet's level or coherence parameters from the front slots of the delay line. The
 * values are loaded, differenced along frequency and against the slot before, and planned in pairs
 * of slots: each box takes plain PCM or the cheapest difference mode. The plan holds choices, not
 * data, so it must be written from the same values it was made from. Afterwards the last slot's
 * sent values become the reference for the next packet and the delay line moves on, so each kind
 * is to be written once per packet.
 */
#include <algorithm>
#include <cstring>

#include "mp3/surround/param_coding.h"
#include "mp3/surround/param_frame.h"

namespace mp3 {

namespace {

// In binary the mode is its two mode bits: the high one is set when the first array holds time
// differences, the low one when the second does.
constexpr int32_t kFF = 0, kFT = 1, kTF = 2, kTT = 3;
constexpr int32_t kNoMode = -1;

// One kind's values for the slots of a packet, with their differences.
struct KindValues {
  int32_t kind;
  int32_t boxes;
  int32_t bands[kSurroundLevelBoxes];
  int32_t alphabet;
  int32_t reference;  // centre of the alphabet: start of the frequency differences
  int32_t slots;
  bool independent;
  int32_t x[kSurroundMaxBlocksPerPacket][kSurroundLevelBoxes][kSurroundMaxBands];
  int32_t fd[kSurroundMaxBlocksPerPacket][kSurroundLevelBoxes][kSurroundMaxBands];
  int32_t td[kSurroundMaxBlocksPerPacket][kSurroundLevelBoxes][kSurroundMaxBands];  // against the slot before
};

// Points into the difference arrays of a KindValues, which must outlive it. A direction is 1 for
// time differences and 0 for frequency differences.
struct ModeArrays {
  const int32_t* a;
  const int32_t* b;
  int32_t direction_a, direction_b;
};

bool is_last_pair(const KindValues& v, int32_t t) { return t + 2 >= v.slots; }
// A time difference for slot 0 would refer to the previous packet, which an independent packet
// must not do. The bit could only be 0, so it is not sent.
bool first_bit_omitted(const KindValues& v, int32_t alternative, int32_t t) {
  return alternative == 0 && t == 0 && v.independent;
}
// Alternative 1 predicts slot t + 1 from slot t + 2, which the last pair does not have, so this
// bit too could only be 0.
bool second_bit_omitted(const KindValues& v, int32_t alternative, int32_t t) {
  return alternative == 1 && is_last_pair(v, t);
}

// The arrays a mode sends for slots t and t + 1 of box `box`, or false when the mode does not
// exist there.
bool mode_arrays(const KindValues& v, int32_t alternative, int32_t t, int32_t box, int32_t mode, ModeArrays* out) {
  const auto fd = [&](int32_t s) { return v.fd[s][box]; };
  const auto td = [&](int32_t s) { return v.td[s][box]; };
  if (alternative == 0) {
    // Alternative 0 predicts forward, each slot from the one before it; slot 0 then leans on the
    // previous packet.
    const bool time_first = !(t == 0 && v.independent);
    switch (mode) {
      case kFF: *out = {fd(t), fd(t + 1), 0, 0}; return true;
      case kFT: *out = {fd(t), td(t + 1), 0, 1}; return true;
      case kTF: *out = {td(t), fd(t + 1), 1, 0}; return time_first;
      case kTT: *out = {td(t), td(t + 1), 1, 1}; return time_first;
    }
    return false;
  }
  // Alternative 1 predicts backward. td(t + 1) recovers slot t from slot t + 1, and td(t + 2)
  // recovers slot t + 1 from slot t + 2, so a reader has to resolve the later pair first. The
  // previous packet is not used, whatever the independent flag says.
  const bool has_next = t + 2 < v.slots;
  switch (mode) {
    case kFF: *out = {fd(t), fd(t + 1), 0, 0}; return true;
    case kTF: *out = {td(t + 1), fd(t + 1), 1, 0}; return true;
    case kFT: *out = has_next ? ModeArrays{fd(t), td(t + 2), 0, 1} : ModeArrays{}; return has_next;
    case kTT: *out = has_next ? ModeArrays{td(t + 1), td(t + 2), 1, 1} : ModeArrays{}; return has_next;
  }
  return false;
}

// What one box sends for one pair of slots; mode, lav and pairing have no meaning when pcm is set.
struct BoxChoice {
  bool pcm;
  int32_t mode;
  int32_t lav;
  int32_t pairing;
  int32_t bits;
};

struct Plan {
  int32_t alternative;
  int32_t total;
  BoxChoice choice[kSurroundMaxBlocksPerPacket / 2][kSurroundLevelBoxes];
};

// Chooses for each pair of slots and box on its own and returns the summed bits. The sum leaves
// out the PCM flags and the alternative bits that write_packet adds.
int32_t plan_alternative(const KindValues& v, int32_t alternative, Plan* plan) {
  int32_t total = 0;
  for (int32_t t = 0; t + 1 < v.slots; t += 2) {
    const int32_t mode_bits = 2 - int32_t(first_bit_omitted(v, alternative, t)) -
                              int32_t(second_bit_omitted(v, alternative, t));
    for (int32_t box = 0; box < v.boxes; ++box) {
      const int32_t n = v.bands[box];
      // PCM is the starting choice and wins ties. For a level box of 20 bands it costs 40 values
      // in 8 groups of 16 bits, 128 bits.
      BoxChoice best{true, kNoMode, 0, 0, pcm_group_bits(2 * n, v.alphabet)};
      for (int32_t mode = kFF; mode <= kTT; ++mode) {
        ModeArrays m{};
        if (!mode_arrays(v, alternative, t, box, mode, &m)) continue;
        // Both arrays share one lav, since a single LAV code is sent for them.
        const int32_t lav = lav_choose(m.a, m.b, v.kind, n);
        const PairModeCost cost = pair_mode_cost(v.kind, m.a, m.b, m.direction_a, m.direction_b, n, lav);
        const int32_t bits = cost.bits + mode_bits;
        if (bits < best.bits) best = BoxChoice{false, mode, lav, cost.pairing, bits};
      }
      plan->choice[t / 2][box] = best;
      total += best.bits;
    }
  }
  return total;
}

// Alternative 1 only when strictly cheaper.
Plan plan_packet(const KindValues& v) {
  Plan p0{}, p1{};
  p0.alternative = 0;
  p0.total = plan_alternative(v, 0, &p0);
  p1.alternative = 1;
  p1.total = plan_alternative(v, 1, &p1);
  return p1.total < p0.total ? p1 : p0;
}

void compute_differences(KindValues& v, const int32_t (*memory)[kSurroundMaxBands]) {
  for (int32_t s = 0; s < v.slots; ++s)
    for (int32_t box = 0; box < v.boxes; ++box) {
      const int32_t n = v.bands[box];
      diff_frequency(v.fd[s][box], v.x[s][box], n, v.reference);
      // Slot 0 is compared with the last slot of the previous packet as it was sent, which is what
      // a reader holds.
      diff_time(v.td[s][box], v.x[s][box], s == 0 ? memory[box] : v.x[s - 1][box], n);
    }
}

void write_mode_bits(BitWriter* w, const KindValues& v, int32_t alternative, int32_t t, int32_t mode) {
  const uint32_t first = (mode == kTF || mode == kTT) ? 1u : 0u;
  const uint32_t second = (mode == kFT || mode == kTT) ? 1u : 0u;
  if (!first_bit_omitted(v, alternative, t)) bitwriter_put(w, first, 1);
  if (!second_bit_omitted(v, alternative, t)) bitwriter_put(w, second, 1);
}

void write_packet(BitWriter* w, const KindValues& v, const Plan& plan) {
  for (int32_t t = 0; t + 1 < v.slots; t += 2) {
    bool any_coded = false;
    for (int32_t box = 0; box < v.boxes; ++box) {
      const bool pcm = plan.choice[t / 2][box].pcm;
      bitwriter_put(w, pcm ? 1u : 0u, 1);
      any_coded = any_coded || !pcm;
    }
    // All PCM flags of the pair come first, so a reader already knows whether this bit follows. It
    // is repeated for each pair with a coded box, though the plan has one alternative for the
    // whole packet.
    if (any_coded) bitwriter_put(w, uint32_t(plan.alternative), 1);
    for (int32_t box = 0; box < v.boxes; ++box) {
      const BoxChoice& c = plan.choice[t / 2][box];
      const int32_t n = v.bands[box];
      if (c.pcm) {
        int32_t interleaved[2 * kSurroundMaxBands];
        for (int32_t i = 0; i < n; ++i) {
          // Neighbouring values are the same band in the two slots, so PCM groups run across both
          // slots.
          interleaved[2 * i] = v.x[t][box][i];
          interleaved[2 * i + 1] = v.x[t + 1][box][i];
        }
        pcm_group_write(w, interleaved, 2 * n, v.alphabet);
        continue;
      }
      ModeArrays m{};
      // The plan stores no pointers, so the arrays are looked up again; the mode is known to exist
      // because planning accepted it.
      mode_arrays(v, plan.alternative, t, box, c.mode, &m);
      write_mode_bits(w, v, plan.alternative, t, c.mode);
      pair_set_write(w, v.kind, m.a, m.b, m.direction_a, m.direction_b, n, c.lav, c.pairing);
    }
  }
}

void setup_kind(KindValues& v, const SurroundContext* context, int32_t kind) {
  const int32_t nb = context->parameter_bands.count;
  v.kind = kind;
  // Clearing the low bit keeps the count even, as slots are coded in pairs: a setting of 5 gives
  // 4.
  v.slots = std::clamp(context->config.blocks_per_packet, 2, kSurroundMaxBlocksPerPacket) & ~1;
  v.independent = context->config.independent != 0;
  if (kind == kParamLevels) {
    v.boxes = kSurroundLevelBoxes;
    for (int32_t box = 0; box < v.boxes; ++box) v.bands[box] = box == kSurroundLfeBox ? 1 : nb;
    v.alphabet = 9;
    // 4 is what the refinement split makes of the fine centre 8, so fine and coarse values share
    // this alphabet and starting point.
    v.reference = 4;
  } else {
    v.boxes = 1;
    v.bands[0] = nb;
    v.alphabet = 8;
    // Coherence differences start from the top of the alphabet 0 to 7.
    v.reference = 7;
  }
}

// Moves the delay line on by one packet: the delayed slots take the values `slots` further up.
template <typename Move>
void shift_slots(SurroundParamState* state, int32_t delayed, int32_t slots, Move move) {
  // Ascending order matters when more slots are delayed than sent, because a source slot is then a
  // later destination and must be read first. With 2 delayed and 4 sent, slots 0 and 1 take slots
  // 4 and 5.
  for (int32_t s = 0; s < delayed; ++s)
    if (s + slots < kSurroundSlots) move(state->slots[s], state->slots[s + slots]);
}

// Tries the fine resolution first and falls back to the stored coarse values for the whole packet
// when the budget is exceeded. Nothing is written and the state stays untouched until that is
// settled, so the second plan starts from the same memory as the first.
int32_t write_levels(BitWriter* w, const SurroundContext* context, SurroundParamState* state) {
  KindValues v{};
  setup_kind(v, context, kParamLevels);
  // The fine indices split into coarse values and refinement bits, per slot and box.
  uint32_t words[kSurroundMaxBlocksPerPacket][kSurroundLevelBoxes] = {};
  int32_t counts[kSurroundMaxBlocksPerPacket][kSurroundLevelBoxes] = {};
  int32_t refinement_bits = 0;
  for (int32_t s = 0; s < v.slots; ++s)
    for (int32_t box = 0; box < v.boxes; ++box) {
      std::memcpy(v.x[s][box], state->slots[s].fine[box], sizeof(int32_t) * size_t(v.bands[box]));
      counts[s][box] = cld_split_refinement(v.x[s][box], 8, v.bands[box], &words[s][box]);
      refinement_bits += counts[s][box];
    }
  compute_differences(v, state->level_memory);
  Plan plan = plan_packet(v);
  // The budget covers refinement and planned bits, not the flags. With a budget of 450, 60
  // refinement bits and a plan of 400 make 460, so the packet goes coarse.
  bool fine = refinement_bits + plan.total <= context->config.level_bit_budget;
  if (!fine) {
    for (int32_t s = 0; s < v.slots; ++s)
      for (int32_t box = 0; box < v.boxes; ++box)
        std::memcpy(v.x[s][box], state->slots[s].coarse[box], sizeof(int32_t) * size_t(v.bands[box]));
    compute_differences(v, state->level_memory);
    plan = plan_packet(v);
  }
  for (int32_t s = 0; s < v.slots; ++s)
    for (int32_t ch = 0; ch < kSurroundChannels; ++ch) bitwriter_put(w, state->slots[s].active[ch], 1);
  bitwriter_put(w, v.independent ? 1u : 0u, 1);
  write_packet(w, v, plan);
  // A slot carries its fine flag when any value it sent lies off the centre: a reader can tell
  // that from the values alone (with fine values this is exactly a non-zero refinement count).
  for (int32_t s = 0; s < v.slots; ++s) {
    bool off_centre = false;
    for (int32_t box = 0; box < v.boxes; ++box)
      for (int32_t i = 0; i < v.bands[box]; ++i) off_centre = off_centre || v.x[s][box][i] != v.reference;
    if (!off_centre) continue;
    bitwriter_put(w, fine ? 1u : 0u, 1);
    // Boxes with all values on the centre have a count of 0 and add nothing.
    if (fine)
      for (int32_t box = 0; box < v.boxes; ++box) bitwriter_put(w, words[s][box], counts[s][box]);
  }
  // The memory takes the values as sent, split or coarse, so the next packet's time differences
  // start where a reader's do.
  const int32_t last = v.slots - 1;
  for (int32_t box = 0; box < v.boxes; ++box)
    std::memcpy(state->level_memory[box], v.x[last][box], sizeof(int32_t) * size_t(v.bands[box]));
  // Has to come before the shift, which can overwrite the last slot when the delay is long enough.
  std::memcpy(state->active_memory, state->slots[last].active, sizeof(state->active_memory));
  // Only the level fields move here; the coherence of the same slots waits for its own writer.
  shift_slots(state, context->delay_blocks, v.slots, [](SurroundSlot& to, const SurroundSlot& from) {
    std::memcpy(to.active, from.active, sizeof(to.active));
    std::memcpy(to.fine, from.fine, sizeof(to.fine));
    std::memcpy(to.coarse, from.coarse, sizeof(to.coarse));
    std::memcpy(to.delay, from.delay, sizeof(to.delay));
  });
  return 1;
}

int32_t write_coherence(BitWriter* w, const SurroundContext* context, SurroundParamState* state) {
  KindValues v{};
  setup_kind(v, context, kParamCoherence);
  for (int32_t s = 0; s < v.slots; ++s)
    std::memcpy(v.x[s][0], state->slots[s].coherence, sizeof(int32_t) * size_t(v.bands[0]));
  // Coherence has one box, so the address of its single memory array serves as a table with one
  // row.
  const int32_t(*memory)[kSurroundMaxBands] = &state->coherence_memory;
  compute_differences(v, memory);
  const Plan plan = plan_packet(v);
  bitwriter_put(w, v.independent ? 1u : 0u, 1);
  write_packet(w, v, plan);
  std::memcpy(state->coherence_memory, v.x[v.slots - 1][0], sizeof(int32_t) * size_t(v.bands[0]));
  shift_slots(state, context->delay_blocks, v.slots, [](SurroundSlot& to, const SurroundSlot& from) {
    std::memcpy(to.coherence, from.coherence, sizeof(to.coherence));
  });
  return 1;
}

}  // namespace

// A kind other than kParamLevels is written as coherence. The writer is neither padded nor
// finished here, so the caller can append more bits before closing the payload.
int32_t surround_param_frame_write(BitWriter* writer, const SurroundContext* context, SurroundParamState* state,
                                   int32_t kind) {
  return kind == kParamLevels ? write_levels(writer, context, state) : write_coherence(writer, context, state);
}

}  // namespace mp3
