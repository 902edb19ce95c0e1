#pragma once
// A test fixture that runs each test in UTC with a fixed locale profile (en-US unless a test
// switches it), restoring both afterwards.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include <platform/Locale.h>

namespace qs::test {

class FixedLocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) oldTz_ = tz;
    setenv("TZ", "UTC0", 1);
    tzset();
    qs::platform::SetUserLocaleOverride("en-US");
  }
  void TearDown() override {
    if (oldTz_) {
      setenv("TZ", oldTz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    qs::platform::SetUserLocaleOverride(nullptr);
  }

  // The time value of UTC fields, computed without the code under test.
  static std::int64_t Utc(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return static_cast<std::int64_t>(timegm(&t));
  }

 private:
  std::optional<std::string> oldTz_;
};

}  // namespace qs::test
