// A page of more text than a page may hold (host/tests/data/hostile/glyph-bomb.pdf, made by
// make_text_bombs.py: ten million `(a)Tj` in a 90 KB file) is refused with its reason by
// every command that reads its text, before its text is built; the document's other page
// is still read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "QshostJobRun.h"

namespace qshost_page_text_budget_test {

namespace fs = std::filesystem;
using qs::test::Quote;
using qs::test::RunCommand;

const char* const kReason = "page 2: more than 2,000,000 characters of text";

class QshostPageTextBudget : public qs::test::QshostJobRun {
 protected:
  void SetUp() override {
    fs::copy_file(std::string(QS_SOURCE_DIR) + "/host/tests/data/hostile/glyph-bomb.pdf", Input());
  }
  std::string Input() const { return temp_ / "glyph-bomb.pdf"; }
};

TEST_F(QshostPageTextBudget, ThePageIsRefusedWithItsReason) {
  struct Case {
    const char* command;
    const char* args;
  } const cases[] = {
      {"words", ""},
      {"content", " --pages 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + c.args);
    int status = -1;
    const std::string out =
        RunCommand(Quote(QS_QSHOST_PATH) + " " + c.command + " " + Quote(Input()) + c.args, status);
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(out.find(kReason), std::string::npos) << out;
  }
  // The page before it is read as ever.
  int status = -1;
  const std::string out =
      RunCommand(Quote(QS_QSHOST_PATH) + " words " + Quote(Input()) + " --pages 1", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("\"text\": \"123-45-6789\""), std::string::npos) << out;
}

// The main job fails the file with the page's reason and writes nothing: its markup, and the
// redaction of a mark over the page (glyph-bomb-marked.pdf).
TEST_F(QshostPageTextBudget, TheJobFailsTheFileWithThePagesReason) {
  const std::string marked = temp_ / "glyph-bomb-marked.pdf";
  fs::copy_file(std::string(QS_SOURCE_DIR) + "/host/tests/data/hostile/glyph-bomb-marked.pdf",
                marked);
  struct Case {
    std::string args;
    std::string output;
  } const cases[] = {
      {"--command 'Mark Up Text Patterns' --command 'Redact Document'"
       " --set PatternMatchingSettings/MarkupSSN=true --output-folder out " +
           Quote(Input()),
       "out/glyph-bomb.pdf"},
      {"--command 'Redact Document' --output-folder out " + Quote(marked),
       "out/glyph-bomb-marked.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    int status = -1;
    const std::string out = Batch(c.args, status);
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(out.find(kReason), std::string::npos) << out;
    EXPECT_NE(out.find("no output written"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(temp_ / c.output)) << out;
  }
}

}  // namespace qshost_page_text_budget_test
