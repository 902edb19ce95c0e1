/*
 * Reports the machine's physical and swap memory and this process's address space, in bytes.
 * GetMemoryStatus reads two files under /proc and the process's limit, then passes them to
 * ParseMemoryStatus, which works only on its arguments and so can be run on any text. FieldBytes
 * picks single values out of that text.
 */
#include <platform/MemoryStatus.h>

#include <sys/resource.h>

#include <fstream>
#include <sstream>
#include <string>

namespace qs::platform {
namespace {

// The value of a "Name:   1234 kB" line in bytes; nothing when the name is missing.
bool FieldBytes(std::string_view text, std::string_view name, std::uint64_t& bytes) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // The colon must follow the name directly, so asking for "Swap" does not match the "SwapTotal"
    // line.
    if (line.size() <= name.size() || line.substr(0, name.size()) != name ||
        line[name.size()] != ':')
      continue;
    std::istringstream in{std::string(line.substr(name.size() + 1))};
    std::uint64_t value = 0;
    std::string unit;
    if (!(in >> value)) return false;
    in >> unit;
    // "MemTotal:  1024 kB" gives 1024 * 1024 = 1048576 bytes; without the unit the number is taken
    // as bytes.
    bytes = unit == "kB" ? value * 1024 : value;
    return true;
  }
  return false;
}

bool ReadFile(const char* path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return true;
}

}  // namespace

bool ParseMemoryStatus(std::string_view meminfo, std::string_view processStatus,
                       std::uint64_t addressSpace, MemoryStatus& status) {
  status = MemoryStatus{};
  // A total of zero is refused as well, because the load below divides by it.
  if (!FieldBytes(meminfo, "MemTotal", status.totalPhysical) || status.totalPhysical == 0)
    return false;
  // MemAvailable also counts caches that can be given back; MemFree is a lower figure, used for
  // kernels that do not report the former.
  if (!FieldBytes(meminfo, "MemAvailable", status.availablePhysical))
    FieldBytes(meminfo, "MemFree", status.availablePhysical);
  // Without this limit the unsigned subtraction for the load could wrap to a huge number.
  if (status.availablePhysical > status.totalPhysical)
    status.availablePhysical = status.totalPhysical;
  std::uint64_t swapTotal = 0;
  std::uint64_t swapFree = 0;
  FieldBytes(meminfo, "SwapTotal", swapTotal);
  FieldBytes(meminfo, "SwapFree", swapFree);
  // With 8 GiB in total and 2 GiB available this is 6 * 100 / 8 = 75; fractions are cut off.
  status.memoryLoad = static_cast<std::uint32_t>((status.totalPhysical - status.availablePhysical) *
                                                 100 / status.totalPhysical);
  status.totalPageFile = status.totalPhysical + swapTotal;
  status.availablePageFile = status.availablePhysical + swapFree;
  std::uint64_t used = 0;
  FieldBytes(processStatus, "VmSize", used);
  status.totalVirtual = addressSpace;
  // If VmSize is missing, used stays 0 and the whole space counts as available.
  status.availableVirtual = used < addressSpace ? addressSpace - used : 0;
  return true;
}

bool GetMemoryStatus(MemoryStatus& status) {
  std::string meminfo;
  std::string processStatus;
  if (!ReadFile("/proc/meminfo", meminfo) || !ReadFile("/proc/self/status", processStatus)) {
    status = MemoryStatus{};
    return false;
  }
  // The user part of the address space (47 bits on 64-bit Linux), or less when the
  // process is limited.
  std::uint64_t addressSpace =
      sizeof(void*) == 8 ? (std::uint64_t{1} << 47) : (std::uint64_t{1} << 31);
  struct rlimit limit {};
  // The limit can only lower the figure; an unlimited or failed query leaves it as it is.
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      limit.rlim_cur < addressSpace)
    addressSpace = limit.rlim_cur;
  return ParseMemoryStatus(meminfo, processStatus, addressSpace, status);
}

}  // namespace qs::platform
