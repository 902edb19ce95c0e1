// Programs run from an argument array: exit status, signals, waits, and arguments that reach
// the program as they are, never through a shell.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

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

}  // namespace processes_test
