#include "mp3/core/mdct.h"

#include <cmath>

#include "mp3/core/analysis_filterbank.h"
#include "mp3/front/vector_kernels.h"

namespace mp3 {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A DCT-IV of length N (18 for long blocks, 6 for short) through a complex DFT of N/2 points:
// pre-twiddle, DFT, post-twiddle. The MDCT folds its 2N windowed samples into N and applies it.
template <int N>
struct Dct4 {
  static constexpr int H = N / 2;
  double pre_re[H], pre_im[H], post_re[H], post_im[H];
  double root_re[H], root_im[H];
  Dct4() {
    for (int n = 0; n < H; ++n) {
      pre_re[n] = std::cos(-kPi * (4 * n + 1) / (4.0 * N));
      pre_im[n] = std::sin(-kPi * (4 * n + 1) / (4.0 * N));
      post_re[n] = std::cos(-kPi * n / N);
      post_im[n] = std::sin(-kPi * n / N);
      root_re[n] = std::cos(-2 * kPi * n / H);
      root_im[n] = std::sin(-2 * kPi * n / H);
    }
  }
  // out[i] = scale x sum over n of u[n] cos(pi / N (n + 1/2)(i + 1/2))
  void run(const double* u, double scale, double* out) const {
    double zr[H], zi[H];
    for (int n = 0; n < H; ++n) {
      const double a = u[2 * n], b = u[N - 1 - 2 * n];
      zr[n] = a * pre_re[n] - b * pre_im[n];
      zi[n] = a * pre_im[n] + b * pre_re[n];
    }
    for (int k = 0; k < H; ++k) {
      double sr = 0.0, si = 0.0;
      for (int n = 0; n < H; ++n) {
        const int t = (n * k) % H;
        sr += zr[n] * root_re[t] - zi[n] * root_im[t];
        si += zr[n] * root_im[t] + zi[n] * root_re[t];
      }
      const double wr = sr * post_re[k] - si * post_im[k];
      const double wi = sr * post_im[k] + si * post_re[k];
      out[2 * k] = scale * wr;
      out[N - 1 - 2 * k] = -scale * wi;
    }
  }
};

struct MdctTables {
  float window[4][36];
  Dct4<18> long_core;
  Dct4<6> short_core;
  float cs[8], ca[8];

  MdctTables() {
    for (int k = 0; k < 36; ++k) {
      const double normal = std::sin(kPi / 36 * (k + 0.5));
      window[kBlockNormal][k] = float(normal);
      window[kBlockStart][k] = float(k < 18 ? normal : k < 24 ? 1.0 : k < 30 ? std::sin(kPi / 12 * (k - 18 + 0.5)) : 0.0);
      window[kBlockStop][k] = float(k < 6 ? 0.0 : k < 12 ? std::sin(kPi / 12 * (k - 6 + 0.5)) : k < 18 ? 1.0 : normal);
      window[kBlockShort][k] = float(k < 12 ? std::sin(kPi / 12 * (k + 0.5)) : 0.0);
    }
    static const double c[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
    for (int i = 0; i < 8; ++i) {
      const double d = std::sqrt(1.0 + c[i] * c[i]);
      cs[i] = float(1.0 / d);
      ca[i] = float(c[i] / d);
    }
  }
};

const MdctTables& tables() {
  static const MdctTables t;
  return t;
}

void short_transform(const float* rows, float* lines, int32_t w, bool with_mdst) {
  const MdctTables& t = tables();
  const float* v = t.window[kBlockShort];
  for (int sb = 0; sb < kSubbands; ++sb) {
    const float* z = rows + sb * kSubbandRowLength + 6 + 6 * w;
    double y[12], u[6], out[6];
    for (int k = 0; k < 12; ++k) y[k] = double(z[k]) * v[k];
    for (int k = 0; k < 3; ++k) {
      u[3 + k] = y[k] - y[5 - k];
      u[2 - k] = -(y[6 + k] + y[11 - k]);
    }
    t.short_core.run(u, 1.0 / 3, out);
    for (int i = 0; i < 6; ++i) lines[6 * sb + i] = float(out[i]);
    if (!with_mdst) continue;
    // The MDST is the DST-IV of its own fold: a DCT-IV of the reversed fold with alternating signs.
    double r[6];
    for (int k = 0; k < 3; ++k) {
      r[5 - (3 + k)] = -(y[k] + y[5 - k]);
      r[5 - (2 - k)] = -(y[6 + k] - y[11 - k]);
    }
    t.short_core.run(r, 1.0 / 3, out);
    for (int i = 0; i < 6; ++i) lines[192 + 6 * sb + i] = float((i & 1) ? -out[i] : out[i]);
  }
}

}  // namespace

const float* mdct_window(int32_t block_type) {
  if (block_type < 0 || block_type > 3) return nullptr;
  return tables().window[block_type];
}

int32_t mdct_long(const float* rows, float* lines, int32_t block_type) {
  if (block_type != kBlockNormal && block_type != kBlockStart && block_type != kBlockStop) return 0;
  const MdctTables& t = tables();
  const float* w = t.window[block_type];
  for (int sb = 0; sb < kSubbands; ++sb) {
    const float* z = rows + sb * kSubbandRowLength;
    double y[36], u[18], out[18];
    for (int k = 0; k < 36; ++k) y[k] = double(z[k]) * w[k];
    for (int k = 0; k < 9; ++k) {
      u[9 + k] = y[k] - y[17 - k];
      u[8 - k] = -(y[18 + k] + y[35 - k]);
    }
    t.long_core.run(u, 1.0 / 9, out);
    for (int i = 0; i < 18; ++i) lines[18 * sb + i] = float(out[i]);
  }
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
  const MdctTables& t = tables();
  for (int i = 0; i < 8; ++i) {
    for (int sb = 0; sb < 31; ++sb) {
      float& a = x[18 * sb + 17 - i];
      float& b = x[18 * sb + 18 + i];
      const float a0 = a, b0 = b;
      a = a0 * t.cs[i] + b0 * t.ca[i];
      b = b0 * t.cs[i] - a0 * t.ca[i];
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
