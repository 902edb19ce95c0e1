#include <gtest/gtest.h>
#include <platform/UserFolders.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(UserFolders, FollowTheXdgVariablesAndFallBackBelowHome) {
  ScopedEnv home("HOME", "/tmp/qs-home");
  {
    ScopedEnv data("XDG_DATA_HOME", "/tmp/qs-data/");
    ScopedEnv config("XDG_CONFIG_HOME", "/tmp/qs-config");
    EXPECT_EQ(qs::platform::UserDataFolder(), "/tmp/qs-data");
    EXPECT_EQ(qs::platform::UserConfigFolder(), "/tmp/qs-config");
  }
  // Unset, empty and relative values are ignored, as the base directories say.
  ScopedEnv data("XDG_DATA_HOME", "relative/data");
  ScopedEnv config("XDG_CONFIG_HOME", "");
  EXPECT_EQ(qs::platform::UserHomeFolder(), "/tmp/qs-home");
  EXPECT_EQ(qs::platform::UserDataFolder(), "/tmp/qs-home/.local/share");
  EXPECT_EQ(qs::platform::UserConfigFolder(), "/tmp/qs-home/.config");
}

}  // namespace
