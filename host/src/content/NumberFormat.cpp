// Locale-free fixed-notation numbers over std::to_chars.
#include "content/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace qs::host::content {

namespace {

// The common case of the rule below, in integers: 1 to 9 decimals and a value under 1e10
// units of the last decimal. There the doubles lie far closer together than one such unit,
// so at most one number of that many decimals reads back as the value: the shortest digits
// that read back, when they need no more decimals, are the value rounded to the decimals,
// and so is the answer when they need more. The rounding is done on the value scaled by
// 10^decimals, whose error stays below 1e-5 of a unit; a value within 1e-4 of a unit of
// halfway between two roundings is left to the exact path (false).
bool AppendRounded(std::string& out, double value, int decimals) {
  static constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  if (decimals < 1 || decimals > 9) return false;
  const double scaled = std::fabs(value) * kScale[decimals];
  if (!(scaled < 1e10)) return false;
  const double whole = std::nearbyint(scaled);
  if (std::fabs(std::fabs(scaled - whole) - 0.5) < 1e-4) return false;
  auto units = static_cast<std::uint64_t>(whole);
  if (units == 0) {
    out += '0';  // rounds to zero, of either sign
    return true;
  }
  char text[40];
  char* p = text + sizeof text;
  int places = decimals;
  while (places > 0 && units % 10 == 0) {  // trailing zeros are dropped
    units /= 10;
    --places;
  }
  for (int k = 0; k < places; ++k) {
    *--p = static_cast<char>('0' + units % 10);
    units /= 10;
  }
  if (places > 0) *--p = '.';
  do {
    *--p = static_cast<char>('0' + units % 10);
    units /= 10;
  } while (units != 0);
  if (value < 0) *--p = '-';
  out.append(p, text + sizeof text);
  return true;
}

}  // namespace

void AppendNumber(std::string& out, double value, int decimals) {
  if (!std::isfinite(value)) {
    out += '0';
    return;
  }
  // Every digit of the largest double, a sign, a point and the decimals.
  constexpr int kMaxChars = std::numeric_limits<double>::max_exponent10 + 1 + 2 + kMaxDecimals;
  char text[kMaxChars + 8];
  char* const end = text + sizeof text;
  std::to_chars_result written;
  const double magnitude = std::fabs(value);
  if (magnitude < 1e17 && value == std::trunc(value)) {
    // Whole numbers a 64-bit integer holds: the common case, and the cheap one.
    written = std::to_chars(text, end, static_cast<std::int64_t>(value));
  } else if (magnitude >= 1e17) {
    // Whole numbers beyond: the shortest digits that read back as the value, then zeros
    // up to the point (not the digits of the binary value's exact expansion).
    char digits[32];
    const auto sci =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific);
    const char* e = std::find(digits, sci.ptr, 'e');
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), sci.ptr, exponent);
    char* p = text;
    int significant = 0;
    for (const char* d = digits; d != e; ++d) {
      if (*d == '.') continue;
      *p++ = *d;
      if (*d != '-') ++significant;
    }
    for (int k = significant - 1; k < exponent; ++k) *p++ = '0';
    written.ptr = p;
  } else if (AppendRounded(out, value, decimals)) {
    return;
  } else {
    // The shortest digits that read back as the value, when they need no more decimals
    // than allowed; else the value rounded to the decimals.
    const int places = decimals < 0 ? 0 : decimals > kMaxDecimals ? kMaxDecimals : decimals;
    written = std::to_chars(text, end, value, std::chars_format::fixed);
    const char* point = std::find(text, written.ptr, '.');
    if (point != written.ptr && written.ptr - point - 1 > places) {
      written = std::to_chars(text, end, value, std::chars_format::fixed, places);
      if (places > 0) {
        while (written.ptr[-1] == '0') --written.ptr;
        if (written.ptr[-1] == '.') --written.ptr;
      }
    }
  }
  // Negative zero, and negative values that round to zero.
  if (written.ptr - text == 2 && text[0] == '-' && text[1] == '0') {
    out += '0';
    return;
  }
  out.append(text, written.ptr);
}

std::string FormatNumber(double value, int decimals) {
  std::string out;
  AppendNumber(out, value, decimals);
  return out;
}

}  // namespace qs::host::content
