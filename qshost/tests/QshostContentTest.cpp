// qshost content FILE.pdf and qshost rewrite IN.pdf OUT.pdf: the page content model as
// JSON, and every page's content read and written back.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <qpdf/JSON.hh>

#include <testsupport/TestFiles.h>

namespace fs = std::filesystem;

namespace qshost_content_test {

// Runs the qshost program as a child process and checks its exit status, what it prints and the
// PDF files it writes. Each test pastes fixture paths into a shell command, runs it to the end and
// asserts the status before it looks at a result, because JSON or a PDF from a failed run would
// prove nothing. Printed JSON is parsed here, while written PDFs are judged by separate tools:
// qpdf --check for their structure and pdftotext for the text that can still be read.
std::string ContentFixture(const std::string& name) {
  return (fs::path(QS_SOURCE_DIR) / "host" / "tests" / "data" / "content" / name).string();
}

struct CommandRun {
  // Stays -1 when the command could not be started. No exit code is negative, so a check for 0 or
  // for 2 fails then.
  int status = -1;
  std::string out;
};

// The shell splits args as they stand, so callers must quote paths themselves. Errors are merged
// into out on request and dropped otherwise, which keeps the output parsable as JSON.
CommandRun Qshost(const std::string& args, bool withErrors = false) {
  CommandRun run;
  const std::string command =
      std::string(QS_QSHOST_PATH) + " " + args + (withErrors ? " 2>&1" : " 2>/dev/null");
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  // Output longer than the buffer arrives in pieces, and the buffer is not null-terminated, so
  // each append needs the count. Reading goes on to the end of the output before pclose waits for
  // the child.
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = pclose(pipe);
  // pclose returns a wait status, not the exit code: on Linux, exit code 2 arrives as 512 and
  // WEXITSTATUS turns it back into 2.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(QshostContent, PrintsElementsAndCharactersAsJson) {
  const CommandRun run = Qshost("content --pages 1 '" + ContentFixture("standard14.pdf") + "'");
  ASSERT_EQ(run.status, 0) << run.out;
  JSON json = JSON::parse(run.out);
  int pages = 0;
  std::string firstText;
  std::vector<std::string> box;
  std::string firstType;
  json.forEachDictItem([&](const std::string& key, JSON value) {
    if (key != "pages") return;
    value.forEachArrayItem([&](JSON page) {
      ++pages;
      page.forEachDictItem([&](const std::string& k, JSON v) {
        if (k == "elements") {
          // Returning from the callback does not end forEachArrayItem, so this flag makes the
          // later elements do nothing and firstType keeps the first one's value.
          bool first = true;
          v.forEachArrayItem([&](JSON e) {
            if (!first) return;
            first = false;
            e.forEachDictItem([&](const std::string& ek, JSON ev) {
              if (ek == "type") ev.getString(firstType);
            });
          });
        }
        if (k == "characters") {
          bool first = true;
          v.forEachArrayItem([&](JSON c) {
            if (!first) return;
            first = false;
            c.forEachDictItem([&](const std::string& ck, JSON cv) {
              if (ck == "text") cv.getString(firstText);
              if (ck == "box")
                cv.forEachArrayItem([&](JSON n) {
                  // getNumber gives the number as it is written in the JSON, so the box is
                  // compared digit by digit as text, with no rounding tolerance.
                  std::string number;
                  n.getNumber(number);
                  box.push_back(number);
                });
            });
          });
        }
      });
    });
  });
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(firstType, "text");
  EXPECT_EQ(firstText, "P");
  // "P" of Helvetica 12 at (72, 720): 667 thousandths wide, from the descent to the ascent.
  EXPECT_EQ(box, std::vector<std::string>({"72", "717.384", "80.004", "728.748"}));
}

TEST(QshostContent, RewriteWritesAFileThatPassesQpdfCheck) {
  const std::string out = (fs::temp_directory_path() / "qshost-rewrite-test.pdf").string();
  const CommandRun run =
      Qshost("rewrite '" + ContentFixture("structure.pdf") + "' '" + out + "'", true);
  ASSERT_EQ(run.status, 0) << run.out;
  // The shell's echo passes qpdf's exit code through the pipe as text. With qpdf's own output
  // discarded, a clean check reads exactly "0" and a newline.
  FILE* pipe = popen(("qpdf --check '" + out + "' >/dev/null 2>&1; echo $?").c_str(), "r");
  char result[8] = {};
  ASSERT_NE(pipe, nullptr);
  ASSERT_NE(fgets(result, sizeof result, pipe), nullptr);
  pclose(pipe);
  EXPECT_STREQ(result, "0\n");
  fs::remove(out);
}

// A form that draws itself, directly or through another form, ends every walk: content
// reports it with a warning and rewrite writes a file that passes qpdf --check.
TEST(QshostContent, FormsThatDrawThemselvesFinish) {
  for (const char* file : {"form-self.pdf", "form-cycle.pdf"}) {
    SCOPED_TRACE(file);
    // Errors are merged in so that the warning is found whichever stream carries it.
    const CommandRun content = Qshost("content '" + ContentFixture(file) + "'", true);
    ASSERT_EQ(content.status, 0) << content.out.substr(0, 2000);
    EXPECT_NE(content.out.find("is drawn inside itself"), std::string::npos) << content.out;
    const std::string out =
        (fs::temp_directory_path() / (std::string("qshost-rewrite-") + file)).string();
    const CommandRun rewrite = Qshost("rewrite '" + ContentFixture(file) + "' '" + out + "'", true);
    ASSERT_EQ(rewrite.status, 0) << rewrite.out;
    EXPECT_EQ(std::system(("qpdf --check '" + out + "' >/dev/null 2>&1").c_str()), 0);
    fs::remove(out);
  }
}

// Fonts written directly in a page's resources whose parts are indirect objects (a
// /ToUnicode, a /FontDescriptor, /DescendantFonts): the page is written with the fonts as
// they were, by a rewrite and by a redaction, and its text still reads in them. Fixture:
// make_direct_font_fixture.py.
TEST(QshostContent, DirectFontsWithIndirectPartsAreWritten) {
  using qs::test::Quote;
  using qs::test::RunCommand;
  qs::test::TempFolder temp;
  const std::string input = temp / "direct-fonts.pdf";
  fs::copy_file(ContentFixture("direct-fonts.pdf"), input);
  int status = -1;
  const std::string text = RunCommand("pdftotext " + Quote(input) + " -", status);
  // Both lines must be readable in the input first; otherwise the later comparison could pass on
  // two equally empty texts.
  ASSERT_NE(text.find("Keep this and 123-45-6789 here"), std::string::npos) << text;
  ASSERT_NE(text.find("Wide 123-45-6789 kept \u2126"), std::string::npos) << text;

  const std::string rewritten = temp / "rewritten.pdf";
  const CommandRun rewrite = Qshost("rewrite " + Quote(input) + " " + Quote(rewritten), true);
  ASSERT_EQ(rewrite.status, 0) << rewrite.out;
  EXPECT_TRUE(qs::test::PassesQpdfCheck(rewritten));
  EXPECT_EQ(RunCommand("pdftotext " + Quote(rewritten) + " -", status), text);

  const std::string redacted = temp / "redacted.pdf";
  // The two commands run in this order because redaction works on the marks the first one leaves.
  // The XDG folders point into the temporary folder, so the user's own settings play no part.
  const std::string run =
      RunCommand("XDG_DATA_HOME=" + Quote(temp / "data") +
                     " XDG_CONFIG_HOME=" + Quote(temp / "config") + " " + Quote(QS_QSHOST_PATH) +
                     " batch --command 'Mark Up Text Patterns' --command 'Redact Document'"
                     " --set PatternMatchingSettings/MarkupSSN=true --output " +
                     Quote(redacted) + " " + Quote(input),
                 status);
  ASSERT_EQ(status, 0) << run;
  EXPECT_TRUE(qs::test::PassesQpdfCheck(redacted));
  const std::string left = RunCommand("pdftotext " + Quote(redacted) + " -", status);
  EXPECT_EQ(left.find("123-45-6789"), std::string::npos) << left;
  // The number stood in the middle of each line, so the words on either side are looked up
  // separately. Without them, a page that lost all its text would pass the check above.
  for (const char* kept : {"Keep this and", "here", "Wide", "kept \u2126"})
    EXPECT_NE(left.find(kept), std::string::npos) << kept << "\n" << left;
}

TEST(QshostContent, ErrorsAreReported) {
  // A missing argument, a file that cannot be opened and a refused page range all end with status
  // 2, so the status alone does not tell them apart.
  EXPECT_EQ(Qshost("content", true).status, 2);
  EXPECT_EQ(Qshost("rewrite '" + ContentFixture("structure.pdf") + "'", true).status, 2);
  const CommandRun missing = Qshost("content /nonexistent.pdf", true);
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.out.find("/nonexistent.pdf"), std::string::npos) << missing.out;
  EXPECT_EQ(Qshost("content --pages 5-9 '" + ContentFixture("structure.pdf") + "'", true).status,
            2);
}

}  // namespace qshost_content_test
