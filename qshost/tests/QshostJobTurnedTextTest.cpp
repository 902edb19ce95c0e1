// The main job on text that runs up or down the page (data/job/vertical.pdf, made by
// data/job/make_job_fixtures.py): text at 90 and 270 degrees on an upright page, and upright
// text on pages turned by 90 and 270 degrees. Each value gets one mark, as on upright text,
// and the redacted file holds none of them while the words beside them stay, as pdftotext,
// mutool and tests/e2e/check_job.py read it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "QshostJobRun.h"

namespace qshost_job_turned_text_test {

namespace fs = std::filesystem;
using qs::test::CountOf;
using qs::test::Quote;
using qs::test::RunCommand;

const std::string kSource = QS_SOURCE_DIR;
const std::string kPatterns =
    " --set PatternMatchingSettings/MarkupSSN=true --set PatternMatchingSettings/MarkupPhones=true"
    " --set PatternMatchingSettings/MarkupEmails=true";

class QshostJobTurnedText : public qs::test::QshostJobRun {
 protected:
  static std::string Text(const std::string& tool, const std::string& pdf) {
    int status = -1;
    const std::string text =
        RunCommand(tool == "pdftotext" ? "pdftotext " + Quote(pdf) + " -"
                                       : "mutool draw -q -F txt -o - " + Quote(pdf),
                   status, false);
    EXPECT_EQ(status, 0) << tool;
    return text;
  }
};

TEST_F(QshostJobTurnedText, OneMarkPerValueAndTheValuesLeaveTheFile) {
  const std::string input = temp_ / "vertical.pdf";
  fs::copy_file(kSource + "/qshost/tests/data/job/vertical.pdf", input);
  int status = -1;
  std::string out = Batch(
      "--command 'Mark Up Text Patterns'" + kPatterns + " --output-folder marked " + Quote(input),
      status);
  ASSERT_EQ(status, 0) << out;
  // A social security number, a phone number and an e-mail address on each of three pages:
  // nine marks, not one per glyph.
  EXPECT_NE(out.find("marks added 9;"), std::string::npos) << out;
  const std::string marked = temp_ / "marked/vertical.pdf";
  const std::string annots = RunCommand("qpdf --qdf --object-streams=disable " + Quote(marked) +
                                            " - | grep -acE '/Subtype /(Square|Highlight)'",
                                        status);
  EXPECT_EQ(std::atoi(annots.c_str()), 9) << annots;

  out = Batch("--command 'Mark Up Text Patterns' --command 'Redact Document'" + kPatterns +
                  " --output-folder out " + Quote(input),
              status);
  ASSERT_EQ(status, 0) << out;
  const std::string output = temp_ / "out/vertical.pdf";
  const std::string report =
      RunCommand("/usr/bin/python3 " + Quote(kSource + "/qshost/tests/e2e/check_job.py") + " " +
                     Quote(kSource + "/resources/shipped/Patterns.txt") + " " + Quote(input) + " " +
                     Quote(output) + " --marks " + Quote(marked),
                 status);
  EXPECT_EQ(status, 0) << report;
  EXPECT_EQ(CountOf(report, "found: "), 3u) << report;
  for (const char* tool : {"pdftotext", "mutool"}) {
    SCOPED_TRACE(tool);
    const std::string before = Text(tool, input), after = Text(tool, output);
    for (const char* value : {"219-09-9999", "555-0142", "(415)", "whitcombe", "example.org"}) {
      EXPECT_EQ(CountOf(before, value), 3u) << value;
      EXPECT_EQ(CountOf(after, value), 0u) << value << "\n" << after;
    }
    for (const char* word : {"Upright heading of the vertical page", "SSN", "and", "up", "Mail",
                             "down", "Turned page", "second line"})
      EXPECT_EQ(CountOf(after, word), CountOf(before, word)) << word << "\n" << after;
  }
}

}  // namespace qshost_job_turned_text_test
