// qshost render --output: what is there decides how the PNG file is written. A regular file is
// replaced whole (its permissions kept), a pipe or a device is written in place and stays what
// it is, and a folder or a symbolic link to a regular file or to nothing is refused, with
// nothing changed. No temporary file is left behind in any case.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include <testsupport/TestFiles.h>

namespace qshost_render_output_test {

namespace fs = std::filesystem;
using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::Slurp;
using qs::test::TempFolder;

const std::string kPng("\x89PNG\r\n\x1a\n", 8);

std::string Render(const std::string& output, int& status) {
  const std::string pdf = std::string(QS_SOURCE_DIR) + "/host/tests/data/pages.pdf";
  return RunCommand(Quote(QS_QSHOST_PATH) + " render " + Quote(pdf) +
                        " --page 1 --dpi 20 --output " + Quote(output),
                    status);
}

mode_t ModeOf(const std::string& path, bool follow = false) {
  struct stat info {};
  if ((follow ? stat(path.c_str(), &info) : lstat(path.c_str(), &info)) != 0) return 0;
  return info.st_mode;
}

// The names in a folder, dot files included.
std::string Names(const std::string& folder) {
  std::string names;
  for (const auto& entry : fs::directory_iterator(folder))
    names += entry.path().filename().string() + " ";
  return names;
}

TEST(QshostRenderOutput, RegularFilesAreReplacedWholeOthersWrittenInPlaceOrRefused) {
  TempFolder temp;
  const std::string dir = temp / "out";
  fs::create_directories(dir);
  const auto at = [&](const char* name) { return dir + "/" + name; };
  const mode_t mask = umask(0);
  umask(mask);

  // A new file and a file that is there: the PNG file, with the permissions the file had.
  int status = -1;
  std::string out = Render(at("new.png"), status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(Slurp(at("new.png")).substr(0, 8), kPng);
  EXPECT_EQ(ModeOf(at("new.png")) & 07777, 0666 & ~mask);
  temp.Write("out/old.png", "old");
  chmod(at("old.png").c_str(), 0640);
  out = Render(at("old.png"), status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(Slurp(at("old.png")).substr(0, 8), kPng);
  EXPECT_EQ(ModeOf(at("old.png")), S_IFREG | 0640u);

  // A pipe, and a link to it (as /dev/stdout is to what the output goes to), are written
  // through to their reader and stay what they are.
  ASSERT_EQ(mkfifo(at("pipe").c_str(), 0600), 0);
  fs::create_symlink("pipe", at("stdout"));
  for (const char* name : {"pipe", "stdout"}) {
    SCOPED_TRACE(name);
    const std::string read = temp / "read.png";
    // The reader gives up after a while, should nothing ever open the pipe for writing.
    out = RunCommand("timeout 20 cat " + Quote(at("pipe")) + " > " + Quote(read) + " & " +
                         Quote(QS_QSHOST_PATH) + " render " +
                         Quote(std::string(QS_SOURCE_DIR) + "/host/tests/data/pages.pdf") +
                         " --page 1 --dpi 20 --output " + Quote(at(name)) +
                         "; code=$?; wait; exit $code",
                     status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(Slurp(read).substr(0, 8), kPng);
    EXPECT_TRUE(S_ISFIFO(ModeOf(at("pipe"))));
  }
  EXPECT_TRUE(S_ISLNK(ModeOf(at("stdout"))));

  // Devices of our own (the tests run as root): the null device takes the file and stays a
  // device; the full device refuses it, and stays a device too.
  const bool devices = mknod(at("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
                       mknod(at("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
  if (devices) {
    out = Render(at("null"), status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(S_ISCHR(ModeOf(at("null"))));
    out = Render(at("full"), status);
    EXPECT_EQ(status, 2) << out;
    EXPECT_NE(out.find("cannot write \"" + at("full") + "\": No space left on device"),
              std::string::npos)
        << out;
    EXPECT_TRUE(S_ISCHR(ModeOf(at("full"))));
  }

  // Refused, with nothing changed: a link to a regular file (neither the link nor the file
  // it names is replaced), a link to nothing (no file is made where it points), a folder and a
  // file in a folder that does not exist.
  temp.Write("out/target.png", "kept");
  fs::create_symlink("target.png", at("link.png"));
  fs::create_symlink("nowhere.png", at("dangling.png"));
  fs::create_directories(at("folder.png"));
  const struct {
    const char* name;
    std::string message;
  } refused[] = {
      {"link.png", "\"" + at("link.png") + "\" is a symbolic link to the file \"target.png\""},
      {"dangling.png", "\"" + at("dangling.png") +
                           "\" is a symbolic link to \"nowhere.png\", which does not exist"},
      {"folder.png", "\"" + at("folder.png") + "\" is a folder"},
      {"missing/x.png", "cannot write \"" + at("missing/x.png") + "\": No such file or directory"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    out = Render(at(r.name), status);
    EXPECT_EQ(status, 2) << out;
    EXPECT_NE(out.find(r.message), std::string::npos) << out;
  }
  EXPECT_TRUE(S_ISLNK(ModeOf(at("link.png"))));
  EXPECT_EQ(Slurp(at("target.png")), "kept");
  EXPECT_TRUE(S_ISLNK(ModeOf(at("dangling.png"))));
  EXPECT_FALSE(fs::exists(at("nowhere.png")));
  EXPECT_TRUE(fs::is_directory(at("folder.png")));

  // Nothing but what the cases made is left in the folder.
  EXPECT_EQ(Names(dir).find(".new.png"), std::string::npos) << Names(dir);
  EXPECT_EQ(Names(dir).find(".old.png"), std::string::npos) << Names(dir);
  EXPECT_EQ(Names(dir).find(".full"), std::string::npos) << Names(dir);
  EXPECT_EQ(Names(dir).find(".part"), std::string::npos) << Names(dir);
}

}  // namespace qshost_render_output_test
