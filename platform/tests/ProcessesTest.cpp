// Programs run from an argument array: exit status, signals, waits, and arguments that reach
// the program as they are, never through a shell.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <platform/Processes.h>

namespace processes_test {

using qs::platform::kWaitForever;
using qs::platform::RunProgram;

TEST(Processes, ReportHowTheProgramEnded) {
  struct Case {
    std::vector<CString> argv;
    bool ended;
    int exitStatus, signal;
  };
  const Case cases[] = {
      {{"/bin/true"}, true, 0, 0},
      {{"true"}, true, 0, 0},  // found along $PATH
      {{"/bin/sh", "-c", "exit 3"}, true, 3, 0},
      {{"/bin/sh", "-c", "kill -TERM $$"}, true, -1, 15},
      // Each argument arrives whole: "test" compares the two texts, no shell reads them.
      {{"test", "a; touch /tmp/qs-never $(id)", "=", "a; touch /tmp/qs-never $(id)"}, true, 0, 0},
  };
  for (const Case& c : cases) {
    const auto outcome = RunProgram(c.argv, kWaitForever);
    SCOPED_TRACE(c.argv.back());
    EXPECT_TRUE(outcome.started);
    EXPECT_EQ(outcome.ended, c.ended);
    EXPECT_EQ(outcome.exitStatus, c.exitStatus);
    EXPECT_EQ(outcome.signal, c.signal);
  }
  EXPECT_NE(access("/tmp/qs-never", F_OK), 0);
}

TEST(Processes, WaitsEndAndMissingProgramsAreReported) {
  auto outcome = RunProgram({"/bin/sleep", "1"}, 50);
  EXPECT_TRUE(outcome.started);
  EXPECT_FALSE(outcome.ended);
  outcome = RunProgram({"/bin/sh", "-c", "exit 3"}, 0);  // no wait at all
  EXPECT_TRUE(outcome.started);
  EXPECT_FALSE(outcome.ended);

  outcome = RunProgram({"qs-no-such-program"}, kWaitForever);
  EXPECT_FALSE(outcome.started);
  EXPECT_EQ(outcome.failure, "the program qs-no-such-program was not found");
  outcome = RunProgram({"/etc/hostname"}, kWaitForever);  // not executable
  EXPECT_FALSE(outcome.started);
  EXPECT_NE(outcome.failure.find("could not be started"), std::string::npos) << outcome.failure;
  EXPECT_EQ(qs::platform::FindProgram("sh").substr(0, 1), "/");
  EXPECT_EQ(qs::platform::FindProgram("qs-no-such-program"), "");
}

// The processes of the group that still run (a killed one may wait as a zombie until its
// new parent reaps it), from /proc.
int RunningInGroup(int group) {
  int running = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "stat");
    std::string line;
    if (!std::getline(in, line)) continue;
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(line.substr(close + 1));
    std::string state;
    int parent = 0, pgrp = 0;
    fields >> state >> parent >> pgrp;
    if (pgrp == group && state != "Z" && state != "X") ++running;
  }
  return running;
}

// The processes of the group still running once the signal that ended them took effect: a
// killed process runs on until the kernel schedules its exit, which takes a moment on a busy
// machine.
int RunningInGroupAfterKill(int group) {
  int running = RunningInGroup(group);
  for (int tries = 0; running > 0 && tries < 100; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    running = RunningInGroup(group);
  }
  return running;
}

// A program run with limits is ended at the end of its wait with everything it started (its
// process group), and its address space is limited.
TEST(Processes, ALimitedProgramEndsWithItsGroupAndKeepsToItsMemory) {
  qs::platform::ProgramLimits limits;
  limits.memoryBytes = std::uint64_t{256} << 20;
  // The shell starts a child that would outlive it, then waits.
  auto outcome = RunProgram({"/bin/sh", "-c", "sleep 30 & sleep 30"}, 200, limits);
  EXPECT_TRUE(outcome.started);
  EXPECT_FALSE(outcome.ended);
  EXPECT_EQ(outcome.signal, 9);
  ASSERT_GT(outcome.pid, 0);
  EXPECT_EQ(RunningInGroupAfterKill(outcome.pid), 0);  // nothing of the group runs on

  // A cancel ends the group as soon as it is asked for, whatever the wait.
  int asked = 0;
  limits.cancel = [](void* data) { return ++*static_cast<int*>(data) >= 3; };
  limits.cancelData = &asked;
  outcome = RunProgram({"/bin/sh", "-c", "sleep 30 & sleep 30"}, kWaitForever, limits);
  EXPECT_TRUE(outcome.started);
  EXPECT_FALSE(outcome.ended);
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(outcome.signal, 9);
  ASSERT_GT(outcome.pid, 0);
  EXPECT_EQ(RunningInGroupAfterKill(outcome.pid), 0);
  limits.cancel = nullptr;

  // More than the limit cannot be had: the program fails rather than take it.
  outcome = RunProgram({"/usr/bin/python3", "-c",
                        "import sys\ntry: bytearray(512 << 20)\nexcept MemoryError: sys.exit(7)"},
                       kWaitForever, limits);
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exitStatus, 7);
  outcome = RunProgram({"/bin/sh", "-c", "exit 3"}, kWaitForever, limits);
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exitStatus, 3);
  outcome = RunProgram({"/etc/hostname"}, kWaitForever, limits);
  EXPECT_FALSE(outcome.started);
  EXPECT_NE(outcome.failure.find("could not be started"), std::string::npos) << outcome.failure;
}

}  // namespace processes_test
