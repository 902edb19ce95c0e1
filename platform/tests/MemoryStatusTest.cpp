/*
 * Checks the memory figures in two ways: the parser gets fixed texts, so its sums can be compared
 * exactly, while the live query can only be held to relations that are true on any machine.
 */
#include <gtest/gtest.h>
#include <platform/MemoryStatus.h>

namespace memory_status_test {

TEST(MemoryStatus, FiguresComeFromMeminfoAndTheProcessStatus) {
  const char* meminfo =
      "MemTotal:        4000000 kB\n"
      "MemFree:          500000 kB\n"
      "MemAvailable:    1000000 kB\n"
      "SwapTotal:       2000000 kB\n"
      "SwapFree:        1500000 kB\n";
  const char* process = "Name:\tqshost\nVmPeak:\t  300 kB\nVmSize:\t  200 kB\n";
  qs::platform::MemoryStatus status;
  ASSERT_TRUE(qs::platform::ParseMemoryStatus(meminfo, process, 1024000, status));
  EXPECT_EQ(status.totalPhysical, 4096000000u);
  EXPECT_EQ(status.availablePhysical, 1024000000u);
  // Load is the share of physical memory not available: (4000000 - 1000000) / 4000000 is 75
  // percent. Using MemFree would give 87.
  EXPECT_EQ(status.memoryLoad, 75u);
  EXPECT_EQ(status.totalPageFile, 6144000000u);
  // Physical and swap are added before scaling: (1000000 + 1500000) kB × 1024 is 2560000000 bytes.
  EXPECT_EQ(status.availablePageFile, 2560000000u);
  EXPECT_EQ(status.totalVirtual, 1024000u);
  // VmSize counts, not VmPeak: 200 kB is 204800 bytes.
  EXPECT_EQ(status.availableVirtual, 1024000u - 204800u);

  // Without MemTotal the parse fails.
  EXPECT_FALSE(qs::platform::ParseMemoryStatus("MemFree: 1 kB\n", process, 1, status));
}

TEST(MemoryStatus, ThisMachineHasMemory) {
  qs::platform::MemoryStatus status;
  ASSERT_TRUE(qs::platform::GetMemoryStatus(status));
  EXPECT_GT(status.totalPhysical, 0u);
  EXPECT_LE(status.availablePhysical, status.totalPhysical);
  EXPECT_LE(status.memoryLoad, 100u);
  EXPECT_GT(status.totalVirtual, status.availableVirtual);
}

}  // namespace memory_status_test
