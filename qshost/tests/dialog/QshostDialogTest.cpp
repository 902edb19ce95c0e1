// qshost dialog: the plug-in's dialogs answered without a screen, as a script runs them.
#include <gtest/gtest.h>

#include "../QshostRun.h"

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace qshost_dialog_test {

TEST(QshostDialog, AnswersThePlugInsDialogs) {
  struct Case {
    std::string args;
    int status;
    std::vector<std::string> lines;  // each must appear in the output
    std::vector<std::string> absent;
  };
  const std::string range = "select_page_range --set IDC_PAGES_FROM=1 ";
  const Case cases[] = {
      {"ABOUT --press OK",
       0,
       {"Dialog: About Quillshade Plug-in (IDD_ABOUT)",
        // The plug-in's own build date, which need not be the test's (a build across midnight).
        "text IDC_VERSION: Version 1.9, Build date: ", " , 64-bit",
        "text IDC_STATIC: Quillshade Plug-in for Adobe Acrobat", "Result: closed with OK"},
       {"Version 1.1"}},
      {"idd_protected_mode --press ok",
       0,
       {"text IDC_NOTICE: IMPORTANT:", "    HOW TO TURN OFF PROTECTED MODE:",
        "    1. Select \u201CEdit > Preferences\u2026\u201D from the main Acrobat menu.",
        "    Please consult Adobe Acrobat documentation on Protected Mode restrictions.",
        "Result: closed with OK"},
       {}},
      {range + "--set IDC_FIRST_PAGE=5 --set IDC_LAST_PAGE=3 --press OK",
       1,
       {"Message: Starting page number is greater than ending page number.\nPlease enter a "
        "valid page number.\n",
        "Result: stayed open", "Value IDC_FIRST_PAGE: 5", "Value IDC_LAST_PAGE: 3"},
       {"closed"}},
      // A page box that holds no number stops the OK with the standard message.
      {range + "--set IDC_FIRST_PAGE=x --set IDC_LAST_PAGE=3 --press OK",
       1,
       {"Message: Please enter an integer.\n", "Result: stayed open"},
       {"Starting page"}},
      // Without an open document nothing is compared with a page count.
      {range + "--set 2012=2 --set IDC_LAST_PAGE=30 --press OK",
       0,
       {"text IDC_PAGE_COUNT: of 0 pages", "Result: closed with OK", "Value IDC_LAST_PAGE: 30"},
       {"Message:"}},
      {"SELECT_PAGE_RANGE --press CANCEL", 0, {"Result: closed with Cancel"}, {}},
      // With the 3-page sample open, the last page is held against its page count.
      {range + "--doc " QS_SOURCE_DIR "/resources/sample/sample.pdf --set IDC_FIRST_PAGE=2 "
               "--set IDC_LAST_PAGE=30 --press OK",
       1,
       {"text IDC_PAGE_COUNT: of 3 pages",
        "Message: Ending page number (30) is greater than number of pages in the document "
        "(3).\nPlease enter a valid page number.\n",
        "Result: stayed open"},
       {}},
      // A code needs its description.
      {"EDIT_CODE_DETAILS --set IDC_CODE_TEXT=B6 --press OK",
       1,
       {"Message: Please enter exemption code and corresponding display text.\n",
        "Result: stayed open"},
       {}},
      {"EDIT_CODE_DETAILS --set IDC_CODE_TEXT=B6 --set IDC_DESCRIPTION=Privacy --press OK",
       0,
       {"Result: closed with OK", "Value IDC_CODE_TEXT: B6", "Value IDC_DESCRIPTION: Privacy"},
       {"Message:"}},
      // A preferences page comes in a sheet of its own; its texts are the page's.
      {"PREF_CODE_GROUPS --press CANCEL",
       0,
       {"Dialog: Exemption Codes (IDD_PREF_CODE_GROUPS)",
        "text IDC_STATIC: Available Exemption Groups", "Result: closed with Cancel"},
       {}},
  };
  for (const Case& c : cases) {
    const QshostRun run = Qshost("dialog " + c.args);
    SCOPED_TRACE(c.args + "\n" + run.output);
    EXPECT_EQ(c.status, run.status);
    for (const std::string& line : c.lines)
      EXPECT_NE(std::string::npos, run.output.find(line)) << line;
    for (const std::string& line : c.absent)
      EXPECT_EQ(std::string::npos, run.output.find(line)) << line;
  }
}

// The preferences sheet: --page picks the tab whose controls are set; what the pages
// exchanged is printed; a number that is not a number keeps the sheet open on its page.
TEST(QshostDialog, DrivesThePreferencesSheetByPage) {
  struct Case {
    std::string args;
    int status;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"PREFERENCES --page PREF_REDACTING --set IDC_CODE_OFFSET_X=abc --press OK",
       1,
       {"Sheet: Redacting Preferences", "Dialog: Redacting (IDD_PREF_REDACTING)",
        "Message: Please enter an integer.", "Result: stayed open"}},
      {"PREFERENCES --page Markup --set IDC_STYLE_UNDERLINE=1 --set IDC_ANNOTATION_SUBJECT=Mine "
       "--press OK",
       0,
       {"Result: closed with OK", "Value IDC_STYLE_HIGHLIGHT: 2",
        "Value IDC_ANNOTATION_SUBJECT: Mine", "Value IDC_CREATE_NEW_DOCUMENT: "}},
      {"PREF_REDACTING_AREAS --set IDC_REDACT_UNDERLINE=0 --press OK",
       0,
       {"Dialog: Redacting Areas (IDD_PREF_REDACTING_AREAS)", "Value IDC_REDACT_UNDERLINE: 0"}},
      {"PREFERENCES --page 4 --press CANCEL",
       0,
       {"Dialog: Dictionaries", "Result: closed with Cancel"}},
      {"PREFERENCES --page 6 --press CANCEL",
       0,
       {"Dialog: Advanced", "Result: closed with Cancel"}},
      {"PREFERENCES --page NOSUCH --press OK", 2, {"no page NOSUCH"}},
  };
  for (const Case& c : cases) {
    const QshostRun run = Qshost("dialog " + c.args);
    SCOPED_TRACE(c.args + "\n" + run.output);
    EXPECT_EQ(c.status, run.status);
    for (const std::string& line : c.lines)
      EXPECT_NE(std::string::npos, run.output.find(line)) << line;
  }
}

TEST(QshostDialog, RefusesWhatItCannotDo) {
  struct Case {
    std::string args;
    std::string message;
  };
  const Case cases[] = {
      {"NOSUCH --press OK", "no dialog NOSUCH (the plug-ins offer: IDD_ABOUT"},
      {"ABOUT", "--press BUTTON is needed"},
      {"ABOUT --press IDC_NOTHING", "no button IDC_NOTHING"},
      {"SELECT_PAGE_RANGE --set IDC_NOTHING=1 --press OK", "cannot set IDC_NOTHING"},
  };
  for (const Case& c : cases) {
    const QshostRun run = Qshost("dialog " + c.args);
    EXPECT_EQ(2, run.status) << c.args;
    EXPECT_NE(std::string::npos, run.output.find(c.message)) << run.output;
  }
}

}  // namespace qshost_dialog_test
