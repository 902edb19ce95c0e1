// qshost menus: the host's menu bar and toolbars as the real plug-in leaves them after init,
// on hosts of several versions, with and without a document open.
#include <gtest/gtest.h>

#include "QshostRun.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <testsupport/TestFiles.h>

namespace fs = std::filesystem;

namespace qshost_menus_test {

// Each line must be in the output, each after the one before it.
void ExpectLinesInOrder(const std::string& output, const std::vector<std::string>& lines) {
  // The added newline gives the first line of the output a newline in front of it too, so the one
  // search pattern below fits every line.
  const std::string text = "\n" + output;
  std::size_t at = 0;
  for (const std::string& line : lines) {
    // Newlines on both sides make this a whole-line match: indentation counts, and an expected
    // line without " [disabled]" does not match one that ends in it. Other lines may stand between
    // two expected ones.
    const std::size_t found = text.find("\n" + line + "\n", at);
    if (found == std::string::npos) {
      // The failure is not fatal and the return leaves only this helper, so the calling test goes
      // on. The search stops at the first missing line because there is no position to look for
      // the rest from.
      ADD_FAILURE() << "missing, or out of order: \"" << line << "\" in\n" << output;
      return;
    }
    // This is the index of the newline that ends the matched line, which then serves as the
    // leading newline of the next. In "\nA\nB\n", A is found at 0 and the search resumes at 2,
    // where "\nB\n" starts. Stepping one further would miss adjacent lines. A line listed twice
    // must occur twice.
    at = found + line.size() + 1;
  }
}

TEST(QshostMenus, ShowsTheRedactingMenuWithItsSubmenus) {
  const QshostRun run = Qshost("menus");
  ASSERT_EQ(run.status, 0) << run.output;
  // Without a document the document commands are disabled; the preferences, the workflow,
  // the manual, help and about are not.
  ExpectLinesInOrder(
      run.output,
      {"Menu bar:",
       "  menu \"&File\" File:",
       "  menu \"&Extensions\" Extensions:",
       "    item \"Redacting\" KRVN:QuillshadeRoot submenu \"Redacting\" KRVN:QuillshadeRoot:",
       "      item \"Mark Up Text From Dictionary...\" KRVN:QuillshadeHighlight [disabled]",
       "      item \"Advanced\" KRVN:QuillshadeAdvancedCommands submenu \"Advanced\" "
       "KRVN:RedactingAdvanced:",
       "        item \"&Flatten Form Fields...\" KRVN:QuillshadeFlattenPages [disabled]",
       "      separator KRVN:QuillshadeSep1",
       "      item \"\\\"Review and Redact\\\" Workflow...\" KRVN:QuillshadeWorkflow",
       "      item \"Redacted Pages\" KRVN:QuillshadeRedactingPages submenu \"Redacted Pages\" "
       "KRVN:RedactingPages:",
       "      item \"Preferences...\" KRVN:QuillshadePreferences",
       "      item \"Manage Preferences\" KRVN:QuillshadeManage submenu \"Manage Preferences\" "
       "KRVN:RedactingManage:",
       "        item \"Reset Preferences to Defaults\" KRVN:QuillshadeResetPreferences",
       "      separator KRVN:QuillshadeSep3",
       "  menu \"&Help\" Help:",
       "    item \"Plug-in Help\" UsingExtensions submenu \"Plug-in Help\" UsingExtensions:",
       "      item \"Quillshade...\" KRVN:QuillshadeMainHelp",
       "    item \"About Plug-ins\" AboutExtensions submenu \"About Plug-ins\" AboutExtensions:",
       "      item \"Quillshade Plug-in...\" KRVN:AboutQuillshade",
       "Toolbars:",
       "  toolbar Tools \"Tools\":",
       "    button Hand help \"Hand Tool\" [marked]",
       "Active tool: Hand"});
}

// A command counts as enabled here because its whole line matches without the " [disabled]" suffix
// that the run without a document shows.
TEST(QshostMenus, ADocumentEnablesItsCommands) {
  const std::string pdf = (fs::path(QS_SOURCE_DIR) / "host/tests/data/pages.pdf").string();
  // The single quotes keep a source path with spaces in it one argument.
  const QshostRun run = Qshost("menus '" + pdf + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  // On the first of four pages only the previous-page button is disabled.
  ExpectLinesInOrder(run.output,
                     {"      item \"Mark Up Text From Dictionary...\" KRVN:QuillshadeHighlight",
                      "        item \"&Flatten Form Fields...\" KRVN:QuillshadeFlattenPages",
                      "    button KRVN:QuillshadeNextPage help \"Next Page With Redacting Markup\"",
                      "    button KRVN:QuillshadePrevPage help \"Previous Page With Redacting "
                      "Markup\" [disabled]"});
  // A document that cannot be opened ends with status 2 and a message that names the path.
  const QshostRun missing = Qshost("menus /nonexistent/file.pdf");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.output.find("/nonexistent/file.pdf: cannot be opened"), std::string::npos)
      << missing.output;
}

// Below version 9 the plug-in's buttons open from its first one; from version 10 each
// carries its help text as its label too.
TEST(QshostMenus, ToolbarFollowsTheHostVersion) {
  const struct {
    const char* version;
    std::vector<std::string> lines;
  } cases[] = {
      {"8",
       {"  toolbar KRVN:RedactingToolbar \"Quillshade\":",
        "    button KRVN:QuillshadeButton help \"Redact Marked Content...\" [disabled] flyout:",
        "      button KRVN:QuillshadeWorkflow help \"\\\"Review and Redact\\\" Workflow...\"",
        "      button KRVN:QuillshadeShowPreferences help \"Preferences...\""}},
      {"9.1",
       {"  toolbar KRVN:RedactingToolbar \"Quillshade\":",
        "    button KRVN:QuillshadeButton help \"Redact Marked Content...\" [disabled]",
        "    button KRVN:QuillshadeWorkflow help \"\\\"Review and Redact\\\" Workflow...\"",
        "    button KRVN:QuillshadeShowPreferences help \"Preferences...\""}},
      {"10",
       {"  toolbar KRVN:RedactingToolbar \"Quillshade\":",
        "    button KRVN:QuillshadeButton help \"Redact Marked Content...\" label \"Redact Marked "
        "Content...\" [disabled]",
        "    button KRVN:QuillshadeWorkflow help \"\\\"Review and Redact\\\" Workflow...\" label "
        "\"\\\"Review and Redact\\\" Workflow...\"",
        "    button KRVN:QuillshadeShowPreferences help \"Preferences...\" label "
        "\"Preferences...\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    const QshostRun run = Qshost(std::string("menus --host-version ") + c.version);
    // A failure here ends the whole test, so the versions after this one are not tried.
    ASSERT_EQ(run.status, 0) << run.output;
    ExpectLinesInOrder(run.output, c.lines);
    // Both sides are booleans, so this checks that the flyout is there for 8 and absent for 9.1
    // and 10. The std::string is needed: comparing two const char* would compare addresses, not
    // text.
    EXPECT_EQ(run.output.find(" flyout:") != std::string::npos, c.version == std::string("8"));
    EXPECT_EQ(run.output.find(" label ") != std::string::npos, c.version == std::string("10"));
  }
}

// A plug-in that does not load is named, and the host's menus are shown all the same.
TEST(QshostMenus, APlugInThatDoesNotLoadIsReported) {
  qs::test::TempFolder folder;
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the host is started.
  std::ofstream(folder / "Broken.api") << "not a shared object";
  const QshostRun run = Qshost("menus --plugins " + folder.Path());
  // Status 1 here goes with a complete menu listing, unlike the status 2 of refused arguments,
  // where no menu bar is printed.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("qshost menus: Broken.api did not load: cannot load"),
            std::string::npos)
      << run.output;
  ExpectLinesInOrder(run.output, {"Menu bar:", "  menu \"&Help\" Help:", "Toolbars:"});
}

// The values cover empty, non-numeric, incomplete, signed, zero, three-part, too large and
// hexadecimal versions. The quoted '' passes an empty value, which is a different case from the
// option with no value at the end of the test.
TEST(QshostMenus, BadHostVersionsAreRefused) {
  for (const char* bad :
       {"''", "abc", "9.", ".5", "0", "-1", "+9", "10.1.2", "32768", "9x", "0x9", "9.-1"}) {
    SCOPED_TRACE(bad);
    const QshostRun run = Qshost(std::string("menus --host-version ") + bad);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("--host-version takes MAJOR or MAJOR.MINOR"), std::string::npos)
        << run.output;
    // The refusal has to come before any menu is printed.
    EXPECT_EQ(run.output.find("Menu bar:"), std::string::npos) << run.output;
  }
  // With nothing after the option the status is the same, but the message says that the value is
  // missing instead of describing its form.
  const QshostRun none = Qshost("menus --host-version");
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.output.find("--host-version needs a value"), std::string::npos) << none.output;
}

}  // namespace qshost_menus_test
