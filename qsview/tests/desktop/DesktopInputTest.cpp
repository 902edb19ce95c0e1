// What a person does at the desktop, with real X input: xdotool clicks and types into the
// dialogs that qshost and qsview show, xclip stands for another program on the clipboard.
// Each scenario is a small shell script run under the test's private X server (with a window
// manager, so that the windows take the keyboard focus as on a desktop); the outcome is read
// from what the program printed and the files it wrote. Without a display, xdotool or
// openbox the tests skip.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../WindowTestKit.h"

namespace desktop_input_test {

using namespace window_test;

// The scenario's output goes through a file (see Scenario): the command's own streams are
// read as they are.
Outcome RunShell(const std::string& command) { return Shell(command); }

class DesktopInput : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    if (!HaveTools("xdotool openbox scrot xprop"))
      GTEST_SKIP() << "xdotool, openbox, scrot or xprop is not installed";
    folder_ = FreshFolder("qs-desktop");
    fs::create_directories(folder_ / "data");
    const char* shots = std::getenv("QS_SHOTS_DIR");
    shots_ = shots != nullptr ? fs::path(shots) : folder_ / "shots";
    fs::create_directories(shots_);
  }
  void TearDown() override {
    if (!HasFailure() && !folder_.empty()) fs::remove_all(folder_);
  }

  // Runs `body` (bash) with the per-user folders in the test's folder, a window manager
  // running, in the test's folder, and these names: $QSHOST, $QSVIEW, $SAMPLE, $DIR (the
  // test's folder), $SHOTS,
  // and the function `shot NAME` (a PNG of the screen into $SHOTS).
  Outcome Scenario(const std::string& body) {
    const fs::path script = folder_ / "scenario.sh";
    std::ofstream(script) << "set -u\n"
                          << "export XDG_DATA_HOME=" << Quote((folder_ / "data").string())
                          << " XDG_CONFIG_HOME=" << Quote((folder_ / "config").string())
                          << " HOME=" << Quote(folder_.string()) << "\n"
                          << "QSHOST=" << Quote(QS_QSHOST_PATH) << "\n"
                          << "QSVIEW=" << Quote(QS_QSVIEW_PATH) << "\n"
                          << "SAMPLE=" << Quote(QS_SAMPLE_PDF) << "\n"
                          << "DIR=" << Quote(folder_.string()) << "\n"
                          << "SHOTS=" << Quote(shots_.string()) << "\n"
                          << "cd \"$DIR\"\n"
                          << ScenarioStart() << body << "\n";
    // Its output goes through a file: a program it leaves running (xclip keeps the
    // clipboard) must not hold the pipe open.
    const std::string log = Quote((folder_ / "scenario.log").string());
    return RunShell("timeout 120 bash " + Quote(script.string()) + " >" + log +
                    " 2>&1; s=$?; cat " + log + "; exit $s");
  }

  fs::path folder_;
  fs::path shots_;
};

// The dictionary list shows nothing selected while the model holds no selection, and the
// person's click on a row, or an arrow key, selects it there: OK is enabled and closes the
// dialog.
TEST_F(DesktopInput, AClickOrAnArrowKeySelectsTheDictionaryAndEnablesOK) {
  for (const std::string pick :
       {"xdotool mousemove $((X+100)) $((Y+128)) click 1", "xdotool key Down"}) {
    const Outcome run = Scenario(
        "\"$QSHOST\" dialog MARKUP_SETTINGS --doc \"$SAMPLE\" --screen --screenshot "
        "\"$SHOTS/dictionary-first.png\" >\"$DIR/out.txt\" 2>&1 & app=$!\n"
        "window 'Select Redacting Dictionary'\n" +
        pick +
        "\nsleep 0.5; shot dictionary-picked\n"
        "xdotool mousemove $((X+340)) $((Y+414)) click 1\n"
        "for i in $(seq 50); do kill -0 $app 2>/dev/null || break; sleep 0.1; done\n"
        "kill $app 2>/dev/null; wait $app; echo status $?\n"
        "cat \"$DIR/out.txt\"\n");
    EXPECT_NE(std::string::npos, run.output.find("Result: closed with OK")) << pick << "\n"
                                                                            << run.output;
    EXPECT_NE(std::string::npos, run.output.find("status 0")) << pick << "\n" << run.output;
  }
}

