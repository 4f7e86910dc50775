/*
 * Decodes a surround packet back into slot values so that tests can compare them with what was
 * encoded. parse_packet checks the header, CRC and payload start, then parse_sections reads the
 * active flags, the level section, the fine bits and the coherence section in stream order. Each
 * section decodes pairs of slots from grouped PCM or from differences along frequency or time, and
 * later pairs build on earlier ones. All reads share one BitReader, so a field read out of order
 * shifts everything after it. Failures return false and set the error, and may leave the output
 * partly filled.
 */
#include "tests/mp3/support/surround_payload_parser.h"

#include "mp3/surround/code_books.h"

namespace surround_test {

uint32_t BitReader::get(int32_t n) {
  uint32_t v = 0;
  for (int32_t i = 0; i < n; ++i) {
    uint32_t bit = 0;
    // Past the end the reader yields zeros and sets overrun while the position still advances, so
    // callers can read on and test the flag once afterwards.
    if (position < int64_t(bytes->size()) * 8) bit = ((*bytes)[size_t(position / 8)] >> (7 - position % 8)) & 1u;
    else overrun = true;
    ++position;
    v = (v << 1) | bit;
  }
  return v;
}

// Works one bit at a time, most significant first, from a start value of 0xFFF, which is also the
// result for no bytes.
uint32_t crc12_bitwise(const uint8_t* bytes, size_t n) {
  uint32_t crc = 0xFFF;
  for (size_t i = 0; i < n; ++i)
    for (int b = 7; b >= 0; --b) {
      const uint32_t in = (bytes[i] >> b) & 1u;
      const uint32_t top = (crc >> 11) & 1u;
      crc = (crc << 1) & 0xFFF;
      if (top ^ in) crc ^= 0x80F;
    }
  return crc;
}

namespace {

// Group sizes and bits of the grouped PCM, as the format defines them.
void pcm_layout(int32_t alphabet, int32_t* group, std::vector<int32_t>* bits) {
  // bits[k - 1] is the width of a group of k values, the fewest bits that hold alphabet^k
  // combinations: five values of 3 make 243, which fits in 8 bits.
  switch (alphabet) {
    case 3: *group = 5; *bits = {2, 4, 5, 7, 8}; return;
    case 5: *group = 3; *bits = {3, 5, 7}; return;
    case 9: *group = 5; *bits = {4, 7, 10, 13, 16}; return;
    case 11: *group = 2; *bits = {4, 7}; return;
    case 13: *group = 4; *bits = {4, 8, 12, 15}; return;
    case 17: *group = 5; *bits = {5, 9, 13, 17, 21}; return;
    default: {
      // Other alphabets are sent one value at a time: 8 takes 3 bits and 15 takes 4.
      int32_t b = 0;
      while ((1 << b) < alphabet) ++b;
      *group = 1;
      *bits = {b};
    }
  }
}

bool read_pcm(BitReader& r, int32_t m, int32_t alphabet, std::vector<int32_t>* out, std::string* error) {
  int32_t group;
  std::vector<int32_t> bits;
  pcm_layout(alphabet, &group, &bits);
  for (int32_t start = 0; start < m; start += group) {
    // The last group may be short and then uses the narrower width for its size.
    const int32_t k = std::min(group, m - start);
    uint32_t word = r.get(bits[size_t(k - 1)]);
    std::vector<int32_t> values(static_cast<size_t>(k));
    // The first value is the most significant digit, so digits come off from the last: with
    // alphabet 9 and two values, word 23 gives 2 and 5.
    for (int32_t i = k - 1; i >= 0; --i) {
      values[size_t(i)] = int32_t(word % uint32_t(alphabet));
      word /= uint32_t(alphabet);
    }
    // Anything left means the word was too large: two values of 3 use 4 bits, and word 9 leaves 1
    // after two divisions.
    if (word != 0) {
      *error = "grouped PCM word out of range";
      return false;
    }
    out->insert(out->end(), values.begin(), values.end());
  }
  return true;
}

// Two neighbouring differences, in time or in frequency; an escaped pair is a placeholder until
// its PCM values are read.
struct Pair {
  int32_t a, b;
  bool escaped;
};

// Reads one code of `block` bit by bit; returns the entry, or -2 for the escape, -1 for no match.
int32_t read_code(BitReader& r, const mp3::PairCodeBlock& block) {
  const int32_t n = (block.lav + 1) * (block.lav + 1);
  uint32_t code = 0;
  // Gives up with -1 after 32 bits or at the end of the data, so damaged input cannot loop
  // forever.
  for (int32_t len = 1; len <= 32 && !r.overrun; ++len) {
    code = (code << 1) | r.get(1);
    if (block.escape_length == uint32_t(len) && block.escape_code == code) return -2;
    for (int32_t e = 0; e < n; ++e)
      if (!block.is_escape(e) && block.lengths[e] == uint32_t(len) && block.codes[e] == code) return e;
  }
  return -1;
}

bool read_pair_set(BitReader& r, bool levels, int32_t table, int32_t lav, int32_t count, std::vector<Pair>* pairs,
                   std::string* error) {
  const mp3::PairCodeBlock block = mp3::pair_code_block(levels, table, lav);
  if (block.codes == nullptr) {
    *error = "no code block for LAV " + std::to_string(lav);
    return false;
  }
  int32_t escaped = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t e = read_code(r, block);
    if (e == -1) {
      *error = "no code matches";
      return false;
    }
    if (e == -2) {
      // Holds the pair's place in the order, because the escaped values follow only after all the
      // codes.
      pairs->push_back({0, 0, true});
      ++escaped;
      continue;
    }
    // The entry index folds a sum and a difference of equal parity into one square table. For LAV
    // 1, entry 1 gives s = 0, d = 2 and entry 3 falls in the mirrored half, giving s = 1, d = 1.
    const int32_t sp = e / (lav + 1), dp = e % (lav + 1);
    int32_t s, d;
    if (sp + dp <= lav) s = 2 * sp, d = 2 * dp;
    else s = 2 * (lav - sp) + 1, d = 2 * (lav - dp) + 1;
    // A zero has no sign bit, and the sum's sign comes before the difference's.
    const bool s_negative = s != 0 && r.get(1) != 0;
    const bool d_negative = d != 0 && r.get(1) != 0;
    if (d_negative) d = -d;
    // The difference's sign is relative to the sum, so a negative sum flips both: s = 1, d = 1
    // becomes -1, -1 and the pair is (-1, 0).
    if (s_negative) s = -s, d = -d;
    pairs->push_back({(s + d) / 2, (s - d) / 2, false});
  }
  std::vector<int32_t> values;
  // Two values per escaped pair in one run, each stored with lav added to make it non-negative.
  // With no escapes this reads nothing.
  if (!read_pcm(r, 2 * escaped, 2 * lav + 1, &values, error)) return false;
  size_t next = 0;
  for (Pair& p : *pairs)
    if (p.escaped) {
      p.a = values[next++] - lav;
      p.b = values[next++] - lav;
    }
  return true;
}

// One box of one slot pair: the two arrays a and b as the encoder sent them.
bool read_pair_arrays(BitReader& r, bool levels, int32_t n, int32_t direction_a, int32_t direction_b,
                      std::vector<int32_t>* a, std::vector<int32_t>* b, std::string* error) {
  // An odd n cannot be split into frequency pairs, so no bit is sent and time pairing is implied.
  const int32_t pairing = n % 2 == 0 ? int32_t(r.get(1)) : 1;
  const int32_t code = int32_t(r.get(2));
  // Levels use a LAV of 2, 4, 6 or 8, coherence 1, 3, 5 or 7.
  const int32_t lav = levels ? 2 * (code + 1) : 2 * code + 1;
  a->assign(size_t(n), 0);
  b->assign(size_t(n), 0);
  std::vector<Pair> pairs;
  if (pairing == 1) {
    const int32_t table = (direction_a | direction_b) ? mp3::kTimePairsDirection1 : mp3::kTimePairsDirection0;
    if (!read_pair_set(r, levels, table, lav, n, &pairs, error)) return false;
    // Time pairing: pair i holds band i of both slots.
    for (int32_t i = 0; i < n; ++i) (*a)[size_t(i)] = pairs[size_t(i)].a, (*b)[size_t(i)] = pairs[size_t(i)].b;
    return true;
  }
  for (int32_t which = 0; which < 2; ++which) {
    pairs.clear();
    const int32_t dir = which == 0 ? direction_a : direction_b;
    const int32_t table = dir ? mp3::kFrequencyPairsDirection1 : mp3::kFrequencyPairsDirection0;
    if (!read_pair_set(r, levels, table, lav, n / 2, &pairs, error)) return false;
    std::vector<int32_t>* x = which == 0 ? a : b;
    // Frequency pairing: each pair holds two adjacent bands of one array, and a is sent in full
    // before b.
    for (int32_t i = 0; i < n / 2; ++i) (*x)[size_t(2 * i)] = pairs[size_t(i)].a, (*x)[size_t(2 * i + 1)] = pairs[size_t(i)].b;
  }
  return true;
}

std::vector<int32_t> undo_frequency(const std::vector<int32_t>& d, int32_t reference) {
  std::vector<int32_t> x(d.size());
  int32_t previous = reference;
  // A running sum from the reference: differences 1, -1, 0 from 4 give 5, 4, 4.
  for (size_t i = 0; i < d.size(); ++i) previous = x[i] = previous + d[i];
  return x;
}

std::vector<int32_t> add(const std::vector<int32_t>& x, const std::vector<int32_t>& d) {
  std::vector<int32_t> y(x.size());
  for (size_t i = 0; i < x.size(); ++i) y[i] = x[i] + d[i];
  return y;
}

// One section (level or coherence) of `slots` slots; values[slot][box].
bool read_section(BitReader& r, bool levels, const ParseOptions& o, int32_t* independent,
                  std::vector<std::vector<std::vector<int32_t>>>* values, std::string* error) {
  const int32_t boxes = levels ? 5 : 1;
  const int32_t alphabet = levels ? 9 : 8, reference = levels ? 4 : 7;
  *independent = int32_t(r.get(1));
  values->assign(size_t(o.slots), std::vector<std::vector<int32_t>>(size_t(boxes)));
  // Slots are taken two by two, so the slot count has to be even for all of them to be filled.
  for (int32_t t = 0; t + 1 < o.slots; t += 2) {
    const bool last = t + 2 >= o.slots;
    std::vector<int32_t> pcm(static_cast<size_t>(boxes));
    bool any = false;
    // Reads a PCM flag for every box and notes whether one or more is coded as differences; only
    // then does the alternative bit follow.
    for (auto& p : pcm) any |= (p = int32_t(r.get(1))) == 0;
    const int32_t alternative = any ? int32_t(r.get(1)) : 0;
    if (alternative == 1 && !last) {
      *error = "backward time differences across pairs are not read by this parser";
      return false;
    }
    for (int32_t box = 0; box < boxes; ++box) {
      // The third level box carries a single value instead of one per band.
      const int32_t n = levels && box == 2 ? 1 : o.bands;
      auto& x0 = (*values)[size_t(t)][size_t(box)];
      auto& x1 = (*values)[size_t(t + 1)][size_t(box)];
      if (pcm[size_t(box)]) {
        std::vector<int32_t> v;
        if (!read_pcm(r, 2 * n, alphabet, &v, error)) return false;
        x0.resize(size_t(n));
        x1.resize(size_t(n));
        // The PCM run alternates between the two slots band by band.
        for (int32_t i = 0; i < n; ++i) x0[size_t(i)] = v[size_t(2 * i)], x1[size_t(i)] = v[size_t(2 * i + 1)];
        continue;
      }
      // In an independent section the first pair may not lean on earlier slots, so its time flag
      // is not sent and counts as 0.
      const bool omit_first = alternative == 0 && t == 0 && *independent;
      const bool omit_second = alternative == 1 && last;
      const int32_t first = omit_first ? 0 : int32_t(r.get(1));
      const int32_t second = omit_second ? 0 : int32_t(r.get(1));
      std::vector<int32_t> a, b;
      if (!read_pair_arrays(r, levels, n, first, second, &a, &b, error)) return false;
      // Time differences in the first pair start from the memory the caller passes in, or from 4
      // for levels and 7 for coherence when it is empty. Later pairs start from the slot just
      // before.
      const std::vector<int32_t> previous =
          t == 0 ? (levels ? (o.level_memory.empty() ? std::vector<int32_t>(size_t(n), 4) : o.level_memory[size_t(box)])
                           : (o.coherence_memory.empty() ? std::vector<int32_t>(size_t(n), 7) : o.coherence_memory))
                 : (*values)[size_t(t - 1)][size_t(box)];
      if (alternative == 0) {
        // x0 must be complete first, because x1 may be a difference from it.
        x0 = first ? add(previous, a) : undo_frequency(a, reference);
        x1 = second ? add(x0, b) : undo_frequency(b, reference);
      } else {
        x1 = undo_frequency(b, reference);  // the last pair's second slot is always frequency-coded
        if (first) {
          x0.resize(x1.size());
          // Here the difference runs backwards: x1 = 5 and a = 2 give x0 = 3.
          for (size_t i = 0; i < x1.size(); ++i) x0[i] = x1[i] - a[i];
        } else {
          x0 = undo_frequency(a, reference);
        }
      }
    }
  }
  // Differences can add up to values outside the alphabet, so the range is checked on the finished
  // values.
  for (const auto& slot : *values)
    for (const auto& box : slot)
      for (int32_t v : box)
        if (v < 0 || v >= alphabet) {
          *error = "decoded value outside the alphabet";
          return false;
        }
  return !r.overrun || (*error = "payload ends early", false);
}

}  // namespace

