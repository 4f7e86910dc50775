#include "mp3/resample/real_fft.h"

#include <cmath>
#include <utility>

namespace mp3 {
namespace {

// The forward transform splits the 1024 real values by decimation in frequency, four ways at each
// of five passes, into groups of three kinds, each held in place:
//  - real: a real sequence whose spectrum the group must deliver (the whole array at first);
//  - half-shifted real: a real sequence y whose sums Y_k = sum y_n W^(n (k + 1/2)) it must deliver;
//  - complex: a complex sequence z, real parts in a lower block and imaginary parts in an upper
//    block elsewhere in the array, whose sums Z_k = sum z_n W^(n (k + s)) it must deliver for a
//    frequency shift s in (0, 1).
// A real group of M values leaves a real group (bins 0 mod 4), a half-shifted group (bins 2 mod 4)
// and a complex group of shift 1/4 (bins 1 mod 4; bins 3 mod 4 are their mirror images). A
// half-shifted group leaves two complex groups (shifts 1/8 and 3/8), a complex group four (shifts
// (r + s) / 4). The shifts make the twiddles of a complex group one set of three for the whole
// group; the real and half-shifted groups need none beyond sqrt(1/2). Placing the children where
// their bins belong leaves every bin in its packed place after the last pass, in bit-reversed
// order: only signs and the two parts of mirrored bins are put right, nothing is permuted. The
// inverse runs the transposed passes in reverse order, each unnormalised (times 4), so
// inverse(forward(x)) = 1024 x.

constexpr int32_t kN = kRealFftSize;
constexpr int32_t kPasses = 5;
constexpr int32_t kTableSize = 512;
constexpr float kSqrtHalf = 0.70710678118654752f;
constexpr float kSqrtTwo = 1.41421356237309505f;

// Complex groups per pass (none in the first): 1, 7, 31, 127.
constexpr int32_t kGroups[kPasses] = {0, 1, 7, 31, 127};
constexpr int32_t kAllGroups = 1 + 7 + 31 + 127;

struct Plan {
  // Twiddles e^(-i pi q s / 2), q = 1..3, of every complex group, pass by pass.
  float cosine[kTableSize] = {};
  float sine[kTableSize] = {};
  // Lower (real parts) and upper (imaginary parts) block of every complex group, pass by pass.
  int16_t lower[kAllGroups] = {};
  int16_t upper[kAllGroups] = {};
  int32_t first[kPasses] = {};  // index of the pass's first group

