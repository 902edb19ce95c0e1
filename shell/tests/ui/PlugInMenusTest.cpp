// The "Redacting" menu, the help and about items and the toolbar that init builds, and the
// enable states of their items and buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <platform/ImageResources.h>

#include <shell/CommandHandlers.h>
#include "ShellUiFixture.h"

namespace plug_in_menus_test {

// Checks what plug-in init leaves in the host: the menus with their items, the toolbar with its
// buttons, their pictures, and when each can be used. A test calls Load, in some cases with a host
// version or without the "Extensions" menu, and then reads the host's own state back by name or
// index. ItemsOf, ItemEnabled and Button do the lookups, and the last two record a failure for an
// unknown name. The enable test also opens documents, turns pages and blocks the host, because
// those states are asked for anew at each check.
struct Entry {
  std::string name;
  std::string title;
  bool operator==(const Entry&) const = default;
};

// Lets a failed comparison print names and titles instead of raw bytes. It has to stay in the
// namespace of Entry, where GoogleTest finds it by argument lookup.
std::ostream& operator<<(std::ostream& out, const Entry& entry) {
  return out << entry.name << " \"" << entry.title << "\"";
}

// Gives the items in menu order, so comparing two lists checks order and count as well as text. A
// missing menu gives an empty list, on which back() must not be called.
std::vector<Entry> ItemsOf(const char* menuName) {
  std::vector<Entry> entries;
  AVMenu menu = AVMenubarAcquireMenuByName(AVAppGetMenubar(), menuName);
  if (menu == nullptr) return entries;
  for (ASInt32 i = 0; i < AVMenuGetNumMenuItems(menu); ++i) {
    AVMenuItem item = AVMenuAcquireMenuItemByIndex(menu, i);
    char title[256] = {};
    AVMenuItemGetTitle(item, title, sizeof title);
    entries.push_back({AtomName(AVMenuItemGetName(item)), title});
    // Acquired items and menus are counted references in the host's interface, so each one taken
    // here is released once its name and title are copied.
    AVMenuItemRelease(item);
  }
  AVMenuRelease(menu);
  return entries;
}

// An unknown name is recorded as a failure before false is returned; otherwise a misspelt name
// would satisfy a check that expects a disabled item.
bool ItemEnabled(const char* name) {
  AVMenuItem item = AVMenubarAcquireMenuItemByName(AVAppGetMenubar(), name);
  EXPECT_NE(item, nullptr) << name;
  if (item == nullptr) return false;
  const bool enabled = AVMenuItemIsEnabled(item);
  AVMenuItemRelease(item);
  return enabled;
}

AVToolButton Button(const char* name) {
  AVToolBar bar = AVAppGetToolBarByName("KRVN:RedactingToolbar");
  AVToolButton button = AVToolBarGetButtonByName(bar, ASAtomFromString(name));
  if (button == nullptr) {
    // On a version 8 host the bar holds only its first button and the other twelve sit in that
    // button's flyout, so a name not found on the bar is looked for there.
    AVToolBar flyout = AVToolButtonGetFlyout(AVToolBarGetButtonByIndex(bar, 0));
    if (flyout != nullptr) button = AVToolBarGetButtonByName(flyout, ASAtomFromString(name));
  }
  EXPECT_NE(button, nullptr) << name;
  return button;
}

TEST_F(ShellUi, RedactingMenuHasItsItemsInOrderWithTheirTitles) {
  Load();
  // Separators are items too, with names of their own and the title "-". Items that open a submenu
  // show only their own title here; the submenu's contents are compared below.
  const std::vector<Entry> root = {
      {"KRVN:QuillshadeHighlight", "Mark Up Text From Dictionary..."},
      {"KRVN:QuillshadeDrawAreas", "&Draw Redacting Areas..."},
      {"KRVN:QuillshadeHighlightPattern", "Mark Up Text Pattern..."},
      {"KRVN:QuillshadeMarkupAllText", "Mark Up All Text..."},
      {"KRVN:QuillshadeHighlightImages", "Mark Up All Images..."},
      {"KRVN:QuillshadeHighlightTemplate", "Mark Up Text With Template..."},
      {"KRVN:QuillshadeToggleComments", "Show/Hide Navigation"},
      {"KRVN:QuillshadeViewLogFile", "View Log File..."},
      {"KRVN:QuillshadeAdvancedCommands", "Advanced"},
      {"KRVN:QuillshadeSep1", "-"},
      {"KRVN:QuillshadeExecute", "Redact Marked Content..."},
      {"KRVN:QuillshadeWorkflow", "\"Review and Redact\" Workflow..."},
      {"KRVN:QuillshadeSep0", "-"},
      {"KRVN:QuillshadeSaveTemplate", "Save Current Markup As Template..."},
      {"KRVN:QuillshadeRemoveAll", "Remove Annotations..."},
      {"KRVN:QuillshadeRemoveAttachments", "Remove All Attachments..."},
      {"KRVN:QuillshadeRedactingPages", "Redacted Pages"},
      {"KRVN:QuillshadeSep2", "-"},
      {"KRVN:QuillshadePreferences", "Preferences..."},
      {"KRVN:QuillshadeManage", "Manage Preferences"},
      {"KRVN:QuillshadeSep3", "-"},
      {"KRVN:QuillshadeTutorial", "How To... Redact Documents..."},
  };
  EXPECT_EQ(ItemsOf("KRVN:QuillshadeRoot"), root);
  // A submenu is looked up by its own name, which differs from that of the item opening it:
  // KRVN:QuillshadeAdvancedCommands opens KRVN:RedactingAdvanced.
  EXPECT_EQ(ItemsOf("KRVN:RedactingAdvanced"),
            (std::vector<Entry>{
                {"KRVN:QuillshadeFlattenPages", "&Flatten Form Fields..."},
                {"KRVN:QuillshadeSummarize", "&Summarize Annotations..."},
                {"KRVN:QuillshadeConvertToImage", "Convert Page Content To Image..."},
                {"KRVN:QuillshadeClearLog", "Clear Log File For Current Document..."},
                {"KRVN:QuillshadeExportText", "Export To Text File..."},
            }));
  EXPECT_EQ(ItemsOf("KRVN:RedactingPages"),
            (std::vector<Entry>{
                {"KRVN:QuillshadePrintRedactedPages", "Print Redacted Pages"},
                {"KRVN:QuillshadeBookmarkRedactedPages", "Bookmark Redacted Pages"},
            }));
  EXPECT_EQ(ItemsOf("KRVN:RedactingManage"),
            (std::vector<Entry>{
                {"KRVN:QuillshadeSavePreferences", "Save Preferences..."},
                {"KRVN:QuillshadeLoadPreferences", "Load Preferences..."},
                {"KRVN:QuillshadeResetPreferences", "Reset Preferences to Defaults"},
            }));
  // The root item is the last of "Extensions"; help and about go into the host's own menus.
  const std::vector<Entry> extensions = ItemsOf("Extensions");
  // Stops the test here if the menu is missing or empty, since back() on an empty vector is
  // undefined.
  ASSERT_FALSE(extensions.empty());
  EXPECT_EQ(extensions.back(), (Entry{"KRVN:QuillshadeRoot", "Redacting"}));
  EXPECT_EQ(ItemsOf("UsingExtensions").back(), (Entry{"KRVN:QuillshadeMainHelp", "Quillshade..."}));
  EXPECT_EQ(ItemsOf("AboutExtensions").back(),
            (Entry{"KRVN:AboutQuillshade", "Quillshade Plug-in..."}));
}

// Without "Extensions" the menu is not built, and the rest of init still happens.
TEST_F(ShellUi, InitWithoutExtensionsMenuBuildsEverythingElse) {
  Load(9, false);
  AVMenubar menubar = AVAppGetMenubar();
  EXPECT_EQ(AVMenubarAcquireMenuByName(menubar, "KRVN:QuillshadeRoot"), nullptr);
  // An item is sought as well as the menu, so items left behind in some other menu would also be
  // noticed.
  EXPECT_EQ(AVMenubarAcquireMenuItemByName(menubar, "KRVN:QuillshadeDrawAreas"), nullptr);
  EXPECT_EQ(ItemsOf("UsingExtensions").back().name, "KRVN:QuillshadeMainHelp");
  EXPECT_EQ(ItemsOf("AboutExtensions").back().name, "KRVN:AboutQuillshade");
  AVToolBar bar = AVAppGetToolBarByName("KRVN:RedactingToolbar");
  ASSERT_NE(bar, nullptr);
  // Version 9 has no flyout, so all thirteen buttons are on the bar itself.
  EXPECT_EQ(AVToolBarGetNumButtons(bar), 13);
  EXPECT_NE(
      AVToolBarGetButtonByName(AVAppGetToolBar(), ASAtomFromString("KRVN:QuillshadeToolButton")),
      nullptr);
  AVCommand redact =
      AVAppFindGlobalCommandByName(ASAtomFromString("KRVN_Quillshade_RedactDocumentCommand"));
  EXPECT_NE(redact, nullptr);
}

TEST_F(ShellUi, ToolbarFlyoutAndLabelsFollowTheHostVersion) {
  // One order serves both layouts: the first name is on the bar in each case, and the other twelve
  // follow it on the bar or in the flyout. The help texts below run in step with these names.
  const char* names[] = {"KRVN:QuillshadeButton",
                         "KRVN:QuillshadeWorkflow",
                         "KRVN:QuillshadeHighlight",
                         "KRVN:QuillshadeMarkupByPattern",
                         "KRVN:QuillshadeMarkupAllText",
                         "KRVN:QuillshadeMarkImages",
                         "KRVN:QuillshadeMarkupByTemplateButton",
                         "KRVN:QuillshadeRemoveAllButton",
                         "KRVN:QuillshadeShowHideButton",
                         "KRVN:QuillshadeNextPage",
                         "KRVN:QuillshadePrevPage",
                         "KRVN:QuillshadeViewReportButton",
                         "KRVN:QuillshadeShowPreferences"};
  const char* help[] = {"Redact Marked Content...",
                        "\"Review and Redact\" Workflow...",
                        "Mark Up Text From Dictionary...",
                        "Mark Up Text Pattern...",
                        "Mark Up All Text...",
                        "Mark Up All Images...",
                        "Mark Up Text With Template...",
                        "Remove Annotations...",
                        "Show/Hide Navigation",
                        "Next Page With Redacting Markup",
                        "Previous Page With Redacting Markup",
                        "View Log File...",
                        "Preferences..."};
  // Version 8 is the one with a flyout, and labels begin at 10, so 9 has neither. 11 shows that
  // the labels stay after the version that brings them.
  const struct {
    ASInt16 major;
    bool flyout;
    bool labels;
  } cases[] = {{8, true, false}, {9, false, false}, {10, false, true}, {11, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.major);
    // Each round loads again for another host version, so the bar, its flyout and the buttons are
    // looked up afresh and none is kept from the round before.
    Load(c.major);
    AVToolBar bar = AVAppGetToolBarByName("KRVN:RedactingToolbar");
    ASSERT_NE(bar, nullptr);
    AVToolBar flyout = AVToolButtonGetFlyout(AVToolBarGetButtonByIndex(bar, 0));
    EXPECT_EQ(flyout != nullptr, c.flyout);
    EXPECT_EQ(AVToolBarGetNumButtons(bar), c.flyout ? 1 : 13);
    if (flyout != nullptr) {
      // Twelve here and the one on the bar make the same thirteen as the flat layout.
      EXPECT_EQ(AVToolBarGetNumButtons(flyout), 12);
    }
    for (int i = 0; i < 13; ++i) {
      AVToolBar holder = i == 0 || flyout == nullptr ? bar : flyout;
      // The flyout lacks the first button, so its indexes run one behind: i = 5 reads flyout index
      // 4, but bar index 5 when there is no flyout.
      AVToolButton button =
          AVToolBarGetButtonByIndex(holder, i == 0 || flyout == nullptr ? i : i - 1);
      ASSERT_NE(button, nullptr) << i;
      EXPECT_EQ(AtomName(AVToolButtonGetName(button)), names[i]);
      char text[256] = {};
      AVToolButtonGetHelpText(button, text, sizeof text);
      EXPECT_STREQ(text, help[i]);
      char label[256] = {};
      ASInt32 priority = -1;
      AVToolButtonGetLabelText(button, label, sizeof label, &priority);
      // Where labels are shown they repeat the help text word for word; on versions 8 and 9 the
      // label must be empty.
      EXPECT_STREQ(label, c.labels ? help[i] : "") << names[i];
    }
    // The tool's button on the host's toolbar, before the host's own buttons' end.
    AVToolButton tool =
        AVToolBarGetButtonByName(AVAppGetToolBar(), ASAtomFromString("KRVN:QuillshadeToolButton"));
    ASSERT_NE(tool, nullptr);
    char label[256] = {};
    AVToolButtonGetLabelText(tool, label, sizeof label, nullptr);
    // This label is a text of its own, without the ampersand and dots of the menu title "&Draw
    // Redacting Areas...".
    EXPECT_STREQ(label, c.labels ? "Draw Redacting Areas" : "");
  }
}

// Each button the plug-in adds, on its toolbar and the host's, shows a picture of its own, an
// SVG file beside the platform; menu items show their command's picture, or none.
TEST_F(ShellUi, ButtonsAndMenuItemsShowPicturesOfTheirOwn) {
  Load();
  // A set keeps one copy of each path, so its size equals the number of buttons only if no two of
  // them share a file.
  std::set<std::string> files;
  const auto pictureOf = [](AVIcon icon) { return qs::platform::ImageFileOf(icon); };
  AVToolBar bar = AVAppGetToolBarByName("KRVN:RedactingToolbar");
  ASSERT_NE(bar, nullptr);
  std::vector<AVToolButton> buttons;
  for (ASInt32 i = 0; i < AVToolBarGetNumButtons(bar); ++i)
    buttons.push_back(AVToolBarGetButtonByIndex(bar, i));
  // Added last on purpose: the table of items below takes the tool's button from buttons.back().
  buttons.push_back(
      AVToolBarGetButtonByName(AVAppGetToolBar(), ASAtomFromString("KRVN:QuillshadeToolButton")));
  for (AVToolButton button : buttons) {
    ASSERT_NE(button, nullptr);
    const std::string file = pictureOf(AVToolButtonGetIcon(button));
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << AtomName(AVToolButtonGetName(button));
    files.insert(file);
  }
  EXPECT_EQ(files.size(), buttons.size()) << "two buttons share a picture";
  // Each item with the picture of the button of the same command, or none.
  const struct {
    const char* item;
    // Null stands for an item whose command has no button; its picture path is then expected to be
    // empty.
    AVToolButton button;
  } items[] = {
      {"KRVN:QuillshadeExecute", Button("KRVN:QuillshadeButton")},
      {"KRVN:QuillshadeHighlight", Button("KRVN:QuillshadeHighlight")},
      {"KRVN:QuillshadeDrawAreas", buttons.back()},
      {"KRVN:QuillshadeSaveTemplate", nullptr},
      {"KRVN:QuillshadeExportText", nullptr},
  };
  for (const auto& c : items) {
    SCOPED_TRACE(c.item);
    AVMenuItem item = AVMenubarAcquireMenuItemByName(AVAppGetMenubar(), c.item);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(pictureOf(AVMenuItemGetIcon(item)),
              c.button != nullptr ? pictureOf(AVToolButtonGetIcon(c.button)) : "");
    AVMenuItemRelease(item);
  }
}

TEST_F(ShellUi, DocumentCommandsNeedADocumentAndAnUnblockedHost) {
  Load();
  // A sample from the root menu and its submenus. These are disabled with no document open,
  // enabled once one is, and disabled again while the host is blocked.
  const char* documentItems[] = {
      "KRVN:QuillshadeHighlight",        "KRVN:QuillshadeViewLogFile",
      "KRVN:QuillshadeExecute",          "KRVN:QuillshadeFlattenPages",
      "KRVN:QuillshadeExportText",       "KRVN:QuillshadePrintRedactedPages",
      "KRVN:QuillshadeRemoveAttachments"};
  // These work without a document, so they are checked before one is opened.
  const char* alwaysItems[] = {"KRVN:QuillshadePreferences",     "KRVN:QuillshadeWorkflow",
                               "KRVN:QuillshadeTutorial",        "KRVN:QuillshadeMainHelp",
                               "KRVN:AboutQuillshade",           "KRVN:QuillshadeSavePreferences",
                               "KRVN:QuillshadeLoadPreferences", "KRVN:QuillshadeResetPreferences"};
  const char* documentButtons[] = {"KRVN:QuillshadeButton", "KRVN:QuillshadeMarkImages",
                                   "KRVN:QuillshadeNextPage", "KRVN:QuillshadePrevPage"};
  for (const char* name : documentItems) EXPECT_FALSE(ItemEnabled(name)) << name;
  for (const char* name : alwaysItems) EXPECT_TRUE(ItemEnabled(name)) << name;
  // The page buttons are in this list as well: with no page view there is no page to move to.
  for (const char* name : documentButtons)
    EXPECT_FALSE(AVToolButtonIsEnabled(Button(name))) << name;
  EXPECT_TRUE(AVToolButtonIsEnabled(Button("KRVN:QuillshadeShowPreferences")));

  PDDoc doc = OpenEngineFixture("words.pdf");  // two pages
  // The document items turn on only after this view is opened, with no further Load: their state
  // is worked out when asked for.
  AVDoc view = AVDocOpenFromPDDoc(doc, nullptr);
  for (const char* name : documentItems) EXPECT_TRUE(ItemEnabled(name)) << name;
  EXPECT_TRUE(AVToolButtonIsEnabled(Button("KRVN:QuillshadeButton")));
  // First page: no previous page; last page: no next page.
  AVPageView pageView = AVDocGetPageView(view);
  EXPECT_TRUE(AVToolButtonIsEnabled(Button("KRVN:QuillshadeNextPage")));
  EXPECT_FALSE(AVToolButtonIsEnabled(Button("KRVN:QuillshadePrevPage")));
  // Page numbers count from 0, so 1 is the second and last page of words.pdf and the two page
  // buttons swap states.
  AVPageViewGoTo(pageView, 1);
  EXPECT_FALSE(AVToolButtonIsEnabled(Button("KRVN:QuillshadeNextPage")));
  EXPECT_TRUE(AVToolButtonIsEnabled(Button("KRVN:QuillshadePrevPage")));

  // A blocked host enables no document command; the page buttons do not ask.
  qs::host::SetAppBlocked(true);
  // The document is still open, so the block alone accounts for the change.
  for (const char* name : documentItems) EXPECT_FALSE(ItemEnabled(name)) << name;
  EXPECT_TRUE(AVToolButtonIsEnabled(Button("KRVN:QuillshadePrevPage")));
  // The block is host state that outlives the check, so it is lifted before the remaining steps.
  qs::host::SetAppBlocked(false);

  // The view is closed before the document under it is released; passing true closes it without
  // saving.
  AVDocClose(view, true);
  PDDocRelease(doc);
  PDDoc single = OpenEngineFixture("far-text.pdf");  // one page: neither
  view = AVDocOpenFromPDDoc(single, nullptr);
  // The only page is first and last at once, so both rules apply together and both buttons are off
  // although a document is open.
  EXPECT_FALSE(AVToolButtonIsEnabled(Button("KRVN:QuillshadeNextPage")));
  EXPECT_FALSE(AVToolButtonIsEnabled(Button("KRVN:QuillshadePrevPage")));
  AVDocClose(view, true);
  PDDocRelease(single);
}

}  // namespace plug_in_menus_test
