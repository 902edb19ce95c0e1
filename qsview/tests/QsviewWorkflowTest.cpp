// The "Review and Redact" workflow done as a person does it, with real keys and pointer
// (xdotool) under a window manager: the wizard is a modeless window beside the document
// window, so the document it asks to review takes the wheel, the keys, the area tool and the
// hand while it waits, and its main button redacts the marks present when it is pressed. The
// window follows the documents the workflow opens and closes; the documents the person has
// open are none of the workflow's business (never closed, never asked about); a document
// skipped without a change reaches the skip folder byte for byte.
//
// qsview runs a script whose `await` steps wait for the person (each prints "Awaiting: ..."
// as it begins); the test reads its output a line at a time and sends the input once asked.
// The documents are copies of the sample (resources/sample/make_sample.py, reportlab).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "WindowTestKit.h"

namespace qsview_workflow_test {

using namespace window_test;

constexpr const char* kWizard = "\"Review and Redact\" Workflow";
constexpr const char* kPalette = "Redacting Tool - Exemption Codes";
// The page's background colour where no page is drawn (the viewer's blank pixel).
constexpr long kBlank = 0x808080;

// qsview's output, read a line at a time.
class Lines {
 public:
  explicit Lines(FILE* pipe) : pipe_(pipe) {}
  // Reads on until a line that starts with `start`; false at the end of the output.
  bool Until(const std::string& start, std::string* line = nullptr) {
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe_) != nullptr) {
      all_ += buffer;
      const std::string text = buffer;
      if (text.rfind("Marks panel: ", 0) == 0) marks_.push_back(text.substr(13));
      if (text.rfind(start, 0) == 0) {
        if (line != nullptr) *line = text;
        return true;
      }
    }
    return false;
  }
  // "PREFIX X Y" read up to: its two numbers.
  bool Point(const std::string& prefix, int& x, int& y) {
    std::string line;
    return Until(prefix, &line) && std::sscanf(line.c_str() + prefix.size(), "%d %d", &x, &y) == 2;
  }
  // The rows of the Marks panel printed since the last call.
  std::vector<std::string> TakeMarks() { return std::exchange(marks_, {}); }
  const std::string& All() const { return all_; }

 private:
  FILE* pipe_;
  std::string all_;
  std::vector<std::string> marks_;
};