  Plan() {
    double shift[kAllGroups] = {};
    int32_t at = 0;
    for (int32_t pass = 1; pass < kPasses; ++pass) {
      first[pass] = at;
      const int32_t size = kN >> (2 * pass);  // complex values per group of this pass
      const int32_t parent = kN >> (2 * (pass - 1));
      auto add = [&](int32_t lo, int32_t hi, double s) {
        lower[at] = static_cast<int16_t>(lo);
        upper[at] = static_cast<int16_t>(hi);
        shift[at] = s;
        ++at;
      };
      // The real group [0, parent) and, from the second pass on, the half-shifted one after it.
      add(parent / 2, 3 * parent / 4, 0.25);
      if (pass > 1) {
        add(parent, parent + 3 * parent / 4, 0.125);
        add(parent + parent / 2, parent + parent / 4, 0.375);
      }
      for (int32_t g = first[pass - 1]; pass > 1 && g < first[pass - 1] + kGroups[pass - 1]; ++g) {
        const int32_t quarter_of[4] = {0, 2, 1, 3};  // two-bit reversal of r
        for (int32_t r = 0; r < 4; ++r) {
          const int32_t q = quarter_of[r];
          add(lower[g] + q * size, upper[g] + (3 - q) * size, (r + shift[g]) / 4.0);
        }
      }
    }
    for (int32_t g = 0; g < kAllGroups; ++g) {
      for (int32_t q = 1; q <= 3; ++q) {
        const double angle = 3.14159265358979323846 * q * shift[g] / 2.0;
        cosine[3 * g + q - 1] = static_cast<float>(std::cos(angle));
        sine[3 * g + q - 1] = static_cast<float>(std::sin(angle));
      }
    }
  }
};

const Plan& plan() {
  static const Plan p;
  return p;
}

// Real group of m values at a: bins 0 mod 4 stay at a, 2 mod 4 go to the half-shifted group at
// a + m/4, 1 mod 4 to the complex group with real parts at a + m/2 and imaginary parts at a + 3m/4.
void real_pass(float* x, int32_t a, int32_t m) {
  const int32_t s = m / 4;
  for (int32_t n = a; n < a + s; ++n) {
    const float y0 = x[n], y1 = x[n + s], y2 = x[n + 2 * s], y3 = x[n + 3 * s];
    const float sum02 = y0 + y2, sum13 = y1 + y3;
    x[n] = sum02 + sum13;
    x[n + s] = sum02 - sum13;
    x[n + 2 * s] = y0 - y2;
    x[n + 3 * s] = y3 - y1;
  }
}

void real_pass_inverse(float* x, int32_t a, int32_t m) {
  const int32_t s = m / 4;
  for (int32_t n = a; n < a + s; ++n) {
    const float v0 = x[n], v2 = x[n + s], re = 2.0f * x[n + 2 * s], im = 2.0f * x[n + 3 * s];
    const float even = v0 + v2, odd = v0 - v2;
    x[n] = even + re;
    x[n + 2 * s] = even - re;
    x[n + s] = odd - im;
    x[n + 3 * s] = odd + im;
  }
}

// Half-shifted group of m values at a: two complex groups of shifts 1/8 (real parts at a,
// imaginary parts at a + 3m/4) and 3/8 (a + m/2, a + m/4).
void half_pass(float* x, int32_t a, int32_t m) {
  const int32_t s = m / 4;
  for (int32_t n = a; n < a + s; ++n) {
    const float y0 = x[n], y1 = x[n + s], y2 = x[n + 2 * s], y3 = x[n + 3 * s];
    const float d = kSqrtHalf * (y1 - y3), e = kSqrtHalf * (y1 + y3);
    x[n] = y0 + d;
    x[n + 3 * s] = -(y2 + e);
    x[n + 2 * s] = y0 - d;
    x[n + s] = y2 - e;
  }
}

void half_pass_inverse(float* x, int32_t a, int32_t m) {
  const int32_t s = m / 4;
  for (int32_t n = a; n < a + s; ++n) {
    const float re0 = x[n], im0 = x[n + 3 * s], re1 = x[n + 2 * s], im1 = x[n + s];
    const float d = re0 - re1, e = -(im0 + im1);
    x[n] = 2.0f * (re0 + re1);
    x[n + 2 * s] = 2.0f * (im1 - im0);
    x[n + s] = kSqrtTwo * (d + e);
    x[n + 3 * s] = kSqrtTwo * (e - d);
  }
}

// Complex group of `size` values: each quarter is turned by its twiddle, then combined by a
// radix-4 butterfly; child r goes to quarter (r bit-reversed) of the lower block and quarter
// (3 - that) of the upper one.
void complex_pass(float* x, int32_t lo, int32_t hi, int32_t size, const float* c, const float* s) {
  const int32_t q = size / 4;
  float* re = x + lo;
  float* im = x + hi;
  for (int32_t n = 0; n < q; ++n) {
    const float r0 = re[n], i0 = im[n];
    const float r1 = re[n + q] * c[0] + im[n + q] * s[0], i1 = im[n + q] * c[0] - re[n + q] * s[0];
    const float r2 = re[n + 2 * q] * c[1] + im[n + 2 * q] * s[1], i2 = im[n + 2 * q] * c[1] - re[n + 2 * q] * s[1];
    const float r3 = re[n + 3 * q] * c[2] + im[n + 3 * q] * s[2], i3 = im[n + 3 * q] * c[2] - re[n + 3 * q] * s[2];
    const float ar = r0 + r2, ai = i0 + i2, br = r0 - r2, bi = i0 - i2;
    const float cr = r1 + r3, ci = i1 + i3, dr = r1 - r3, di = i1 - i3;
    re[n] = ar + cr;  // child 0
    im[n + 3 * q] = ai + ci;
    re[n + 2 * q] = br + di;  // child 1: b - i d
    im[n + q] = bi - dr;
    re[n + q] = ar - cr;  // child 2
    im[n + 2 * q] = ai - ci;
    re[n + 3 * q] = br - di;  // child 3: b + i d
    im[n] = bi + dr;
  }
}

void complex_pass_inverse(float* x, int32_t lo, int32_t hi, int32_t size, const float* c, const float* s) {
  const int32_t q = size / 4;
  float* re = x + lo;
  float* im = x + hi;
  for (int32_t n = 0; n < q; ++n) {
    const float r0 = re[n], i0 = im[n + 3 * q], r1 = re[n + 2 * q], i1 = im[n + q];
    const float r2 = re[n + q], i2 = im[n + 2 * q], r3 = re[n + 3 * q], i3 = im[n];
    const float ar = r0 + r2, ai = i0 + i2, br = r0 - r2, bi = i0 - i2;
    const float cr = r1 + r3, ci = i1 + i3, dr = r1 - r3, di = i1 - i3;
    const float w1r = br - di, w1i = bi + dr;  // b + i d
    const float w2r = ar - cr, w2i = ai - ci;
    const float w3r = br + di, w3i = bi - dr;  // b - i d
    re[n] = ar + cr;
    im[n] = ai + ci;
    re[n + q] = w1r * c[0] - w1i * s[0];
    im[n + q] = w1i * c[0] + w1r * s[0];
    re[n + 2 * q] = w2r * c[1] - w2i * s[1];
    im[n + 2 * q] = w2i * c[1] + w2r * s[1];
    re[n + 3 * q] = w3r * c[2] - w3i * s[2];
    im[n + 3 * q] = w3i * c[2] + w3r * s[2];
  }
}

// After the last pass every group holds single bins: a complex value as (real part, imaginary
// part) at its lower and upper place. The packed layout wants the bins of the lower half of a
// group (and the single bins the real and half-shifted groups leave) as (Re, -Im), those of the
// upper half as their mirror images, (Im, Re) in those places. Each step is its own inverse.
void place_bins(float* x, const Plan& p) {
  x[3] = -x[3];
  x[5] = -x[5];
  x[7] = -x[7];
  const int32_t base = p.first[kPasses - 1];
  for (int32_t g = base; g < base + kGroups[kPasses - 1]; ++g) {
    float* re = x + p.lower[g];
    float* im = x + p.upper[g];
    im[3] = -im[3];  // child 0
    im[1] = -im[1];  // child 1
    std::swap(re[1], im[2]);  // child 2
    std::swap(re[3], im[0]);  // child 3
  }
}

int32_t reverse_bits(int32_t v, int32_t bits) {
  int32_t r = 0;
  for (int32_t b = 0; b < bits; ++b) r |= ((v >> b) & 1) << (bits - 1 - b);
  return r;
}

}  // namespace

void real_fft_bin_positions(int32_t k, int32_t& re, int32_t& im) {
  // Bin k sits at half-position h = k with its 9 bits reversed, in the block [2^m, 2^(m+1))
  // that holds 2h.
  const int32_t p = 2 * reverse_bits(k, 9);
  int32_t block = 2;
  while (block * 2 <= p) block *= 2;
  re = p;
  im = 2 * block - 1 - (p - block);
}

void real_fft_forward(float* data) {
  const Plan& p = plan();
  for (int32_t pass = 0; pass < kPasses; ++pass) {
    const int32_t m = kN >> (2 * pass);
    real_pass(data, 0, m);
    if (pass > 0) half_pass(data, m, m);
    for (int32_t g = p.first[pass]; pass > 0 && g < p.first[pass] + kGroups[pass]; ++g) {
      complex_pass(data, p.lower[g], p.upper[g], m, p.cosine + 3 * g, p.sine + 3 * g);
    }
  }
  place_bins(data, p);
}

void real_fft_inverse(float* data) {
  const Plan& p = plan();
  place_bins(data, p);
  for (int32_t pass = kPasses - 1; pass >= 0; --pass) {
    const int32_t m = kN >> (2 * pass);
    for (int32_t g = p.first[pass]; pass > 0 && g < p.first[pass] + kGroups[pass]; ++g) {
      complex_pass_inverse(data, p.lower[g], p.upper[g], m, p.cosine + 3 * g, p.sine + 3 * g);
    }
    if (pass > 0) half_pass_inverse(data, m, m);
    real_pass_inverse(data, 0, m);
  }
}

}  // namespace mp3
