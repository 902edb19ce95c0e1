// What a command wrote, and where, is said in qsview's status line once it is written: a text
// export names its text file, and printing names the file the pages were printed to. Each
// file is checked with poppler's and qpdf's tools.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "WindowTestKit.h"

namespace qsview_feedback_test {

using namespace window_test;

TEST(QsviewFeedback, TheStatusLineSaysWhatACommandWroteWhere) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  const fs::path folder =
      fs::temp_directory_path() / ("qsview-feedback-" + std::to_string(getpid()));
  fs::remove_all(folder);
  for (const char* sub : {"config", "data"}) fs::create_directories(folder / sub);
  const fs::path document = folder / "claim.pdf";
  fs::copy_file(QS_SAMPLE_PDF, document);
  const fs::path text = folder / "claim text.txt";
  const fs::path printed = folder / "printed.pdf";
  // `await status` fails the run when the status line never shows the text. The redacted
  // copy (a box over a name, redacted after the question) is what "Print Redacted Pages"
  // prints.
  const fs::path script = folder / "run.txt";
  std::ofstream(script) << "file save \"" << text.string() << "\""
                        << "\nitem KRVN:QuillshadeExportText\nawait status \"Text written to "
                        << text.string() << "\"\n"
                        << "button \"Draw Redacting Areas\"\ndrag 68 258 158 276\nanswer OK\n"
                           "item \"Redact Marked Content\"\nanswer Yes\nprint "
                        << printed.string()
                        << "\nitem KRVN:QuillshadePrintRedactedPages\nawait status \"Printed 1 "
                           "page to "
                        << printed.string() << "\"\n";
  const Outcome run = Shell("XDG_CONFIG_HOME=" + Quote((folder / "config").string()) +
                            " XDG_DATA_HOME=" + Quote((folder / "data").string()) +
                            " timeout -s KILL 120 " + Quote(QS_QSVIEW_PATH) + " " +
                            Quote(document.string()) + " --run " + Quote(script.string()));
  EXPECT_EQ(0, run.status) << run.output;
  // The files are there, as said.
  const Outcome words = Shell("cat " + Quote(text.string()));
  EXPECT_NE(std::string::npos, words.output.find("Claim review")) << words.output;
  EXPECT_EQ(0, Shell("qpdf --check " + Quote(printed.string())).status);
  const Outcome page = Shell("pdftotext " + Quote(printed.string()) + " -");
  EXPECT_NE(std::string::npos, page.output.find("Claim review")) << page.output;
  if (!HasFailure()) fs::remove_all(folder);
}

}  // namespace qsview_feedback_test
