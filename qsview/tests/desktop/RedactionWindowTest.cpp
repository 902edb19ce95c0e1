// What a person sees of a redaction and its marks in qsview's window, with real X input
// (xdotool under openbox): the toolbar's "Redact Marked Content" clicked, the page-range
// dialog answered with Return, Cancel clicked in the progress strip, marks clicked on the
// page, keys pressed. qsview runs a script that only waits for the person (its `choosers on`
// leaves the dialogs to them) and says where things are. The outcome is read from the
// window's place and size, the pixels of screenshots, what the program printed and the
// files left behind.
//
// The documents are written by cairo (the producer of many real PDF files): pages of letters,
// each line naming an e-mail address, with an outline whose titles repeat some of them; the
// marks are added by `qshost batch` (Mark Up Text Patterns, e-mail addresses), as a reviewer
// would have before.
#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../WindowTestKit.h"

namespace redaction_window_test {

using namespace window_test;

// `pages` Letter pages of `lines` lines, each naming the address clerkPxL@northgate.example.com
// (P the page, L the line); the outline has an item for each of the first `titles` lines of
// each page, titled "Letter to" and the line's address.
void WriteLetters(const fs::path& path, int pages, int lines, int titles) {
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 612, 792);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "Helvetica", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 10);
  for (int page = 1; page <= pages; ++page) {
    for (int line = 0; line < lines; ++line) {
      const std::string address =
          "clerk" + std::to_string(page) + "x" + std::to_string(line) + "@northgate.example.com";
      const int y = 72 + 22 * line;
      if (line < titles) {
        const std::string title = "Letter to " + address;
        const std::string link =
            "page=" + std::to_string(page) + " pos=[72 " + std::to_string(y - 12) + "]";
        cairo_pdf_surface_add_outline(surface, CAIRO_PDF_OUTLINE_ROOT, title.c_str(), link.c_str(),
                                      static_cast<cairo_pdf_outline_flags_t>(0));
      }
      cairo_move_to(cr, 72, y);
      const std::string text = "Item " + std::to_string(line + 1) + ": letter sent to " + address +
                               " on page " + std::to_string(page);
      cairo_show_text(cr, text.c_str());
    }
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// The value of "KEY=" in the lines of `text` (xdotool's --shell output, echoed by a
// scenario with a prefix); -1 when it is not there.
int ValueOf(const std::string& text, const std::string& key) {
  const std::size_t at = text.find(key + "=");
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size() + 1);
}

// The rows of a picture's column `x`, from `top` to `bottom`, whose pixel is a selection's
// blue (the theme's accent: blue well above red and green): the first such row and how many
// follow it without a break; {-1, 0} when there is none.
std::pair<int, int> BlueBand(const Png& picture, int x, int top, int bottom) {
  for (int y = top; y < bottom && y < picture.Height(); ++y) {
    const auto blue = [&](int row) {
      const unsigned pixel = picture.At(x, row);
      const int r = static_cast<int>(pixel >> 16 & 0xff), g = static_cast<int>(pixel >> 8 & 0xff),
                b = static_cast<int>(pixel & 0xff);
      return b > r + 80 && b > g + 40;
    };
    if (!blue(y)) continue;
    int rows = 0;
    while (y + rows < picture.Height() && blue(y + rows)) ++rows;
    return {y, rows};
  }
  return {-1, 0};
}

class RedactionWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    if (!HaveTools("xdotool openbox scrot xprop"))
      GTEST_SKIP() << "xdotool, openbox, scrot or xprop is not installed";
    folder_ = FreshFolder("qs-redaction-window");
    fs::create_directories(folder_ / "data" / "Korvane" / "Quillshade");
    fs::create_directories(folder_ / "config");
    const char* shots = std::getenv("QS_SHOTS_DIR");
    shots_ = shots != nullptr ? fs::path(shots) : folder_ / "shots";
    fs::create_directories(shots_);
  }
  void TearDown() override {
    if (!HasFailure() && !folder_.empty()) fs::remove_all(folder_);
  }

  // The settings the product starts with, these changed (cabinet lines inside
  // "LastSettings").
  void Settings(const std::string& entries) {
    std::ofstream(folder_ / "data" / "Korvane" / "Quillshade" / "Quillshade.cfs")
        << "QSCAB 1\n\"LastSettings\" = cab {\n"
        << entries << "}\nEND\n";
  }

  // Runs `body` (bash) in the test's folder with a window manager, the per-user folders
  // there, these names: $QSHOST, $QSVIEW, $SAMPLE, $DIR, $SHOTS; the functions of
  // ScenarioStart (shot, await, window), and:
  //   marked IN OUT     the e-mail addresses of IN marked by qshost batch, into OUT
  //   viewer DOC ARGS   qsview on DOC with ARGS and the script of `steps`, which leaves the
  //                     dialogs to the person ($DIR/out.txt gets what it prints), as $app
  //   said TEXT         waits until qsview printed a line matching TEXT (grep)
  //   started TITLE     waits for the window TITLE, then clicks the page once the script
  //                     waits for it: the script goes on (the default steps then say where
  //                     the toolbar's buttons are)
  //   button NAME       clicks the toolbar button of that tooltip
  // `steps` are the script's steps before it waits for as long as the scenario goes on.
  Outcome Scenario(const std::string& body, const std::string& steps = "await click\ntoolbar\n") {
    const fs::path script = folder_ / "scenario.sh";
    std::ofstream(folder_ / "person.txt") << "choosers on\n" << steps << "wait 600000\n";
    std::ofstream(script)
        << "set -u\n"
        << "export XDG_DATA_HOME=" << Quote((folder_ / "data").string())
        << " XDG_CONFIG_HOME=" << Quote((folder_ / "config").string())
        << " HOME=" << Quote(folder_.string()) << "\n"
        << "QSHOST=" << Quote(QS_QSHOST_PATH) << "\n"
        << "QSVIEW=" << Quote(QS_QSVIEW_PATH) << "\n"
        << "SAMPLE=" << Quote(QS_SAMPLE_PDF) << "\n"
        << "DIR=" << Quote(folder_.string()) << "\n"
        << "SHOTS=" << Quote(shots_.string()) << "\n"
        << "cd \"$DIR\"\n"
        << ScenarioStart()
        << "marked() { \"$QSHOST\" batch --command 'Mark Up Text Patterns' --set "
           "PatternMatchingSettings/MarkupEmails=true --set PatternMatchingSettings/MarkupSSN=true "
           "--set PatternMatchingSettings/MarkupPhones=true --output \"$2\" \"$1\" >/dev/null "
           "2>&1; }\n"
        << "viewer() { local doc=$1; shift; \"$QSVIEW\" \"$doc\" \"$@\" --run \"$DIR/person.txt\" "
           ">\"$DIR/out.txt\" 2>&1 & app=$!; trap 'kill $wm $app 2>/dev/null' EXIT; }\n"
        << "said() { await \"grep -q -- \\\"$1\\\" \\\"$DIR/out.txt\\\"\" || { echo \"never said: "
           "$1\"; exit 1; }; }\n"
        << "started() { window \"$1\"; said '^Awaiting: click'; "
           "xdotool mousemove $((X+30)) $((Y+HEIGHT/2)) click 1; said '^Toolbar button'; }\n"
        << "button() { eval $(sed -n \"s/^Toolbar button \\\"$1\\\": \\([0-9]*\\) "
           "\\([0-9]*\\)\\$/BX=\\1 BY=\\2/p\" \"$DIR/out.txt\"); xdotool mousemove $BX $BY click "
           "1; }\n"
        << body << "\n";
    const std::string log = Quote((folder_ / "scenario.log").string());
    return Shell("timeout 240 bash " + Quote(script.string()) + " >" + log + " 2>&1; s=$?; cat " +
                 log + "; exit $s");
  }

  fs::path folder_;
  fs::path shots_;
};

