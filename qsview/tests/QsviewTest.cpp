// qsview on a screen: scripts of user actions (menus, toolbar buttons, clicks and drags in
// the page) and real pointer input (xdotool) draw redaction areas that a save keeps; what
// the window showed is checked in its screenshots. The program runs under a private X server
// (scripts/with-display.sh); without a display the tests that need one skip.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WindowTestKit.h"

namespace qsview_test {

using namespace window_test;

bool PageOrigin(const std::string& output, int& x, int& y, int& shotX, int& shotY);

class Qsview : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = FreshFolder("qsview");
    // Every qsview the test starts keeps its settings (the palette's place among them) in
    // the test's folder, never in the settings of whoever runs the tests.
    ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
  }
  void TearDown() override {
    if (viewer_ != nullptr) pclose(viewer_);
    manager_.reset();
    if (!HasFailure()) fs::remove_all(folder_);
  }
  // A window manager for real input (focus, placing the palette), stopped with the test.
  void StartWindowManager() {
    manager_.emplace();
    ASSERT_TRUE(manager_->Ready());
  }
  // Starts qsview on the sample (or `document`) running `script` (saving to out.pdf,
  // screenshots in shots/, per-user files of its own) while the test sends real input; reads
  // its output until it tells where the page area is (pageX_, pageY_ on the screen; shotX_,
  // shotY_ in screenshots).
  void StartViewer(const std::string& script, const std::string& document = QS_SAMPLE_PDF) {
    viewer_ =
        popen(("XDG_DATA_HOME=" + Quote(Path("data")) +
               " XDG_CONFIG_HOME=" + Quote(Path("config")) + " " +
               QsviewCommand(Quote(document) + " --run " + Quote(script) + " --save " +
                             Quote(Path("out.pdf")) + " --screenshots " + Quote(Path("shots"))) +
               " 2>&1")
                  .c_str(),
              "r");
    ASSERT_NE(nullptr, viewer_);
    char line[1024];
    while (std::fgets(line, sizeof line, viewer_) != nullptr) {
      viewerOutput_ += line;
      if (PageOrigin(viewerOutput_, pageX_, pageY_, shotX_, shotY_)) break;
    }
  }
  // Reads the viewer's output up to a line holding `text` (a step the script has reached):
  // input sent before then would go to the tool the script has not left yet. False when the
  // viewer ended first.
  bool AwaitViewerLine(const std::string& text) {
    char line[1024];
    while (std::fgets(line, sizeof line, viewer_) != nullptr) {
      viewerOutput_ += line;
      if (std::string(line).find(text) != std::string::npos) return true;
    }
    return false;
  }
  // Waits for the viewer started to end, its output read; true when it ended well.
  bool FinishViewer() {
    char line[1024];
    while (std::fgets(line, sizeof line, viewer_) != nullptr) viewerOutput_ += line;
    const int status = pclose(viewer_);
    viewer_ = nullptr;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  // A shell command that waits (30 s at most) until the script has written `count` pictures:
  // each real action waits for the step before it to end (its picture), so that no press
  // lands before the step that counts it. Two presses a busy machine delivers together would
  // otherwise both go to one step, and the next would wait for a press that never comes.
  std::string WaitForShots(int count) const {
    return "for i in $(seq 300); do [ $(ls " + Quote(Path("shots")) + " 2>/dev/null | wc -l) -ge " +
           std::to_string(count) + " ] && break; sleep 0.1; done";
  }
  // "X Y": the screen's point (u, v) pixels from the page area's top-left corner.
  std::string At(int u, int v) const {
    return std::to_string(pageX_ + u) + " " + std::to_string(pageY_ + v);
  }
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

  fs::path folder_;
  std::optional<WindowManager> manager_;
  FILE* viewer_ = nullptr;
  std::string viewerOutput_;
  int pageX_ = 0, pageY_ = 0, shotX_ = 0, shotY_ = 0;
};

// A shell command that moves the area tool's palette out of the page's way and waits until
// it has moved (the palette may not be there: the command goes on all the same).
const std::string kPaletteAside =
    "(W=$(timeout 5 xdotool search --sync --name 'Redacting Tool - Exemption Codes' | head -1) "
    "&& timeout 5 xdotool windowmove --sync \"$W\" 850 650; true)";

// "Page area: X Y (in screenshots: x y)" of qsview's output.
bool PageOrigin(const std::string& output, int& x, int& y, int& shotX, int& shotY) {
  const auto at = output.find("Page area: ");
  return at != std::string::npos &&
         std::sscanf(output.c_str() + at, "Page area: %d %d (in screenshots: %d %d)", &x, &y,
                     &shotX, &shotY) == 4;
}

TEST_F(Qsview, AScriptDrawsAreasThroughTheMenusTheToolbarAndThePointer) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  const std::string script = Write("draw.txt",
                                   "# open the plug-in's menu, pick its tool, click and drag\n"
                                   "menu Extensions\n"
                                   "menu Redacting\n"
                                   "button \"Draw Redacting Areas\"\n"
                                   "click 100 100\n"
                                   "drag 200 450 400 530\n"
                                   "save\n");
  const std::string out = Path("out.pdf");
  // Per-user files of its own: the tool's palette opens where it always first opens.
  const Outcome run = Shell(
      "XDG_CONFIG_HOME=" + Quote(Path("config")) + " XDG_DATA_HOME=" + Quote(Path("data")) + " " +
      QsviewCommand(Quote(QS_SAMPLE_PDF) + " --run " + Quote(script) + " --save " + Quote(out) +
                    " --screenshots " + Quote(Path("shots"))));
  ASSERT_EQ(0, run.status) << run.output;
  int x = 0, y = 0, shotX = 0, shotY = 0;
  ASSERT_TRUE(PageOrigin(run.output, x, y, shotX, shotY)) << run.output;

  // The click's 100 x 32 box with its top-left corner at the click, and the drag's box.
  const Outcome info = Shell(Quote(QS_QSHOST_PATH) + " info " + Quote(out));
  ASSERT_EQ(0, info.status) << info.output;
  EXPECT_NE(std::string::npos, info.output.find("Annotations 2\n")) << info.output;
  EXPECT_NE(std::string::npos, info.output.find("Annotation 1: Square [100 660 200 692] 100 x 32"))
      << info.output;
  EXPECT_NE(std::string::npos, info.output.find("Annotation 2: Square [200 262 400 342] 200 x 80"))
      << info.output;
  EXPECT_EQ(0, Shell("qpdf --check " + Quote(out)).status);

  // One screenshot a step, the first of the document as opened.
  const std::vector<std::string> shots = {"00-open.png",   "01-menu.png",  "02-menu.png",
                                          "03-button.png", "04-click.png", "05-drag.png",
                                          "06-save.png"};
  for (const std::string& name : shots) EXPECT_TRUE(fs::exists(folder_ / "shots" / name)) << name;
  // The page is shown, and the drag's box appears on it: its bottom edge (530 pixels down,
  // page x 200 to 400; below the palette, which opens at the screen's (200, 200)) was white
  // before the drag and is drawn after it.
  const Png before((folder_ / "shots" / "04-click.png").string());
  const Png after((folder_ / "shots" / "05-drag.png").string());
  ASSERT_TRUE(before.Ok() && after.Ok());
  int changed = 0;
  for (int u = 220; u < 380; ++u) {
    for (int v = 528; v <= 531; ++v) {
      if (before.At(shotX + u, shotY + v) == 0xffffff && after.At(shotX + u, shotY + v) != 0xffffff)
        ++changed;
    }
  }
  EXPECT_GE(changed, 50) << "the drag's box is not drawn on the page";
}

TEST_F(Qsview, OnAnOlderHostThePlugInButtonsOpenFromAFlyout) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  const std::string script = Write("flyout.txt",
                                   "button \"Redact Marked Content...\"\n"
                                   "button \"Draw Redacting Areas\"\n"
                                   "click 50 50\n");
  const std::string out = Path("out.pdf");
  const Outcome run = Shell(QsviewCommand("--host-version 8 " + Quote(QS_SAMPLE_PDF) + " --run " +
                                          Quote(script) + " --save " + Quote(out)));
  ASSERT_EQ(0, run.status) << run.output;
  const Outcome info = Shell(Quote(QS_QSHOST_PATH) + " info " + Quote(out));
  EXPECT_NE(std::string::npos, info.output.find("Annotation 1: Square [50 710 150 742] 100 x 32"))
      << info.output;
}

