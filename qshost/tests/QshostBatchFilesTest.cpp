// qshost batch and the files around the documents: settings, template and password files must
// be regular files of a sane size (a device or a folder is refused at once, with the cause),
// the per-user settings file says what is wrong with it, and a log that cannot be written is
// a warning in the file's summary.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <testsupport/TestFiles.h>

namespace qshost_batch_files_test {

namespace fs = std::filesystem;
using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::TempFolder;

std::string HostData(const std::string& name) {
  return std::string(QS_SOURCE_DIR) + "/host/tests/data/" + name;
}

class QshostBatchFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(HostData("pages.pdf"), temp_ / "in.pdf");
    fs::copy_file(HostData("encrypted-password.pdf"), temp_ / "locked.pdf");
  }
  // Runs qshost batch in the temporary folder (per-user files below it, at most two minutes:
  // a file read forever fails the test instead of hanging it); stdout and stderr together.
  std::string Batch(const std::string& plugins, const std::string& args, int& status,
                    const std::string& env = "") {
    return RunCommand("cd " + Quote(temp_.Path()) + " && " + env +
                          " XDG_DATA_HOME=" + Quote(temp_ / "data") +
                          " XDG_CONFIG_HOME=" + Quote(temp_ / "config") + " timeout 120 " +
                          Quote(QS_QSHOST_PATH) + " --plugins " + Quote(plugins) + " batch " + args,
                      status);
  }
  // A file of `size` bytes that takes no room (a hole).
  std::string Sparse(const std::string& name, long long size) {
    const std::string path = temp_ / name;
    int status = -1;
    RunCommand("truncate -s " + std::to_string(size) + " " + Quote(path), status);
    EXPECT_EQ(status, 0);
    return path;
  }

  TempFolder temp_;
};

TEST_F(QshostBatchFiles, SettingsTemplateAndPasswordFilesMustBeRegularFilesOfASaneSize) {
  fs::create_directories(temp_ / "folder");
  Sparse("huge.qsf", (64ll << 20) + 1);
  Sparse("huge.qmt", (64ll << 20) + 1);
  const std::string redact = "--command 'Redact Document' --output-folder out in.pdf --settings ";
  const std::string templ =
      "--command 'Mark Up Text With Template' --output-folder out in.pdf --set _PathToTemplate=";
  const std::string unlock = "--command 'Stamp Subject' --output out/locked.pdf locked.pdf ";
  const struct {
    std::string plugins;
    std::string args;
    int status;
    std::string message;
  } cases[] = {
      {QS_PLUGIN_DIR, redact + "folder", 2, "--settings folder: is a folder"},
      {QS_PLUGIN_DIR, redact + "/dev/zero", 2, "--settings /dev/zero: is not a regular file"},
      {QS_PLUGIN_DIR, redact + "huge.qsf", 2, "--settings huge.qsf: is larger than 64 MB"},
      {QS_PLUGIN_DIR, templ + "/dev/zero", 1, "in.pdf: FAILED: Mark Up Text With Template"},
      {QS_PLUGIN_DIR, templ + "huge.qmt", 1, "in.pdf: FAILED: Mark Up Text With Template"},
      {QS_PLUGIN_DIR, templ + "folder", 1, "in.pdf: FAILED: Mark Up Text With Template"},
      {QS_BATCH_PROBE_DIR, unlock + "--password-file folder", 2,
       "cannot read the password file folder: is a folder"},
      {QS_BATCH_PROBE_DIR, unlock + "--password-file /dev/zero", 2,
       "cannot read the password file /dev/zero: is not a regular file or a pipe"},
      {QS_BATCH_PROBE_DIR, unlock + "--password-file - < /dev/zero", 2,
       "cannot read the password file standard input: its first line is longer than 64 MB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    int status = -1;
    const std::string out = Batch(c.plugins, c.args, status);
    EXPECT_EQ(status, c.status) << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(temp_ / "out/in.pdf"));
    EXPECT_FALSE(fs::exists(temp_ / "out/locked.pdf"));
  }
  // A password still comes through a pipe (bash's <(...) is one) or standard input.
  temp_.Write("secret.txt", "user-secret\n");
  int status = -1;
  RunCommand("mkfifo " + Quote(temp_ / "pipe"), status);
  ASSERT_EQ(status, 0);
  const struct {
    std::string option;
    std::string before;
  } ways[] = {
      {"--password-file pipe", "(timeout 60 sh -c 'cat secret.txt > pipe' >/dev/null 2>&1 &) &&"},
      {"--password-file - < secret.txt", ""}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.option);
    fs::remove(temp_ / "out/locked.pdf");
    const std::string out = Batch(QS_BATCH_PROBE_DIR, unlock + way.option, status, way.before);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(fs::exists(temp_ / "out/locked.pdf")) << out;
  }
}

