// The long MDCT folds 36 windowed samples into 18 and takes their DCT-IV as 9 complex pairs: each pair
// rotated (pre-twiddle), a 9-point DFT, each result rotated back (post-twiddle). The short MDCT does
// the same with 12 samples, 3 pairs and a 3-point DFT, and the MDST beside it is the DST-IV of its own
// fold, which is the DCT-IV core with the pair read the other way round and the result unmirrored.
// Pre-twiddles are cos and sin of odd multiples of pi/72 (pi/24): the values of the normal (short)
// window. Post-twiddles are cos and sin of multiples of pi/18 (pi/6), with the 1/9 (1/3) scaling in them.
#include "mp3/core/mdct.h"

#include <cmath>

#include "mp3/core/analysis_filterbank.h"
#include "mp3/front/vector_kernels.h"

namespace mp3 {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kSin60 = 0.8660254f;
constexpr float kCos20 = 0.93969262f, kSin20 = 0.34202014f;
constexpr float kCos40 = 0.76604444f, kSin40 = 0.64278761f;
constexpr float kCos80 = 0.17364818f, kSin80 = 0.98480775f;

struct MdctTables {
  float window[4][36];
  float long_post[10];   // (1/9) sin(k pi / 18), k = 0 to 9
  float short_post[4];   // (1/3) sin(k pi / 6), k = 0 to 3
  float cs[8], ca[8];