class QsviewWorkflow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    if (!HaveTools("xdotool openbox xprop scrot pdftotext qpdf"))
      GTEST_SKIP() << "xdotool, openbox, xprop, scrot, pdftotext or qpdf is not installed";
    for (const char* sub :
         {"in", "out", "skip", "shots", "config/qsplatform", "data/Korvane/Quillshade"})
      fs::create_directories(folder_.Folder() / sub);
    // The user's dictionary of the sample's names, for the mark-up on opening.
    fs::copy_file(std::string(QS_SOURCE_DIR) + "/resources/sample/sample-dictionary.cfs",
                  folder_.Path("data/Korvane/Quillshade/QuillshadeDictLocal.cfs"));
    manager_ = std::make_unique<WindowManager>();
    ASSERT_TRUE(manager_->Ready());
  }
  void TearDown() override {
    if (viewer_ != nullptr) {
      if (lines_ != nullptr) lines_->Until("\x01");
      pclose(viewer_);
    }
    manager_.reset();
  }
  // The workflow's folders and options as the setup dialog keeps them in the profile.
  void WriteSettings(bool markup, bool selectTool) const {
    std::ofstream(folder_.Path("config/qsplatform/registry.txt"))
        << "qsplatform registry 1\n\n[Software\\Korvane\\Quillshade\\RedactingWorkflow]\n"
        << "\"InputFolder\"=\"" << folder_.Path("in") << "\"\n"
        << "\"OutputFolder\"=\"" << folder_.Path("out") << "\"\n"
        << "\"SkipFolder\"=\"" << folder_.Path("skip") << "\"\n"
        << "\"PerformMarkup\"=dword:0000000" << (markup ? 1 : 0) << "\n"
        << "\"Dictionary\"=\"" << (markup ? "Sample names" : "") << "\"\n"
        << "\"AutoSetTool\"=dword:0000000" << (selectTool ? 1 : 0) << "\n";
  }
  // Starts qsview at 72 dots an inch and 100 % (a pixel of the page is a point), running
  // the script over `document` (none when empty).
  void Start(const std::string& script, const std::string& document = {}) {
    // The settings live in the test's folder (named by absolute paths: a relative one is
    // ignored, and the user's own would be used).
    const std::string command =
        "cd " + Quote(folder_.Path("")) + " && XDG_CONFIG_HOME=" + Quote(folder_.Path("config")) +
        " XDG_DATA_HOME=" + Quote(folder_.Path("data")) + " timeout -s KILL 400 " +
        QsviewCommand("--size 1000x900 " + (document.empty() ? "" : Quote(document) + " ") +
                      "--run " + Quote(folder_.Write("run.txt", script)) + " --screenshots shots") +
        " 2>&1";
    viewer_ = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, viewer_);
    lines_ = std::make_unique<Lines>(viewer_);
  }
  // Waits for qsview to end; true when it ended well.
  bool Finish() {
    lines_->Until("\x01");
    const int status = pclose(viewer_);
    viewer_ = nullptr;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  static void Click(int x, int y) {
    Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  }
  // The colour of the screen at (x, y), from a picture taken now.
  long ScreenPixel(int x, int y) const {
    const std::string shot = folder_.Path("screen.png");
    return Shell("scrot -o " + Quote(shot)).status == 0 ? PixelOf(shot, x, y) : -1;
  }
  static std::string MainTitle() {
    std::string name =
        Shell(
            "xdotool search --onlyvisible --name ' - Quillshade$|^[*]?Quillshade$' | head -1 | "
            "xargs -r xdotool getwindowname")
            .output;
    while (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
  }
  std::string Text(const std::string& pdf) const {
    return Shell("pdftotext " + Quote(folder_.Path(pdf)) + " -").output;
  }

  TestFolder folder_{"qsview-workflow"};
  std::unique_ptr<WindowManager> manager_;
  FILE* viewer_ = nullptr;
  std::unique_ptr<Lines> lines_;
};

bool Holds(const std::vector<std::string>& rows, const std::string& text) {
  return std::any_of(rows.begin(), rows.end(),
                     [&](const std::string& row) { return row.find(text) != std::string::npos; });
}

// With the mark-up on opening and the area tool chosen on opening: the wizard and the tool's
// palette open beside the page without covering each other; the person turns the wheel over
// the page, boxes the street address with the area tool, closes the palette, picks
// the pass's mark over one name with the hand and deletes it, then presses "Perform Redacting"
// and "Done". The output holds neither the boxed address nor the name the pass marked, and
// keeps the name whose mark was deleted; the window then shows no document: its title says
// so and its page is gone.
TEST_F(QsviewWorkflow, TheMarksReviewedByHandAreWhatIsRedacted) {
  fs::copy_file(QS_SAMPLE_PDF, folder_.Path("in/claim.pdf"));
  WriteSettings(true, true);
  const std::string wizard = "\"\\\"Review and Redact\\\" Workflow\" ";
  Start("item ShowHideAnnotManager\nitem KRVN:QuillshadeWorkflow\nlocate " + wizard +
        "3116\nawait document claim.pdf\nlocate page\nmarks\nawait change\nlocate \"" + kPalette +
        "\" 3140\nawait click\nawait click\nawait change\nmarks\n" +
        "await document none\nlocate page\nawait click\n");
  int mainX = 0, mainY = 0;
  ASSERT_TRUE(lines_->Point("Control 3116: ", mainX, mainY)) << lines_->All();
  ASSERT_TRUE(lines_->Until("Awaiting: document claim.pdf")) << lines_->All();
  Click(mainX, mainY);  // "Start Workflow >>"
  int pageX = 0, pageY = 0;
  ASSERT_TRUE(lines_->Point("Page area: ", pageX, pageY)) << lines_->All();
  ASSERT_TRUE(lines_->Until("Awaiting: change")) << lines_->All();
  const std::vector<std::string> marked = lines_->TakeMarks();
  EXPECT_TRUE(Holds(marked, "Jordan Whitcombe")) << lines_->All();
  EXPECT_TRUE(Holds(marked, "Amelia Hartsfield")) << lines_->All();

  // Both windows beside the page, on the screen, neither over the other.
  Place box, palette;
  ASSERT_TRUE(WaitForWindow(kPalette));
  ASSERT_TRUE(WindowPlace(kWizard, box));
  ASSERT_TRUE(WindowPlace(kPalette, palette));
  EXPECT_FALSE(box.x < palette.x + palette.width && palette.x < box.x + box.width &&
               box.y < palette.y + palette.height && palette.y < box.y + box.height)
      << "wizard " << box.x << "," << box.y << " " << box.width << "x" << box.height << ", palette "
      << palette.x << "," << palette.y << " " << palette.width << "x" << palette.height;
  for (const Place& p : {box, palette}) {
    EXPECT_GE(p.x, 0);
    EXPECT_GE(p.y, 0);
    EXPECT_LE(p.x + p.width, 1280);
    EXPECT_LE(p.y + p.height, 1024);
  }

  // The wheel takes the page down to page 2 (the status line changes), and back up.
  const std::string over = std::to_string(pageX + 150) + " " + std::to_string(pageY + 400);
  Xdo("mousemove " + over + " click --repeat 10 5");
  int closeX = 0, closeY = 0;
  ASSERT_TRUE(lines_->Point("Control 3140: ", closeX, closeY)) << lines_->All();
  ASSERT_TRUE(lines_->Until("Awaiting: click")) << lines_->All();
  Xdo("mousemove " + over + " click --repeat 10 4");
  // The area tool boxes the street address (page 1 at 118,184 to 229,194).
  const auto at = [&](int x, int y) {
    return std::to_string(pageX + x) + " " + std::to_string(pageY + y);
  };
  Xdo("mousemove " + at(115, 181) + " mousedown 1 sleep 0.1 mousemove " + at(170, 190) +
      " sleep 0.1 mousemove " + at(232, 198) + " sleep 0.1 mouseup 1");
  ASSERT_TRUE(lines_->Until("Awaiting: click")) << lines_->All();
  // The palette's Close gives the hand back; the hand picks the mark over "Amelia Hartsfield"
  // (72,262 to 155,272), and Delete takes it off.
  Click(closeX, closeY);
  ASSERT_TRUE(WaitUntilGone(kPalette, 20));
  Click(pageX + 110, pageY + 267);
  ASSERT_TRUE(lines_->Until("Awaiting: change")) << lines_->All();
  Xdo("key Delete");
  ASSERT_TRUE(lines_->Until("Awaiting: document none")) << lines_->All();
  const std::vector<std::string> reviewed = lines_->TakeMarks();
  EXPECT_TRUE(Holds(reviewed, "Jordan Whitcombe")) << lines_->All();
  EXPECT_FALSE(Holds(reviewed, "Amelia Hartsfield")) << lines_->All();
  EXPECT_TRUE(Holds(reviewed, "1420 Larkspur Avenue")) << lines_->All();
  EXPECT_EQ(marked.size(), reviewed.size()) << lines_->All();

  // "Perform Redacting >>"; once the page shows the box filled where it was white paper
  // below the address, "Done >>".
  Click(mainX, mainY);
  EXPECT_TRUE(WaitUntil(
      [&] {
        const long pixel = ScreenPixel(pageX + 120, pageY + 196);
        return pixel >= 0 && pixel != 0xffffff;
      },
      120))
      << "the page never showed the redaction";
  Click(mainX, mainY);
  ASSERT_TRUE(lines_->Until("Page area: ")) << lines_->All();
  ASSERT_TRUE(lines_->Until("Awaiting: click")) << lines_->All();
  // No document is shown: the title says none, and where the page was nothing is drawn.
  EXPECT_EQ(MainTitle(), "Quillshade");
  EXPECT_TRUE(WaitUntil([&] { return ScreenPixel(pageX + 300, pageY + 150) == kBlank; }, 20))
      << "the closed page stays drawn";
  EXPECT_TRUE(WindowShown(kWizard));
  Click(pageX + 300, pageY + 150);
  ASSERT_TRUE(Finish()) << lines_->All();
  EXPECT_EQ(std::string::npos, lines_->All().find("Question: ")) << lines_->All();

  const std::string output = folder_.Path("out/claim.pdf");
  ASSERT_TRUE(fs::exists(output)) << lines_->All();
  EXPECT_EQ(0, Shell("qpdf --check " + Quote(output)).status);
  const std::string text = Text("out/claim.pdf");
  EXPECT_EQ(std::string::npos, text.find("1420 Larkspur")) << text;
  EXPECT_EQ(std::string::npos, text.find("Jordan Whitcombe")) << text;
  EXPECT_NE(std::string::npos, text.find("Amelia Hartsfield")) << text;
  EXPECT_FALSE(fs::exists(folder_.Path("in/claim.pdf")));
  EXPECT_FALSE(fs::exists(folder_.Path("in/claim.lck")));
}

// The person's own document, marked and not saved, is open when the workflow starts: the
// workflow opens its documents beside it and never closes it nor asks about it. "Skip This
// File" on a document with no change moves it into the skip folder byte for byte, and the
// window shows the person's document again as it was left: its title, its marks in the panel,
// its zoom in the status line and on the page. "Next Document" goes on past it.
TEST_F(QsviewWorkflow, TheWorkflowGoesPastThePersonsDocumentAndSkipsAnUntouchedOneAsItIs) {
  fs::copy_file(QS_SAMPLE_PDF, folder_.Path("in/a.pdf"));
  fs::copy_file(QS_SAMPLE_PDF, folder_.Path("in/b.pdf"));
  fs::copy_file(QS_SAMPLE_PDF, folder_.Path("mine.pdf"));
  const std::string original = ReadFile(QS_SAMPLE_PDF);
  WriteSettings(false, false);
  const std::string wizard = "\"\\\"Review and Redact\\\" Workflow\" ";
  Start(
      "answer OK\nitem KRVN:QuillshadeMarkupAllText\nzoom 75\nitem ShowHideAnnotManager\n"
      "marks\nitem KRVN:QuillshadeWorkflow\nlocate " +
          wizard + "3116\nlocate " + wizard +
          "3124\nchoosers on\nawait document a.pdf\nawait document mine.pdf\nmarks\n"
          "locate page\nawait status 75%\nawait document b.pdf\nawait document mine.pdf\n",
      folder_.Path("mine.pdf"));
  int mainX = 0, mainY = 0, skipX = 0, skipY = 0;
  ASSERT_TRUE(lines_->Point("Control 3116: ", mainX, mainY)) << lines_->All();
  ASSERT_TRUE(lines_->Point("Control 3124: ", skipX, skipY)) << lines_->All();
  const std::vector<std::string> mine = lines_->TakeMarks();
  ASSERT_FALSE(mine.empty()) << lines_->All();
  ASSERT_TRUE(lines_->Until("Awaiting: document a.pdf")) << lines_->All();
  Click(mainX, mainY);  // "Start Workflow >>": no question, a.pdf shown
  ASSERT_TRUE(lines_->Until("Awaiting: document mine.pdf")) << lines_->All();
  Click(skipX, skipY);  // "Skip This File"
  int pageX = 0, pageY = 0;
  ASSERT_TRUE(lines_->Point("Page area: ", pageX, pageY)) << lines_->All();
  ASSERT_TRUE(lines_->Until("Awaiting: status 75%")) << lines_->All();
  EXPECT_EQ(lines_->TakeMarks(), mine);
  EXPECT_EQ(MainTitle(), "*mine.pdf - Quillshade");
  // Drawn at 75 %: the 612-point page ends 459 pixels from its corner.
  EXPECT_TRUE(WaitUntil(
      [&] {
        return ScreenPixel(pageX + 449, pageY + 20) == 0xffffff &&
               ScreenPixel(pageX + 470, pageY + 20) == kBlank;
      },
      20))
      << "the page is not drawn at the zoom the status line gives";
  ASSERT_TRUE(lines_->Until("Awaiting: document b.pdf")) << lines_->All();
  Click(mainX, mainY);  // "Next Document >>": b.pdf, past the person's document
  ASSERT_TRUE(lines_->Until("Awaiting: document mine.pdf")) << lines_->All();
  Click(skipX, skipY);
  ASSERT_TRUE(Finish()) << lines_->All();
  EXPECT_EQ(std::string::npos, lines_->All().find("Question: ")) << lines_->All();
  EXPECT_EQ(std::string::npos, lines_->All().find("Message box: ")) << lines_->All();
  for (const char* name : {"skip/a.pdf", "skip/b.pdf"})
    EXPECT_TRUE(ReadFile(folder_.Path(name)) == original) << name << " was written anew";
  EXPECT_TRUE(ReadFile(folder_.Path("mine.pdf")) == original);
  EXPECT_TRUE(fs::is_empty(folder_.Path("out")));
}

}  // namespace qsview_workflow_test