// A dialog a menu command opens is answered as the script says, on the screen; one the
// script does not answer is cancelled and the run fails.
TEST_F(Qsview, AScriptAnswersTheDialogsItOpens) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  const struct {
    const char* script;
    int status;
    const char* says;
  } cases[] = {
      {"answer OK\nitem \"Quillshade Plug-in\"\n", 0, "Saved: "},
      {"item \"Quillshade Plug-in\"\n", 1, "a dialog opened that the script does not answer"},
  };
  for (const auto& c : cases) {
    fs::remove_all(folder_ / "shots");
    const std::string script = Write("about.txt", c.script);
    const Outcome run =
        Shell(QsviewCommand(Quote(QS_SAMPLE_PDF) + " --run " + Quote(script) + " --save " +
                            Quote(Path("out.pdf")) + " --screenshots " + Quote(Path("shots"))));
    EXPECT_EQ(c.status, run.status) << c.script << run.output;
    EXPECT_NE(std::string::npos, run.output.find(c.says)) << c.script << run.output;
    // The dialog was on the screen when the script answered it.
    const fs::path dialog = folder_ / "shots" / (c.status == 0 ? "02-dialog.png" : "01-dialog.png");
    EXPECT_TRUE(fs::exists(dialog)) << c.script;
  }
}

// Real X input: the pointer pressed, moved and released over the page by xdotool.
TEST_F(Qsview, TheRealPointerDrawsAnArea) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  if (Shell("command -v xdotool").status != 0) GTEST_SKIP() << "xdotool is not installed";
  const std::string script = Write("real.txt",
                                   "button \"Draw Redacting Areas\"\n"
                                   "await click\n");
  const std::string out = Path("out.pdf");
  const std::string log = Path("qsview.log");
  FILE* viewer = popen(
      (QsviewCommand(Quote(QS_SAMPLE_PDF) + " --run " + Quote(script) + " --save " + Quote(out)) +
       " 2>&1")
          .c_str(),
      "r");
  ASSERT_NE(nullptr, viewer);
  std::string output;
  char line[1024];
  int x = 0, y = 0, shotX = 0, shotY = 0;
  while (std::fgets(line, sizeof line, viewer) != nullptr) {
    output += line;
    if (PageOrigin(output, x, y, shotX, shotY)) break;
  }
  // The tool's code palette opens over the top-left of the screen (nothing places windows
  // here): the user moves it out of the way first.
  const Outcome aside =
      Shell("xdotool search --sync --name 'Redacting Tool - Exemption Codes' windowmove 850 650");
  ASSERT_EQ(0, aside.status) << aside.output;
  const Outcome input =
      Shell("xdotool mousemove " + std::to_string(x + 150) + " " + std::to_string(y + 120) +
            " && sleep 0.2 && xdotool mousedown 1 && sleep 0.1 && xdotool mousemove " +
            std::to_string(x + 200) + " " + std::to_string(y + 160) +
            " && sleep 0.1 && xdotool mousemove " + std::to_string(x + 250) + " " +
            std::to_string(y + 200) + " && sleep 0.1 && xdotool mouseup 1");
  while (std::fgets(line, sizeof line, viewer) != nullptr) output += line;
  const int status = pclose(viewer);
  ASSERT_EQ(0, input.status) << input.output;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  const Outcome info = Shell(Quote(QS_QSHOST_PATH) + " info " + Quote(out));
  EXPECT_NE(std::string::npos, info.output.find("Annotation 1: Square [150 592 250 672] 100 x 80"))
      << info.output;
}

// Bad input is refused before any window opens, and nothing is written.
// The area tool opens its code palette; the code picked there is the contents of the box drawn
// next.
TEST_F(Qsview, TheCodePickedInThePaletteIsOnTheMarkDrawn) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  const std::string script = Write("palette.txt",
                                   "button \"Draw Redacting Areas\"\n"
                                   "choose \"Redacting Tool - Exemption Codes\" 3058 \"(b)(6)\"\n"
                                   "drag 200 300 400 380\n"
                                   "save\n");
  // Per-user files of its own: the codes are those shipped with the plug-in.
  const std::string user =
      "XDG_DATA_HOME=" + Quote(Path("data")) + " XDG_CONFIG_HOME=" + Quote(Path("config")) + " ";
  const std::string out = Path("out.pdf");
  const Outcome run = Shell(user + QsviewCommand(Quote(QS_SAMPLE_PDF) + " --run " + Quote(script) +
                                                 " --save " + Quote(out)));
  ASSERT_EQ(0, run.status) << run.output;
  const Outcome objects = Shell("qpdf --json --json-key=qpdf " + Quote(out));
  ASSERT_EQ(0, objects.status) << objects.output;
  EXPECT_NE(std::string::npos, objects.output.find("\"/Contents\": \"u:(b)(6)")) << objects.output;
  // A code the palette does not list is refused, and the run fails.
  const std::string wrong = Write("wrong.txt",
                                  "button \"Draw Redacting Areas\"\n"
                                  "choose \"Redacting Tool - Exemption Codes\" 3058 \"(z)(9)\"\n");
  const Outcome refused =
      Shell(user + QsviewCommand(Quote(QS_SAMPLE_PDF) + " --run " + Quote(wrong) + " --save " +
                                 Quote(Path("wrong.pdf"))));
  EXPECT_EQ(1, refused.status) << refused.output;
  EXPECT_NE(std::string::npos, refused.output.find("has no item \"(z)(9)\"")) << refused.output;
}

// The "Review and Redact" workflow on the screen, from a start without a document: the setup
// answered with three folders, then two documents (one in a sub-folder) each marked with the
// tool, redacted and moved to the output folder. One PNG a step.
TEST_F(Qsview, AScriptTakesTheWorkflowThroughTwoDocuments) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  for (const char* name : {"in/sub", "out", "skip", "config"}) fs::create_directories(Path(name));
  fs::copy_file(QS_SAMPLE_PDF, Path("in/first.pdf"));
  fs::copy_file(QS_SAMPLE_PDF, Path("in/sub/second.pdf"));
  const std::string wizard = "\"\\\"Review and Redact\\\" Workflow\" ";
  // "Amelia Hartsfield" on the first page.
  const std::string area = "drag 68 258 158 276\n";
  std::string text =
      "item KRVN:QuillshadeWorkflow\n"
      "folder " +
      Path("in") + "\nfolder " + Path("out") + "\nfolder " + Path("skip") +
      "\nanswer 3120 3122 3128 OK\n" + "press " + wizard + "3118\n";
  for (int document = 0; document < 2; ++document)
    text += "press " + wizard + "3116\n" + area + "press " + wizard + "3116\npress " + wizard +
            "3116\n";
  text += "press " + wizard + "3116\npress " + wizard + "3116\n";
  const std::string script = Write("workflow.txt", text);
  const Outcome run =
      Shell("XDG_CONFIG_HOME=" + Quote(Path("config")) + " " +
            QsviewCommand("--run " + Quote(script) + " --screenshots " + Quote(Path("shots"))));
  ASSERT_EQ(0, run.status) << run.output;

  for (const char* done : {"out/first.pdf", "out/sub/second.pdf"}) {
    ASSERT_TRUE(fs::exists(Path(done))) << done;
    const Outcome check = Shell("qpdf --check " + Quote(Path(done)));
    EXPECT_EQ(0, check.status) << check.output;
    const Outcome page = Shell("pdftotext -f 1 -l 1 " + Quote(Path(done)) + " -");
    EXPECT_EQ(std::string::npos, page.output.find("Amelia")) << done << "\n" << page.output;
    EXPECT_NE(std::string::npos, page.output.find("Claim review")) << done;
  }
  for (const auto& entry : fs::recursive_directory_iterator(Path("in")))
    if (entry.is_regular_file()) {
      EXPECT_EQ(entry.path().extension(), ".htm") << entry.path();
    }
  // The start, one a step and the setup dialog as it opened.
  int shots = 0;
  for (const auto& entry : fs::directory_iterator(Path("shots"))) {
    EXPECT_TRUE(Png(entry.path().string()).Ok()) << entry.path();
    ++shots;
  }
  EXPECT_EQ(shots, 1 + 6 + 8 + 2 + 1);
}

// ---- The workflow over hostile folders, on the screen ----

// The wizard as a script names it, with a button id after it.
const std::string kWizard = "\"\\\"Review and Redact\\\" Workflow\" ";

// The script's start: the wizard opened from its menu item and its setup answered with the
// three folders.
std::string WorkflowSetup(const std::string& in, const std::string& out, const std::string& skip) {
  return "item KRVN:QuillshadeWorkflow\nfolder " + in + "\nfolder " + out + "\nfolder " + skip +
         "\nanswer 3120 3122 3128 OK\npress " + kWizard + "3118\n";
}

// Presses of the wizard's buttons, in order: 3116 its main button (Start, Perform Redacting,
// Done, Next Document), 3124 "Skip This File".
std::string WizardPresses(std::initializer_list<int> ids) {
  std::string text;
  for (int id : ids) text += "press " + kWizard + std::to_string(id) + "\n";
  return text;
}

// Every entry under the folder that is not a folder (files, links, pipes; links never
// followed), relative to it, sorted; the passes' logs (".htm") and the hidden owner records
// of locks left out.
std::vector<std::string> FilesUnder(const fs::path& root) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (!fs::is_directory(entry.symlink_status()) && entry.path().extension() != ".htm" &&
        entry.path().filename().string().rfind(".", 0) != 0)
      files.push_back(entry.path().lexically_relative(root).string());
  std::sort(files.begin(), files.end());
  return files;
}