// The dictionary editor's grid, opened by qshost on the screen; `body` goes on with $w (its
// window) and $X, $Y (its top-left corner on the screen). Cell centres from there: the code
// column at x 131, the text column at x 262; row 1 at y 206, a row every 19 pixels.
std::string WithDictionaryEditor(const std::string& body) {
  return "\"$QSHOST\" dialog EDIT_DICTIONARY --screen --set IDC_DICTIONARY_NAME=Test "
         ">\"$DIR/out.txt\" 2>&1 & app=$!\n"
         "window 'Edit Redacting Dictionary'\n" +
         body +
         "\nfor i in $(seq 50); do kill -0 $app 2>/dev/null || break; sleep 0.1; done\n"
         "kill $app 2>/dev/null; wait $app; echo status $?\n"
         "cat \"$DIR/out.txt\"\n";
}

// Typed into a cell, "(b)(6)" keeps its "(" (the code of the Down key), and Return ends the
// edit only: the dialog stays open through two of them, and closes with OK when OK is
// clicked.
TEST_F(DesktopInput, ACellKeepsEveryTypedCharacterAndReturnEndsTheEditOnly) {
  if (RunShell("command -v xclip").status != 0) GTEST_SKIP() << "xclip is not installed";
  const Outcome run = Scenario(WithDictionaryEditor(
      "xdotool mousemove $((X+262)) $((Y+206)) click 1; sleep 0.3\n"
      "xdotool type --delay 60 -- '(b)(6)'; sleep 0.2\n"
      "xdotool key Return; sleep 0.3; xdotool key Return; sleep 0.3; xdotool key Escape\n"
      "sleep 0.5; shot cell-typed\n"
      "kill -0 $app && echo still open after Return\n"
      // What the cell holds, through the clipboard: its row selected and copied.
      "xdotool mousemove $((X+262)) $((Y+225)) click 1; sleep 0.2; xdotool key Up ctrl+c\n"
      "await 'xclip -o -selection clipboard 2>/dev/null | grep -q b'\n"
      "echo \"cell: [$(xclip -o -selection clipboard)]\"\n"
      "xdotool mousemove $((X+416)) $((Y+547)) click 1\n"));
  EXPECT_NE(std::string::npos, run.output.find("still open after Return")) << run.output;
  EXPECT_NE(std::string::npos, run.output.find("(b)(6)]")) << run.output;
  EXPECT_NE(std::string::npos, run.output.find("Result: closed with OK")) << run.output;
}

// Text another program copied (xclip) is pasted into the grid, split into cells at its lines
// and (with no tab in it) its commas; what the grid copies reaches the other program as
// tab-separated rows. Both ways in Unicode.
TEST_F(DesktopInput, TheGridSharesTheDesktopsClipboardBothWays) {
  if (RunShell("command -v xclip").status != 0) GTEST_SKIP() << "xclip is not installed";
  const Outcome run = Scenario(WithDictionaryEditor(
      "printf 'Zoë, (b)(6)\\nÅsa,ß' | xclip -selection clipboard >/dev/null 2>&1\n"
      "xdotool mousemove $((X+262)) $((Y+225)) click 1; sleep 0.5; xdotool key Left\n"
      "sleep 0.3; xdotool key ctrl+v; sleep 0.5; shot grid-pasted\n"
      "xdotool key ctrl+c\n"
      "await 'xclip -o -selection clipboard 2>/dev/null | grep -q \"$(printf \"\\t\")\"'\n"
      "echo \"copied: [$(xclip -o -selection clipboard | tr '\\t\\r\\n' 'TRN')]\"\n"
      "xdotool mousemove $((X+497)) $((Y+547)) click 1\n"));
  EXPECT_NE(std::string::npos, run.output.find("copied: [ZoëT(b)(6)RNÅsaTß]")) << run.output;
}

