/*
 * Checks that the user folder lookups follow the environment: the XDG variables first, then the
 * user-dirs.dirs file for the documents folder, then fixed names below HOME. Each test pins the
 * variables it depends on through scoped guards, so the order of nested scopes decides what a
 * lookup sees. The documents test works in its own temporary folder and removes it at the end.
 */
#include <gtest/gtest.h>
#include <platform/UserFolders.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace user_folders_test {

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied before the change below, since setenv may invalidate the pointer getenv gave.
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
  // Kept as a pointer, so the name must outlive the guard; the tests pass literals.
  const char* name_;
  // Empty optional means the variable was unset, which the destructor keeps apart from set to "".
  std::optional<std::string> old_;
};

TEST(UserFolders, FollowTheXdgVariablesAndFallBackBelowHome) {
  ScopedEnv home("HOME", "/tmp/qs-home");
  {
    // The trailing slash is dropped from the answer.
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

// The documents folder: its variable, else the user-dirs.dirs line (with $HOME put in),
// else "Documents" below home.
TEST(UserFolders, DocumentsFolderFollowsUserDirs) {
  char pattern[] = "/tmp/qs-docs-XXXXXX";
  // mkdtemp fills in the X's in place, so the pattern is a writable array and is copied
  // afterwards.
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string root = pattern;
  ScopedEnv home("HOME", root.c_str());
  ScopedEnv config("XDG_CONFIG_HOME", (root + "/cfg").c_str());
  ScopedEnv docs("XDG_DOCUMENTS_DIR", nullptr);
  EXPECT_EQ(qs::platform::UserDocumentsFolder(), root + "/Documents");
  std::filesystem::create_directories(root + "/cfg");
  // The temporary stream closes at the end of this statement, so the lookup below reads the whole
  // file.
  std::ofstream(root + "/cfg/user-dirs.dirs")
      << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente/\"\n";
  EXPECT_EQ(qs::platform::UserDocumentsFolder(), root + "/Dokumente");
  {
    ScopedEnv set("XDG_DOCUMENTS_DIR", "/srv/papers");
    EXPECT_EQ(qs::platform::UserDocumentsFolder(), "/srv/papers");
  }
  std::filesystem::remove_all(root);
}

}  // namespace user_folders_test
