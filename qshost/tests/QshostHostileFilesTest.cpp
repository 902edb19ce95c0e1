// Hostile files through qshost's commands (host/tests/data/hostile, made by its script): a
// file that cannot be done fails alone, with its cause, and every other file of a batch run
// goes on; no file stops the process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <testsupport/TestFiles.h>

namespace {

namespace fs = std::filesystem;
using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::TempFolder;

const char* const kTreeFiles[] = {"page-key-is-tree.pdf", "resources-are-tree.pdf",
                                  "resource-is-tree.pdf"};

class QshostHostileFiles : public ::testing::Test {
 protected:
  // The host's test file host/tests/data/`path` copied into the temporary folder's "in"
  // (the logs go beside it).
  std::string Input(const std::string& path) {
    const fs::path to = temp_ / "in" / fs::path(path).filename();
    fs::create_directories(to.parent_path());
    fs::copy_file(fs::path(QS_SOURCE_DIR) / "host/tests/data" / path, to,
                  fs::copy_options::overwrite_existing);
    return to.string();
  }
  std::string Hostile(const std::string& name) { return Input("hostile/" + name); }
  // qshost ARGS in the temporary folder (per-user files in it too); stdout and stderr.
  std::string Qshost(const std::string& args, int& status) {
    return RunCommand("cd " + Quote(temp_.Path()) + " && XDG_DATA_HOME=" + Quote(temp_ / "data") +
                          " XDG_CONFIG_HOME=" + Quote(temp_ / "config") + " " +
                          Quote(QS_QSHOST_PATH) + " " + args,
                      status);
  }

  TempFolder temp_;
};

// A page that names its own page tree is drawn without it: the render command draws it, and
// "Convert Page Content To Image", which draws every page, converts it, in a run of one
// process as in workers; the file after it is still done.
TEST_F(QshostHostileFiles, PagesThatNameTheirPageTreeAreDrawn) {
  std::string inputs;
  for (const char* file : kTreeFiles) {
    SCOPED_TRACE(file);
    int status = -1;
    const std::string png = temp_ / (std::string(file) + ".png");
    const std::string out = Qshost(
        "render " + Quote(Hostile(file)) + " --page 1 --dpi 72 --output " + Quote(png), status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(fs::exists(png)) << out;
    inputs += " " + Quote(Hostile(file));
  }
  inputs += " " + Quote(Input("pages.pdf"));
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(jobs);
    int status = -1;
    const std::string out = Qshost("batch --command 'Convert Page Content To Image' --jobs " +
                                       std::string(jobs) + " --output-folder out" + jobs + inputs,
                                   status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("4 of 4 files written"), std::string::npos) << out;
    for (const char* file : kTreeFiles) {
      const std::string written = temp_ / ("out" + std::string(jobs) + "/" + file);
      EXPECT_TRUE(qs::test::PassesQpdfCheck(written)) << file;
      // The page is an image now: its square is no longer a path in the content.
      int s = 0;
      EXPECT_NE(RunCommand("pdfimages -list " + Quote(written), s).find("image"), std::string::npos)
          << file;
    }
  }
}

}  // namespace
