// The side-information coder record. Its statistics (symbol histograms that nothing increments,
// and the Huffman codes built from them at close) are kept for inspection only; the stream does
// not depend on them.
#include <cmath>
#include <cstring>

#include "mp3/surround/param_frame.h"

namespace mp3 {

namespace {

// Starting each count at 1 gives every symbol a code even if it never occurs. symbols must not
// exceed 33, the size of counts.
void histogram_init(SurroundHistogram* h, int32_t symbols) {
  std::memset(h, 0, sizeof(*h));
  h->symbols = symbols;
  for (int32_t i = 0; i < symbols; ++i) h->counts[i] = 1;
}

// Lengths by repeatedly joining the two least frequent nodes.
void histogram_code(SurroundHistogram* h) {
  // n leaves need n - 1 joins, so 33 leaves make 65 nodes, which fit in 2 * kMax.
  constexpr int32_t kMax = 33;
  int64_t weight[2 * kMax] = {};
  int32_t parent[2 * kMax];
  bool alive[2 * kMax] = {};
  int32_t nodes = 0;
  int32_t leaf_node[kMax];
  int64_t total = 0;
  for (int32_t i = 0; i < h->symbols; ++i) {
    leaf_node[i] = -1;
    if (h->counts[i] <= 0) continue;
    leaf_node[i] = nodes;
    weight[nodes] = h->counts[i];
    alive[nodes] = true;
    total += h->counts[i];
    ++nodes;
  }
  // -1 marks a node without a parent; the depth walk below stops there, at the root.
  for (int32_t& p : parent) p = -1;
  for (int32_t remaining = nodes, next = nodes; remaining > 1; --remaining, ++next) {
    int32_t a = -1, b = -1;
    for (int32_t i = 0; i < next; ++i) {
      if (!alive[i]) continue;
      // A new minimum pushes the old one down to b, so one pass finds both. On ties the lower
      // index wins.
      if (a < 0 || weight[i] < weight[a]) b = a, a = i;
      else if (b < 0 || weight[i] < weight[b]) b = i;
    }
    weight[next] = weight[a] + weight[b];
    alive[next] = true;
    alive[a] = alive[b] = false;
    parent[a] = parent[b] = next;
  }
  h->average_length = 0.0;
  h->entropy = 0.0;
  h->alphabet_bits = std::log2(double(h->symbols));
  for (int32_t i = 0; i < h->symbols; ++i) {
    if (leaf_node[i] < 0) {
      h->code_lengths[i] = -2;
      continue;
    }
    int32_t depth = 0;
    // The code length is the number of joins above the leaf. With 15 equal counts, one symbol gets
    // 3 bits and fourteen get 4, averaging 59/15, about 3.93.
    for (int32_t p = parent[leaf_node[i]]; p >= 0; p = parent[p]) ++depth;
    h->code_lengths[i] = depth > 32 ? -1 : depth;
    const double probability = double(h->counts[i]) / double(total);
    if (depth <= 32) h->average_length += probability * depth;
    h->entropy -= probability * std::log2(probability);
  }
}

}  // namespace

// Clears the whole record first, so the writer must be set up after that. The band count is copied
// here, so the context's parameter bands must already be laid out; a null context gives 0 bands.
int32_t surround_coder_init(SurroundCoder* coder, std::ostream* sink, const SurroundContext* context) {
  std::memset(coder, 0, sizeof(*coder));
  bitwriter_init(&coder->writer, sink);
  coder->statistics = 1;
  coder->boxes = kSurroundLevelBoxes;
  coder->bands = context != nullptr ? context->parameter_bands.count : 0;
  coder->level_count = 17;
  coder->coherence_count = 8;
  if (coder->statistics != 0) {
    // 17 levels differ by -16 to 16, hence 33 symbols; 8 coherence levels differ by -7 to 7, hence
    // 15.
    histogram_init(&coder->level_histogram, 33);
    histogram_init(&coder->coherence_histogram, 15);
  }
  return 1;
}

// Only derives code lengths and averages from the counts; the writer is left untouched.
void surround_coder_close(SurroundCoder* coder) {
  if (coder->statistics != 0) {
    histogram_code(&coder->level_histogram);
    histogram_code(&coder->coherence_histogram);
  }
}

}  // namespace mp3
