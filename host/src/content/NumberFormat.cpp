// Locale-free fixed-notation numbers over std::to_chars.
#include "content/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace qs::host::content {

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
