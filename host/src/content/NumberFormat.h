#pragma once
// Numbers as the content writer, the trace and the reports print them: fixed notation (PDF
// has no exponent), no locale, the shortest digits that read back as the value when they
// need no more than the given number of decimals, else the value rounded to that many
// (trailing zeros and a bare point dropped); "0" for zero of either sign, for values that
// round to zero and for values that are not finite. Nothing is ever cut: the largest
// double comes out with all of its 309 digits.

#include <string>

namespace qs::host::content {

// The most decimals a number is printed with; more are taken as this many.
constexpr int kMaxDecimals = 20;

void AppendNumber(std::string& out, double value, int decimals);
std::string FormatNumber(double value, int decimals);

}  // namespace qs::host::content