// Runs the workflow script under qsview with per-user files of the test's own, one PNG a step
// into `shots`. A pipe that blocked would hold the run: it is ended after five minutes.
Outcome RunWorkflowScript(const fs::path& folder, const std::string& script,
                          const std::string& shots) {
  return Shell("XDG_CONFIG_HOME=" + Quote((folder / "config").string()) + " timeout -s KILL 300 " +
               QsviewCommand("--run " + Quote(script) + " --screenshots " +
                             Quote((folder / shots).string())));
}

// A redaction the engine refuses (text a tiling pattern's cell draws under a mark) keeps the
// document in the review step with the wizard's warning; trying again changes nothing, and
// "Skip This File" takes it to the skip folder. The document before it goes to the output
// folder as usual.
TEST_F(Qsview, TheWorkflowKeepsARefusedRedactionOutOfTheOutputFolder) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  for (const char* name : {"in", "out", "skip", "config"}) fs::create_directories(Path(name));
  fs::copy_file(QS_SAMPLE_PDF, Path("in/a.pdf"));
  fs::copy_file(std::string(QS_SOURCE_DIR) + "/qshost/tests/data/report/pattern-cell.pdf",
                Path("in/cell.pdf"));
  const std::string script =
      Write("workflow.txt",
            WorkflowSetup(Path("in"), Path("out"), Path("skip")) + WizardPresses({3116}) +
                "drag 68 258 158 276\n" + WizardPresses({3116, 3116, 3116}) +
                // cell.pdf: redacting is refused twice, then the file is skipped.
                WizardPresses({3116, 3116}) + "shot\n" + WizardPresses({3116, 3124, 3116}));
  const Outcome run = RunWorkflowScript(folder_, script, "shots");
  ASSERT_EQ(0, run.status) << run.output;

  EXPECT_EQ(FilesUnder(Path("out")), std::vector<std::string>{"a.pdf"});
  EXPECT_EQ(FilesUnder(Path("skip")), std::vector<std::string>{"cell.pdf"});
  EXPECT_EQ(FilesUnder(Path("in")), std::vector<std::string>{});
  const Outcome page = Shell("pdftotext " + Quote(Path("out/a.pdf")) + " -");
  EXPECT_EQ(std::string::npos, page.output.find("Amelia")) << page.output;
  for (const char* file : {"out/a.pdf", "skip/cell.pdf"})
    EXPECT_EQ(0, Shell("qpdf --check " + Quote(Path(file))).status) << file;
  // Each try says what it could not redact, page by page; the wizard, still at the review of
  // cell.pdf after two tries, shows that the document stays.
  const std::string refused =
      "Alert: Operation did not complete successfully. Page 2: Content painted with a pattern "
      "under a redacting area could not be redacted; its mark stays. Page 3: ";
  int tries = 0;
  for (auto at = run.output.find(refused); at != std::string::npos;
       at = run.output.find(refused, at + 1))
    ++tries;
  EXPECT_EQ(3, tries) << run.output;
  EXPECT_TRUE(Png(Path("shots/15-shot.png")).Ok());
}

// Links out of the input folder (to a folder elsewhere, to its parent, to a document
// elsewhere), a pipe and a 4 GB sparse file named like documents: the workflow takes the one
// regular document, says what it passed over and why, and leaves the rest as it was. Nothing
// outside its folders is rewritten or moved, and nothing linked lands in the output folder.
TEST_F(Qsview, TheWorkflowPassesOverLinksPipesAndOversizeFiles) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  for (const char* name : {"in", "out", "skip", "config", "contracts"})
    fs::create_directories(Path(name));
  fs::copy_file(QS_SAMPLE_PDF, Path("in/a.pdf"));
  fs::copy_file(QS_SAMPLE_PDF, Path("contracts/secret.pdf"));
  const std::string earlier = Write("out/old.pdf", "%PDF-1.7\nan earlier output\n");
  fs::create_directory_symlink(Path("contracts"), Path("in/shared"));
  fs::create_directory_symlink("..", Path("in/up"));
  fs::create_symlink(Path("contracts/secret.pdf"), Path("in/linked.pdf"));
  ASSERT_EQ(0, mkfifo(Path("in/pipe.pdf").c_str(), 0600));
  Write("in/huge.pdf", "%PDF-1.7\n");
  ASSERT_EQ(0, truncate(Path("in/huge.pdf").c_str(), std::int64_t{4} << 30));
  const Outcome before = Shell("cksum " + Quote(Path("contracts/secret.pdf")));

  const std::string script = Write(
      "workflow.txt", WorkflowSetup(Path("in"), Path("out"), Path("skip")) + WizardPresses({3116}) +
                          "drag 68 258 158 276\n" + WizardPresses({3116, 3116, 3116}));
  const Outcome run = RunWorkflowScript(folder_, script, "shots");
  ASSERT_EQ(0, run.status) << run.output;

  // Each item passed over is named once, with its reason (in the window's message too).
  const struct {
    const char* item;
    const char* reason;
  } passed[] = {
      {"in/shared", "it is a symbolic link, not followed"},
      {"in/up", "it is a symbolic link, not followed"},
      {"in/linked.pdf", "it is a symbolic link, not followed"},
      {"in/pipe.pdf", "it is not a regular file"},
      {"in/huge.pdf", "it is larger than 1024 MB"},
  };
  EXPECT_NE(std::string::npos, run.output.find("Alert: Passed over in the input folder: "))
      << run.output;
  for (const auto& p : passed) {
    const std::string said = Path(p.item) + " (" + p.reason + ")";
    const auto at = run.output.find(said);
    EXPECT_NE(std::string::npos, at) << said << "\n" << run.output;
    EXPECT_EQ(std::string::npos, run.output.find(said, at + 1)) << said << " said twice";
  }
  // The one document, redacted; the earlier output as it was; nothing else.
  EXPECT_EQ(FilesUnder(Path("out")), (std::vector<std::string>{"a.pdf", "old.pdf"}));
  EXPECT_FALSE(fs::exists(Path("out/shared")));
  EXPECT_EQ(0, Shell("qpdf --check " + Quote(Path("out/a.pdf"))).status);
  const Outcome page = Shell("pdftotext " + Quote(Path("out/a.pdf")) + " -");
  EXPECT_EQ(std::string::npos, page.output.find("Amelia")) << page.output;
  EXPECT_NE(std::string::npos, page.output.find("Claim review"));
  std::ifstream old(earlier, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "%PDF-1.7\nan earlier output\n");
  // Outside the workflow's folders and in the input folder, all is as the test made it.
  EXPECT_EQ(FilesUnder(Path("contracts")), std::vector<std::string>{"secret.pdf"});
  EXPECT_EQ(before.output, Shell("cksum " + Quote(Path("contracts/secret.pdf"))).output);
  EXPECT_EQ(FilesUnder(Path("skip")), std::vector<std::string>{});
  EXPECT_EQ(FilesUnder(Path("in")),
            (std::vector<std::string>{"huge.pdf", "linked.pdf", "pipe.pdf", "shared", "up"}));
  EXPECT_TRUE(fs::is_symlink(Path("in/shared")));
  EXPECT_TRUE(fs::is_symlink(Path("in/up")));
  EXPECT_TRUE(fs::is_symlink(Path("in/linked.pdf")));
  EXPECT_TRUE(fs::is_fifo(Path("in/pipe.pdf")));
  EXPECT_EQ(fs::file_size(Path("in/huge.pdf")), std::uintmax_t{4} << 30);
  // The report in the window's message while a.pdf is reviewed.
  EXPECT_TRUE(Png(Path("shots/08-press.png")).Ok());
}