// The grid's Print button shows the desktop's print dialog; "Print to File" writes a PDF of
// the grid where the dialog proposes (output.pdf in the working folder).
TEST_F(DesktopInput, TheGridPrintsToAFileThroughThePrintDialog) {
  if (RunShell("command -v pdftotext").status != 0) GTEST_SKIP() << "pdftotext is not installed";
  if (RunShell("command -v xclip").status != 0) GTEST_SKIP() << "xclip is not installed";
  // The row comes through the clipboard: xdotool types a letter the keyboard map lacks by
  // mapping a spare key for a moment, and a window slowed by a busy machine can read that
  // key after the mapping is gone.
  const Outcome run = Scenario(WithDictionaryEditor(
      "printf 'Zoë (b)(6)' | xclip -selection clipboard >/dev/null 2>&1\n"
      "xdotool mousemove $((X+262)) $((Y+206)) click 1; sleep 0.3\n"
      "xdotool key ctrl+v; sleep 0.5\n"
      "xdotool mousemove $((X+483)) $((Y+122)) click 1\n"
      // The dialog lists its printers ("Print to File" among them) a moment after it shows.
      "p=$(xdotool search --sync --name '^Print$' | head -1); sleep 1.5\n"
      "eval $(xdotool getwindowgeometry --shell --prefix P $p); echo print at $PX $PY $PWIDTH "
      "$PHEIGHT\n"
      "shot print-dialog\n"
      // "Print to File", then Print (its place from the dialog's bottom-right corner).
      "xdotool mousemove $((PX+90)) $((PY+70)) click 1; sleep 0.5\n"
      "shot print-to-file\n"
      "xdotool mousemove $((PX+PWIDTH-46)) $((PY+PHEIGHT-49)) click 1\n"
      "await '[ -s \"$DIR/output.pdf\" ]'; sleep 0.5\n"
      "xdotool mousemove $((X+497)) $((Y+547)) click 1\n"));
  const fs::path printed = folder_ / "output.pdf";
  ASSERT_TRUE(fs::exists(printed)) << run.output;
  EXPECT_EQ(0, RunShell("qpdf --check " + Quote(printed.string())).status);
  const Outcome text = RunShell("pdftotext " + Quote(printed.string()) + " -");
  EXPECT_NE(std::string::npos, text.output.find("Zoë (b)(6)")) << text.output;
  EXPECT_NE(std::string::npos, text.output.find("Redacting Text")) << text.output;
}

// "View Log File..." opens the log beside the document: with no program on the desktop for
// it, in a window of its own that shows its text.
TEST_F(DesktopInput, TheLogOpensBesideTheDocument) {
  fs::create_directories(folder_ / "doc");
  fs::copy_file(QS_SAMPLE_PDF, folder_ / "doc" / "sample.pdf");
  const Outcome run = Scenario(
      "\"$QSHOST\" batch --command 'Mark Up Text Patterns' --set "
      "PatternMatchingSettings/MarkupEmails=true --output-folder \"$DIR/out\" "
      "\"$DIR/doc/sample.pdf\" >/dev/null 2>&1\n"
      "printf 'item KRVN:QuillshadeViewLogFile\\nwait 3000\\n' > \"$DIR/log.txt\"\n"
      "\"$QSVIEW\" \"$DIR/doc/sample.pdf\" --run \"$DIR/log.txt\" >\"$DIR/out.txt\" 2>&1 & app=$!\n"
      "if timeout 20 xdotool search --sync --name '^sample.htm$' >/dev/null; then\n"
      "  echo log window shown; sleep 0.5; shot log-window\n"
      "fi\n"
      "wait $app; echo status $?; cat \"$DIR/out.txt\"\n");
  EXPECT_NE(std::string::npos, run.output.find("log window shown")) << run.output;
  EXPECT_NE(std::string::npos, run.output.find("status 0")) << run.output;
  EXPECT_EQ(std::string::npos, run.output.find("Error opening log file")) << run.output;
}

