// dct32 in single precision, in place, with no scratch array:
// - the DCT-III of length N is the DCT-III of its even inputs (length N/2) joined with a DCT-IV of its
//   odd inputs by N/2 butterflies, so the transform starts with the butterfly of x[0] and x[16]
//   (weight sqrt(1/2)) and then joins four times (lengths 4, 8, 16, 32);
// - a DCT-IV of length M rotates its input pairs (m, M - 1 - m) by (2m + 1) pi / 4M, takes two
//   DCT-IIs of length M/2 and joins them with M/2 - 1 butterflies;
// - a DCT-II of length P is P/2 butterflies, a DCT-II of the sums and a DCT-IV of the differences.
// Every stage writes its results where the next one reads them, so position p ends up holding y at
// the bit reversal of p; one exchange of 12 pairs puts them in order. 23 rotations in all, from
// 15 (cos, sin) pairs that are multiples of pi / 64.
#include "mp3/core/dct32.h"

#include <cmath>
#include <type_traits>
#include <utility>

namespace mp3 {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The rotations of the DCT-IVs of lengths 16, 8, 4 and 2, in that order: entry first_rotation(M) + m
// holds cos and sin of (2m + 1) pi / 4M.
struct Dct32Rotations {
  float cos[15];
  float sin[15];
  float half_root2;
  Dct32Rotations() {
    for (int m_len = 16, at = 0; m_len >= 2; at += m_len / 2, m_len /= 2) {
      for (int m = 0; m < m_len / 2; ++m) {
        const double angle = (2 * m + 1) * kPi / (4.0 * m_len);
        cos[at + m] = float(std::cos(angle));
        sin[at + m] = float(std::sin(angle));
      }
    }
    half_root2 = float(std::sqrt(0.5));
  }
};

const Dct32Rotations kRotations;

constexpr int first_rotation(int m_len) { return 16 - m_len; }

// f(0), f(1), ..., f(N - 1) with the index as a constant, so every stage is straight-line code with
// fixed offsets.
template <class F, int... I>
inline void unrolled(F&& f, std::integer_sequence<int, I...>) {
  (f(std::integral_constant<int, I>{}), ...);
}
template <int N, class F>
inline void unrolled(F&& f) {
  unrolled(f, std::make_integer_sequence<int, N>{});
}

constexpr int bit_reverse(int v, int n) {
  int r = 0;
  for (int bit = 1; bit < n; bit <<= 1) r = (r << 1) | ((v & bit) ? 1 : 0);
  return r;
}

// Each stage works on the N values x[0], x[S], ..., x[(N - 1) S]; S may be negative.
template <int P, int S>
void dct2_stage(float* x);

// DCT-IV: u[k] = sum over m of v[m] cos((2m + 1)(2k + 1) pi / 4M), left at x[(M - 1 - rev(k)) S].
template <int M, int S>
inline void dct4_stage(float* x) {
  if constexpr (M == 1) {
    x[0] *= kRotations.half_root2;
  } else {
    constexpr int H = M / 2;
    const float* c = kRotations.cos + first_rotation(M);
    const float* s = kRotations.sin + first_rotation(M);
    unrolled<H>([&](auto index) {
      constexpr int m = decltype(index)::value;
      const float a = x[m * S], b = x[(M - 1 - m) * S];
      x[(M - 1 - m) * S] = a * c[m] + b * s[m];
      const float q = b * c[m] - a * s[m];
      x[m * S] = (m & 1) ? q : -q;  // the alternating signs turn the second DCT-II into the DST-II it stands for
    });
    dct2_stage<H, -S>(x + (M - 1) * S);
    dct2_stage<H, S>(x);
    unrolled<H - 1>([&](auto index) {
      constexpr int l = decltype(index)::value + 1;
      float& even = x[(M - 1 - bit_reverse(l, H)) * S];
      float& odd = x[bit_reverse(H - l, H) * S];
      const float cl = even, dl = odd;
      even = cl - dl;  // u[2l]
      odd = cl + dl;   // u[2l - 1]
    });
  }
}

// DCT-II: X[l] = sum over m of x[m] cos((2m + 1) l pi / 2P), left at x[rev(l) S].
template <int P, int S>
inline void dct2_stage(float* x) {
  if constexpr (P > 1) {
    unrolled<P / 2>([&](auto index) {
      constexpr int m = decltype(index)::value;
      const float a = x[m * S], b = x[(P - 1 - m) * S];
      x[m * S] = a + b;
      x[(P - 1 - m) * S] = a - b;
    });
    dct2_stage<P / 2, S>(x);
    dct4_stage<P / 2, -S>(x + (P - 1) * S);
  }
}

// DCT-III: y[k] = sum over n of x[n] cos(n (2k + 1) pi / 2N), left at x[rev(k) S].
template <int N, int S>
inline void dct3_stage(float* x) {
  if constexpr (N > 1) {
    dct3_stage<N / 2, 2 * S>(x);
    dct4_stage<N / 2, 2 * S>(x + S);
    unrolled<N / 2>([&](auto index) {
      constexpr int p = 2 * decltype(index)::value;
      const float a = x[p * S], b = x[(N - 1 - p) * S];
      x[p * S] = a + b;
      x[(N - 1 - p) * S] = a - b;
    });
  }
}

}  // namespace

void dct32(int32_t n, float* x) {
  if (n != 32) return;
  dct3_stage<32, 1>(x);
  static constexpr int kSwaps[12][2] = {{1, 16}, {2, 8},  {3, 24},  {5, 20},  {6, 12},  {7, 28},
                                        {9, 18}, {11, 26}, {13, 22}, {15, 30}, {19, 25}, {23, 29}};
  for (const auto& s : kSwaps) std::swap(x[s[0]], x[s[1]]);
}

}  // namespace mp3