// A redaction whose removed values are still in two hundred outline titles: the result bar
// says so in a few lines (the first ten warnings and how many more, once), scrolled inside;
// the window keeps its size, with the page and the status line where they were, after the
// redaction and again when the person goes to the other document and back.
TEST_F(RedactionWindow, ALongWarningListKeepsTheWindowItsSize) {
  WriteLetters(folder_ / "letters.pdf", 40, 10, 5);
  const Outcome run = Scenario(
      "marked \"$DIR/letters.pdf\" \"$DIR/marked.pdf\"\n"
      "viewer \"$DIR/marked.pdf\" --size 1000x760 --zoom width\n"
      "started 'marked.pdf - Quillshade'; echo \"before WIDTH=$WIDTH HEIGHT=$HEIGHT\"\n"
      "button 'Redact Marked Content'\n"
      "timeout 30 xdotool search --sync --onlyvisible --name '^Redact Document$' >/dev/null\n"
      "xdotool key Return\n"
      "said '^Result bar:'\n"
      "window 'marked Redacted1 - Quillshade'; echo \"redacted WIDTH=$WIDTH HEIGHT=$HEIGHT\"\n"
      "shot redacted-result\n"
      "xdotool key ctrl+Tab; window '^marked.pdf - Quillshade'\n"
      "xdotool key ctrl+Tab; window 'marked Redacted1 - Quillshade' A\n"
      "echo \"again WIDTH=$AWIDTH HEIGHT=$AHEIGHT X=$AX Y=$AY\"\n"
      "shot redacted-again\n"
      "echo \"screen $(xdotool getdisplaygeometry)\"\n"
      "cat \"$DIR/out.txt\"\n");
  ASSERT_NE(std::string::npos, run.output.find("again WIDTH=")) << run.output;
  const auto after = [&](const std::string& label) {
    return run.output.substr(run.output.find(label + " WIDTH="));
  };
  // The window is as the person left it, after the result and after showing it again.
  for (const char* label : {"redacted", "again"}) {
    EXPECT_EQ(1000, ValueOf(after(label), "WIDTH")) << label << "\n" << run.output;
    EXPECT_EQ(760, ValueOf(after(label), "HEIGHT")) << label << "\n" << run.output;
  }
  // What the redaction said: each warning once, ten of them, and how many more.
  const std::size_t alert = run.output.find("Alert: Processing time");
  ASSERT_NE(std::string::npos, alert) << run.output;
  const std::string said = run.output.substr(alert, run.output.find("Result bar:") - alert);
  EXPECT_NE(std::string::npos, said.find("190 more warnings")) << said;
  std::size_t first = said.find("outline title 'Letter to clerk1x0@northgate.example.com'");
  ASSERT_NE(std::string::npos, first) << said;
  EXPECT_EQ(std::string::npos,
            said.find("outline title 'Letter to clerk1x0@northgate.example.com'", first + 1))
      << said;
  // The page still fills the window's middle: a column through it is mostly the page's
  // white, from under the toolbar to above the result bar.
  const Png picture((shots_ / "redacted-again.png").string());
  ASSERT_TRUE(picture.Ok());
  const int x = ValueOf(after("again"), "X") + 500;
  const int top = ValueOf(after("again"), "Y");
  int white = 0;
  for (int y = top; y < top + 760 && y < picture.Height(); ++y)
    if (picture.At(x, y) == 0xffffff) ++white;
  EXPECT_GT(white, 250) << "the page is no longer shown whole: " << shots_ / "redacted-again.png";
}

