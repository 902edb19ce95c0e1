#include <common/ExtractionLimits.h>

CExtractionLimits& ExtractionLimits() {
  static CExtractionLimits limits;
  return limits;
}
