// The exemption-code palette of the area-drawing tool: groups and codes from the code file,
// the code a box gets, the history of picked codes, and what it remembers in the profile.
#include <dialogs/AppProfile.h>
#include <dialogs/DlgSelectExemptionCode.h>
#include <platform/PropertySheet.h>
#include <platform/Window.h>
#include <resources/DialogIds.h>

#include "ExemptionCodesTestSupport.h"

namespace code_palette_test {

using qs::test::CodesTest;
using qs::test::Node;
using qs::test::Text;

// Each test starts from the same three groups and a fixed screen size, and works the palette
// through its controls.
class CodePalette : public CodesTest {
 protected:
  void SetUp() override {
    CodesTest::SetUp();
    std::vector<CExemptionCode> many;
    // Twelve codes are one more than the history holds, so picking them all must push out the
    // oldest.
    for (int i = 1; i <= 12; ++i) many.push_back(Node("C" + std::to_string(i), "many"));
    // The entries cover the awkward cases: a description with outer spaces, codes without a
    // description, a hidden code and nesting three levels deep. The groups are not in alphabetical
    // order, so a list that sorted them would show.
    qs::test::WriteCodesFile(
        codesFile_,
        {Node("FOIA", "Freedom",
              {Node("(b)(5)", "Privileged"),
               Node("(b)(6)", " Privacy ", {Node("(b)(6)(i)", "", {Node("deep", "d")})}, false),
               Node("(b)(7)", "")}),
         Node("PA", "Privacy Act", {Node("(k)(1)", "Classified"), Node("(k)(2)", "Investigatory")}),
         Node("Many", "Twelve", many)});
    // The limits in the test of stored places follow from this size: 1920 - 100 = 1820 across and
    // 1080 - 100 = 980 down.
    qs::platform::SetScreenSize(1920, 1080);
  }

