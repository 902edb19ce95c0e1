// Several documents open in one window, worked with real X input under a window manager:
// the Window menu lists them and shows the one picked as it was left, Ctrl+Tab steps
// through them, the title marks changes not saved with "*", and the plug-ins' manual is
// never a document the person can change. Without a display, xdotool, openbox or scrot the
// tests skip.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../WindowTestKit.h"

namespace open_documents_test {

using namespace window_test;

class OpenDocuments : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    if (!HaveTools("xdotool openbox scrot xprop"))
      GTEST_SKIP() << "xdotool, openbox, scrot or xprop is not installed";
    folder_ = FreshFolder("qs-documents");
    fs::create_directories(folder_ / "data");
    fs::create_directories(folder_ / "config");
    const char* shots = std::getenv("QS_SHOTS_DIR");
    shots_ = shots != nullptr ? fs::path(shots) : folder_ / "shots";
    fs::create_directories(shots_);
    fs::copy_file(QS_SAMPLE_PDF, folder_ / "sample.pdf");
    fs::copy_file(QS_LINKS_PDF, folder_ / "links.pdf");
  }
  void TearDown() override {
    if (!HasFailure() && !folder_.empty()) fs::remove_all(folder_);
  }

  // Runs `body` (bash) under a window manager with the per-user folders in the test's folder
  // ($DIR), the desktop's programs only those the test gives, qsview showing $DIR/sample.pdf
  // in window $w (its client area's corner at $X, $Y; its process $app), and `shot NAME`.
  Outcome Scenario(const std::string& body) {
    const fs::path script = folder_ / "scenario.sh";
    std::ofstream(script)
        << "set -u\n"
        << "DIR=" << Quote(folder_.string()) << "\n"
        << "SHOTS=" << Quote(shots_.string()) << "\n"
        << "export XDG_DATA_HOME=\"$DIR/data\" XDG_CONFIG_HOME=\"$DIR/config\" HOME=\"$DIR\"\n"
        // The system's data (types of files, settings' schemas, icons), none of its programs.
        << "mkdir -p \"$DIR/system\"; for f in /usr/share/*; do [ \"${f##*/}\" = applications ] || "
           "ln -sfn \"$f\" \"$DIR/system/\"; done\n"
        << "export XDG_DATA_DIRS=\"$DIR/system\"\n"
        << "cd \"$DIR\"\n"
        << ScenarioStart()
        << "title() { xdotool getwindowname $w; }\n"
        // `titled TEXT`: waits until the title is TEXT.
        << "menus() { xdotool search --onlyvisible --pid $app 2>/dev/null | wc -l; }\n"
        << "titled() { await \"title | grep -qxF '$1'\"; }\n"
        // The area tool: its button, its palette shown, a box dragged on the page.
        << "area() { xdotool mousemove $((X+61)) $((Y+91)) click 1; timeout 20 xdotool search "
           "--sync --name 'Redacting Tool - Exemption Codes' >/dev/null; sleep 0.5\n"
           "  xdotool mousemove $((X+150)) $((Y+200)) mousedown 1 mousemove $((X+300)) $((Y+260)) "
           "sleep 0.3 mousemove $((X+400)) $((Y+300)) mouseup 1; }\n"
        << Quote(QS_QSVIEW_PATH)
        << " \"$DIR/sample.pdf\" --size 1000x800 >\"$DIR/out.txt\" 2>&1 & app=$!\n"
        // The window shows at once, the document once it has been read.
        << "await 'grep -q \"^Opened: \" \"$DIR/out.txt\"'; window '^sample.pdf - Quillshade$'\n"
        << body << "\n";
    const std::string log = Quote((folder_ / "scenario.log").string());
    return Shell("timeout 240 bash " + Quote(script.string()) + " >" + log + " 2>&1; s=$?; cat " +
                 log + "; echo; cat " + Quote((folder_ / "out.txt").string()) + "; exit $s");
  }

  fs::path folder_;
  fs::path shots_;
};