// The per-user settings file (the last-used settings) with a value of the wrong kind: the
// start names the file and the key, the run goes on, and the file is put right when the
// plug-in unloads. A plug-in that does not start stops the run, with its reason.
TEST_F(QshostBatchFiles, ThePerUserSettingsFileSaysWhatIsWrongAndAPlugInThatDoesNotStartStops) {
  const std::string settings = temp_.Write("data/Korvane/Quillshade/Quillshade.cfs", R"(QSCAB 1
"LastSettings" = cab {
  "SaveLogFile" = int 7
  "OverlapMethod" = int 4
}
END
)");
  int status = -1;
  std::string out =
      Batch(QS_PLUGIN_DIR, "--command 'Remove Annotations' --output-folder out in.pdf", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("The last-used settings in " + settings +
                     " could not all be read: SaveLogFile must be true or false, not an integer"),
            std::string::npos)
      << out;
  EXPECT_TRUE(fs::exists(temp_ / "out/in.pdf"));
  const std::string mended = temp_.Read("data/Korvane/Quillshade/Quillshade.cfs");
  EXPECT_NE(mended.find("\"SaveLogFile\" = bool true"), std::string::npos) << mended;
  EXPECT_NE(mended.find("\"OverlapMethod\" = int 4"), std::string::npos) << mended;

  out = Batch(QS_BATCH_PROBE_DIR, "--command 'Stamp Subject' --output-folder again in.pdf", status,
              "QS_PROBE_FAIL_INIT=1");
  EXPECT_EQ(status, 2) << out;
  EXPECT_NE(out.find("the plug-in QsBatchProbe.api did not start: init failed"), std::string::npos)
      << out;
  EXPECT_FALSE(fs::exists(temp_ / "again"));
}

// A per-user settings file that is there but cannot be read (one bad value, cut short, binary,
// empty, a named pipe): the run says which file and why, goes on with the defaults, and
// leaves the file as it was, its pass phrase with it.
TEST_F(QshostBatchFiles, AnUnreadablePerUserSettingsFileIsAWarningAndIsNeverSavedOver) {
  const std::string good =
      "QSCAB 1\n\"DictionaryPassPhrase\" = text \"other0phrase0other0phras\"\n"
      "\"LastSettings\" = cab {\n  \"AnnotationNote\" = string \"a\\tb\"\n}\nEND\n";
  std::string badValue = good;
  badValue.replace(badValue.find("a\\tb"), 4, "a\\qb");
  const std::string file = temp_ / "data/Korvane/Quillshade/Quillshade.cfs";
  const struct {
    const char* name;
    std::string text;
    const char* reason;
  } cases[] = {
      {"one bad value", badValue, " cannot be read: line 4: bad escape \\q in a string."},
      {"cut short", good.substr(0, good.size() / 2), " cannot be read: "},
      {"binary",
       std::string("\x7f"
                   "ELF\x02\x01\0\0",
                   8),
       " cannot be read: line 1: "},
      {"empty", "", " cannot be read: "},
      {"a named pipe", "", " is not a regular file."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file);
    fs::remove_all(temp_ / "out");
    if (std::string(c.name) == "a named pipe") {
      fs::create_directories(fs::path(file).parent_path());
      ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    } else {
      temp_.Write("data/Korvane/Quillshade/Quillshade.cfs", c.text);
    }
    int status = -1;
    const std::string out =
        Batch(QS_PLUGIN_DIR, "--command 'Remove Annotations' --output-folder out in.pdf", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("The settings file " + file + c.reason), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(temp_ / "out/in.pdf")) << out;
    if (std::string(c.name) == "a named pipe") {
      EXPECT_TRUE(fs::is_fifo(file));
    } else {
      EXPECT_EQ(temp_.Read("data/Korvane/Quillshade/Quillshade.cfs"), c.text);
    }
  }
}

// The log goes beside the input; where it cannot be written (here a file of the user's has
// its name, and the next name, "NAME (2).htm", is longer than a name may be), the file's
// summary says so and why, in place of where the log is; the output is written all the same.
TEST_F(QshostBatchFiles, ALogThatCannotBeWrittenIsAWarningInTheSummary) {
  const std::string stem(251, 'n');
  fs::copy_file(HostData("pages.pdf"), temp_ / (stem + ".pdf"));
  temp_.Write(stem + ".htm", "the user's own file\n");
  int status = -1;
  const std::string out =
      Batch(QS_PLUGIN_DIR, "--command 'Mark Up Text Patterns' --output short.pdf " + stem + ".pdf",
            status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(fs::exists(temp_ / "short.pdf"));
  EXPECT_NE(
      out.find("; warning: the log could not be written (" + stem + ".htm: File name too long)\n"),
      std::string::npos)
      << out;
  EXPECT_EQ(out.find("log: "), std::string::npos) << out;
}

}  // namespace qshost_batch_files_test
