#pragma once
// Shared pieces of the page operation tests: the numbered fixtures, and the pages of a
// document as pdftotext reads them from the file the document saves to (after qpdf --check).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <testsupport/TestFiles.h>

#include "DocTestSupport.h"

namespace qs::test {

// numbered.pdf: six pages printing "Page 1" .. "Page 6" (make_page_fixtures.py).
inline std::string NumberedPdf() { return std::string(QS_DOCTOOLKIT_TEST_DATA) + "/numbered.pdf"; }
// letters.pdf: three pages printing "Sheet A" .. "Sheet C".
inline std::string LettersPdf() { return std::string(QS_DOCTOOLKIT_TEST_DATA) + "/letters.pdf"; }

// The text pdftotext reads from page `page` (one-based) of the file, blanks and line ends
// at both ends removed.
inline std::string PageText(const std::string& path, int page) {
  int status = 0;
  std::string text = PdftotextPage(path, page, status, "-q");
  const size_t first = text.find_first_not_of(" \n\f\r\t");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \n\f\r\t");
  return text.substr(first, last - first + 1);
}

// Saves the document into the folder, checks the file with qpdf and gives the text of every
// page in order.
inline std::vector<std::string> SavedPageTexts(CAcrobatDoc& doc, const TempFolder& folder,
                                               const std::string& name = "out.pdf") {
  const std::string path = folder / name;
  EXPECT_TRUE(doc.SaveAs(CString(path)));
  EXPECT_TRUE(PassesQpdfCheck(path));
  std::vector<std::string> texts;
  for (int k = 1; k <= doc.GetPageCount(); ++k) texts.push_back(PageText(path, k));
  return texts;
}

// A file of the toolkit's test data.
inline std::string ToolkitData(const std::string& name) {
  return std::string(QS_DOCTOOLKIT_TEST_DATA) + "/" + name;
}

// What PyMuPDF reads back from the file through links.py, one line each: its links as
// "page|...", or with `toc` its outline.
inline std::vector<std::string> LinkLines(const std::string& path, bool toc = false) {
  int status = 0;
  const std::string out = RunCommand(
      "/usr/bin/python3 " + Quote(ToolkitData("links.py")) + (toc ? " --toc " : " ") + Quote(path),
      status, false);
  EXPECT_EQ(status, 0) << out;
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    lines.push_back(out.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

}  // namespace qs::test
