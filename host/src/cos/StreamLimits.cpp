// The limits on decoded streams, as people read them (cos/StreamLimits.h).
#include "cos/StreamLimits.h"

#include <utility>

namespace qs::host::cos {

std::string LimitText(std::uint64_t bytes) {
  constexpr std::uint64_t kK = 1024, kM = kK * 1024, kG = kM * 1024;
  for (const auto& [unit, name] : {std::pair{kG, " GB"}, {kM, " MB"}, {kK, " kB"}}) {
    if (bytes < unit) continue;
    // Tenths of the unit, shown only when they are not nought.
    const std::uint64_t tenths = (bytes * 10 + unit / 2) / unit;
    return std::to_string(tenths / 10) +
           (tenths % 10 != 0 ? "." + std::to_string(tenths % 10) : "") + name;
  }
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

}  // namespace qs::host::cos
