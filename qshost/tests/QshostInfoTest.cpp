// qshost info FILE.pdf: the document's pages as the host reads them, or a clear error.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace qshost_info_test {

// Joins the path from QS_SOURCE_DIR without checking that the file exists.
std::string Fixture(const std::string& name) {
  return (fs::path(QS_SOURCE_DIR) / "host" / "tests" / "data" / name).string();
}

struct InfoRun {
  // Stays -1 when no exit code was obtained.
  int status = -1;
  std::string out;  // standard output
  std::string all;  // standard output and error
};

// Runs the command twice, first with standard error discarded to fill `out`, then with it merged
// in to fill `all`; `status` ends up as the second run's. The shell parses `args` as it stands, so
// callers put paths in single quotes.
InfoRun Info(const std::string& args) {
  InfoRun run;
  for (bool withErrors : {false, true}) {
    const std::string command =
        std::string(QS_QSHOST_PATH) + " info " + args + (withErrors ? " 2>&1" : " 2>/dev/null");
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::string& text = withErrors ? run.all : run.out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    // The pipe has been read to its end by now, so the command is not cut off while still writing.
    const int status = pclose(pipe);
    // pclose gives a wait status, not the exit code: on Linux an exit with 2 arrives as 512. An
    // abnormal end, or pclose failing, becomes -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return run;
}

TEST(QshostInfo, ReportsPagesBoxesRotationAndAnnotations) {
  const std::string path = Fixture("pages.pdf");
  const InfoRun run = Info("'" + path + "'");
  ASSERT_EQ(run.status, 0) << run.all;
  // The whole output is compared, so an extra line or a changed space fails too.
  EXPECT_EQ(run.out,
            "Document: " + path +
                "\n"
                "Pages: 4\n"
                "Page 1: MediaBox [0 0 612 792] CropBox [0 0 612 792] Rotate 90 Annotations 0\n"
                "Page 2: MediaBox [0 0 595.5 842] CropBox [0 0 595.5 842] BleedBox [5 5 590 837] "
                "TrimBox [10 10 585.25 832] ArtBox [50 60 545 782] Rotate 0 Annotations 0\n"
                "Page 3: MediaBox [0 0 612 792] CropBox [10 20 600 780] Rotate 270 Annotations 0\n"
                "Page 4: MediaBox [0 0 612 792] CropBox [10 20 600 780] Rotate 90 Annotations 0\n");
  const InfoRun annotated = Info("'" + Fixture("structure.pdf") + "'");
  // The newline in the pattern keeps a count such as 60 from matching.
  EXPECT_NE(annotated.out.find("Rotate 0 Annotations 6\n"), std::string::npos) << annotated.all;
}

TEST(QshostInfo, OpensEncryptedFilesWithThePassword) {
  const InfoRun locked = Info("'" + Fixture("encrypted-password.pdf") + "'");
  EXPECT_EQ(locked.status, 2);
  EXPECT_NE(locked.all.find("cannot be opened without its password"), std::string::npos)
      << locked.all;
  const InfoRun opened = Info("--password user-secret '" + Fixture("encrypted-password.pdf") + "'");
  EXPECT_EQ(opened.status, 0) << opened.all;
  EXPECT_NE(opened.out.find("Pages: 4\n"), std::string::npos) << opened.out;
}

TEST(QshostInfo, RefusesWhatIsNotAPdf) {
  const InfoRun run = Info("'" + Fixture("not-a-pdf.pdf") + "'");
  EXPECT_EQ(run.status, 2);
  // With `out` empty, the message found in `all` must have come through standard error.
  EXPECT_TRUE(run.out.empty()) << run.out;
  EXPECT_NE(run.all.find("The file is not a PDF file."), std::string::npos) << run.all;
}

}  // namespace qshost_info_test
