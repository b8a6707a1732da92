/*
 * Expands the placeholders described in format.h into a string, walking the format once from left
 * to right. FormatText reads each placeholder's optional index, '-' flag, width and precision
 * through ReadNumber, which may consume integer arguments for '*'. It then turns the next argument
 * into digits, fixed-point text or a UTF-8 prefix and pads it to the width in code points. One
 * argument cursor serves all of this, so an explicit index moves it and later placeholders carry
 * on after that argument. A malformed placeholder or a mismatched argument makes FormatText fail,
 * and FmtArgs then returns the format itself.
 */
#include "rules/format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "rules/utf8.h"

namespace kel {

namespace {

// Guards against texts such as "%999999999s" asking for absurd padding.
constexpr int kMaxWidth = 4096;
// Precision for f is clamped to this, so a larger request prints 18 decimals rather than failing.
constexpr int kMaxFloatDecimals = 18;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Digits or "*"; -1 when neither is there.
bool ReadNumber(std::string_view f, size_t& i, std::span<const TFmtArg> args, size_t& argIx,
                int& value) {
  value = -1;
  // On '*', a negative argument gives -1 (not given) and one above kMaxWidth gives kMaxWidth + 1,
  // which FormatText then rejects; a missing or non-integer argument fails the whole format.
  if (i < f.size() && f[i] == '*') {
    ++i;
    if (argIx >= args.size()) return false;
    const auto* v = std::get_if<std::int64_t>(&args[argIx++].Value);
    if (!v) return false;
    value = *v < 0 ? -1 : static_cast<int>(*v > kMaxWidth ? kMaxWidth + 1 : *v);
    return true;
  }
  if (i < f.size() && IsDigit(f[i])) {
    long long n = 0;
    while (i < f.size() && IsDigit(f[i])) {
      n = n * 10 + (f[i] - '0');
      // Clamping while reading keeps a long digit run from overflowing yet still fails the later
      // check: "%5000s" reads as 4097.
      if (n > kMaxWidth) n = kMaxWidth + 1;
      ++i;
    }
    value = static_cast<int>(n);
  }
  return true;
}

// Prepends remainders, so the most significant digit ends up first, and uses upper-case for base
// 16: 255 in base 16 gives "FF".
std::string Digits(std::uint64_t v, unsigned base) {
  if (v == 0) return "0";
  std::string s;
  while (v > 0) {
    s.insert(s.begin(), "0123456789ABCDEF"[v % base]);
    v /= base;
  }
  return s;
}

// Precision works as a minimum digit count: "7" with precision 3 becomes "007"; the caller adds
// the sign afterwards, so -7 with "%.3d" prints "-007".
void PadZeros(std::string& digits, int prec) {
  if (prec > 0 && static_cast<int>(digits.size()) < prec)
    digits.insert(0, static_cast<size_t>(prec) - digits.size(), '0');
}

// Fixed notation from 18 significant decimal digits, rounded half away from zero at the
// last kept decimal; "-" only when a non-zero digit remains.
std::string FixedText(double v, int decimals) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  const bool neg = std::signbit(v);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17e", std::fabs(v));
  // buf: d.ddddddddddddddddde[+-]x
  std::string mant;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (IsDigit(*p)) mant += *p;
  const int exp10 = *p == 'e' ? std::atoi(p + 1) : 0;
  // Digit k of mant weighs 10^(exp10 - k). The rounded value in units of the last
  // decimal is made of the first `keep` digits, plus one when the next digit is 5 or more.
  const int keep = exp10 + 1 + decimals;
  // Worked: 2.345 with 2 decimals prints as mantissa 234500000000000020 with exp10 0, so keep is 3
  // and units is "234"; the next digit, 5, rounds it to "235", giving "2.35".
  std::string units;
  // A negative keep means the value is below a tenth of the last decimal, so units stays empty and
  // the value prints as zero.
  if (keep >= 0) {
    const size_t k = static_cast<size_t>(keep);
    units = k <= mant.size() ? mant.substr(0, k) : mant + std::string(k - mant.size(), '0');
    // Carry example: 0.96 with one decimal keeps "9" and sees a 5 next, so the 9 becomes 0; with
    // no digit left to raise, a 1 is prepended, units becomes "10" and the text "1.0".
    if (k < mant.size() && mant[k] >= '5') {
      size_t j = units.size();
      while (j > 0 && units[j - 1] == '9') units[--j] = '0';
      if (j > 0)
        ++units[j - 1];
      else
        units.insert(units.begin(), '1');
    }
  }
  const size_t dec = static_cast<size_t>(decimals);
  // Guarantees at least one integer digit: -0.004 with 2 decimals leaves units empty, which
  // becomes "000" and prints "0.00"; nz is npos, so no minus sign is added either.
  if (units.size() <= dec) units.insert(0, dec + 1 - units.size(), '0');
  const size_t intLen = units.size() - dec;
  const size_t nz = units.find_first_not_of('0');
  // Leading zeros are stripped only from the integer part, and an all-zero integer part prints as
  // a single 0.
  std::string r = nz == std::string::npos || nz >= intLen ? "0" : units.substr(nz, intLen - nz);
  if (dec > 0) r += "." + units.substr(intLen);
  return (neg && nz != std::string::npos ? "-" : "") + r;
}

// Steps whole UTF-8 sequences with NextCodePoint, so a precision never cuts a character in half;
// the number of bytes kept varies.
std::string Utf8Prefix(const std::string& s, int chars) {
  size_t i = 0;
  for (int n = 0; n < chars && i < s.size(); ++n) NextCodePoint(s, i);
  return s.substr(0, i);
}

}  // namespace

