#pragma once
// The message-file fixtures, made once per test program by make_msg_fixtures.py (with
// libgsf's `gsf createole`) in a temporary folder.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include <testsupport/TestFiles.h>

namespace qs::test {

// The folder of the fixtures; empty (with the reason in `why`) when they cannot be made.
inline const std::string& MsgFixtureFolder(std::string& why) {
  static TempFolder folder;
  static std::string reason;
  static const bool made = [] {
    int status = 0;
    const std::string out =
        RunCommand("/usr/bin/python3 " +
                       Quote(std::string(QS_SOURCE_DIR) + "/msgfiles/tests/make_msg_fixtures.py") +
                       " " + Quote(folder.Path()),
                   status);
    if (status != 0) reason = "the fixtures were not made: " + out;
    return status == 0;
  }();
  static const std::string empty;
  why = reason;
  return made ? folder.Path() : empty;
}

// Local time as UTC (on), or as it was before (off).
inline void SetUtcForTests(bool on) {
  static std::string saved;
  static bool hadTz = false;
  if (on) {
    const char* tz = getenv("TZ");
    hadTz = tz != nullptr;
    saved = hadTz ? tz : "";
    setenv("TZ", "UTC", 1);
  } else if (hadTz) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

// The path of a fixture; skips the test when the fixtures cannot be made.
#define QS_MSG_FIXTURE(name, path)                                 \
  std::string path;                                                \
  {                                                                \
    std::string why_;                                              \
    const std::string& folder_ = qs::test::MsgFixtureFolder(why_); \
    if (folder_.empty()) GTEST_SKIP() << why_;                     \
    path = folder_ + "/" + (name);                                 \
  }

}  // namespace qs::test
