// The user's folders after XDG, the module's folder, and the user and computer names, read
// whole whatever their length.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <string>

#include <common/SystemFolders.h>

#include "FileTestSupport.h"

namespace system_folders_test {

using SystemFoldersTest = qs::test::TempHomeTest;

TEST_F(SystemFoldersTest, UserFoldersFollowXdgAndAreMade) {
  struct Case {
    bool (*get)(CString&);
    const char* relative;
  };
  const Case cases[] = {{GetAppDataFolder, "home/.config"},
                        {GetLocalAppDataFolder, "home/.local/share"},
                        {GetDocumentsFolder, "home/Documents"}};
  for (const Case& c : cases) {
    CString folder = "stale";
    EXPECT_TRUE(c.get(folder));
    EXPECT_EQ(folder, Path(c.relative));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
  }
  // A folder that cannot be made (its parent is a file): false, and the output emptied.
  Write("file", "x");
  setenv("XDG_CONFIG_HOME", Path("file/config").c_str(), 1);
  CString folder = "stale";
  EXPECT_FALSE(GetAppDataFolder(folder));
  EXPECT_EQ(folder, "");
}

TEST(SystemNames, ModuleFolderAndComputerName) {
  char self[PATH_MAX] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const std::string exe = self;
  EXPECT_EQ(GetModuleFolder(), exe.substr(0, exe.rfind('/') + 1));  // linked into the test
  utsname names{};
  uname(&names);
  EXPECT_EQ(GetLocalComputerName(), names.nodename);
  EXPECT_FALSE(GetCurrentUserName().empty());
}

// A user name of 40 characters comes back whole: the user database is replaced, for a child
// process only, by one naming the effective user so.
TEST(SystemNames, LongUserNamesAreReadWhole) {
  const std::string name = "a-reviewer-whose-login-name-is-40-chars";
  ASSERT_EQ(name.size(), 39u);
  const std::string longName = name + "x";
  char pattern[] = "/tmp/qs-passwd-XXXXXX";
  const int fd = mkstemp(pattern);
  ASSERT_GE(fd, 0);
  close(fd);
  std::ofstream(pattern) << longName << ":x:" << geteuid() << ":" << getegid()
                         << "::/root:/bin/sh\n";
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(pattern, "/etc/passwd", nullptr, MS_BIND, nullptr) != 0)
      _exit(77);
    const std::string got = GetCurrentUserName();
    [[maybe_unused]] const ssize_t put = write(pipeFds[1], got.data(), got.size());
    _exit(0);
  }
  close(pipeFds[1]);
  std::string got;
  char buffer[256];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) got.append(buffer, n);
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  unlink(pattern);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
    GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(got, longName);
}

}  // namespace system_folders_test