// qsview killed while a document of the workflow is open leaves its lock behind; the next
// run says so, offers the document again and takes it to the output folder, where a file of
// its name from an earlier round is kept and the new one takes a name of its own.
TEST_F(Qsview, TheWorkflowOffersAgainADocumentWhoseRunWasKilled) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  for (const char* name : {"in", "out", "skip", "config"}) fs::create_directories(Path(name));
  fs::copy_file(QS_SAMPLE_PDF, Path("in/a.pdf"));
  const std::string earlier = Write("out/a.pdf", "%PDF-1.7\nan earlier output\n");

  // The first run locks a.pdf and is killed once the lock records its owner.
  const std::string first =
      Write("first.txt", WorkflowSetup(Path("in"), Path("out"), Path("skip")) +
                             WizardPresses({3116}) + "wait 30000\n");
  const Outcome killed = Shell(
      "XDG_CONFIG_HOME=" + Quote(Path("config")) + " " + QsviewCommand("--run " + Quote(first)) +
      " >/dev/null 2>&1 & viewer=$!; for i in $(seq 300); do [ -s " +
      Quote(Path("in/.a.lck.owner")) + " ] && break; sleep 0.1; done; kill -KILL $viewer; " +
      "wait $viewer 2>/dev/null; echo \"pid=$viewer\"");
  const auto pidAt = killed.output.find("pid=");
  ASSERT_NE(std::string::npos, pidAt) << killed.output;
  const std::string pid =
      killed.output.substr(pidAt + 4, killed.output.find('\n', pidAt) - pidAt - 4);
  ASSERT_TRUE(fs::exists(Path("in/a.lck")));
  ASSERT_FALSE(fs::exists(Path("in/a.pdf")));

  // The next run, on the settings the first one saved.
  const std::string second =
      Write("second.txt", "item KRVN:QuillshadeWorkflow\n" + WizardPresses({3116}) +
                              "drag 68 258 158 276\n" + WizardPresses({3116, 3116, 3116}));
  const Outcome run = RunWorkflowScript(folder_, second, "shots");
  ASSERT_EQ(0, run.status) << run.output;

  EXPECT_NE(std::string::npos, run.output.find("Alert: The lock " + Path("in/a.lck") +
                                               " was left behind (the process " + pid +
                                               " that locked it no longer runs); " +
                                               Path("in/a.pdf") + " is offered again."))
      << run.output;
  EXPECT_EQ(FilesUnder(Path("out")), (std::vector<std::string>{"a.pdf", "a_1.pdf"}));
  std::ifstream kept(earlier, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "%PDF-1.7\nan earlier output\n");
  EXPECT_EQ(0, Shell("qpdf --check " + Quote(Path("out/a_1.pdf"))).status);
  const Outcome page = Shell("pdftotext " + Quote(Path("out/a_1.pdf")) + " -");
  EXPECT_EQ(std::string::npos, page.output.find("Amelia")) << page.output;
  EXPECT_NE(std::string::npos, page.output.find("Claim review"));
  // Nothing of the lock is left: no lock name, no owner record.
  EXPECT_FALSE(fs::exists(Path("in/a.lck")));
  EXPECT_FALSE(fs::exists(Path("in/.a.lck.owner")));
  EXPECT_EQ(FilesUnder(Path("in")), std::vector<std::string>{});
}

// The setup refuses an output or skip folder that is the input folder or lies inside it, and
// an input folder inside either: it says why, stays open until cancelled, and the workflow
// cannot start; nothing of the input folder moves.
TEST_F(Qsview, TheWorkflowSetupRefusesNestedFolders) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  const struct {
    const char* in;
    const char* out;
    const char* skip;
    const char* says;
  } cases[] = {
      {"in", "in/out", "skip", "The output folder must not be the input folder or lie inside it."},
      {"in", "out", "in", "The \"Skip\" folder must not be the input folder or lie inside it."},
      {"out/in", "out", "skip", "The input folder must not lie inside the output folder."},
  };
  for (const auto& c : cases) {
    fs::remove_all(folder_);
    for (const char* name : {c.in, c.out, c.skip, "config"}) fs::create_directories(Path(name));
    fs::copy_file(QS_SAMPLE_PDF, Path(std::string(c.in) + "/a.pdf"));
    const std::string script =
        Write("workflow.txt", "item KRVN:QuillshadeWorkflow\nfolder " + Path(c.in) + "\nfolder " +
                                  Path(c.out) + "\nfolder " + Path(c.skip) +
                                  "\nanswer 3120 3122 3128 OK Cancel\npress " + kWizard + "3118\n" +
                                  WizardPresses({3116}));
    const Outcome run = RunWorkflowScript(folder_, script, "shots");
    EXPECT_EQ(1, run.status) << c.says << "\n" << run.output;
    EXPECT_NE(std::string::npos, run.output.find(std::string("Message box: ") + c.says))
        << run.output;
    EXPECT_NE(std::string::npos, run.output.find("control 3116 of \"\"Review and Redact\" "
                                                 "Workflow\" is not available now"))
        << run.output;
    EXPECT_EQ(FilesUnder(Path(c.in)), std::vector<std::string>{"a.pdf"}) << c.says;
  }
}

// Every dialog the plug-in offers is shown on the screen and written as a PNG, and none has a
// control whose text does not fit.
TEST_F(Qsview, WritesAPictureOfEachDialog) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  const Outcome run = Shell(QsviewCommand("--dialogs " + Quote(Path("dialogs"))));
  ASSERT_EQ(0, run.status) << run.output;
  int pictures = 0;
  for (const auto& entry : fs::directory_iterator(Path("dialogs"))) {
    const Png picture(entry.path().string());
    ASSERT_TRUE(picture.Ok()) << entry.path();
    EXPECT_GT(picture.Width(), 100) << entry.path();
    EXPECT_NE(std::string::npos,
              run.output.find(entry.path().stem().string() + ": " + entry.path().string()));
    ++pictures;
  }
  // At least the notices and the page-range dialog.
  EXPECT_GE(pictures, 3) << run.output;
  EXPECT_TRUE(fs::exists(Path("dialogs/IDD_SELECT_PAGE_RANGE.png"))) << run.output;
}

TEST_F(Qsview, RefusesBadInputWithAReason) {
  const std::string script = Write("bad.txt", "menu Extensions\nclick 10 ten\n");
  const std::string damaged = Write("damaged.pdf", "%PDF-1.4\nthis is not a PDF\n");
  const struct {
    std::string args;
    int status;
    std::string says;
  } cases[] = {
      {Quote(Path("missing.pdf")), 1, "missing.pdf"},
      {Quote(damaged), 1, "damaged.pdf"},
      {Quote(QS_SAMPLE_PDF) + " --run " + Quote(script), 1,
       "line 2: \"ten\" is not a whole number"},
      {Quote(QS_SAMPLE_PDF) + " --run " + Quote(Path("nothing.txt")), 1, "cannot be read"},
      {Quote(QS_SAMPLE_PDF) + " --screenshots " + Quote(Path("s")) + " --dialogs " +
           Quote(Path("d")),
       2, "--screenshots and --dialogs are two different runs"},
      {Quote(QS_SAMPLE_PDF) + " --run " + Quote(Write("file.txt", "file load x.pdf\n")), 1,
       "file takes open or save"},
      {Quote(QS_SAMPLE_PDF) + " --run " + Quote(Write("press.txt", "press \"\\\"A\\\" B\"\n")), 1,
       "line 1: press takes 2 words"},
      {Quote(QS_SAMPLE_PDF) + " --run " + Quote(Write("quote.txt", "press \"A\\\" 1\n")), 1,
       "line 1: a quote is not closed"},
      {"--size 10x10 " + Quote(QS_SAMPLE_PDF), 2, "--size takes"},
      {"--dialogs " + Quote(Path("d")) + " --run " + Quote(script), 2, "two different runs"},
  };
  for (const auto& c : cases) {
    const Outcome run = Shell(QsviewCommand(c.args + " --save " + Quote(Path("out.pdf"))));
    EXPECT_EQ(c.status, run.status) << c.args << "\n" << run.output;
    EXPECT_NE(std::string::npos, run.output.find(c.says)) << c.args << "\n" << run.output;
    EXPECT_FALSE(fs::exists(Path("out.pdf"))) << c.args;
  }
}

// The length of the run of `colour` at (x, y) going in the direction (dx, dy).
int RunOf(const Png& png, int x, int y, int dx, int dy, unsigned colour) {
  int length = 0;
  while (x >= 0 && y >= 0 && x < png.Width() && y < png.Height() && png.At(x, y) == colour) {
    ++length;
    x += dx;
    y += dy;
  }
  return length;
}

