// The limits on decoded streams, as people read them (cos/StreamLimits.h).
#include "cos/StreamLimits.h"

#include <utility>

namespace qs::host::cos {

std::string LimitText(std::uint64_t bytes) {
  constexpr std::uint64_t kK = 1024, kM = kK * 1024, kG = kM * 1024;
  for (const auto& [unit, name] : {std::pair{kG, " GB"}, {kM, " MB"}, {kK, " kB"}}) {
    if (bytes >= unit && bytes % unit == 0) return std::to_string(bytes / unit) + name;
  }
  if (bytes >= kM) return std::to_string((bytes + kM / 2) / kM) + " MB";
  if (bytes >= kK) return std::to_string((bytes + kK / 2) / kK) + " kB";
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

}  // namespace qs::host::cos