  MdctTables() {
    for (int k = 0; k < 36; ++k) {
      const double normal = std::sin(kPi / 36 * (k + 0.5));
      window[kBlockNormal][k] = float(normal);
      window[kBlockStart][k] = float(k < 18 ? normal : k < 24 ? 1.0 : k < 30 ? std::sin(kPi / 12 * (k - 18 + 0.5)) : 0.0);
      window[kBlockStop][k] = float(k < 6 ? 0.0 : k < 12 ? std::sin(kPi / 12 * (k - 6 + 0.5)) : k < 18 ? 1.0 : normal);
      window[kBlockShort][k] = float(k < 12 ? std::sin(kPi / 12 * (k + 0.5)) : 0.0);
    }
    for (int k = 0; k < 10; ++k) long_post[k] = float(std::sin(k * kPi / 18) / 9);
    for (int k = 0; k < 4; ++k) short_post[k] = float(std::sin(k * kPi / 6) / 3);
    static const double c[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
    for (int i = 0; i < 8; ++i) {
      const double d = std::sqrt(1.0 + c[i] * c[i]);
      cs[i] = float(1.0 / d);
      ca[i] = float(c[i] / d);
    }
  }
};

const MdctTables kTables;

// A 3-point DFT in place, in the Winograd form that needs two constants: with t = x1 + x2,
// Y0 = x0 + t and Y1, Y2 = Y0 - 1.5 t -/+ i sin 60 (x1 - x2).
inline void dft3_at(float* z0, float* z1, float* z2) {
  const float tr = z1[0] + z2[0], ti = z1[1] + z2[1];
  const float dr = (z1[0] - z2[0]) * -kSin60, di = (z1[1] - z2[1]) * -kSin60;
  const float y0r = z0[0] + tr, y0i = z0[1] + ti;
  const float mr = y0r + tr * -1.5f, mi = y0i + ti * -1.5f;
  z0[0] = y0r;
  z0[1] = y0i;
  z1[0] = mr - di;
  z1[1] = mi + dr;
  z2[0] = mr + di;
  z2[1] = mi - dr;
}

inline void rotate(float* z, float c, float s) {  // z := z exp(-i theta), c = cos theta, s = sin theta
  const float re = z[0] * c + z[1] * s;
  z[1] = z[1] * c - z[0] * s;
  z[0] = re;
}

// The DCT-IV of N = 2H values through H complex pairs: pair n is (u[2n], u[N - 1 - 2n]) rotated by
// (4n + 1) pi / 4N, with cos and sin taken from a window whose values are the sines of the odd
// multiples of pi / 2N; then the H-point DFT; then result k rotated by k pi / N with the scaling in
// post[k] = scale x sin(k pi / N), k = 0 to H. sine = true gives the DST-IV: each pair read the other
// way round and the outputs not mirrored.
template <int H, void (*Dft)(float*)>
inline void dct4_core(const float* u, float* out, const float* window, const float* post, bool sine) {
  constexpr int N = 2 * H;
  float z[N];
  for (int n = 0; n < H; ++n) {
    z[2 * n] = sine ? u[N - 1 - 2 * n] : u[2 * n];
    z[2 * n + 1] = sine ? u[2 * n] : u[N - 1 - 2 * n];
    rotate(z + 2 * n, window[N - 1 - 2 * n], window[2 * n]);
  }
  Dft(z);
  for (int k = 0; k < H; ++k) {
    const float zr = z[2 * k], zi = z[2 * k + 1], c = post[H - k], s = post[k];
    out[2 * k] = zr * c + zi * s;
    out[N - 1 - 2 * k] = sine ? zi * c - zr * s : zr * s - zi * c;
  }
}

void core6(const float* u, float* out, bool sine) {
  dct4_core<3, dft3>(u, out, kTables.window[kBlockShort], kTables.short_post, sine);
}

void short_transform(const float* rows, float* lines, int32_t w, bool with_mdst) {
  const float* v = kTables.window[kBlockShort];
  for (int sb = 0; sb < kSubbands; ++sb) {
    const float* z = rows + sb * kSubbandRowLength + 6 + 6 * w;
    float y[12], u[6];
    for (int k = 0; k < 12; ++k) y[k] = z[k] * v[k];
    for (int k = 0; k < 3; ++k) {
      u[3 + k] = y[k] - y[5 - k];
      u[2 - k] = -(y[6 + k] + y[11 - k]);
    }
    core6(u, lines + 6 * sb, false);
    if (!with_mdst) continue;
    for (int k = 0; k < 3; ++k) {
      u[3 + k] = -(y[k] + y[5 - k]);
      u[2 - k] = -(y[6 + k] - y[11 - k]);
    }
    core6(u, lines + 192 + 6 * sb, true);
  }
}

}  // namespace

void dft3(float* z) { dft3_at(z, z + 2, z + 4); }

// Three 3-point DFTs over the inputs 3 apart, the twiddles exp(-2 pi i n2 k1 / 9) (40, 80 and 160
// degrees), three 3-point DFTs across; the result X[k1 + 3 k2] comes out of the second pass at
// row k1, column k2 and is written back in order.
void dft9(float* z) {
  float a[18];
  for (int n2 = 0; n2 < 3; ++n2) {
    float* col = a + 6 * n2;  // column n2: x[n2], x[3 + n2], x[6 + n2]
    for (int n1 = 0; n1 < 3; ++n1) {
      col[2 * n1] = z[2 * (3 * n1 + n2)];
      col[2 * n1 + 1] = z[2 * (3 * n1 + n2) + 1];
    }
    dft3_at(col, col + 2, col + 4);
  }
  rotate(a + 6 + 2, kCos40, kSin40);   // n2 = 1, k1 = 1
  rotate(a + 6 + 4, kCos80, kSin80);   // n2 = 1, k1 = 2
  rotate(a + 12 + 2, kCos80, kSin80);  // n2 = 2, k1 = 1
  rotate(a + 12 + 4, -kCos20, kSin20); // n2 = 2, k1 = 2: 160 degrees
  for (int k1 = 0; k1 < 3; ++k1) {
    float* r0 = a + 2 * k1;
    dft3_at(r0, r0 + 6, r0 + 12);
    for (int k2 = 0; k2 < 3; ++k2) {
      z[2 * (k1 + 3 * k2)] = r0[6 * k2];
      z[2 * (k1 + 3 * k2) + 1] = r0[6 * k2 + 1];
    }
  }
}

void mdct36_core(const float* u, float* lines) {
  dct4_core<9, dft9>(u, lines, kTables.window[kBlockNormal], kTables.long_post, false);
}

void mdct36(const float* z, const float* w, float* lines) {
  float u[18];
  for (int k = 0; k < 9; ++k) {
    u[9 + k] = z[k] * w[k] - z[17 - k] * w[17 - k];
    u[8 - k] = -(z[18 + k] * w[18 + k] + z[35 - k] * w[35 - k]);
  }
  mdct36_core(u, lines);
}

const float* mdct_window(int32_t block_type) {
  if (block_type < 0 || block_type > 3) return nullptr;
  return kTables.window[block_type];
}

int32_t mdct_long(const float* rows, float* lines, int32_t block_type) {
  if (block_type != kBlockNormal && block_type != kBlockStart && block_type != kBlockStop) return 0;
  const float* w = kTables.window[block_type];
  for (int sb = 0; sb < kSubbands; ++sb) mdct36(rows + sb * kSubbandRowLength, w, lines + 18 * sb);
  return 0;
}

int32_t mdct_short(const float* rows, float* lines, int32_t w) {
  if (w < 0 || w > 2) return 0;
  short_transform(rows, lines, w, false);
  return 0;
}

int32_t mdct_short_with_mdst(const float* rows, float* lines, int32_t w) {
  if (w < 0 || w > 2) return 0;
  short_transform(rows, lines, w, true);
  return 0;
}

int32_t alias_reduce(float* x) {
  for (int i = 0; i < 8; ++i) {
    for (int sb = 0; sb < 31; ++sb) {
      float& a = x[18 * sb + 17 - i];
      float& b = x[18 * sb + 18 + i];
      const float a0 = a, b0 = b;
      a = a0 * kTables.cs[i] + b0 * kTables.ca[i];
      b = b0 * kTables.cs[i] - a0 * kTables.ca[i];
    }
  }
  return 0;
}

int32_t mdct_overlap_shift(float* rows) {
  for (int sb = 0; sb < kSubbands; ++sb) vec_copy(rows + sb * kSubbandRowLength + 18, rows + sb * kSubbandRowLength, 18);
  return 0;
}

int32_t mdct_overlap_clear(float* rows) {
  vec_fill(0.0f, rows, kSubbands * kSubbandRowLength);
  return 0;
}

}  // namespace mp3