// Real input over the pages, under a window manager (keys go where the focus is): the view
// opens fitting the width, a notch of the wheel moves about a tenth of the window, as in other
// viewers, the wheel goes on from page 1 into page 2 with the gap between them in sight,
// Ctrl+plus zooms in, and after a click on the toolbar Page Down still moves
// through the document. The zoom is kept: the document opens at it again.
TEST_F(Qsview, TheRealWheelKeysAndToolbarMoveThroughThePagesAndZoom) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  if (!HaveTools("xdotool openbox xprop"))
    GTEST_SKIP() << "xdotool, openbox or xprop is not installed";
  StartWindowManager();
  // The wheel goes down in rounds of three notches, each ended by a click that takes a
  // picture. The click comes after the notches, so the picture shows the view once all of
  // them are taken, however late a busy machine delivers them.
  constexpr int kRounds = 7;
  std::string steps = "await click\n";
  for (int round = 0; round < kRounds; ++round) steps += "await click\n";
  const std::string script = Write("pages.txt", steps +
                                                    "await status \"Page 2 of 3\"\n"
                                                    "await change\n"
                                                    "await status \"Page 3 of 3\"\n");
  const std::string user =
      "XDG_DATA_HOME=" + Quote(Path("data")) + " XDG_CONFIG_HOME=" + Quote(Path("config")) + " ";
  FILE* viewer =
      popen((user + Quote(QS_QSVIEW_PATH) + " --size 900x800 " + Quote(QS_SAMPLE_PDF) + " --run " +
             Quote(script) + " --screenshots " + Quote(Path("shots")) + " 2>&1")
                .c_str(),
            "r");
  ASSERT_NE(nullptr, viewer);
  std::string output;
  char line[1024];
  int x = 0, y = 0, shotX = 0, shotY = 0, buttonX = 0, buttonY = 0;
  while (std::fgets(line, sizeof line, viewer) != nullptr) {
    output += line;
    if (std::sscanf(line, "Button \"%*[^\"]\": %d %d", &buttonX, &buttonY) == 2) break;
  }
  ASSERT_TRUE(PageOrigin(output, x, y, shotX, shotY)) << output;
  const std::string to = std::to_string(x + 200) + " " + std::to_string(y + 200);
  // The picture taken by the click that ended a round (01-await.png for the first notch).
  const auto shot = [&](int round) {
    char name[32];
    std::snprintf(name, sizeof name, "shots/%02d-await.png", round + 1);
    return Path(name);
  };
  // One notch of the wheel over the page and a click, then the rounds, each after the last
  // one's picture (00-open.png and one a round before it).
  std::string keys =
      "xdotool mousemove " + to + " && sleep 0.2 && xdotool click 5 && xdotool click 1";
  for (int round = 1; round <= kRounds; ++round)
    keys += " && " + WaitForShots(round + 1) +
            " && xdotool click --repeat 3 --delay 40 5 && xdotool click 1";
  const Outcome input =
      Shell(keys + " && " + WaitForShots(kRounds + 2) +
            " && xdotool key ctrl+plus && sleep 0.5"
            // A toolbar button, then Page Down with the pointer off the page.
            " && xdotool mousemove " +
            std::to_string(buttonX) + " " + std::to_string(buttonY) +
            " click 1 && sleep 0.3 && xdotool key --delay 100 Next Next Next Next Next Next");
  while (std::fgets(line, sizeof line, viewer) != nullptr) output += line;
  const int status = pclose(viewer);
  ASSERT_EQ(0, input.status) << input.output;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

  constexpr unsigned kWhite = 0xffffff;
  constexpr unsigned kGrey = 0x808080;
  // Fit width: the page spans the area with the margin of 8 pixels on either side.
  const Png open(Path("shots/00-open.png"));
  ASSERT_TRUE(open.Ok());
  EXPECT_EQ(8, RunOf(open, shotX - 1, shotY + 5, -1, 0, kGrey));
  const int width = RunOf(open, shotX, shotY + 5, 1, 0, kWhite);
  EXPECT_EQ(8, RunOf(open, shotX + width, shotY + 5, 1, 0, kGrey)) << width;
  EXPECT_GT(width, 800);
  // One notch: the page's first line of text moved up by a tenth of the page area or so
  // (from the toolbar down to the status line), not by a fixed few lines.
  const Png notch(Path("shots/01-await.png"));
  ASSERT_TRUE(notch.Ok());
  const auto firstInk = [&](const Png& png) {
    for (int v = shotY; v < png.Height(); ++v)
      for (int u = shotX + 20; u < shotX + width - 20; ++u)
        if ((png.At(u, v) & 0xff) < 0x80) return v;
    return -1;
  };
  const int area = open.Height() - shotY - 30;
  const int moved = firstInk(open) - firstInk(notch);
  EXPECT_GE(moved * 12, area) << moved;
  EXPECT_LE(moved * 7, area) << moved;
  // Along the wheel: the bottom of page 1, the gap, the top of page 2 down one column, in
  // sight in the pictures of the rounds, going up the view as the wheel goes down.
  std::vector<int> gapsAt;
  for (int round = 1; round <= kRounds; ++round) {
    const Png wheel(shot(round));
    ASSERT_TRUE(wheel.Ok()) << round;
    int gaps = 0;
    for (int v = shotY; v < wheel.Height() - 40; ++v) {
      if (wheel.At(shotX + 2, v) == kWhite && wheel.At(shotX + 2, v + 1) == kGrey &&
          RunOf(wheel, shotX + 2, v + 1, 0, 1, kGrey) == 8 &&
          wheel.At(shotX + 2, v + 9) == kWhite) {
        ++gaps;
        gapsAt.push_back(v);
      }
    }
    EXPECT_LE(gaps, 1) << round;
  }
  ASSERT_GE(gapsAt.size(), 2u) << "no gap between two pages in sight";
  // The second round that shows it has it higher up (further on, the gap below page 2 can
  // come in at the bottom).
  EXPECT_LT(gapsAt[1], gapsAt[0]);

  // Opened again, the document is at the zoom Ctrl+plus left it at: more than fitting, the
  // page wider than the window shown from its left edge (its margin where fitting shows it),
  // past the window's right edge.
  const std::string again = Write("again.txt", "await status \"Page 1 of 3\"\nshot\n");
  const Outcome reopened =
      Shell(user + Quote(QS_QSVIEW_PATH) + " --size 900x800 " + Quote(QS_SAMPLE_PDF) + " --run " +
            Quote(again) + " --screenshots " + Quote(Path("again")));
  ASSERT_EQ(0, reopened.status) << reopened.output;
  const Png zoomed(Path("again/02-shot.png"));
  ASSERT_TRUE(zoomed.Ok());
  int left = 0, top = 0, zoomedX = 0, zoomedY = 0;
  ASSERT_TRUE(PageOrigin(reopened.output, left, top, zoomedX, zoomedY)) << reopened.output;
  EXPECT_EQ(zoomedX, shotX) << "the page's left edge is not shown";
  // (Along a row of the page's top margin, below the toolbar's tooltip.)
  EXPECT_EQ(8, RunOf(zoomed, zoomedX - 1, zoomedY + 40, -1, 0, kGrey));
  EXPECT_GE(RunOf(zoomed, zoomedX, zoomedY + 40, 1, 0, kWhite), width + 8)
      << "the page is no wider than the window";

  // A script's zoom holds in a window that fits the page's width: at 200 % the page, shown
  // from its left edge, covers the grey margin that fitting leaves at its right.
  const std::string twice = Write("twice.txt", "zoom 200\nshot\n");
  const Outcome doubled = Shell(
      "XDG_CONFIG_HOME=" + Quote(Path("fresh")) + " " + Quote(QS_QSVIEW_PATH) + " --size 900x800 " +
      Quote(QS_SAMPLE_PDF) + " --run " + Quote(twice) + " --screenshots " + Quote(Path("twice")));
  ASSERT_EQ(0, doubled.status) << doubled.output;
  int fitX = 0, fitY = 0, fitShotX = 0, fitShotY = 0;
  ASSERT_TRUE(PageOrigin(doubled.output, fitX, fitY, fitShotX, fitShotY)) << doubled.output;
  const Png fitted(Path("twice/00-open.png")), zoomedIn(Path("twice/02-shot.png"));
  ASSERT_TRUE(fitted.Ok() && zoomedIn.Ok());
  const int fitWidth = RunOf(fitted, fitShotX, fitShotY + 40, 1, 0, kWhite);
  EXPECT_EQ(kGrey, fitted.At(fitShotX + fitWidth + 4, fitShotY + 40));
  EXPECT_EQ(kWhite, zoomedIn.At(fitShotX + fitWidth + 4, fitShotY + 40)) << doubled.output;
}

// A script's zoom is the per cent given, as the status line shows it: not cut to whole
// hundreds (50 would be none, 250 would be 200).
TEST_F(Qsview, AScriptZoomsToThePercentGiven) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  std::string steps;
  for (const int percent : {50, 250, 33, 100, 1250})
    steps += "zoom " + std::to_string(percent) + "\nawait status \" " + std::to_string(percent) +
             "%\"\n";
  const Outcome run =
      Shell(QsviewCommand(Quote(QS_SAMPLE_PDF) + " --run " + Quote(Write("zoom.txt", steps))));
  EXPECT_EQ(0, run.status) << run.output;
}

// An arrow key scrolls a tenth of the page area, as GTK's views and Evince do, whatever the
// window's height: the page's first line of text moves up by that much each time.
TEST_F(Qsview, AnArrowKeyScrollsATenthOfTheView) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  const std::string script = Write("arrows.txt", "key Down\nkey Down\n");
  for (const int height : {600, 1000}) {
    const std::string shots = Path("arrows-" + std::to_string(height));
    // At half size the end of the first page and the gap below it stay in sight.
    const Outcome run = Shell(QsviewCommand("--zoom 50 --size 900x" + std::to_string(height) + " " +
                                            Quote(QS_SAMPLE_PDF) + " --run " + Quote(script) +
                                            " --screenshots " + Quote(shots)));
    ASSERT_EQ(0, run.status) << run.output;
    int x = 0, y = 0, shotX = 0, shotY = 0;
    ASSERT_TRUE(PageOrigin(run.output, x, y, shotX, shotY)) << run.output;
    // Where the first page ends: a white pixel over the grey of the gap, in the middle of the
    // page area (the page is centred in it).
    const auto pageEnd = [&](const std::string& name) {
      const Png png(shots + "/" + name);
      const int u = (shotX + png.Width()) / 2;
      for (int v = shotY; png.Ok() && v + 1 < png.Height(); ++v)
        if (png.At(u, v) == 0xffffffu && png.At(u, v + 1) == 0x808080u) return v;
      return -1;
    };
    const int start = pageEnd("00-open.png"), once = pageEnd("01-key.png"),
              twice = pageEnd("02-key.png");
    ASSERT_GT(twice, 0) << height;
    // The page area: from below the toolbar to above the status line.
    const int area = Png(shots + "/00-open.png").Height() - shotY - 30;
    EXPECT_EQ(start - once, once - twice) << height;
    EXPECT_NEAR(area / 10, start - once, 4) << height;
  }
}