// Two documents: the second opened through File > Open's chooser gets a redacting area
// drawn (its title gains "*"); the Window menu's first item, clicked, shows the first
// without the mark and without "*"; Ctrl+Tab goes back to the marked one, Ctrl+S saves it
// and the "*" goes; Undo there (its step kept while the other was shown) takes the area
// away, Undo in the first finds nothing. What was saved is read back with qpdf: the area (a
// Square mark) was in links.pdf only.
TEST_F(OpenDocuments, TheWindowMenuShowsEachDocumentAsItWasLeft) {
  const Outcome run = Scenario(
      "xdotool key ctrl+o; timeout 20 xdotool search --sync --name '^Open' >/dev/null; sleep 1\n"
      "xdotool type --delay 20 \"$DIR/links.pdf\"; sleep 0.5; xdotool key Return\n"
      "titled 'links.pdf - Quillshade'; echo \"opened: $(title)\"\n"
      "area; titled '*links.pdf - Quillshade'; echo \"marked: $(title)\"; shot documents-marked\n"
      "xdotool mousemove $((X+345)) $((Y+61)) click 1; sleep 1; shot documents-window-menu\n"
      "xdotool mousemove $((X+366)) $((Y+92)) click 1\n"
      "titled 'sample.pdf - Quillshade'; echo \"picked: $(title)\"; shot documents-first-shown\n"
      "xdotool windowactivate --sync $w; xdotool key ctrl+Tab\n"
      "titled '*links.pdf - Quillshade'; echo \"stepped: $(title)\"\n"
      "xdotool key ctrl+s; titled 'links.pdf - Quillshade'\n"
      "echo \"saved: $(title)\"; shot documents-saved; cp \"$DIR/links.pdf\" \"$DIR/marked.pdf\"\n"
      // Undo in the first document finds nothing of the second's; in the second it takes
      // the area away, its step kept while the other was shown.
      "xdotool key ctrl+Tab; titled 'sample.pdf - Quillshade'; xdotool key ctrl+z; sleep 1\n"
      "echo \"undone in the first: $(title)\"\n"
      "xdotool key ctrl+Tab; titled 'links.pdf - Quillshade'; xdotool key ctrl+z\n"
      "titled '*links.pdf - Quillshade'; echo \"undone in the second: $(title)\"\n"
      "shot documents-undone; xdotool key ctrl+s; titled 'links.pdf - Quillshade'\n"
      "xdotool key ctrl+q; wait $app; echo status $?\n"
      "for f in sample marked links; do echo \"$f: $(qpdf --qdf --object-streams=disable "
      "\"$DIR/$f.pdf\" - | grep -ac '/Subtype /Square')\"; done\n");
  for (const char* seen :
       {"opened: links.pdf - Quillshade\n", "marked: *links.pdf - Quillshade\n",
        "picked: sample.pdf - Quillshade\n", "stepped: *links.pdf - Quillshade\n",
        "saved: links.pdf - Quillshade\n", "undone in the first: sample.pdf - Quillshade\n",
        "undone in the second: *links.pdf - Quillshade\n", "status 0\n", "sample: 0\n",
        "marked: 1\n", "links: 0\n"})
    EXPECT_NE(std::string::npos, run.output.find(seen)) << seen << "\n" << run.output;
}

// Help > Plug-in Help > Quillshade... opens the manual in the desktop's PDF
// viewer (a stub the test registers for PDF files) and leaves the window as it was; with no viewer
// on the desktop the manual is shown read-only: an area drawn on it is not kept.
TEST_F(OpenDocuments, TheManualIsNeverADocumentToChange) {
  // Clicks on Help, Plug-in Help and "Quillshade..."; again (after Escape) until `done` says
  // the manual opened. An open menu is one more window of qsview's on the screen.
  const auto help = [](const std::string& done) {
    return "for attempt in 1 2 3; do\n"
           "  xdotool mousemove $((X+420)) $((Y+61)) click 1; await '[ $(menus) -gt 1 ]'\n"
           "  sleep 0.5; xdotool mousemove $((X+410)) $((Y+92)) click 1; sleep 0.7\n"
           "  xdotool mousemove $((X+410)) $((Y+122)) click 1\n"
           "  await " +
           Quote(done) +
           " && break\n"
           "  xdotool key Escape Escape Escape; await '[ $(menus) -eq 1 ]'\n"
           "done\n";
  };
  const struct {
    const char* desktop;  // what the desktop has for PDF files
    std::string body;
    std::vector<const char*> seen;
  } cases[] = {
      {"a viewer",
       "mkdir -p \"$DIR/data/applications\"\n"
       "printf '#!/bin/sh\\necho \"$@\" > \"%s/viewer.txt\"\\n' \"$DIR\" > \"$DIR/viewer\"\n"
       "chmod +x \"$DIR/viewer\"\n"
       "printf '[Desktop Entry]\\nType=Application\\nName=Stub\\nExec=%s/viewer %%f\\n"
       "MimeType=application/pdf;\\n' \"$DIR\" > \"$DIR/data/applications/stub-viewer.desktop\"\n"
       "printf '[Default Applications]\\napplication/pdf=stub-viewer.desktop\\n' > "
       "\"$DIR/config/mimeapps.list\"\n" +
           help("[ -s \"$DIR/viewer.txt\" ]") +
           "sleep 1; echo \"viewer: $(cat \"$DIR/viewer.txt\")\"; echo \"after: $(title)\"; "
           "shot manual-in-viewer\n",
       {"QuillshadeManual.PDF\n", "after: sample.pdf - Quillshade\n",
        "QuillshadeManual.PDF opened in the desktop's PDF viewer"}},
      {"no viewer",
       help("title | grep -q Manual") +
           "echo \"after: $(title)\"\n"
           "area; await \"grep -q 'was not kept' \\\"$DIR/out.txt\\\"\"; sleep 1\n"
           "echo \"drawn: $(title)\"; shot manual-read-only\n",
       {"after: QuillshadeManual.PDF - Quillshade\n", "drawn: QuillshadeManual.PDF - Quillshade\n",
        "is open read-only", "is read-only: the change was not kept"}},
  };
  for (const auto& c : cases) {
    fs::remove(folder_ / "config" / "mimeapps.list");
    fs::remove_all(folder_ / "data" / "applications");
    const Outcome run = Scenario(
        c.body + "xdotool key ctrl+q; sleep 1; kill $app 2>/dev/null; wait $app; echo status $?\n");
    for (const char* seen : c.seen)
      EXPECT_NE(std::string::npos, run.output.find(seen)) << c.desktop << ": " << seen << "\n"
                                                          << run.output;
  }
}

}  // namespace open_documents_test
