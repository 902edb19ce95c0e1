// qsview's page box and result bar, driven with real input (xdotool) under a window manager:
// Ctrl+L (or View > Go To Page) gives the status line's page box the keys, a number or a
// page label typed there goes to that page, a page that does not exist is said and leaves the
// page shown; and the bar under the pages shows the last command's result for the document
// shown, never figures an Undo, a closed copy or a stopped redaction left behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "WindowTestKit.h"

namespace qsview_pages_test {

using namespace window_test;

// Runs a command through the shell, its output dropped; its exit status.
int Quietly(const std::string& command) {
  const int status = std::system(("{ " + command + "; } >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class QsviewPages : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    if (!HaveTools("xdotool openbox xprop"))
      GTEST_SKIP() << "xdotool, openbox or xprop is not installed";
    folder_ = FreshFolder("qsview-pages");
    fs::create_directories(folder_ / "shots");
    // Keys go where the focus is: a window manager gives it.
    manager_.emplace();
    ASSERT_TRUE(manager_->Ready());
  }
  void TearDown() override {
    if (viewer_ != nullptr) pclose(viewer_);
    manager_.reset();
    if (!HasFailure() && !folder_.empty()) fs::remove_all(folder_);
  }
  // Starts qsview on `document` running `script` (screenshots in shots/, per-user files of
  // its own) and reads its output up to where the page area is.
  void StartViewer(const std::string& document, const std::string& script) {
    const fs::path path = folder_ / "script.txt";
    std::ofstream(path, std::ios::binary) << script;
    viewer_ = popen(
        ("XDG_CONFIG_HOME=" + Quote((folder_ / "config").string()) +
         " XDG_DATA_HOME=" + Quote((folder_ / "data").string()) + " " + Quote(QS_QSVIEW_PATH) +
         " --zoom 100 --resolution 72 " + Quote(document) + " --run " + Quote(path.string()) +
         " --screenshots " + Quote((folder_ / "shots").string()) + " 2>&1")
            .c_str(),
        "r");
    ASSERT_NE(nullptr, viewer_);
    ASSERT_FALSE(AwaitLine("Page area: ").empty()) << output_;
    std::sscanf(output_.c_str() + output_.find("Page area: "), "Page area: %d %d", &pageX_,
                &pageY_);
  }
  // Reads the viewer's output up to the next line that starts with `start`; gives that line
  // without its end (empty when the viewer ended first).
  std::string AwaitLine(const std::string& start) {
    char line[4096];
    while (std::fgets(line, sizeof line, viewer_) != nullptr) {
      output_ += line;
      std::string text = line;
      if (text.rfind(start, 0) != 0) continue;
      while (!text.empty() && text.back() == '\n') text.pop_back();
      return text;
    }
    return {};
  }
  // Waits for the viewer to end; its exit status.
  int FinishViewer() {
    char line[4096];
    while (std::fgets(line, sizeof line, viewer_) != nullptr) output_ += line;
    const int status = pclose(viewer_);
    viewer_ = nullptr;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The screen's point of the toolbar button the toolbar step listed with that tooltip.
  std::string ButtonAt(const std::string& tip) const {
    const std::size_t at = output_.find("Toolbar button \"" + tip + "\": ");
    int x = 0, y = 0;
    if (at == std::string::npos ||
        std::sscanf(output_.c_str() + at + tip.size() + 19, "%d %d", &x, &y) != 2)
      return {};
    return std::to_string(x) + " " + std::to_string(y);
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

  fs::path folder_;
  std::optional<WindowManager> manager_;
  FILE* viewer_ = nullptr;
  std::string output_;
  int pageX_ = 0, pageY_ = 0;
};

// A 240-page book labelled i-xii, 1-218, A-1 to A-10 (tests/data/make_labelled.py): what is
// typed is a label first (the page printed "100" is the file's page 112), then a page number
// of the file; a page that does not exist is said in the status line and the box shows the
// page shown again, still with the keys. Escape gives the keys back to the page (Page Down
// moves it), and View > Go To Page gives them to the box as Ctrl+L does.
TEST_F(QsviewPages, ThePageBoxGoesToTheNumberOrLabelTyped) {
  const auto go = [](const std::string& typed) {
    return "xdotool key ctrl+l && xdotool type --delay 60 " + typed + " && xdotool key Return";
  };
  const struct {
    std::string keys;    // real input
    const char* status;  // what the status line then shows
    const char* box;     // what the page box then shows, and where the keys go
  } steps[] = {
      {go("100"), "Page 112 of 240", "100\tpage"},
      {go("iii"), "Page 3 of 240", "iii\tpage"},
      {go("A-3"), "Page 233 of 240", "A-3\tpage"},
      {go("XII"), "Page 12 of 240", "xii\tpage"},   // a label in another case
      {go("230"), "Page 230 of 240", "218\tpage"},  // no label is 230: the file's page
      {go("500"), "There is no page \u201c500\u201d: the pages are 1 to 240, labelled i to A-10",
       "218\tfocus"},
      {"true", "Page 230 of 240", "218\tfocus"},  // the page shown stayed
      {"xdotool key Escape && sleep 0.2 && xdotool key Next", "Page 231 of 240", "A-1\tpage"},
      {"xdotool key alt+v && sleep 0.5 && xdotool key g && sleep 0.3 && xdotool type --delay 60 "
       "A-10 && xdotool key Return",
       "Page 240 of 240", "A-10\tpage"},
  };
  std::string script = "pagebox\n";
  for (const auto& step : steps)
    script += "await status \"" + std::string(step.status) + "\"\npagebox\n";
  StartViewer(QS_QSVIEW_TEST_DATA "/labelled.pdf", script);
  EXPECT_EQ("Page box: i\tpage", AwaitLine("Page box: ")) << output_;
  // A click on the page's blank margin gives the window the keys.
  ASSERT_EQ(0, Quietly("xdotool mousemove " + std::to_string(pageX_ + 20) + " " +
                       std::to_string(pageY_ + 20) + " click 1 && sleep 0.3"));
  for (const auto& step : steps) {
    ASSERT_EQ(0, Quietly(step.keys)) << step.keys;
    const std::string box = AwaitLine("Page box: ");
    EXPECT_EQ("Page box: " + std::string(step.box), box) << step.keys << "\n" << output_;
    if (box.empty()) break;
  }
  EXPECT_EQ(0, FinishViewer()) << output_;
}

// Undo and a document closed: a mark-up started with a real click shows its result; Ctrl+Z
// takes it away with the marks; the redaction's copy shows its own figures, and once closed
// the document under it shows none of them.
TEST_F(QsviewPages, TheResultBarShowsTheResultOfTheDocumentShown) {
  // The mark-up's and the redaction's options dialogs, then No to saving the copy.
  StartViewer(QS_SAMPLE_PDF,
              "answer OK\nanswer OK\nanswer No\ntoolbar\n"
              "await status Undone\nawait status Redone\nawait click\n");
  ASSERT_FALSE(AwaitLine("Toolbar: menu").empty()) << output_;
  ASSERT_FALSE(AwaitLine("Toolbar button \"Preferences\"").empty()) << output_;
  const std::string markUp = ButtonAt("Mark Up All Text");
  const std::string redact = ButtonAt("Redact Marked Content");
  ASSERT_FALSE(markUp.empty() || redact.empty()) << output_;
  const auto click = [&](const std::string& at) {
    ASSERT_EQ(0, Quietly("xdotool mousemove " + at + " click 1"));
  };
  // The bar shows the first line of the note each command gave (printed whole as an alert).
  click(markUp);
  EXPECT_EQ("Result bar: Processing time", AwaitLine("Result bar: ").substr(0, 27)) << output_;
  EXPECT_NE(std::string::npos, output_.find("Total number of annotations added")) << output_;
  ASSERT_EQ(0, Quietly("sleep 0.3 && xdotool key ctrl+z"));
  EXPECT_EQ("Result bar: (none)", AwaitLine("Result bar: ")) << output_;
  ASSERT_EQ(0, Quietly("sleep 0.5 && xdotool key ctrl+shift+z && sleep 0.5"));
  click(redact);
  EXPECT_EQ("Result bar: Processing time", AwaitLine("Result bar: ").substr(0, 27)) << output_;
  EXPECT_NE(std::string::npos, output_.find("Number of characters redacted")) << output_;
  ASSERT_EQ(0, Quietly("sleep 0.3 && xdotool key ctrl+w"));
  EXPECT_EQ("Result bar: (none)", AwaitLine("Result bar: ")) << output_;
  // A click in the page ends the script.
  ASSERT_EQ(0, Quietly("sleep 0.3 && xdotool mousemove " + std::to_string(pageX_ + 20) + " " +
                       std::to_string(pageY_ + 20) + " click 1"));
  EXPECT_EQ(0, FinishViewer()) << output_;
}

// A redaction stopped with a real click on Cancel: the bar says it was stopped and that
// nothing changed, never the mark-up's figures shown before it (nor any of its own).
TEST_F(QsviewPages, TheResultBarOfAStoppedRedactionSaysSo) {
  const fs::path document = Path("long.pdf");
  WriteLongDocument(document, 1000);
  StartViewer(document.string(), "answer OK\nanswer OK\ntoolbar\nawait status \"was stopped\"\n");
  ASSERT_FALSE(AwaitLine("Toolbar button \"Preferences\"").empty()) << output_;
  const std::string markUp = ButtonAt("Mark Up All Text");
  const std::string redact = ButtonAt("Redact Marked Content");
  ASSERT_FALSE(markUp.empty() || redact.empty()) << output_;
  ASSERT_EQ(0, Quietly("xdotool mousemove " + markUp + " click 1"));
  EXPECT_EQ("Result bar: Processing time", AwaitLine("Result bar: ").substr(0, 27)) << output_;
  ASSERT_EQ(0, Quietly("sleep 0.3 && xdotool mousemove " + redact + " click 1"));
  std::string progress;
  while (progress.find("Redacting") == std::string::npos) {
    progress = AwaitLine("Progress: Cancel at ");
    if (progress.empty()) break;
  }
  int x = 0, y = 0;
  ASSERT_EQ(2, std::sscanf(progress.c_str(), "Progress: Cancel at %d %d", &x, &y)) << output_;
  ASSERT_EQ(
      0, Quietly("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"));
  const std::string stopped =
      "Result bar: Redact Marked Content... was stopped: nothing was changed";
  EXPECT_EQ(stopped, AwaitLine("Result bar: ")) << output_;
  // The stopped step fails the script's run, as a stopped command does; the bar changed no more.
  EXPECT_EQ(1, FinishViewer()) << output_;
  EXPECT_EQ(std::string::npos, output_.find("Result bar: ", output_.find(stopped) + 1)) << output_;
}

}  // namespace qsview_pages_test