bool FormatText(std::string_view f, std::span<const TFmtArg> args, std::string& out) {
  out.clear();
  size_t argIx = 0;
  size_t i = 0;
  while (i < f.size()) {
    const char c = f[i++];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i >= f.size()) return false;
    if (f[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // The first number is ambiguous: followed by ':' it is an argument index, otherwise it is the
    // width, so "%1:5s" and "%5s" both parse; '-' is looked for only when that number is absent,
    // so "%5-s" fails.
    int n = -1;
    if (!ReadNumber(f, i, args, argIx, n)) return false;
    if (i < f.size() && f[i] == ':') {
      if (n < 0) return false;
      // This moves the cursor, so the placeholder after "%1:s" takes argument 2.
      argIx = static_cast<size_t>(n);
      ++i;
      n = -1;
    }
    bool left = false;
    if (n < 0 && i < f.size() && f[i] == '-') {
      left = true;
      ++i;
    }
    int width = n;
    if (width < 0 && !ReadNumber(f, i, args, argIx, width)) return false;
    int prec = -1;
    if (i < f.size() && f[i] == '.') {
      ++i;
      if (!ReadNumber(f, i, args, argIx, prec)) return false;
      // A '.' followed by no digits means precision 0.
      if (prec < 0) prec = 0;
    }
    // Oversize widths and precisions from ReadNumber's kMaxWidth + 1 clamp are rejected here.
    if (i >= f.size() || width > kMaxWidth || prec > kMaxWidth) return false;
    // Or-ing 0x20 lowers ASCII letters, so "%D" and "%X" work like "%d" and "%x"; x still prints
    // upper-case digits.
    const char type = static_cast<char>(f[i++] | 0x20);
    if (argIx >= args.size()) return false;
    const auto& a = args[argIx++].Value;
    std::string piece;
    switch (type) {
      case 'd':
      case 'u':
      case 'x': {
        const auto* v = std::get_if<std::int64_t>(&a);
        if (!v) return false;
        const bool neg = type == 'd' && *v < 0;
        // The negation is done in unsigned arithmetic, so INT64_MIN gives 9223372036854775808
        // without signed overflow; for u a negative value prints as its 64-bit two's complement,
        // -1 as 18446744073709551615.
        const std::uint64_t mag =
            neg ? 0 - static_cast<std::uint64_t>(*v) : static_cast<std::uint64_t>(*v);
        piece = Digits(mag, type == 'x' ? 16 : 10);
        PadZeros(piece, prec);
        if (neg) piece.insert(piece.begin(), '-');
        break;
      }
      case 'f': {
        const auto* v = std::get_if<double>(&a);
        if (!v) return false;
        piece = FixedText(*v, prec < 0 ? 2 : std::min(prec, kMaxFloatDecimals));
        break;
      }
      case 's': {
        const auto* v = std::get_if<std::string>(&a);
        if (!v) return false;
        piece = prec >= 0 ? Utf8Prefix(*v, prec) : *v;
        break;
      }
      default:
        return false;
    }
    // Width is measured with CodePointCount, so accented text pads by characters rather than
    // bytes.
    const int len = static_cast<int>(CodePointCount(piece));
    if (width > len) {
      const std::string pad(static_cast<size_t>(width - len), ' ');
      piece = left ? piece + pad : pad + piece;
    }
    out += piece;
  }
  return true;
}

std::string FmtArgs(std::string_view f, std::span<const TFmtArg> args) {
  std::string out;
  // Failure is not reported to the caller: the raw format comes back, placeholders and all.
  if (!FormatText(f, args, out)) return std::string(f);
  return out;
}

}  // namespace kel
