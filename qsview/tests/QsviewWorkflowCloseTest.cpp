// Starting the "Review and Redact" workflow while a document with marks not saved is open,
// driven with real keys under a window manager: the workflow closes the open document first,
// so the person is asked to save, discard or keep its changes before anything happens.
// Cancel keeps the document and its marks and starts nothing (the input folder as it was);
// Yes saves the marks, then the workflow takes its document, shown under the document's own
// name (never its lock file's).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "WindowTestKit.h"

namespace qsview_workflow_close_test {

using namespace window_test;

int RunShell(const std::string& command) {
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What the command printed on its standard output.
std::string Printed(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[1024];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  return out;
}

// The annotations of the file's pages, counted by PyMuPDF.
int Annotations(const fs::path& path) {
  const std::string count = Printed(
      "/usr/bin/python3 -c 'import fitz, sys; print(sum(len(p.annot_xrefs()) for p in "
      "fitz.open(sys.argv[1])))' " +
      Quote(path.string()));
  return count.empty() ? -1 : std::atoi(count.c_str());
}

// qsview's output, read a line at a time.
class Lines {
 public:
  explicit Lines(FILE* pipe) : pipe_(pipe) {}
  // Reads on until a line that starts with `start`; false at the end of the output.
  bool Until(const std::string& start, std::string* line = nullptr) {
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe_) != nullptr) {
      all_ += buffer;
      if (std::string(buffer).rfind(start, 0) == 0) {
        if (line != nullptr) *line = buffer;
        return true;
      }
    }
    return false;
  }
  const std::string& All() const { return all_; }

 private:
  FILE* pipe_;
  std::string all_;
};

TEST(QsviewWorkflowClose, StartingTheWorkflowAsksAboutTheOpenDocumentsChanges) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  if (!HaveTools("xdotool openbox xprop"))
    GTEST_SKIP() << "xdotool, openbox or xprop is not installed";
  if (RunShell("/usr/bin/python3 -c 'import fitz'") != 0) GTEST_SKIP() << "PyMuPDF is missing";
  const WindowManager manager;
  ASSERT_TRUE(manager.Ready());
  const fs::path root =
      fs::temp_directory_path() / ("qsview-workflow-close-" + std::to_string(getpid()));
  fs::remove_all(root);
  const std::string original = ReadFile(QS_SAMPLE_PDF);
  const std::string wizard = "\"\\\"Review and Redact\\\" Workflow\" ";
  const struct {
    const char* name;
    const char* answerKey;  // what the person presses at the question
    bool saved;             // the marks were saved and the workflow took its document
  } cases[] = {
      {"cancel", "Escape", false},
      {"save", "alt+y", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = root / c.name;
    for (const char* sub : {"in", "out", "skip", "config", "data", "shots"})
      fs::create_directories(folder / sub);
    fs::copy_file(QS_SAMPLE_PDF, folder / "in/claim.pdf");
    const fs::path mine = folder / "mine.pdf";
    fs::copy_file(QS_SAMPLE_PDF, mine);
    const fs::path kept = folder / "kept.pdf";
    // Every word of the document marked (a real command), the workflow's folders set up; the
    // person then starts the workflow and answers. Kept open, the document is saved elsewhere
    // after, to show what the window still holds.
    const fs::path script = folder / "run.txt";
    std::ofstream(script) << "answer OK\nitem KRVN:QuillshadeMarkupAllText\n"
                          << "item KRVN:QuillshadeWorkflow\nfolder " << (folder / "in").string()
                          << "\nfolder " << (folder / "out").string() << "\nfolder "
                          << (folder / "skip").string() << "\nanswer 3120 3122 3128 OK\npress "
                          << wizard << "3118\nchoosers on\nawait question\n"
                          << (c.saved ? "" : "save " + kept.string() + "\n");
    const std::string command =
        "cd " + Quote(folder.string()) + " && XDG_CONFIG_HOME=" + Quote("config") +
        " XDG_DATA_HOME=" + Quote("data") + " timeout -s KILL 120 " + Quote(QS_QSVIEW_PATH) + " " +
        Quote(mine.string()) + " --run " + Quote(script.string()) + " --screenshots " +
        Quote((folder / "shots").string()) + " 2>&1";
    FILE* viewer = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, viewer);
    Lines output(viewer);
    const bool waiting = output.Until("Awaiting: question");
    // "Start Workflow >>" pressed from the keyboard: the wizard takes the focus, Tab goes
    // from "Setup..." to it.
    if (waiting)
      RunShell(
          "w=$(xdotool search --sync --name 'Review and Redact' | head -1) && "
          "xdotool windowactivate --sync \"$w\" && sleep 0.3 && xdotool key Tab && sleep 0.2 && "
          "xdotool key Return");
    std::string question;
    const bool asked = waiting && output.Until("Question: ", &question);
    if (asked) {
      usleep(300 * 1000);
      RunShell("scrot -o " + Quote((folder / "question.png").string()));
      RunShell(std::string("xdotool key ") + c.answerKey);
    }
    // The step ends once the wizard's press is over.
    const bool answered = asked && output.Until("Message box: Save the changes");
    if (answered) RunShell("scrot -o " + Quote((folder / "answered.png").string()));
    output.Until("\x01");  // the rest
    const int status = pclose(viewer);
    const std::string& all = output.All();
    ASSERT_TRUE(waiting) << all;
    // The question names the document as the person knows it, before anything was closed.
    ASSERT_TRUE(asked) << "Start Workflow closed the document without asking\n" << all;
    EXPECT_NE(std::string::npos, question.find("\u201cmine.pdf\u201d")) << question;
    ASSERT_TRUE(answered) << all;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << all;
    // No error for a view that closed reaches the person.
    EXPECT_EQ(std::string::npos, all.find("bad parameter")) << all;
    EXPECT_EQ(std::string::npos, all.find("not a live")) << all;
    const std::size_t saved = all.find("Saved: " + mine.string());
    const std::size_t taken = all.find("Document shown: claim.pdf\n");
    if (c.saved) {
      // Saved first, then the workflow took its document, shown under its own name.
      ASSERT_NE(std::string::npos, saved) << all;
      EXPECT_GT(Annotations(mine), 0);
      ASSERT_NE(std::string::npos, taken) << all;
      EXPECT_LT(saved, taken) << all;
      EXPECT_EQ(std::string::npos, all.find(".lck\n")) << all;
    } else {
      // Kept: the marks still in the window (saved elsewhere after), the document's file and
      // the input folder as they were, nothing taken.
      EXPECT_EQ(std::string::npos, saved) << all;
      EXPECT_EQ(std::string::npos, all.find("Document shown: claim")) << all;
      EXPECT_TRUE(ReadFile(mine) == original) << "the document's file changed";
      EXPECT_GT(Annotations(kept), 0) << all;
      EXPECT_TRUE(fs::exists(folder / "in/claim.pdf"));
      EXPECT_TRUE(fs::is_empty(folder / "out"));
    }
  }
  if (!HasFailure()) fs::remove_all(root);
}

}  // namespace qsview_workflow_close_test