bool parse_sections(BitReader& r, const ParseOptions& o, ParsedPayload* out, std::string* error) {
  out->slots.assign(size_t(o.slots), ParsedSlot{});
  for (auto& slot : out->slots)
    for (int32_t& a : slot.active) a = int32_t(r.get(1));
  std::vector<std::vector<std::vector<int32_t>>> levels, coherence;
  if (!read_section(r, true, o, &out->level_independent, &levels, error)) return false;
  for (int32_t s = 0; s < o.slots; ++s) {
    ParsedSlot& slot = out->slots[size_t(s)];
    slot.coarse = levels[size_t(s)];
    bool off_centre = false;
    for (const auto& box : slot.coarse)
      for (int32_t v : box) off_centre |= v != 4;
    // With every level at 4 there is nothing to refine and no fine flag in the stream.
    if (!off_centre) continue;
    slot.fine_flag = int32_t(r.get(1));
    if (slot.fine_flag == 0) continue;
    slot.fine = slot.coarse;
    for (auto& box : slot.fine)
      for (int32_t& v : box) v = v == 4 ? 8 : (v < 4 ? 2 * v + int32_t(r.get(1)) : 2 * v - int32_t(r.get(1)));
  }
  // Coherence starts only after the fine bits of all slots.
  if (!read_section(r, false, o, &out->coherence_independent, &coherence, error)) return false;
  for (int32_t s = 0; s < o.slots; ++s) out->slots[size_t(s)].coherence = coherence[size_t(s)][0];
  out->bits_used = r.position;
  return !r.overrun || (*error = "payload ends early", false);
}

