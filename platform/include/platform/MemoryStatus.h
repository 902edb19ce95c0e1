#pragma once
// The memory figures of the system and of the calling process, from /proc: the platform's
// stand-in for the memory status call. All sizes are in bytes.

#include <cstdint>
#include <string_view>

#include <platform/Export.h>

namespace qs::platform {

struct MemoryStatus {
  std::uint32_t memoryLoad = 0;  // per cent of the physical memory in use
  std::uint64_t totalPhysical = 0;
  std::uint64_t availablePhysical = 0;
  std::uint64_t totalPageFile = 0;  // what can be committed: physical memory and swap
  std::uint64_t availablePageFile = 0;
  std::uint64_t totalVirtual = 0;  // the process's address space
  std::uint64_t availableVirtual = 0;
};

// Reads /proc/meminfo and /proc/self/status; false when either cannot be read or lacks
// the total of physical memory.
QS_PLATFORM_API bool GetMemoryStatus(MemoryStatus& status);

// The figures from the texts of /proc/meminfo and /proc/<pid>/status and the size of the
// process's address space; false when the total of physical memory is missing.
QS_PLATFORM_API bool ParseMemoryStatus(std::string_view meminfo, std::string_view processStatus,
                                       std::uint64_t addressSpace, MemoryStatus& status);

}  // namespace qs::platform