// Real input on marks: a click with the hand picks a mark (the status line names it), a drag
// moves it, Delete removes another one; the saved file has what the window showed.
TEST_F(Qsview, TheHandPicksMovesAndDeletesMarks) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  if (!HaveTools("xdotool openbox xprop"))
    GTEST_SKIP() << "xdotool, openbox or xprop is not installed";
  StartWindowManager();
  StartViewer(Write("marks.txt",
                    "button \"Draw Redacting Areas\"\n"
                    "drag 200 300 400 380\n"
                    "drag 100 500 200 560\n"
                    "button \"Hand Tool\"\n"
                    "toolbar\n"
                    "await status \"Selected: Page 1, Square\"\n"
                    "await click\n"
                    "await click\n"
                    "await change\n"
                    "save\n"));
  // The input waits for the hand: the script lists the toolbar once it has chosen it.
  ASSERT_TRUE(AwaitViewerLine("Toolbar: ")) << viewerOutput_;
  const std::string out = Path("out.pdf");
  // The tool's palette goes out of the way first.
  const Outcome input = Shell(
      kPaletteAside +
      // Pick the second mark and drag it 50 right and 20 down. Pictures: 00 open, 01 button,
      // 02 and 03 the drags, 04 button, 05 toolbar, then one a step.
      " && " + WaitForShots(6) + " && xdotool mousemove " + At(150, 530) +
      " && sleep 0.2 && xdotool click 1 && " + WaitForShots(7) +
      " && xdotool mousedown 1 && sleep 0.1 && xdotool mousemove " + At(175, 540) +
      " && sleep 0.1 && xdotool mousemove " + At(200, 550) + " && sleep 0.1 && xdotool mouseup 1" +
      // Pick the first one and delete it.
      " && " + WaitForShots(8) + " && xdotool mousemove " + At(300, 340) + " click 1 && " +
      WaitForShots(9) + " && xdotool key Delete");
  ASSERT_EQ(0, input.status) << input.output;
  ASSERT_TRUE(FinishViewer()) << viewerOutput_;
  const Outcome info = Shell(Quote(QS_QSHOST_PATH) + " info " + Quote(out));
  EXPECT_NE(std::string::npos, info.output.find("Annotations 1\n")) << info.output;
  EXPECT_NE(std::string::npos, info.output.find("Annotation 1: Square [150 212 250 272]"))
      << info.output;
  EXPECT_EQ(0, Shell("qpdf --check " + Quote(out)).status);
  // While picked the mark showed its handles: the accent blue at its top-left corner.
  const Png picked(Path("shots/06-await.png"));
  ASSERT_TRUE(picked.Ok());
  EXPECT_EQ(0x3584e4u, picked.At(shotX_ + 99, shotY_ + 499));
}

// The selected mark's handles with the real pointer: a corner moves two sides, an edge one,
// a side stops short of the one facing it, one Ctrl+Z takes back one resize, and the saved
// rectangle is the one shown. Over a handle the pointer shows its direction; resting on a
// mark shows its code and the text under it in a tooltip.
TEST_F(Qsview, TheHandlesResizeAMarkAndItsTooltipShowsItsCodeAndText) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  if (Shell("command -v xdotool && command -v openbox && command -v qpdf && command -v scrot && "
            "command -v pdftoppm")
          .status != 0)
    GTEST_SKIP() << "xdotool, openbox, qpdf, pdftoppm or scrot is not installed";
  StartWindowManager();
  // Two marks: one to resize, one over "Jordan Whitcombe" (page y 94 to 104) to hover.
  StartViewer(Write("resize.txt",
                    "button \"Draw Redacting Areas\"\n"
                    "drag 200 300 400 380\n"
                    "drag 110 90 220 108\n"
                    "button \"Hand Tool\"\n"
                    "toolbar\n"
                    "await status \"Selected: Page 1, Square\"\n"
                    "await click\n"
                    "await click\n"
                    "await click\n"
                    "await click\n"
                    "await status Undone\n"
                    "await tooltip \"Text: Jordan Whitcombe\"\n"
                    "wait 1500\n"
                    "shot\n"
                    "save\n"));
  // The input waits for the hand: the script lists the toolbar once it has chosen it.
  ASSERT_TRUE(AwaitViewerLine("Toolbar: ")) << viewerOutput_;
  // A drag up to the point where the button would go up.
  const auto press = [&](int u1, int v1, int u2, int v2) {
    return " && xdotool mousemove " + At(u1, v1) + " && sleep 0.3 && xdotool mousedown 1" +
           " && sleep 0.1 && xdotool mousemove " + At((u1 + u2) / 2, (v1 + v2) / 2) +
           " && sleep 0.1 && xdotool mousemove " + At(u2, v2) + " && sleep 0.3";
  };
  const auto drag = [&](int u1, int v1, int u2, int v2) {
    return press(u1, v1, u2, v2) + " && xdotool mouseup 1";
  };
  // Screenshots: 00 open, 01 button, 02 and 03 the drags, 04 button, 05 toolbar, then one a
  // step.
  const Outcome pressed =
      Shell(kPaletteAside + " && " + WaitForShots(6) + " && xdotool mousemove " + At(300, 340) +
            " click 1 && " + WaitForShots(7) +
            // The bottom-right corner 50 right and 30 down: (200, 300) to (450, 410).
            press(401, 381, 451, 411));
  ASSERT_EQ(0, pressed.status) << pressed.output;
  // While the button is down, the screen until the new outline shows on it (10 s at most): a
  // busy machine can take a while to draw the last move.
  const auto outlined = [&](const Png& screen) {
    return screen.Ok() && screen.At(pageX_ + 450, pageY_ + 350) == 0x3584e4u &&
           screen.At(pageX_ + 300, pageY_ + 410) == 0x3584e4u;
  };
  for (int i = 0; i < 50 && !outlined(Png(Path("resizing.png"))); ++i) {
    if (i > 0) usleep(200 * 1000);
    Shell("scrot -o " + Quote(Path("resizing.png")));
  }
  const Outcome input =
      Shell("xdotool mouseup 1 && " + WaitForShots(8) +
            // The left edge's middle 50 left: (150, 300) to (450, 410).
            drag(199, 355, 149, 355) + " && " + WaitForShots(9) +
            // The right edge's middle past the left edge: it stops 8 pixels from it.
            drag(451, 355, 100, 355) + " && " + WaitForShots(10) +
            // The top edge's middle 20 up, then undone.
            drag(154, 299, 154, 279) + " && " + WaitForShots(11) + " && xdotool key ctrl+z && " +
            WaitForShots(12) +
            // Rest on the second mark.
            " && xdotool mousemove " + At(160, 100) + " && sleep 0.2 && xdotool mousemove " +
            At(165, 99));
  ASSERT_EQ(0, input.status) << input.output;
  ASSERT_TRUE(FinishViewer()) << viewerOutput_;
  const std::string& output = viewerOutput_;
  const std::string out = Path("out.pdf");

  // Over the corner and the edges the pointer showed the handle's direction.
  for (const char* shape : {"nwse-resize", "ew-resize", "ns-resize"})
    EXPECT_NE(std::string::npos, output.find(std::string("Page pointer: ") + shape))
        << shape << "\n"
        << output;
  // While the corner was dragged the mark's new outline showed: the accent blue along its new
  // right side, where the page was white.
  const Png resizing(Path("resizing.png"));
  ASSERT_TRUE(resizing.Ok());
  EXPECT_EQ(0x3584e4u, resizing.At(pageX_ + 450, pageY_ + 350));
  EXPECT_EQ(0x3584e4u, resizing.At(pageX_ + 300, pageY_ + 410));
  // The tooltip names the code and the words the mark covers.
  EXPECT_NE(std::string::npos, output.find("Tooltip: Code: ")) << output;

  // The saved rectangles, read by qpdf: left 150, right 158 (8 points at 100 % and 72 dots an
  // inch), bottom 792 - 410, top 792 - 300 (the raised top undone).
  EXPECT_EQ(0, Shell("qpdf --check " + Quote(out)).status);
  const Outcome rects =
      Shell("qpdf --json=1 --json-key=objects " + Quote(out) +
            " | /usr/bin/python3 -c 'import json, sys\n"
            "objects = json.load(sys.stdin)[\"objects\"].values()\n"
            "print(*sorted(\" \".join(\"%g\" % n for n in v[\"/Rect\"]) for v in objects\n"
            "  if isinstance(v, dict) and v.get(\"/Subtype\") == \"/Square\"), sep=\"\\n\")'");
  ASSERT_EQ(0, rects.status) << rects.output;
  EXPECT_EQ("110 684 220 702\n150 382 158 492\n", rects.output);
  // Drawn by poppler, the saved mark's border is on the new sides, and gone from the old.
  ASSERT_EQ(0, Shell("pdftoppm -r 72 -f 1 -l 1 -singlefile -png " + Quote(out) + " " +
                     Quote(Path("saved")))
                   .status);
  const Png saved(Path("saved.png"));
  ASSERT_TRUE(saved.Ok());
  EXPECT_EQ(0xff3232u, saved.At(150, 350));
  EXPECT_EQ(0xff3232u, saved.At(157, 350));
  EXPECT_EQ(0xffffffu, saved.At(300, 380));
}

