/*
 * Turns doubles into short decimal texts and raises numbers to integer powers. DoubleToDecimal
 * takes 18 digits from snprintf, rounds and trims them as text, then picks fixed or exponent
 * notation; the two Format functions only choose the digit count.
 */
#include "fonts/numeric/decimal_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int32_t Put(char* buffer, const std::string& text) {
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<int32_t>(text.size());
}

}  // namespace

double PowInt(double x, int32_t n) {
  // Negating in unsigned arithmetic keeps the most negative n defined. For n = 5 (binary 101) the
  // loop multiplies in x and then x^4.
  uint32_t bits = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  double result = 1.0, square = x;
  while (bits) {
    if (bits & 1u) result *= square;
    square *= square;
    bits >>= 1;
  }
  return n < 0 ? 1.0 / result : result;
}

int32_t DoubleToDecimal(char* buffer, double v, int32_t digits) {
  if (std::isinf(v)) return Put(buffer, v < 0 ? "#-1.INF" : "#1.INF");
  if (std::isnan(v)) return Put(buffer, "1.#NAN");
  if (v == 0.0) return Put(buffer, "0");
  if (digits < 1) digits = 1;
  if (digits > 17) digits = 17;
  // 18 significant digits, then rounded to the asked number by the digit just below the last
  // kept one (a carry through nines may add a leading digit).
  char raw[40];
  std::snprintf(raw, sizeof raw, "%.17e", std::fabs(v));
  std::string d;
  for (const char* p = raw; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') d.push_back(*p);
  int32_t exponent = std::atoi(std::strchr(raw, 'e') + 1);
  const bool up = d[digits] >= '5';
  d.resize(digits);
  if (up) {
    // Nines turn to zeros until a digit can take the carry. 9.996 to 3 digits runs through them
    // all: "000" becomes "100" and the exponent rises to 1, giving "10".
    int i = digits - 1;
    for (; i >= 0 && d[i] == '9'; --i) d[i] = '0';
    if (i >= 0) {
      ++d[i];
    } else {
      d.insert(d.begin(), '1');
      d.pop_back();
      ++exponent;
    }
  }
  while (d.size() > 1 && d.back() == '0') d.pop_back();

  const int32_t n = static_cast<int32_t>(d.size());
  const int32_t last = exponent - (n - 1);
  std::string text = v < 0 ? "-" : "";
  // last is the decimal place of the final kept digit, so at most two filler zeros are written:
  // 1200 stays "1200" but 1000 becomes "1e3". Below one, .001 and .00012 stay fixed while 0.0001
  // becomes "1e-4".
  const bool fixed = exponent <= 6 && last <= 2 && exponent >= (n == 1 ? -3 : -4);
  if (fixed) {
    if (exponent >= 0) {
      for (int32_t i = 0; i <= exponent; ++i) text.push_back(i < n ? d[i] : '0');
      if (n > exponent + 1) {
        text.push_back('.');
        text.append(d, static_cast<size_t>(exponent) + 1);
      }
    } else {
      text.push_back('.');
      text.append(static_cast<size_t>(-exponent - 1), '0');
      text.append(d);
    }
  } else {
    text.push_back(d[0]);
    if (n > 1) {
      text.push_back('.');
      text.append(d, 1);
    }
    text.push_back('e');
    text.append(std::to_string(exponent));
  }
  return Put(buffer, text);
}

int32_t FormatDoubleDecimal(char* buffer, double v) { return DoubleToDecimal(buffer, v, 14); }
int32_t FormatFloatDecimal(char* buffer, float v) { return DoubleToDecimal(buffer, v, 6); }
