// The pages the tests read through pdftotext from one run for the whole file: each is what a
// run for that page alone writes, and a file written over is never answered from the run of
// what it held before.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <testsupport/TestFiles.h>

#include "PageTestSupport.h"

namespace pdftotext_pages_test {

using qs::test::PdftotextPage;

std::string PageAlone(const std::string& path, int page, const std::string& options, int& status) {
  const std::string n = std::to_string(page);
  return qs::test::RunCommand(
      "pdftotext " + options + " -f " + n + " -l " + n + " " + qs::test::Quote(path) + " -", status,
      false);
}

TEST(PdftotextPages, EachPageIsWhatARunForThatPageAloneWrites) {
  for (const std::string options : {"", "-q", "-bbox", "-raw -bbox", "-layout -enc UTF-8"}) {
    // Six pages and three; the pages after the last fall back to a run of their own.
    for (const std::string& file : {qs::test::NumberedPdf(), qs::test::LettersPdf()}) {
      for (int page = 1; page <= 7; ++page) {
        int alone = -1, kept = -1;
        const std::string expected = PageAlone(file, page, options, alone);
        EXPECT_EQ(expected, PdftotextPage(file, page, kept, options))
            << "pdftotext " << options << " page " << page << " of " << file;
        EXPECT_EQ(alone, kept) << "pdftotext " << options << " page " << page << " of " << file;
      }
    }
  }
}

TEST(PdftotextPages, AFileWrittenOverIsReadAgain) {
  qs::test::TempFolder folder;
  const std::string path = folder / "doc.pdf";
  std::filesystem::copy_file(qs::test::NumberedPdf(), path);
  int status = -1;
  EXPECT_EQ("Page 2", qs::test::PageText(path, 2));
  std::filesystem::copy_file(qs::test::LettersPdf(), path,
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ("Sheet B", qs::test::PageText(path, 2));
  // Written over with the first file again, the first file's pages come back.
  std::filesystem::copy_file(qs::test::NumberedPdf(), path,
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ("Page 5", qs::test::PageText(path, 5));
  // A file that is gone has no pages, and pdftotext says it failed.
  std::filesystem::remove(path);
  EXPECT_EQ("", PdftotextPage(path, 1, status, "-q"));
  EXPECT_NE(0, status);
}

}  // namespace pdftotext_pages_test