// A PDF of one Letter page (turned by `rotate` degrees) with the given annotation
// dictionaries, its cross-reference table counted out.
std::string PdfWithAnnots(int rotate, const std::vector<std::string>& annots) {
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", ""};
  std::string refs;
  for (std::size_t i = 0; i < annots.size(); ++i) {
    objects.push_back(annots[i]);
    refs += std::to_string(4 + i) + " 0 R ";
  }
  objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate " +
               std::to_string(rotate) + " /Annots [" + refs + "] >>";
  std::string pdf = "%PDF-1.7\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t at : offsets) {
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at);
    pdf += entry;
  }
  return pdf + "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// A highlight is redacted where its QuadPoints lie, not its rectangle: moving it takes them
// along, and resizing it stretches them with the rectangle, so they stay on the mark shown,
// on an upright page and on one turned a quarter.
TEST_F(Qsview, MovingAndResizingAHighlightTakesItsQuadPointsAlong) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  if (Shell("command -v qpdf").status != 0) GTEST_SKIP() << "qpdf is not installed";
  // The highlight [100 600 300 620] with its points inside. In the page area a pixel is a
  // point, from the shown page's top-left corner: upright, x right and 792 - y down; turned,
  // y right and x down. Each case clicks the mark, moves it 50 points along the page's x and
  // 20 along its y (down the upright page, up the turned one), then drags the corner that
  // stretches x by 100 and y by 20 outward. Moved
  // to [150 580 350 600] or [150 620 350 640], the points went along; the rectangle stretched
  // 1.5 times along x and twice along y away from its fixed corner, and they with it.
  struct Case {
    int rotate;
    const char* steps;
    const char* saved;  // the rectangle, then the points
  };
  const Case cases[] = {
      {0, "click 200 182\ndrag 200 182 250 202\ndrag 351 213 451 233\n",
       "150 560 450 600\n165 596 435 596 165 564 435 564\n"},
      {90, "click 610 200\ndrag 610 200 630 250\ndrag 641 351 661 451\n",
       "150 620 450 660\n165 656 435 656 165 624 435 624\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("rotate " + std::to_string(c.rotate));
    const std::string name = "r" + std::to_string(c.rotate);
    const std::string in = Write(
        name + ".pdf",
        PdfWithAnnots(c.rotate,
                      {"<< /Type /Annot /Subtype /Highlight /Rect [100 600 300 620] /C [1 1 0] "
                       "/QuadPoints [110 618 290 618 110 602 290 602] /Contents (b6) /F 4 >>"}));
    ASSERT_EQ(0, Shell("qpdf --check " + Quote(in)).status);
    const std::string script =
        Write(name + ".txt", std::string("button \"Hand Tool\"\n") + c.steps + "save\n");
    const std::string out = Path(name + "-out.pdf");
    const Outcome run = Shell(QsviewCommand(Quote(in) + " --run " + Quote(script) + " --save " +
                                            Quote(out) + " --screenshots " + Quote(Path(name))));
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(0, Shell("qpdf --check " + Quote(out)).status);
    const Outcome saved =
        Shell("qpdf --json=1 --json-key=objects " + Quote(out) +
              " | /usr/bin/python3 -c 'import json, sys\n"
              "for v in json.load(sys.stdin)[\"objects\"].values():\n"
              "  if isinstance(v, dict) and v.get(\"/Subtype\") == \"/Highlight\":\n"
              "    for key in (\"/Rect\", \"/QuadPoints\"):\n"
              "      print(*(\"%g\" % n for n in v[key]))'");
    ASSERT_EQ(0, saved.status) << saved.output;
    EXPECT_EQ(c.saved, saved.output) << run.output;
  }
}

// Undo with real keys: Ctrl+Z brings back a mark deleted with the Delete key, and takes back
// a whole mark-up pass in one step; the saved file has the one mark drawn.
TEST_F(Qsview, CtrlZUndoesADeleteAndAWholeMarkUpPass) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  if (!HaveTools("xdotool openbox xprop"))
    GTEST_SKIP() << "xdotool, openbox or xprop is not installed";
  StartWindowManager();
  StartViewer(Write("undo.txt",
                    "button \"Draw Redacting Areas\"\n"
                    "drag 200 300 400 380\n"
                    "button \"Hand Tool\"\n"
                    "toolbar\n"
                    "await status \"Selected: Page 1, Square\"\n"
                    "await status Undone\n"
                    "answer OK\n"
                    "button \"Mark Up All Text...\"\n"
                    "await status Undone\n"
                    "save\n"));
  // The input waits for the hand: the script lists the toolbar once it has chosen it.
  ASSERT_TRUE(AwaitViewerLine("Toolbar: ")) << viewerOutput_;
  const std::string out = Path("out.pdf");
  // Pick the mark, delete it, undo.
  const Outcome first =
      Shell(kPaletteAside + " && xdotool mousemove " + At(300, 340) +
            " click 1 && sleep 0.5 && xdotool key Delete && sleep 0.3 && xdotool key ctrl+z");
  ASSERT_EQ(0, first.status) << first.output;
  // Once the pass is done (the third button's step has its screenshot), undo it.
  const auto buttonSteps = [&] {
    int count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder_ / "shots", error))
      if (entry.path().string().find("-button.png") != std::string::npos) ++count;
    return count;
  };
  for (int i = 0; i < 300 && buttonSteps() < 3; ++i) Shell("sleep 0.1");
  const Outcome second = Shell("sleep 0.3 && xdotool key ctrl+z");
  ASSERT_EQ(0, second.status) << second.output;
  ASSERT_TRUE(FinishViewer()) << viewerOutput_;
  const Outcome info = Shell(Quote(QS_QSHOST_PATH) + " info " + Quote(out));
  EXPECT_NE(std::string::npos, info.output.find("Annotations 1\n")) << info.output;
  EXPECT_NE(std::string::npos, info.output.find("Annotation 1: Square [200 412 400 492]"))
      << info.output;
  EXPECT_NE(std::string::npos, info.output.find("Page 2: MediaBox [0 0 612 792] CropBox [0 0 612 "
                                                "792] Rotate 0 Annotations 0"))
      << info.output;
  EXPECT_EQ(0, Shell("qpdf --check " + Quote(out)).status);
}

// Redo with real keys brings a mark-up pass back as it was shown: Ctrl+Z takes the pass back,
// Ctrl+Shift+Z redoes it, and the page area shows the marks drawn again at once (the same
// pixels as after the pass), not only listed.
TEST_F(Qsview, CtrlShiftZRedrawsTheMarkUpPassItRedoes) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  if (!HaveTools("xdotool openbox xprop"))
    GTEST_SKIP() << "xdotool, openbox or xprop is not installed";
  StartWindowManager();
  // Pictures: 00 open, 01 answer, 02 its dialog, 03 button (the pass done), 04 toolbar, 05 and
  // 06 the awaits.
  StartViewer(Write("redo.txt",
                    "answer OK\n"
                    "button \"Mark Up All Text...\"\n"
                    "toolbar\n"
                    "await status Undone\n"
                    "await status Redone\n"));
  ASSERT_TRUE(AwaitViewerLine("Toolbar: ")) << viewerOutput_;
  // A click on the page's blank corner gives the window the keyboard (the hand picks
  // nothing there).
  const Outcome input =
      Shell(WaitForShots(5) + " && xdotool mousemove " + At(4, 4) + " click 1 && sleep 0.3" +
            " && xdotool key ctrl+z && " + WaitForShots(6) + " && xdotool key ctrl+shift+z");
  ASSERT_EQ(0, input.status) << input.output;
  ASSERT_TRUE(FinishViewer()) << viewerOutput_;
  const Png marked(Path("shots/03-button.png"));
  const Png undone(Path("shots/05-await.png"));
  const Png redone(Path("shots/06-await.png"));
  ASSERT_TRUE(marked.Ok() && undone.Ok() && redone.Ok()) << viewerOutput_;
  // The top of the first page, where the pass marked the heading and the lines below it.
  const auto differing = [&](const Png& a, const Png& b) {
    int count = 0;
    for (int y = shotY_; y < std::min({shotY_ + 300, a.Height(), b.Height()}); ++y)
      for (int x = shotX_; x < std::min({shotX_ + 500, a.Width(), b.Width()}); ++x)
        if (a.At(x, y) != b.At(x, y)) ++count;
    return count;
  };
  EXPECT_GT(differing(marked, undone), 1000) << "the undo took no marks off the page";
  EXPECT_EQ(0, differing(marked, redone)) << "the redone marks are not drawn as before";
}