bool parse_packet(const std::vector<uint8_t>& packet, const ParseOptions& options, ParsedPayload* out,
                  std::string* error) {
  if (packet.size() < 4) return (*error = "packet shorter than its header", false);
  // Sync, length and CRC take 12 + 8 + 12 bits, exactly the four header bytes.
  BitReader header{&packet};
  if (header.get(12) != 0xCF3) return (*error = "no sync word", false);
  const uint32_t length = header.get(8);
  const uint32_t crc = header.get(12);
  // The length counts the header too, and its 8 bits limit a packet to 255 bytes.
  if (length != packet.size()) return (*error = "length field does not match the packet", false);
  if (crc != crc12_bitwise(packet.data() + 4, packet.size() - 4)) return (*error = "CRC-12 mismatch", false);
  // The payload gets its own buffer, so bits_used counts from its first bit, the 12 start bits
  // included.
  const std::vector<uint8_t> payload(packet.begin() + 4, packet.end());
  BitReader r{&payload};
  const uint32_t start = r.get(12);
  if (start != 0x603) return (*error = "payload start is not 0 1 1 000 000011", false);
  if (!parse_sections(r, options, out, error)) return false;
  // Only the filling of the last byte may remain, at most 7 bits, and these must be zero.
  if (r.remaining() >= 8) return (*error = "payload longer than its sections", false);
  if (r.get(int32_t(r.remaining())) != 0) return (*error = "padding is not zero", false);
  return true;
}

}  // namespace surround_test
