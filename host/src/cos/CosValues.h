#pragma once
// Reading plain values out of Cos objects the way every reader of content and fonts does.

#include <qpdf/QPDFObjectHandle.hh>

#include "runtime/ContentGeometry.h"

namespace qs::host::cos {

// A number's value, or `fallback` for anything that is not a number.
double NumberOr(QPDFObjectHandle value, double fallback);

// A matrix from an array of six entries (an entry that is not a number counts as 0);
// false, with `out` unchanged, when `array` is not an array of six.
bool MatrixFromArray(QPDFObjectHandle array, content::Matrix& out);

}  // namespace qs::host::cos
