// Module Q: placeholder substitution (^1, ^L1, ^F1@W.P@).
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/tessary/mod_q.h"

namespace {

// One step of a parsed text: either literal text, with arg at 0, or a placeholder that names an
// argument, its kind and, for a float, its format.
struct Piece {
  std::string literal;     // when arg is 0
  int arg = 0;             // 1-based argument number
  Q_SubArgKind kind = Q_SubArg_TEXT;
  int whole_digits = 1, fraction_digits = 0;
};

// Splits the text into literals and placeholders. A caret that starts no placeholder stands for
// itself; "^^" is one caret.
bool Parse(const char* text, std::vector<Piece>& pieces) {
  std::string lit;
  for (const char* p = text; *p;) {
    if (*p != '^') {
      lit += *p++;
      continue;
    }
    if (p[1] == '^') {
      lit += '^';
      p += 2;
      continue;
    }
    Piece ph;
    const char* q = p + 1;
    if (*q == 'L') {
      ph.kind = Q_SubArg_LONG;
      ++q;
    } else if (*q == 'F') {
      ph.kind = Q_SubArg_FLOAT;
      ++q;
    }
    // Without a digit from 1 to 9 only the caret becomes literal, and parsing resumes right after
    // it, so "^Lx" comes out unchanged.
    if (*q < '1' || *q > '9') {
      lit += *p++;
      continue;
    }
    // An argument number is a single digit: "^12" is argument 1 followed by a literal 2.
    ph.arg = *q++ - '0';
    if (ph.kind == Q_SubArg_FLOAT) {
      // The number format: "@W.P@".
      int w = 0, f = 0;
      if (*q != '@') return false;
      ++q;
      if (*q < '0' || *q > '9') return false;
      while (*q >= '0' && *q <= '9') w = w * 10 + (*q++ - '0');
      if (*q == '.') {
        ++q;
        while (*q >= '0' && *q <= '9') f = f * 10 + (*q++ - '0');
      }
      if (*q != '@' || w > 30 || f > 15) return false;
      ++q;
      ph.whole_digits = w;
      ph.fraction_digits = f;
    }
    // The literal collected so far goes in ahead of the placeholder to keep the text's order.
    if (!lit.empty()) {
      pieces.push_back({lit});
      lit.clear();
    }
    pieces.push_back(ph);
    p = q;
  }
  if (!lit.empty()) pieces.push_back({lit});
  return true;
}

std::string FormatFloat(double value, int whole, int fraction) {
  // Values that are not finite get a plain word, without padding or decimals.
  if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
  const double scale = std::pow(10.0, fraction);
  const double scaled = std::fabs(value) * scale;
  std::string digits;
  // Below 9e15, which is under 2^53, a double still holds whole numbers exactly, so the digits can
  // be taken from an integer.
  if (scaled < 9e15) {
    // Half away from zero, on the decimal value the caller sees.
    const long long n = std::llround(scaled);
    digits = std::to_string(n);
    // Zeros are added until a digit stands before the point: 0.05 with two decimals gives "5",
    // then "005", then "0.05".
    if (static_cast<int>(digits.size()) <= fraction) digits.insert(0, static_cast<size_t>(fraction + 1 - digits.size()), '0');
    if (fraction > 0) digits.insert(digits.size() - static_cast<size_t>(fraction), ".");
  } else {
    // The largest double has 309 whole digits. With the point, at most 15 decimals and the
    // terminator, it fits.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", fraction, std::fabs(value));
    digits = buf;
  }
  const size_t point = digits.find('.');
  const size_t int_digits = point == std::string::npos ? digits.size() : point;
  // The whole width is a minimum: 2.5 at width 3 becomes "002.5", while longer numbers keep all
  // their digits. The minus sign is added later and is not counted.
  if (static_cast<int>(int_digits) < whole) digits.insert(0, static_cast<size_t>(whole) - int_digits, '0');
  // A negative value that rounds to zero loses its sign: -0.004 with two decimals shows as "0.00".
  const bool negative = value < 0 && digits.find_first_not_of("0.") != std::string::npos;
  return negative ? "-" + digits : digits;
}

QXErr Fill(char* out, int32_t size, const std::vector<Piece>& pieces, const Q_SubArg* args, int32_t count) {
  std::string result;
  for (const Piece& p : pieces) {
    if (p.arg == 0) {
      result += p.literal;
      continue;
    }
    // An argument must exist and have the kind its placeholder names. The check returns before
    // anything is copied to out.
    if (p.arg > count || args[p.arg - 1].kind != p.kind) return QX_ERR_PARAMETER;
    const Q_SubArg& a = args[p.arg - 1];
    switch (p.kind) {
      case Q_SubArg_TEXT: result += a.text ? a.text : ""; break;
      case Q_SubArg_LONG: result += std::to_string(a.number); break;
      case Q_SubArg_FLOAT: result += FormatFloat(a.real, p.whole_digits, p.fraction_digits); break;
    }
  }
  // A result that does not fit is cut at a character boundary and reported as QX_ERR_BUFFER.
  return Q_CopyString(result.c_str(), size, out);
}

}  // namespace

QX_API QXErr Q_SubStringArgs(char* out, int32_t size, const char* text, const Q_SubArg* args, int32_t count) {
  if (!out || size <= 0 || !text || count < 0 || (count > 0 && !args)) return QX_ERR_PARAMETER;
  // The output starts empty, so a text that fails to parse does not leave earlier contents in the
  // buffer.
  out[0] = 0;
  std::vector<Piece> pieces;
  if (!Parse(text, pieces)) return QX_ERR_PARAMETER;
  const QXErr err = Fill(out, size, pieces, args, count);
  if (err == QX_ERR_PARAMETER) out[0] = 0;
  return err;
}

QX_API QXErr Q_SubString(char* out, int32_t size, const char* text, ...) {
  if (!out || size <= 0 || !text) return QX_ERR_PARAMETER;
  out[0] = 0;
  std::vector<Piece> pieces;
  if (!Parse(text, pieces)) return QX_ERR_PARAMETER;
  // The variadic arguments can only be read with the types the placeholders give them.
  Q_SubArgKind kinds[9];
  bool known[9] = {false};
  int highest = 0;
  for (const Piece& p : pieces) {
    if (p.arg == 0) continue;
    const int i = p.arg - 1;
    // A placeholder may repeat an argument, but only with the same kind, since each argument is
    // read once with one type.
    if (known[i] && kinds[i] != p.kind) return QX_ERR_PARAMETER;
    known[i] = true;
    kinds[i] = p.kind;
    highest = std::max(highest, p.arg);
  }
  // A gap is refused: with "^1 ^3" the type of argument 2 is unknown, and va_arg cannot step over
  // it to reach the third.
  for (int i = 0; i < highest; ++i)
    if (!known[i]) return QX_ERR_PARAMETER;
  Q_SubArg args[9] = {};
  va_list ap;
  va_start(ap, text);
  // Arguments are read in the order of their numbers, not of their placeholders, so "^2 ^1" still
  // takes argument 1 first.
  for (int i = 0; i < highest; ++i) {
    args[i].kind = kinds[i];
    switch (kinds[i]) {
      case Q_SubArg_TEXT: args[i].text = va_arg(ap, const char*); break;
      case Q_SubArg_LONG: args[i].number = va_arg(ap, int32_t); break;
      case Q_SubArg_FLOAT: args[i].real = va_arg(ap, double); break;
    }
  }
  va_end(ap);
  return Fill(out, size, pieces, args, highest);
}
