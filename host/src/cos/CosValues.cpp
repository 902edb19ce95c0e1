// Plain values out of Cos objects.
#include "cos/CosValues.h"

namespace qs::host::cos {

double NumberOr(QPDFObjectHandle value, double fallback) {
  return value.isNumber() ? value.getNumericValue() : fallback;
}

bool MatrixFromArray(QPDFObjectHandle array, content::Matrix& out) {
  // Returning before `out` is assigned lets a caller preset a default matrix and ignore the
  // result.
  if (!array.isArray() || array.getArrayNItems() != 6) return false;
  double v[6];
  // A bad entry does not reject the array: [2 0 0 2 /A 7] gives 2, 0, 0, 2, 0, 7 and true.
  for (int i = 0; i < 6; ++i) v[i] = NumberOr(array.getArrayItem(i), 0);
  out = content::Matrix{v[0], v[1], v[2], v[3], v[4], v[5]};
  return true;
}

}  // namespace qs::host::cos