// Cancel clicked while the redaction is past its pages (the script the settings run after
// them, which takes a few seconds) stops it: the copy is not opened, or the document
// redacted in place is shown again as its file holds it; the file is as it was. The strip
// named each step after the pages.
TEST_F(RedactionWindow, CancelAfterThePagesLeavesTheDocumentAsItWas) {
  if (!HaveTools("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  WriteLetters(folder_ / "letters.pdf", 12, 10, 0);
  const struct {
    const char* name;
    const char* copy;
    const char* outcome;
  } cases[] = {
      {"into a copy", "true", "was stopped: nothing was changed"},
      {"in place", "false", "was stopped: the document is as it was"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Settings(std::string("  \"CreateNewDocument\" = bool ") + c.copy +
             "\n  \"ExecuteScriptAfter\" = bool true\n"
             "  \"ScriptAfter\" = text \"var end = Date.now() + 3000; while (Date.now() < end) "
             "{}\"\n");
    const Outcome run = Scenario(
        "marked \"$DIR/letters.pdf\" \"$DIR/marked.pdf\"; cp \"$DIR/marked.pdf\" "
        "\"$DIR/before.pdf\"\n"
        "viewer \"$DIR/marked.pdf\" --size 1000x760\n"
        "started 'marked.pdf - Quillshade'\n"
        "button 'Redact Marked Content'\n"
        "timeout 30 xdotool search --sync --onlyvisible --name '^Redact Document$' >/dev/null\n"
        "xdotool key Return\n"
        "said '^Progress step: Redacting: running the script after the pages'\n"
        "eval $(sed -n 's/^Progress: Cancel at \\([0-9]*\\) \\([0-9]*\\):.*/CX=\\1 CY=\\2/p' "
        "\"$DIR/out.txt\" | head -1)\n"
        "xdotool mousemove $CX $CY click 1\n"
        "said ' was stopped'\n"
        "window '^marked.pdf - Quillshade'; shot cancelled\n"
        "echo \"windows: $(xdotool search --name 'Quillshade$' getwindowname %@ | tr '\\n' '|')\"\n"
        "cmp -s \"$DIR/marked.pdf\" \"$DIR/before.pdf\" && echo 'file unchanged'\n"
        "cat \"$DIR/out.txt\"\n");
    EXPECT_NE(std::string::npos, run.output.find("stopped before it finished")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find(c.outcome)) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Number of characters redacted")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Redacted1")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("file unchanged")) << run.output;
    // The strip said where the work was, up to the step that was stopped.
    const std::size_t pages = run.output.find("Progress step: Redacting: 1 out of 12 pages");
    const std::size_t script =
        run.output.find("Progress step: Redacting: running the script after the pages");
    EXPECT_TRUE(pages != std::string::npos && script != std::string::npos && pages < script)
        << run.output;
    const Outcome text = Shell("pdftotext " + Quote((folder_ / "marked.pdf").string()) + " -");
    EXPECT_NE(std::string::npos, text.output.find("clerk12x9@northgate.example.com"))
        << text.output;
    fs::remove(folder_ / "marked.htm");
  }
}

// With the marks panel open, a click on a mark in the page picks its row in the panel (the
// row shows picked, in the theme's selection colour); a click on another mark moves the
// pick down to that one's row.
TEST_F(RedactionWindow, AClickOnAMarkPicksItsRowInThePanel) {
  const Outcome run = Scenario(
      "marked \"$SAMPLE\" \"$DIR/marked.pdf\"\n"
      "\"$QSHOST\" info \"$DIR/marked.pdf\" | grep 'Annotation'\n"
      "viewer \"$DIR/marked.pdf\" --size 1000x900 --zoom 100 --resolution 72\n"
      "window 'marked.pdf - Quillshade'; said '^Awaiting: click'\n"
      "eval $(sed -n \"s/^Awaiting: click (the page's corner at \\([0-9]*\\) \\([0-9]*\\))$/"
      "PX=\\1 PY=\\2/p\" \"$DIR/out.txt\" | tail -1)\n"
      "echo \"page PX=$PX PY=$PY\"\n"
      "echo \"window WX=$X WY=$Y\"\n"
      // The first mark of page 1 (the social security number's), then the third.
      "mark() { set -- $(\"$QSHOST\" info \"$DIR/marked.pdf\" | sed -n \"s/^  Annotation $1: "
      "Square \\[\\([0-9.]*\\) \\([0-9.]*\\) \\([0-9.]*\\) \\([0-9.]*\\)\\].*/\\1 \\2 \\3 \\4/p\" "
      "| head -1); echo $(( PX + (${1%.*} + ${3%.*}) / 2 )) $(( PY + 792 - (${2%.*} + ${4%.*}) / "
      "2 )); }\n"
      "awaiting() { await \"[ \\$(grep -c '^Awaiting: click' \\\"$DIR/out.txt\\\") -ge $1 ]\"; }\n"
      "xdotool mousemove $(mark 1) click 1; awaiting 2; sleep 0.5; shot picked-first\n"
      "xdotool mousemove $(mark 3) click 1; awaiting 3; sleep 0.5; shot picked-third\n"
      "cat \"$DIR/out.txt\"\n",
      "item ShowHideAnnotManager\nawait click\nawait click\nawait click\n");
  ASSERT_NE(std::string::npos, run.output.find("page PX=")) << run.output;
  const int windowX = ValueOf(run.output.substr(run.output.find("window WX=")), "WX");
  const int windowY = ValueOf(run.output.substr(run.output.find("window WX=")), "WY");
  // A column inside the panel, right of its rows' text.
  const int column = windowX + 250;
  const Png first((shots_ / "picked-first.png").string());
  const Png third((shots_ / "picked-third.png").string());
  ASSERT_TRUE(first.Ok() && third.Ok());
  const auto [firstTop, firstRows] = BlueBand(first, column, windowY + 100, windowY + 880);
  const auto [thirdTop, thirdRows] = BlueBand(third, column, windowY + 100, windowY + 880);
  ASSERT_GT(firstRows, 10) << "no row of the panel shows picked: " << shots_ / "picked-first.png"
                           << "\n"
                           << run.output;
  ASSERT_GT(thirdRows, 10) << "no row of the panel shows picked: " << shots_ / "picked-third.png";
  // Every row shows a mark and the text under it (two lines): the third row lies two rows
  // below the first.
  EXPECT_NEAR(thirdTop - firstTop, 2 * firstRows, 3) << firstTop << " " << thirdTop;
}

// At 100 % beside the marks panel, the page is wider than the window: it shows from its left
// edge (the page area's grey margin, then the page), as at the fitting width before, never
// from its middle with its left margin cut.
TEST_F(RedactionWindow, ActualSizeBesideThePanelShowsThePagesLeftEdge) {
  const Outcome run = Scenario(
      "viewer \"$SAMPLE\" --size 1000x900 --zoom width\n"
      "window 'sample.pdf - Quillshade'; said '^Awaiting: click'\n"
      "xdotool mousemove $((X+600)) $((Y+800)) click 1\n"
      "xdotool key ctrl+0\n"
      "said '^Page box:'\n"
      "sleep 0.5; shot actual-size\n"
      "echo \"window X=$X Y=$Y\"\n"
      "cat \"$DIR/out.txt\"\n",
      "item ShowHideAnnotManager\nawait click\nawait status 100%\npagebox\n");
  ASSERT_NE(std::string::npos, run.output.find("window X=")) << run.output;
  const std::string where = run.output.substr(run.output.find("window X="));
  const Png picture((shots_ / "actual-size.png").string());
  ASSERT_TRUE(picture.Ok());
  // A row through the page: the grey margin shows in the window's left half, left of the
  // page's white.
  const int left = ValueOf(where, "X");
  const int row = ValueOf(where, "Y") + 500;
  int run_ = 0, found = -1;
  for (int x = left; x < left + 500 && found < 0; ++x) {
    run_ = picture.At(x, row) == 0x808080 ? run_ + 1 : 0;
    if (run_ >= 4) found = x;
  }
  EXPECT_GE(found, 0) << "the page's left margin is cut: " << shots_ / "actual-size.png"
                      << "\n"
                      << run.output;
}

}  // namespace redaction_window_test
