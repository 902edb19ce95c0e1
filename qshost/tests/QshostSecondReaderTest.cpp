// The main job with the second reader: a phone number drawn in a font whose glyphs the word
// finder cannot read is found by poppler's reading, marked, and gone from the output for
// pdftotext, MuPDF and every decoded stream, while the words around it stay.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "QshostJobRun.h"

namespace qshost_second_reader_test {

namespace fs = std::filesystem;
using qs::test::Quote;
using qs::test::RunCommand;

class QshostSecondReader : public qs::test::QshostJobRun {
 protected:
  void SetUp() override { InstallSampleDictionary(); }
};

TEST_F(QshostSecondReader, AValueOnlyPopplerReadsIsMarkedAndGone) {
  const std::string input = temp_ / "second-reader.pdf";
  fs::copy_file(std::string(QS_SOURCE_DIR) + "/engine/tests/data/second-reader.pdf", input);
  int status = -1;
  std::string out = Batch(
      "--command 'Mark Up Text Patterns' --command 'Mark Up Text From Dictionary' "
      "--set 'DictionaryToUse=Sample names' --set PatternMatchingSettings/MarkupSSN=true "
      "--set PatternMatchingSettings/MarkupPhones=true --output-folder marked " +
          Quote(input),
      status);
  ASSERT_EQ(status, 0) << out;
  const std::string log = qs::test::Slurp(temp_ / "second-reader.htm");
  EXPECT_NE(log.find("found by the second reader, Keyword: &quot;(512) 555-0142&quot;"),
            std::string::npos);
  const std::string marked = temp_ / "marked/second-reader.pdf";
  out = Batch("--command 'Redact Document' --output-folder out " + Quote(marked), status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("1 of 1 files written"), std::string::npos) << out;
  // MuPDF reads nothing of the lines in the unknown glyphs: only pdftotext's words are kept.
  const std::string output = temp_ / "out/second-reader.pdf";
  bool passed = false;
  const std::string report =
      CheckJob(input, output,
               "--marks " + Quote(marked) + " 'Priya Raman' --keep SSN --keep Witness", passed);
  EXPECT_TRUE(passed) << report;
  EXPECT_NE(report.find("found: (512) 555-0142"), std::string::npos) << report;
  const std::string text = RunCommand("pdftotext " + Quote(output) + " -", status);
  for (const char* kept : {"Call", "today", "Counsel"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;
}

}  // namespace qshost_second_reader_test
