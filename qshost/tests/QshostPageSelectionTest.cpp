// qshost batch over the page selection: marking up and then redacting with the same settings
// redacts every page the mark-up marked and no other, whatever PageSelection, StartPage,
// LastPage and PageSubset say; and a direct redaction that cannot redact a page fails that
// file, which gets no output. Fixtures: engine/tests/data/emails-3.pdf and
// email-over-pattern.pdf (make_page_selection_pdfs.py there). The marks are counted with
// pikepdf (tests/e2e/marked_pages.py), the text read with pdftotext.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "QshostJobRun.h"

namespace qshost_page_selection_test {

namespace fs = std::filesystem;
using qs::test::Quote;
using qs::test::RunCommand;

const std::string kSource = QS_SOURCE_DIR;
const std::vector<std::string> kAddresses = {"ada@example.com", "bruno@example.com",
                                             "chiara@example.com"};

class QshostPageSelection : public qs::test::QshostJobRun {
 protected:
  std::string Fixture(const std::string& name) {
    const std::string copy = temp_ / ("in/" + name);
    fs::create_directories(temp_ / "in");
    if (!fs::exists(copy)) fs::copy_file(kSource + "/engine/tests/data/" + name, copy);
    return copy;
  }
  // The pages (0-based, as "0 1 2") that carry annotations.
  static std::string MarkedPages(const std::string& pdf) {
    int status = -1;
    std::string pages =
        RunCommand("/usr/bin/python3 " + Quote(kSource + "/qshost/tests/e2e/marked_pages.py") +
                       " " + Quote(pdf),
                   status, false);
    EXPECT_EQ(status, 0) << pages;
    while (!pages.empty() && pages.back() == '\n') pages.pop_back();
    return pages;
  }
  // The pages (0-based, as "0 1 2") whose address pdftotext no longer finds.
  static std::string RedactedPages(const std::string& pdf) {
    std::string pages;
    for (size_t i = 0; i < kAddresses.size(); ++i) {
      int status = -1;
      const std::string n = std::to_string(i + 1);
      const std::string text = qs::test::PdftotextPage(pdf, static_cast<int>(i + 1), status);
      EXPECT_EQ(status, 0);
      EXPECT_NE(text.find("Closing words of page " + n), std::string::npos) << text;
      if (text.find(kAddresses[i]) == std::string::npos)
        pages += (pages.empty() ? "" : " ") + std::to_string(i);
    }
    return pages;
  }
};

TEST_F(QshostPageSelection, EveryMarkedPageIsRedacted) {
  const std::string input = Fixture("emails-3.pdf");
  const struct {
    std::string settings;
    std::string pages;
  } cases[] = {
      {"--set PageSelection=1", "0 1 2"},  // the current page: qshost shows none, so all
      {"--set PageSelection=2 --set StartPage=1 --set LastPage=2", "1 2"},
      {"--set PageSelection=2 --set StartPage=1 --set LastPage=-1", "1 2"},
      {"--set PageSelection=2 --set StartPage=2 --set LastPage=99", "2"},
      {"--set PageSubset=2", "1"},
      {"--set PageSelection=1 --set PageSubset=1", "0 2"},
  };
  const std::string patterns = " --set PatternMatchingSettings/MarkupEmails=true ";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    fs::remove_all(temp_ / "marked");
    fs::remove_all(temp_ / "out");
    fs::remove_all(temp_ / "once");
    int status = -1;
    // Marked up in one run, redacted in the next with the same settings.
    std::string out = Batch("--command 'Mark Up Text Patterns' " + c.settings + patterns +
                                "--output-folder marked " + Quote(input),
                            status);
    ASSERT_EQ(status, 0) << out;
    const std::string marked = temp_ / "marked/emails-3.pdf";
    EXPECT_EQ(MarkedPages(marked), c.pages);
    out =
        Batch("--command 'Redact Document' " + c.settings + " --output-folder out " + Quote(marked),
              status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_TRUE(qs::test::PassesQpdfCheck(temp_ / "out/emails-3.pdf"));
    EXPECT_EQ(RedactedPages(temp_ / "out/emails-3.pdf"), c.pages);
    EXPECT_EQ(MarkedPages(temp_ / "out/emails-3.pdf"), "");  // every mark was used
    // Both in one run.
    out = Batch("--command 'Mark Up Text Patterns' --command 'Redact Document' " + c.settings +
                    patterns + "--output-folder once " + Quote(input),
                status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(RedactedPages(temp_ / "once/emails-3.pdf"), c.pages);
    EXPECT_EQ(MarkedPages(temp_ / "once/emails-3.pdf"), "");
  }
}

// Direct redacting of a page whose address lies over content the redaction cannot take apart
// fails that file with its reason and no output; the other file of the run is written.
TEST_F(QshostPageSelection, ADirectRedactionThatCannotRedactAPageWritesNoOutput) {
  const std::string failing = Fixture("email-over-pattern.pdf");
  const std::string good = Fixture("emails-3.pdf");
  int status = -1;
  const std::string out = Batch(
      "--command 'Mark Up Text Patterns' --set PerformDirectRedacting=true "
      "--set PatternMatchingSettings/MarkupEmails=true --set PageSelection=1 --jobs 1 "
      "--output-folder out " +
          Quote(failing) + " " + Quote(good),
      status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find(failing + ": FAILED: Mark Up Text Patterns failed"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(temp_ / "out/email-over-pattern.pdf"));
  EXPECT_NE(out.find("1 of 2 files written"), std::string::npos) << out;
  EXPECT_EQ(RedactedPages(temp_ / "out/emails-3.pdf"), "0 1 2");
  // The log beside the input says which page and why.
  const std::string log = temp_.Read("in/email-over-pattern.htm");
  EXPECT_NE(log.find("Page 2: Content painted with a pattern"), std::string::npos) << log;
}

}  // namespace qshost_page_selection_test
