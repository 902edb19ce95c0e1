// What the main job keeps reads as it did: a letter printed through cairo
// (qshost/tests/data/job/make_ligature_letter.py) draws each ligature (fi, fl, ff, ffi, ffl)
// inside a /Span whose /ActualText reads it, within the text object of its line, with an SSN,
// phones and e-mails among the words. Every built-in pattern is marked up, then redacted:
// the values are gone for pdftotext, MuPDF and the decoded file (tests/e2e/check_job.py),
// and every word no mark lies over reads the same, in the same box, for pdftotext and MuPDF
// (tests/e2e/check_kept_words.py).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "QshostJobRun.h"

namespace qshost_job_kept_text_test {

namespace fs = std::filesystem;
using qs::test::Quote;
using qs::test::RunCommand;

const std::string kSource = QS_SOURCE_DIR;

class QshostJobKeptText : public qs::test::QshostJobRun {};

TEST_F(QshostJobKeptText, WordsWithLigaturesReadAsBeforeAroundRemovedValues) {
  const std::string input = temp_ / "ligature-letter.pdf";
  fs::copy_file(kSource + "/qshost/tests/data/job/ligature-letter.pdf", input);
  std::string patterns;
  for (const char* key :
       {"MarkupSSN", "MarkupPhones", "MarkupEmails", "MarkupDates", "MarkupAddress",
        "MarkupTextInBrackets", "MarkupCompanyNames", "m_bMarkupAccountNumbers12digits"})
    patterns += " --set PatternMatchingSettings/" + std::string(key) + "=true";
  int status = -1;
  std::string out = Batch(
      "--command 'Mark Up Text Patterns'" + patterns + " --output-folder marked " + Quote(input),
      status);
  ASSERT_EQ(status, 0) << out;
  const std::string marked = temp_ / "marked/ligature-letter.pdf";
  out = Batch("--command 'Redact Document' --output-folder out " + Quote(marked), status);
  ASSERT_EQ(status, 0) << out;
  const std::string output = temp_ / "out/ligature-letter.pdf";

  // The words with ligatures beside the values stay whole for both readers.
  std::string extra = "--marks " + Quote(marked);
  for (const char* word : {"confirmed with the office staff that the official file for SSN",
                           "The effective date is firm", "figures differ from the draft",
                           "affidavit and its official reference", "the affluent officer filed",
                           "confirm it, or mail", "before the fifth of the month"})
    extra += " --keep " + Quote(word);
  bool passed = false;
  const std::string report = CheckJob(input, output, extra, passed);
  EXPECT_TRUE(passed) << report;
  for (const char* value : {"219-09-9999", "(415) 555-0142", "fiona.gaffney@example.org",
                            "312-555-0199", "office.affairs@example.com"})
    EXPECT_NE(report.find(std::string("found: ") + value), std::string::npos) << value << "\n"
                                                                              << report;

  const std::string kept =
      RunCommand("/usr/bin/python3 " + Quote(kSource + "/qshost/tests/e2e/check_kept_words.py") +
                     " " + Quote(input) + " " + Quote(marked) + " " + Quote(output),
                 status);
  EXPECT_EQ(status, 0) << kept;
  // The letter's words but the six of its values were compared, by each reader.
  EXPECT_NE(kept.find("pdftotext: 123 kept words"), std::string::npos) << kept;
  EXPECT_NE(kept.find("mupdf: 123 kept words"), std::string::npos) << kept;
}

}  // namespace qshost_job_kept_text_test