// The side panel of marks (View > Marks, the item the plug-in calls "ShowHideAnnotManager")
// lists the marks of a mark-up pass; a real click on a row goes to that mark and picks it.
// Each row shows the text under its mark, a long one shortened; an area drawn by hand over
// a blank shows none.
TEST_F(Qsview, TheMarksPanelGoesToTheMarkClicked) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  if (Shell("command -v xdotool").status != 0) GTEST_SKIP() << "xdotool is not installed";
  const std::string script = Write("panel.txt",
                                   "answer OK\n"
                                   "button \"Mark Up All Text...\"\n"
                                   "item ShowHideAnnotManager\n"
                                   "marks\n"
                                   "await status \"Selected: Page 1, Square\"\n"
                                   "button \"Draw Redacting Areas\"\n"
                                   "drag 300 600 400 650\n"
                                   "marks\n");
  const std::string user =
      "XDG_DATA_HOME=" + Quote(Path("data")) + " XDG_CONFIG_HOME=" + Quote(Path("config")) + " ";
  FILE* viewer =
      popen((user +
             QsviewCommand(Quote(QS_SAMPLE_PDF) + " --run " + Quote(script) + " --save " +
                           Quote(Path("out.pdf")) + " --screenshots " + Quote(Path("shots"))) +
             " 2>&1")
                .c_str(),
            "r");
  ASSERT_NE(nullptr, viewer);
  std::string output;
  char line[1024];
  int x = 0, y = 0, shotX = 0, shotY = 0;
  while (std::fgets(line, sizeof line, viewer) != nullptr) {
    output += line;
    if (PageOrigin(output, x, y, shotX, shotY)) break;
  }
  // The panel's first row: under its heading, at the window's left edge beside the page area
  // (whose top lies a margin above the page's).
  const std::string row = std::to_string(x - shotX + 40) + " " + std::to_string(y - 8 + 36);
  // The click waits for the panel's rows: the script lists them once the pass is done and
  // the panel shown (on a busy machine that takes longer than any fixed wait).
  while (output.find("Marks panel: ") == std::string::npos &&
         std::fgets(line, sizeof line, viewer) != nullptr)
    output += line;
  const Outcome input = Shell("sleep 1 && xdotool mousemove " + row + " click 1");
  while (std::fgets(line, sizeof line, viewer) != nullptr) output += line;
  const int status = pclose(viewer);
  ASSERT_EQ(0, input.status) << input.output;
  // The run ends well only once the status line named the mark the row picked.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  for (const char* listed : {
           "Marks panel: Page 1, Square, ???\t\u201cClaim review: Northgate Mutual\u201d\n",
           "Marks panel: Page 1, Square, ???\t\u201cSocial security number: 219-09-9999\u201d\n",
           // Cut at a word's end.
           "Marks panel: Page 1, Square, ???\t\u201cthe claimant reported water damage to the"
           "\u2026\u201d\n",
           "Marks panel: Page 2, Square, ???\t\u201c(646) 555-0110\u201d\n",
       })
    EXPECT_NE(std::string::npos, output.find(listed)) << listed << "\n" << output;
  // The area drawn over the page's blank foot: its code, and no text.
  const std::size_t drawn = output.find("Marks panel: Page 1, Square, (b)");
  ASSERT_NE(std::string::npos, drawn) << output;
  const std::string drawnRow = output.substr(drawn, output.find('\n', drawn) - drawn);
  EXPECT_EQ(std::string::npos, drawnRow.find('\t')) << drawnRow;
}

// The marks panel lists the marks (highlights, cross-outs, underlines, rectangles), never a
// document's links or notes: a document of twelve links, a note and one highlight lists the
// highlight alone, and after a mark-up pass the marks the pass added besides.
TEST_F(Qsview, TheMarksPanelLeavesOutLinksAndNotes) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  const std::string script = Write("links.txt",
                                   "item ShowHideAnnotManager\n"
                                   "marks\n"
                                   "answer OK\n"
                                   "button \"Mark Up All Text...\"\n"
                                   "shot\n"
                                   "marks\n");
  const std::string user =
      "XDG_DATA_HOME=" + Quote(Path("data")) + " XDG_CONFIG_HOME=" + Quote(Path("config")) + " ";
  const Outcome run = Shell(
      user + QsviewCommand(Quote(std::string(QS_QSVIEW_TEST_DATA) + "/links.pdf") + " --run " +
                           Quote(script) + " --screenshots " + Quote(Path("shots"))));
  ASSERT_EQ(0, run.status) << run.output;
  std::vector<std::string> rows;
  for (std::size_t at = run.output.find("Marks panel: "); at != std::string::npos;
       at = run.output.find("Marks panel: ", at + 1))
    rows.push_back(run.output.substr(at, run.output.find('\n', at) - at));
  ASSERT_FALSE(rows.empty()) << run.output;
  // Before the pass: the highlight alone. After it: the highlight again, and a box over each
  // line of text the highlight does not cover (five on page 2, six on page 1).
  ASSERT_EQ(1u + 1u + 11u, rows.size()) << run.output;
  EXPECT_EQ(0u, rows[0].rfind("Marks panel: Page 2, Highlight, (b)(6)", 0)) << rows[0];
  EXPECT_EQ(0u, rows[1].rfind("Marks panel: Page 1, Square", 0)) << rows[1];
  EXPECT_EQ(rows[0], rows[7]);
  for (const std::string& row : rows) {
    EXPECT_EQ(std::string::npos, row.find("Link")) << row;
    EXPECT_EQ(std::string::npos, row.find(", Text")) << row;
  }
}
}  // namespace qsview_test

namespace qsview_test {
namespace {
// The palette's place as the settings of the test's folder keep it; -1 when there is none.
int StoredPalettePlace(const std::string& registry, const char* name) {
  std::ifstream in(registry);
  const std::string key = std::string("\"") + name + "\"=dword:";
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0)
      return static_cast<int>(std::stol(line.substr(key.size()), nullptr, 16));
  return -1;
}
}  // namespace

// The code palette first opens beside the page: at the window's right edge, below the
// toolbar (never over it or the side panel at the left); where the user put it is kept.
TEST_F(Qsview, TheCodePaletteFirstOpensBesideThePageThenWhereItWasLeft) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  const std::string script = Write("palette.txt",
                                   "button \"Draw Redacting Areas\"\n"
                                   "drag 300 600 400 650\n");
  const std::string registry = Path("config/qsplatform/registry.txt");
  const std::string run = QsviewCommand("--size 1000x800 " + Quote(QS_SAMPLE_PDF) + " --run " +
                                        Quote(script) + " --save " + Quote(Path("out.pdf")));
  const Outcome first = Shell(run);
  ASSERT_EQ(0, first.status) << first.output;
  int x = 0, y = 0, shotX = 0, shotY = 0;
  ASSERT_TRUE(PageOrigin(first.output, x, y, shotX, shotY)) << first.output;
  const int left = StoredPalettePlace(registry, "XPos");
  const int top = StoredPalettePlace(registry, "YPos");
  // The palette is about 420 pixels wide: it ends near the 1000-pixel window's right edge.
  EXPECT_GT(left, 450);
  EXPECT_LT(left, 1000 - 300);
  EXPECT_GE(top, y - 8);  // below the toolbar, at the top of the page area
  EXPECT_LT(top, y + 100);

  // The user moved it (the settings say where): there it opens again.
  std::ifstream in(registry);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  for (const char* name : {"\"XPos\"=dword:", "\"YPos\"=dword:"}) {
    const std::size_t at = text.find(name);
    ASSERT_NE(std::string::npos, at) << text;
    text.replace(at + std::strlen(name), 8, "00000040");
  }
  std::ofstream(registry, std::ios::binary | std::ios::trunc) << text;
  const Outcome second = Shell(run);
  ASSERT_EQ(0, second.status) << second.output;
  EXPECT_EQ(64, StoredPalettePlace(registry, "XPos"));
  EXPECT_EQ(64, StoredPalettePlace(registry, "YPos"));
}
}  // namespace qsview_test
