#include "mp3/core/mdct.h"

#include <cmath>

#include "mp3/core/analysis_filterbank.h"
#include "mp3/front/vector_kernels.h"

namespace mp3 {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Window-weighted transform matrices, built once: the long ones per block type, the short MDCT and
// MDST with the short window folded in.
struct MdctTables {
  float window[4][36];
  float long_basis[4][18][36];
  float short_cos[6][12];
  float short_sin[6][12];
  float cs[8], ca[8];

  MdctTables() {
    for (int k = 0; k < 36; ++k) {
      const double normal = std::sin(kPi / 36 * (k + 0.5));
      window[kBlockNormal][k] = float(normal);
      window[kBlockStart][k] = float(k < 18 ? normal : k < 24 ? 1.0 : k < 30 ? std::sin(kPi / 12 * (k - 18 + 0.5)) : 0.0);
      window[kBlockStop][k] = float(k < 6 ? 0.0 : k < 12 ? std::sin(kPi / 12 * (k - 6 + 0.5)) : k < 18 ? 1.0 : normal);
      window[kBlockShort][k] = float(k < 12 ? std::sin(kPi / 12 * (k + 0.5)) : 0.0);
    }
    for (int bt = 0; bt < 4; ++bt)
      for (int i = 0; i < 18; ++i)
        for (int k = 0; k < 36; ++k)
          long_basis[bt][i][k] =
              float(window[bt][k] * std::cos(kPi / 72 * (2 * k + 1 + 18) * (2 * i + 1)) / 9.0);
    for (int i = 0; i < 6; ++i)
      for (int k = 0; k < 12; ++k) {
        const double arg = kPi / 24 * (2 * k + 1 + 6) * (2 * i + 1);
        short_cos[i][k] = float(window[kBlockShort][k] * std::cos(arg) / 3.0);
        short_sin[i][k] = float(-window[kBlockShort][k] * std::sin(arg) / 3.0);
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
  for (int sb = 0; sb < kSubbands; ++sb) {
    const float* z = rows + sb * kSubbandRowLength + 6 + 6 * w;
    for (int i = 0; i < 6; ++i) {
      double c = 0.0, s = 0.0;
      for (int k = 0; k < 12; ++k) {
        c += double(t.short_cos[i][k]) * z[k];
        s += double(t.short_sin[i][k]) * z[k];
      }
      lines[6 * sb + i] = float(c);
      if (with_mdst) lines[192 + 6 * sb + i] = float(s);
    }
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
  for (int sb = 0; sb < kSubbands; ++sb) {
    const float* z = rows + sb * kSubbandRowLength;
    for (int i = 0; i < 18; ++i) {
      double s = 0.0;
      for (int k = 0; k < 36; ++k) s += double(t.long_basis[block_type][i][k]) * z[k];
      lines[18 * sb + i] = float(s);
    }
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
