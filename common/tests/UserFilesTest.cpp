// The user's own cabinet files: a file that is there but cannot be read is told from one
// that is not there, and a damaged file is kept beside itself, never over an earlier copy.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <common/UserFiles.h>

#include "HostPathTestSupport.h"

namespace user_files_test {

namespace fs = std::filesystem;

class UserFilesTest : public qs::test::HostPathTest {};

TEST_F(UserFilesTest, AFileThatIsThereButCannotBeReadIsToldFromOneThatIsNot) {
  const CabinetOwner cab(ASCabNew());
  ASCabPutInt(cab.get(), "NumGroups", 3);
  ASSERT_TRUE(CabSaveToFileA(Path("good.cfs").c_str(), cab.get()));
  Write("bad.cfs", "QSCAB 1\n\"Name\" = string \"a\\qb\"\nEND\n");
  const struct {
    const char* name;
    bool loaded;
    const char* unreadable;
  } cases[] = {
      {"good.cfs", true, ""},
      {"missing.cfs", false, ""},
      {"bad.cfs", false, "cannot be read: line 2: bad escape \\q in a string"},
      {"", false, "is a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CString unreadable = "not set";
    const CabinetOwner loaded(LoadUserCabinetFile(Path(c.name), unreadable));
    EXPECT_EQ(loaded.get() != nullptr, c.loaded);
    EXPECT_EQ(unreadable.rfind(c.unreadable, 0), 0u) << unreadable;
    if (*c.unreadable == '\0') {
      EXPECT_EQ(unreadable, "");
    }
  }
}

// Kept as "NAME.damaged-YYYYMMDD-HHMMSS" byte for byte, the file itself staying in place; a
// name taken (an earlier copy, in this second or the next few) gets "-2", "-3", ... and the
// earlier copy stays as it was. A file that is a link is kept by its bytes; what is not a
// regular file cannot be kept, and says so.
TEST_F(UserFilesTest, ADamagedFileIsKeptBesideItselfNeverOverAnEarlierCopy) {
  {
    const char* zone = std::getenv("TZ");
    const std::optional<std::string> saved =
        zone != nullptr ? std::optional<std::string>(zone) : std::nullopt;
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(DamagedFileName("/u/QuillshadeDictLocal.cfs", 1797607800),
              "/u/QuillshadeDictLocal.cfs.damaged-20261218-153000");
    if (saved)
      setenv("TZ", saved->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  const std::string file = Path("QuillshadeDictLocal.cfs");
  Write("QuillshadeDictLocal.cfs", "damaged \\q");
  const std::time_t now = std::time(nullptr);
  std::vector<std::string> earlier;
  for (std::time_t t = now - 1; t <= now + 5; ++t) {
    earlier.push_back(DamagedFileName(file, t));
    Write(fs::path(earlier.back()).filename(), "an earlier copy");
  }
  CString error;
  const CString kept = KeepDamagedFile(file, error);
  EXPECT_EQ(error, "");
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(kept.substr(kept.size() - 2), "-2");
  EXPECT_EQ(qs::test::Slurp(kept), "damaged \\q");
  EXPECT_EQ(qs::test::Slurp(file), "damaged \\q");
  for (const std::string& copy : earlier) EXPECT_EQ(qs::test::Slurp(copy), "an earlier copy");
  const CString again = KeepDamagedFile(file, error);
  EXPECT_EQ(again.substr(again.size() - 2), "-3");
  EXPECT_EQ(qs::test::Slurp(kept), "damaged \\q");

  fs::create_symlink(file, Path("linked.cfs"));
  const CString fromLink = KeepDamagedFile(Path("linked.cfs"), error);
  ASSERT_FALSE(fromLink.empty()) << error;
  EXPECT_FALSE(fs::is_symlink(fromLink));
  EXPECT_EQ(qs::test::Slurp(fromLink), "damaged \\q");

  ASSERT_EQ(mkfifo(Path("pipe.cfs").c_str(), 0600), 0);
  EXPECT_EQ(KeepDamagedFile(Path("pipe.cfs"), error), "");
  EXPECT_EQ(error, "it is not a regular file");
  EXPECT_EQ(KeepDamagedFile(Path("missing.cfs"), error), "");
  EXPECT_EQ(error, "No such file or directory");
}

}  // namespace user_files_test