  // A palette opened on the file.
  std::unique_ptr<CDlgSelectExemptionCode> Open() {
    auto palette = std::make_unique<CDlgSelectExemptionCode>();
    EXPECT_TRUE(palette->Create());
    return palette;
  }
  static HWND Item(const CDlgSelectExemptionCode& palette, int id) {
    return GetDlgItem(palette.GetSafeHwnd(), id);
  }
  static std::vector<std::string> List(const CDlgSelectExemptionCode& palette, int id) {
    return qs::test::Items(Item(palette, id), true);
  }
  // The user picks the item of that text.
  static void Pick(const CDlgSelectExemptionCode& palette, int id, const std::string& text) {
    // The text must match exactly, indentation included, so a nested code is picked as "
    // (b)(6)(i)". A failed assertion leaves only this helper; the calling test runs on.
    const std::vector<std::string> items = List(palette, id);
    const auto found = std::find(items.begin(), items.end(), text);
    ASSERT_NE(found, items.end()) << text;
    ASSERT_TRUE(
        qs::platform::UserSelectItem(Item(palette, id), static_cast<int>(found - items.begin())));
  }
  static std::string Current(const CDlgSelectExemptionCode& palette, int id) {
    HWND combo = Item(palette, id);
    const auto index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives a negative number when nothing is selected, which must not be used as an
    // index.
    return index < 0 ? "" : List(palette, id)[static_cast<std::size_t>(index)];
  }
  static std::string Remembered(const char* entry) {
    // The fallback text tells a missing entry from one stored as an empty string.
    return GetAppProfileString("ExemptionCodes", entry, "(none)");
  }
};

// The inner block destroys the first palette before the place and group are read from the profile,
// and before a second palette is opened on what was stored.
TEST_F(CodePalette, GivesTheSelectedCodeAndRemembersGroupCodeAndPlace) {
  {
    auto palette = Open();
    EXPECT_EQ(List(*palette, IDC_CODE_GROUP), (std::vector<std::string>{"FOIA", "PA", "Many"}));
    // Depth first, three spaces a level; hidden codes are listed too.
    EXPECT_EQ(
        List(*palette, IDC_CODE),
        (std::vector<std::string>{"(b)(5)", "(b)(6)", "   (b)(6)(i)", "      deep", "(b)(7)"}));
    EXPECT_EQ(Current(*palette, IDC_CODE), "(b)(5)");
    EXPECT_EQ(Text(palette->GetSafeHwnd(), IDC_GROUP_DESCRIPTION), "Freedom");
    EXPECT_EQ(Text(palette->GetSafeHwnd(), IDC_CODE_DESCRIPTION), "Privileged");
    EXPECT_EQ(palette->GetSelectedCode("?"), "(b)(5)\r\nPrivileged");

    const struct {
      const char* item;
      const char* code;
    } picks[] = {
        {"(b)(6)", "(b)(6)\r\n Privacy"},  // trimmed at the ends only
        {"   (b)(6)(i)", "(b)(6)(i)"},     // no description: the line break goes too
        {"      deep", "deep\r\nd"},
    };
    // Code and description are joined by a line break and the whole is then trimmed. The space
    // before "Privacy" stays because it is inside the text, while the indentation of "      deep"
    // does not reach the result.
    for (const auto& pick : picks) {
      Pick(*palette, IDC_CODE, pick.item);
      EXPECT_EQ(palette->GetSelectedCode("?"), pick.code);
    }
    // Each group remembers its code under an entry named after the group, and the text is stored
    // with its indentation.
    EXPECT_EQ(Remembered("FOIA"), "      deep");
    EXPECT_FALSE(palette->IsAddToEveryPage());
    SendMessageW(Item(*palette, IDC_ADD_TO_EVERY_PAGE), BM_CLICK, 0, 0);
    EXPECT_TRUE(palette->IsAddToEveryPage());

    Pick(*palette, IDC_CODE_GROUP, "PA");
    EXPECT_EQ(Text(palette->GetSafeHwnd(), IDC_GROUP_DESCRIPTION), "Privacy Act");
    Pick(*palette, IDC_CODE, "(k)(2)");
    // The zero width and height are ignored because of SWP_NOSIZE; only the position changes.
    SetWindowPos(palette->GetSafeHwnd(), nullptr, 321, 123, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  EXPECT_EQ(Remembered("Group"), "PA");
  EXPECT_EQ(GetAppProfileInt("ExemptionCodes", "XPos", 0), 321);
  EXPECT_EQ(GetAppProfileInt("ExemptionCodes", "YPos", 0), 123);

  // Opened again: the group and each group's code as they were left.
  auto palette = Open();
  EXPECT_EQ(Current(*palette, IDC_CODE_GROUP), "PA");
  EXPECT_EQ(palette->GetSelectedCode("?"), "(k)(2)\r\nInvestigatory");
  // FOIA comes back with its own code although PA was the group in use when the palette closed.
  Pick(*palette, IDC_CODE_GROUP, "FOIA");
  EXPECT_EQ(Current(*palette, IDC_CODE), "      deep");
  RECT rect{};
  GetWindowRect(palette->GetSafeHwnd(), &rect);
  EXPECT_EQ(rect.left, 321);
  EXPECT_EQ(rect.top, 123);
}

TEST_F(CodePalette, HistoryKeepsElevenCodesOnceEach) {
  auto palette = Open();
  Pick(*palette, IDC_CODE, "(b)(7)");
  Pick(*palette, IDC_CODE, "(b)(5)");
  // Picked again: one entry, moved to the top.
  EXPECT_EQ(List(*palette, IDC_CODE_HISTORY), (std::vector<std::string>{"(b)(5)", "(b)(7)"}));
  Pick(*palette, IDC_CODE_GROUP, "Many");  // selects and records C1
  // With (b)(5), (b)(7) and C1 this makes fourteen different codes. The limit of eleven drops
  // those three, the oldest, and leaves C12 down to C2.
  for (int i = 2; i <= 12; ++i) Pick(*palette, IDC_CODE, "C" + std::to_string(i));
  std::vector<std::string> expected;
  for (int i = 12; i >= 2; --i) expected.push_back("C" + std::to_string(i));
  EXPECT_EQ(List(*palette, IDC_CODE_HISTORY), expected);
  EXPECT_EQ(Current(*palette, IDC_CODE_HISTORY), "C12");
}

TEST_F(CodePalette, PickingFromTheHistoryMakesThatCodeTheCurrentOne) {
  auto palette = Open();
  Pick(*palette, IDC_CODE, "(b)(6)");
  Pick(*palette, IDC_CODE, "(b)(5)");  // the group's remembered code from now on
  // PA has no remembered code yet, so its first one, (k)(1), is selected and enters the history at
  // the top.
  Pick(*palette, IDC_CODE_GROUP, "PA");
  EXPECT_EQ(List(*palette, IDC_CODE_HISTORY),
            (std::vector<std::string>{"(k)(1)", "(b)(5)", "(b)(6)"}));
  // FOIA remembers (b)(5) at this point, so merely switching to the group would show the wrong
  // code; the picked one has to win.
  Pick(*palette, IDC_CODE_HISTORY, "(b)(6)");
  EXPECT_EQ(Current(*palette, IDC_CODE_GROUP), "FOIA");
  EXPECT_EQ(Current(*palette, IDC_CODE), "(b)(6)");
  // The picked code's description, remembered as the group's code, first in the history.
  EXPECT_EQ(Text(palette->GetSafeHwnd(), IDC_CODE_DESCRIPTION), " Privacy ");
  EXPECT_EQ(Remembered("FOIA"), "(b)(6)");
  // The picked code moves from last to first and the other two keep their order.
  EXPECT_EQ(List(*palette, IDC_CODE_HISTORY),
            (std::vector<std::string>{"(b)(6)", "(b)(5)", "(k)(1)"}));
  EXPECT_EQ(palette->GetSelectedCode("?"), "(b)(6)\r\n Privacy");
}

// The two coordinates are judged separately: a missing one becomes 200, one below zero or beyond
// its limit becomes 100, and the other is kept.
TEST_F(CodePalette, AStoredPlaceOffTheScreenFallsBackTo100) {
  const struct {
    std::optional<int> x, y;
    int left, top;
    bool defaultPlace;  // no place remembered: a view may put it beside the page
  } cases[] = {
      {std::nullopt, std::nullopt, 200, 200, true},
      {5000, 50, 100, 50, false},
      {-5, 300, 100, 300, false},
      {1820, 980, 1820, 980, false},  // the screen less 100 is not smaller
      {1821, 981, 100, 100, false},
      {std::nullopt, 300, 200, 300, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << "," << c.top);
    // Removes what the previous case left in the profile; otherwise a case without a coordinate
    // would read an old one.
    std::filesystem::remove_all(folder_ / "config");
    if (c.x) WriteAppProfileInt("ExemptionCodes", "XPos", *c.x);
    if (c.y) WriteAppProfileInt("ExemptionCodes", "YPos", *c.y);
    auto palette = Open();
    RECT rect{};
    GetWindowRect(palette->GetSafeHwnd(), &rect);
    EXPECT_EQ(rect.left, c.left);
    EXPECT_EQ(rect.top, c.top);
    // One stored coordinate is enough to make the place no longer the default, as the last case
    // shows.
    EXPECT_EQ(IsWindowDefaultPlace(palette->GetSafeHwnd()), c.defaultPlace);
  }
}

TEST_F(CodePalette, WithoutACodeFileTheListsAreEmptyAndTheCodeIsEmpty) {
  // The empty string stands for no file at all, not for an empty file; the second case is a file
  // whose content cannot be read as a cabinet.
  for (const char* content : {"", "not a cabinet"}) {
    if (*content == 0)
      std::filesystem::remove(codesFile_);
    else
      folder_.Write("QuillshadeCodesLocal.cfs", content);
    auto palette = Open();
    EXPECT_TRUE(List(*palette, IDC_CODE_GROUP).empty());
    EXPECT_TRUE(List(*palette, IDC_CODE).empty());
    // The argument does not come back as the code when there is nothing to select.
    EXPECT_EQ(palette->GetSelectedCode("?"), "");
  }
}

// The code selection sheet: a page per group name, each titled with it, over its own node.
TEST_F(CodesTest, CodeSelectionSheetHasAPagePerGroupName) {
  qs::test::DialogSteps steps;
  std::vector<std::string> tabs;
  std::string tree;
  // The step runs while the sheet is open, so the titles are copied out and compared after the
  // call has returned.
  steps.Then([&](HWND sheet) {
    auto* object = dynamic_cast<CPropertySheet*>(CDialog::FromHandle(sheet));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetTitle(), "Exemption Codes");
    for (int i = 0; i < object->GetPageCount(); ++i) tabs.push_back(object->GetPage(i)->GetTitle());
    HWND page = object->GetActivePage()->GetSafeHwnd();
    HWND codes = GetDlgItem(page, IDC_CODE_TREE);
    EXPECT_EQ(TreeView_GetCount(codes), 1u);
    // This is the window text of the active page, which is expected to equal the first group name.
    tree = Text(page);
    object->PressButton(PSBTN_OK);
  });
  EXPECT_TRUE(SelectExemptionCodeSheet("B6", nullptr, {"FOIA", "Privacy Act"}));
  EXPECT_EQ(tabs, (std::vector<std::string>{"FOIA", "Privacy Act"}));
  EXPECT_EQ(tree, "FOIA");
  // Ending the sheet with Cancel must make the call return false, where OK gave true.
  steps.Then([](HWND sheet) { EndDialog(sheet, IDCANCEL); });
  EXPECT_FALSE(SelectExemptionCodeSheet("B6", nullptr, {"FOIA"}));
}

}  // namespace code_palette_test
