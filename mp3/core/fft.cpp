#include "mp3/core/fft.h"

#include <cmath>
#include <cstddef>
#include <new>

namespace mp3 {
namespace {

constexpr int32_t kMaxPrime = 23;
constexpr int32_t kMaxMiddleProduct = 209;
constexpr double kTwoPi = 6.283185307179586476925286766559;

struct Strided {
  float* re;
  float* im;
  std::ptrdiff_t step;  // floats between consecutive complex elements
  float& r(std::ptrdiff_t i) const { return re[i * step]; }
  float& i(std::ptrdiff_t k) const { return im[k * step]; }
};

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

void transform_one(const Strided& a, int32_t n, const int32_t* f, int32_t count, double sign) {
  double xr[kMaxPrime], xi[kMaxPrime], cr[kMaxPrime], ci[kMaxPrime];
  int32_t size = n;
  for (int32_t s = 0; s < count; ++s) {
    const int32_t p = f[s];
    const int32_t m = size / p;
    for (int32_t q = 0; q < p; ++q) {
      cr[q] = std::cos(kTwoPi * q / p);
      ci[q] = sign * std::sin(kTwoPi * q / p);
    }
    for (int32_t b = 0; b < n; b += size) {
      for (int32_t j = 0; j < m; ++j) {
        for (int32_t r = 0; r < p; ++r) {
          xr[r] = a.r(b + j + r * m);
          xi[r] = a.i(b + j + r * m);
        }
        const double angle = kTwoPi * j / size;
        for (int32_t q = 0; q < p; ++q) {
          double yr = 0.0, yi = 0.0;
          for (int32_t r = 0; r < p; ++r) {
            const int32_t t = (r * q) % p;
            yr += xr[r] * cr[t] - xi[r] * ci[t];
            yi += xr[r] * ci[t] + xi[r] * cr[t];
          }
          const double wr = std::cos(angle * q), wi = sign * std::sin(angle * q);
          a.r(b + j + q * m) = static_cast<float>(yr * wr - yi * wi);
          a.i(b + j + q * m) = static_cast<float>(yr * wi + yi * wr);
        }
      }
    }
    size = m;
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
  const double sign = sign_step < 0 ? -1.0 : 1.0;
  const int32_t spacing = span / n;
  for (int32_t block = 0; block < total; block += span) {
    for (int32_t o = 0; o < spacing; ++o) {
      const std::ptrdiff_t base = (std::ptrdiff_t(block) + o) * inc;
      transform_one(Strided{re + base, im + base, inc * spacing}, n, f, count, sign);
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