// Both help items open the user's manual (built beside the plug-in) as a document of its own.
TEST_F(DesktopInput, BothHelpItemsOpenTheManual) {
  for (const std::string item : {"KRVN:QuillshadeTutorial", "KRVN:QuillshadeMainHelp"}) {
    const Outcome run = Scenario(
        "printf 'item " + item + "\\nwait 3000\\n' > \"$DIR/help.txt\"\n" +
        "\"$QSVIEW\" \"$SAMPLE\" --run \"$DIR/help.txt\" >\"$DIR/out.txt\" 2>&1 & app=$!\n"
        "if timeout 20 xdotool search --sync --name '^QuillshadeManual.PDF' >/dev/null; then\n"
        "  echo manual shown; shot manual\n"
        "fi\n"
        "wait $app; echo status $?; cat \"$DIR/out.txt\"\n");
    EXPECT_NE(std::string::npos, run.output.find("manual shown")) << item << "\n" << run.output;
    EXPECT_NE(std::string::npos, run.output.find("status 0")) << item << "\n" << run.output;
  }
}

// "Print Redacted Pages", chosen from the menus of a redacted document: after the question
// (Yes) the print dialog asks where; "Print to File" writes the redacted pages, both of them,
// in one PDF. The menus are worked with the pointer, at their places in the window.
TEST_F(DesktopInput, RedactedPagesPrintThroughThePrintDialog) {
  if (RunShell("command -v pdftotext").status != 0) GTEST_SKIP() << "pdftotext is not installed";
  const Outcome run = Scenario(
      "\"$QSHOST\" batch --command 'Mark Up Text Patterns' --command 'Redact Document' --set "
      "PatternMatchingSettings/MarkupEmails=true --output \"$DIR/redacted.pdf\" \"$SAMPLE\" "
      ">/dev/null 2>&1\n"
      "\"$QSVIEW\" \"$DIR/redacted.pdf\" --size 1000x760 >\"$DIR/out.txt\" 2>&1 & app=$!\n"
      "await 'grep -q \"^Opened: \" \"$DIR/out.txt\"'; window 'redacted.pdf - Quillshade'\n"
      // Extensions, Redacting, Redacted Pages, Print Redacted Pages.
      "xdotool mousemove $((X+253)) $((Y+61)) click 1; sleep 0.7\n"
      "xdotool mousemove $((X+163)) $((Y+93)) click 1; sleep 0.7\n"
      "xdotool mousemove $((X+203)) $((Y+569)) click 1; sleep 0.7; shot redacted-pages-menu\n"
      "xdotool mousemove $((X+200)) $((Y+123)) click 1; sleep 1\n"
      "m=$(timeout 10 xdotool search --sync --name '^Quillshade$' | head -1)\n"
      "eval $(xdotool getwindowgeometry --shell --prefix M $m); shot print-question\n"
      "xdotool mousemove $((MX+MWIDTH-61)) $((MY+MHEIGHT-19)) click 1\n"
      // The dialog lists its printers a moment after it shows.
      "p=$(timeout 10 xdotool search --sync --name '^Print$' | head -1); sleep 1.5\n"
      "eval $(xdotool getwindowgeometry --shell --prefix P $p)\n"
      "xdotool mousemove $((PX+90)) $((PY+70)) click 1; sleep 0.5; shot print-pages-dialog\n"
      "xdotool mousemove $((PX+PWIDTH-46)) $((PY+PHEIGHT-49)) click 1\n"
      "await '[ -s \"$DIR/output.pdf\" ]'; sleep 0.5\n"
      "kill $app; wait $app; cat \"$DIR/out.txt\"\n");
  const fs::path printed = folder_ / "output.pdf";
  ASSERT_TRUE(fs::exists(printed)) << run.output;
  EXPECT_EQ(0, RunShell("qpdf --check " + Quote(printed.string())).status);
  EXPECT_NE(std::string::npos,
            RunShell("pdfinfo " + Quote(printed.string())).output.find("Pages:           2"));
  const Outcome text = RunShell("pdftotext " + Quote(printed.string()) + " -");
  EXPECT_NE(std::string::npos, text.output.find("Claim review")) << text.output;
  EXPECT_EQ(std::string::npos, text.output.find("@northgate.example.com")) << text.output;
}

}  // namespace desktop_input_test
