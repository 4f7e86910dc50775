#include "mp3/core/fft.h"

#include <cmath>
#include <cstddef>
#include <new>

namespace mp3 {
namespace {

constexpr int32_t kMaxPrime = 23;
constexpr int32_t kMaxMiddleProduct = 209;
constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kSin60 = 0.8660254037844386;
constexpr double kSin72 = 0.9510565162951535;
constexpr double kCos72 = 0.3090169943749474;

struct Strided {
  float* re;
  float* im;
  std::ptrdiff_t step;  // floats between consecutive complex elements
  float& r(std::ptrdiff_t i) const { return re[i * step]; }
  float& i(std::ptrdiff_t k) const { return im[k * step]; }
};

// The butterflies' constants for one direction: the sines carry the sign of the exponent.
struct Direction {
  double sign;
  float s60, c72, s72, c144, s144;
  explicit Direction(double sign_in) : sign(sign_in) {
    s60 = float(sign * kSin60);
    c72 = float(kCos72);
    s72 = float(sign * kSin72);
    c144 = float(kCos72 * kCos72 - kSin72 * kSin72);
    s144 = float(sign * 2 * kCos72 * kSin72);
  }
};

// Outputs q and q2 = a + i b and a - i b: every butterfly ends in such pairs.
inline void store_pair(float* xr, float* xi, int32_t q, int32_t q2, float ar, float ai, float br, float bi) {
  xr[q] = ar - bi;
  xi[q] = ai + br;
  xr[q2] = ar + bi;
  xi[q2] = ai - br;
}

void butterfly2(float* xr, float* xi) {
  const float r = xr[1], i = xi[1];
  xr[1] = xr[0] - r;
  xi[1] = xi[0] - i;
  xr[0] += r;
  xi[0] += i;
}

void butterfly3(float* xr, float* xi, const Direction& d) {
  const float tr = xr[1] + xr[2], ti = xi[1] + xi[2];
  const float br = d.s60 * (xr[1] - xr[2]), bi = d.s60 * (xi[1] - xi[2]);
  const float ar = xr[0] - 0.5f * tr, ai = xi[0] - 0.5f * ti;
  xr[0] += tr;
  xi[0] += ti;
  store_pair(xr, xi, 1, 2, ar, ai, br, bi);
}

void butterfly4(float* xr, float* xi, const Direction& d) {
  const float s0r = xr[0] + xr[2], s0i = xi[0] + xi[2], d0r = xr[0] - xr[2], d0i = xi[0] - xi[2];
  const float s1r = xr[1] + xr[3], s1i = xi[1] + xi[3];
  const float sigma = float(d.sign), br = sigma * (xr[1] - xr[3]), bi = sigma * (xi[1] - xi[3]);
  xr[0] = s0r + s1r;
  xi[0] = s0i + s1i;
  xr[2] = s0r - s1r;
  xi[2] = s0i - s1i;
  store_pair(xr, xi, 1, 3, d0r, d0i, br, bi);
}

void butterfly5(float* xr, float* xi, const Direction& d) {
  const float t1r = xr[1] + xr[4], t1i = xi[1] + xi[4], d1r = xr[1] - xr[4], d1i = xi[1] - xi[4];
  const float t2r = xr[2] + xr[3], t2i = xi[2] + xi[3], d2r = xr[2] - xr[3], d2i = xi[2] - xi[3];
  const float r1r = xr[0] + d.c72 * t1r + d.c144 * t2r, r1i = xi[0] + d.c72 * t1i + d.c144 * t2i;
  const float r2r = xr[0] + d.c144 * t1r + d.c72 * t2r, r2i = xi[0] + d.c144 * t1i + d.c72 * t2i;
  const float i1r = d.s72 * d1r + d.s144 * d2r, i1i = d.s72 * d1i + d.s144 * d2i;
  const float i2r = d.s144 * d1r - d.s72 * d2r, i2i = d.s144 * d1i - d.s72 * d2i;
  xr[0] += t1r + t2r;
  xi[0] += t1i + t2i;
  store_pair(xr, xi, 1, 4, r1r, r1i, i1r, i1i);
  store_pair(xr, xi, 2, 3, r2r, r2i, i2r, i2i);
}

// Any odd p: the pairs x[r] and x[p - r] enter as their sum (through cosines) and difference
// (through sines), so outputs q and p - q share (p - 1) / 2 products with cosines and as many with
// sines, where a plain DFT takes p - 1 complex products for each.
struct OddFactor {
  int32_t p;
  float c[kMaxPrime], s[kMaxPrime];  // cos and signed sin of 2 pi q / p
  OddFactor(int32_t p_in, double sign) : p(p_in) {
    for (int32_t q = 0; q < p; ++q) {
      c[q] = float(std::cos(kTwoPi * q / p));
      s[q] = float(sign * std::sin(kTwoPi * q / p));
    }
  }
};

void butterfly_odd(float* xr, float* xi, const OddFactor& f) {
  const int32_t p = f.p, h = (p - 1) / 2;
  float tr[kMaxPrime], ti[kMaxPrime], dr[kMaxPrime], di[kMaxPrime];
  const float x0r = xr[0], x0i = xi[0];
  float y0r = x0r, y0i = x0i;
  for (int32_t r = 1; r <= h; ++r) {
    tr[r] = xr[r] + xr[p - r];
    ti[r] = xi[r] + xi[p - r];
    dr[r] = xr[r] - xr[p - r];
    di[r] = xi[r] - xi[p - r];
    y0r += tr[r];
    y0i += ti[r];
  }
  xr[0] = y0r;
  xi[0] = y0i;
  for (int32_t q = 1; q <= h; ++q) {
    float ar = x0r, ai = x0i, br = 0.0f, bi = 0.0f;
    int32_t rq = 0;
    for (int32_t r = 1; r <= h; ++r) {
      rq += q;
      if (rq >= p) rq -= p;
      ar += f.c[rq] * tr[r];
      ai += f.c[rq] * ti[r];
      br += f.s[rq] * dr[r];
      bi += f.s[rq] * di[r];
    }
    store_pair(xr, xi, q, p - q, ar, ai, br, bi);
  }
}

// Position of transform output k after the decimation-in-frequency passes: its mixed-radix digits
// (least significant first over the factors in order) weight the shrinking sub-lengths.
std::ptrdiff_t output_position(int32_t k, int32_t n, const int32_t* f, int32_t count) {
  std::ptrdiff_t pos = 0;
  int32_t size = n;
  for (int32_t s = 0; s < count; ++s) {
    size /= f[s];
    pos += std::ptrdiff_t(k % f[s]) * size;
    k /= f[s];
  }
  return pos;
}

// One decimation-in-frequency pass for factor p over sub-transforms of length size: the p inputs
// size / p apart go through the factor's butterfly, and output q is rotated by w^q, w = exp(i sign
// 2 pi j / size) for the j-th group. w steps by recurrence in double, from the sines of the step
// and of half the step, once per group for every sub-transform alike.
void factor_pass(const Strided& a, int32_t n, int32_t size, int32_t p, const Direction& d, const OddFactor* odd) {
  const int32_t m = size / p;
  const double step = d.sign * kTwoPi / size;
  const double sd = std::sin(step), half = std::sin(step / 2), cd = 2 * half * half;
  double c1 = 1.0, s1 = 0.0;
  float wr[kMaxPrime], wi[kMaxPrime];
  float xr[kMaxPrime], xi[kMaxPrime];
  for (int32_t j = 0; j < m; ++j) {
    double pr = c1, pi = s1;
    for (int32_t q = 1; q < p; ++q) {
      wr[q] = float(pr);
      wi[q] = float(pi);
      const double t = pr * c1 - pi * s1;
      pi = pr * s1 + pi * c1;
      pr = t;
    }
    for (int32_t b = 0; b < n; b += size) {
      const std::ptrdiff_t first = std::ptrdiff_t(b) + j;
      for (int32_t r = 0; r < p; ++r) {
        xr[r] = a.r(first + std::ptrdiff_t(r) * m);
        xi[r] = a.i(first + std::ptrdiff_t(r) * m);
      }
      switch (p) {
        case 2: butterfly2(xr, xi); break;
        case 3: butterfly3(xr, xi, d); break;
        case 4: butterfly4(xr, xi, d); break;
        case 5: butterfly5(xr, xi, d); break;
        default: butterfly_odd(xr, xi, *odd); break;
      }
      a.r(first) = xr[0];
      a.i(first) = xi[0];
      for (int32_t q = 1; q < p; ++q) {
        const float yr = xr[q], yi = xi[q];
        a.r(first + std::ptrdiff_t(q) * m) = j == 0 ? yr : yr * wr[q] - yi * wi[q];
        a.i(first + std::ptrdiff_t(q) * m) = j == 0 ? yi : yr * wi[q] + yi * wr[q];
      }
    }
    const double c2 = c1 - (cd * c1 + sd * s1);
    s1 = s1 + (sd * c1 - cd * s1);
    c1 = c2;
  }
}

void transform_one(const Strided& a, int32_t n, const int32_t* f, int32_t count, const Direction& d) {
  int32_t size = n;
  for (int32_t s = 0; s < count; ++s) {
    const int32_t p = f[s];
    if (p > 5) {
      const OddFactor odd(p, d.sign);
      factor_pass(a, n, size, p, d, &odd);
    } else {
      factor_pass(a, n, size, p, d, nullptr);
    }
    size /= p;
  }
  // Reorder in place by following each permutation cycle from its smallest member.
  for (int32_t k = 0; k < n; ++k) {
    std::ptrdiff_t j = output_position(k, n, f, count);
    bool leader = true;
    while (j != k) {
      if (j < k) {
        leader = false;
        break;
      }
      j = output_position(int32_t(j), n, f, count);
    }
    if (!leader) continue;
    // out[k] = in[pos(k)]: walk k -> pos(k) -> pos(pos(k)) ...
    const float tr = a.r(k), ti = a.i(k);
    std::ptrdiff_t dst = k;
    std::ptrdiff_t src = output_position(k, n, f, count);
    while (src != k) {
      a.r(dst) = a.r(src);
      a.i(dst) = a.i(src);
      dst = src;
      src = output_position(int32_t(src), n, f, count);
    }
    a.r(dst) = tr;
    a.i(dst) = ti;
  }
}

}  // namespace

int32_t fft_factorise(int32_t n, int32_t f[kFftMaxFactors]) {
  if (n < 2) return 0;
  int32_t local[2 * kFftMaxFactors + 8];
  int32_t m = 0;
  int32_t k = n;
  while (k % 16 == 0) {
    local[m++] = 4;
    k /= 16;
  }
  for (int32_t j = 3; j * j <= k; j += 2) {
    while (k % (j * j) == 0) {
      local[m++] = j;
      k /= j * j;
    }
  }
  int32_t squares = m;
  int32_t middle = 1;
  if (k <= 4) {
    if (k != 1) {
      local[m++] = k;
      middle = k;
    }
  } else {
    if (k % 4 == 0) {
      local[m++] = 2;
      k /= 4;
      squares = m;
    }
    for (int32_t j = 2; j <= k;) {
      if (k % j == 0) {
        if (m >= kFftMaxFactors) return 0;
        local[m++] = j;
        middle *= j;
        k /= j;
      } else {
        j = j == 2 ? 3 : j + 2;
      }
    }
  }
  for (int32_t j = squares; j > 0; --j) {
    if (m >= 2 * kFftMaxFactors) return 0;
    local[m++] = local[j - 1];
  }
  if (m > kFftMaxFactors) return 0;
  for (int32_t s = 0; s < m; ++s) {
    if (local[s] > kMaxPrime) return 0;
    f[s] = local[s];
  }
  if (middle > kMaxMiddleProduct) return 0;
  return m;
}

int32_t complex_fft(float* re, float* im, int32_t total, int32_t n, int32_t span, int32_t sign_step) {
  if (n < 2 || sign_step == 0 || span < n || span % n != 0 || total < span || total % span != 0) return 0;
  int32_t f[kFftMaxFactors];
  const int32_t count = fft_factorise(n, f);
  if (count == 0) return 0;
  const std::ptrdiff_t inc = sign_step < 0 ? -std::ptrdiff_t(sign_step) : sign_step;
  const Direction direction(sign_step < 0 ? -1.0 : 1.0);
  const int32_t spacing = span / n;
  for (int32_t block = 0; block < total; block += span) {
    for (int32_t o = 0; o < spacing; ++o) {
      const std::ptrdiff_t base = (std::ptrdiff_t(block) + o) * inc;
      transform_one(Strided{re + base, im + base, inc * spacing}, n, f, count, direction);
    }
  }
  return 1;
}

int32_t complex_fft_interleaved(float* data, int32_t n, int32_t sign) {
  return complex_fft(data, data + 1, n, n, n, 2 * sign);
}

int32_t complex_fft_split(float* re, float* im, int32_t n, int32_t sign_step) {
  return complex_fft(re, im, n, n, n, sign_step);
}

float* sine_table(int32_t n) {
  if (n < 2) return nullptr;
  float* t = new (std::nothrow) float[std::size_t(n / 2) + 1];
  if (t == nullptr) return nullptr;
  for (int32_t k = 0; k <= n / 2; ++k) t[k] = static_cast<float>(std::sin(kTwoPi * k / n));
  return t;
}

namespace {

// Turns the half-length transform Z of the even and odd samples into the real transform X.
void real_fft_split(float* x, int32_t n) {
  const int32_t h = n / 2;
  const float dc = x[0] + x[1];
  x[0] = dc;
  x[1] = 0.0f;
  const double theta = kTwoPi / n;
  const double cr = std::cos(theta), ci = std::sin(theta);
  double wr = 1.0, wi = 0.0;
  for (int32_t k = 1; k < n / 4; ++k) {
    const double t = wr * cr - wi * ci;
    wi = wr * ci + wi * cr;
    wr = t;
    float* zk = x + 2 * k;
    float* zn = x + 2 * (h - k);
    const double p = (double(zk[0]) + zn[0]) / 2, q = (double(zn[0]) - zk[0]) / 2;
    const double r = (double(zk[1]) + zn[1]) / 2, s = (double(zk[1]) - zn[1]) / 2;
    const double u = wr * r + wi * q, v = wr * q - wi * r;
    zk[0] = static_cast<float>(p + u);
    zn[0] = static_cast<float>(p - u);
    zk[1] = static_cast<float>(s + v);
    zn[1] = static_cast<float>(v - s);
  }
}

}  // namespace

int32_t real_fft(float* x, int32_t n) {
  complex_fft_interleaved(x, n / 2, -1);
  real_fft_split(x, n);
  return 1;
}

}  // namespace mp3
