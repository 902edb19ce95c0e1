// The exemption-code editors driven as a user drives them: "Exemption Code Details", the
// group editor "Edit Exemption Codes" (add, add below, edit, delete, move, show check boxes,
// OK refused without a title) and the "Exemption Codes" page of the preferences, which saves
// every change to the code file at once.
#include <dialogs/DlgEditCodeDetails.h>
#include <dialogs/DlgEditCodes.h>
#include <dialogs/PropPageCodeGroups.h>
#include <host/HostTestHooks.h>
#include <platform/Dialog.h>
#include <platform/MessageBox.h>
#include <platform/PropertySheet.h>
#include <resources/DialogIds.h>

#include "ExemptionCodesTestSupport.h"

namespace code_editors_test {

using qs::test::Click;
using qs::test::CodesTest;
using qs::test::DialogSteps;
using qs::test::Node;
using qs::test::Outline;
using qs::test::Text;
using qs::test::Type;

std::vector<std::string> TakeMessages() {
  std::vector<std::string> texts;
  for (const auto& box : qs::platform::TakeMessageBoxes()) texts.push_back(box.text);
  return texts;
}

// The details dialog's step: the texts typed, then OK.
DialogSteps::Step Details(const std::string& code, const std::string& desc) {
  return [code, desc](HWND dialog) {
    EXPECT_EQ(DialogSteps::TemplateName(dialog), "IDD_EDIT_CODE_DETAILS");
    Type(dialog, IDC_CODE_TEXT, code);
    Type(dialog, IDC_DESCRIPTION, desc);
    Click(dialog, IDOK);
  };
}

HTREEITEM Child(HWND tree, HTREEITEM parent, int index) {
  HTREEITEM item = parent == nullptr ? TreeView_GetRoot(tree) : TreeView_GetChild(tree, parent);
  for (int i = 0; i < index && item != nullptr; ++i) item = TreeView_GetNextSibling(tree, item);
  return item;
}

std::string Label(HWND tree, HTREEITEM item) {
  char16_t text[256] = {};
  TVITEMW data{};
  data.mask = TVIF_TEXT | TVIF_HANDLE;
  data.hItem = item;
  data.pszText = text;
  data.cchTextMax = 256;
  TreeView_GetItem(tree, &data);
  return qs::platform::Utf16ToUtf8(text);
}

// The tree's labels, children in brackets, "-" after an unchecked item.
std::string TreeOutline(HWND tree, HTREEITEM parent = nullptr) {
  std::string text;
  for (HTREEITEM item = parent == nullptr ? TreeView_GetRoot(tree)
                                          : TreeView_GetChild(tree, parent);
       item != nullptr; item = TreeView_GetNextSibling(tree, item)) {
    if (!text.empty()) text += ",";
    text += Label(tree, item) + (TreeView_GetCheckState(tree, item) == 1 ? "" : "-");
    if (TreeView_GetChild(tree, item) != nullptr) text += "[" + TreeOutline(tree, item) + "]";
  }
  return text;
}

// Which of Edit, Delete, Add Sub-Category, Move Up and Move Down are enabled.
std::string Buttons(HWND dialog) {
  std::string states;
  for (int id : {IDC_EDIT_CODE, IDC_DELETE_CODE, IDC_ADD_SUBCODE, IDC_MOVE_UP, IDC_MOVE_DOWN})
    states += qs::test::Enabled(dialog, id) ? "1" : "0";
  return states;
}

TEST_F(CodesTest, CodeDetailsAreTrimmedAndBothNeeded) {
  const struct {
    const char* code;
    const char* desc;
    bool closes;
  } cases[] = {
      {"  B6 ", "\tPrivacy of persons\r\n", true},
      {"", "Privacy", false},
      {"B6", "   ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    CDlgEditCodeDetails details;
    details.m_strCode = "old code";
    details.m_strDescription = "old description";
    bool stayed = false;
    DialogSteps steps;
    steps.Then([&](HWND dialog) {
      EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_DESCRIPTION));
      EXPECT_EQ(Text(dialog, IDC_CODE_TEXT), "old code");
      Type(dialog, IDC_CODE_TEXT, c.code);
      Type(dialog, IDC_DESCRIPTION, c.desc);
      Click(dialog, IDOK);
      stayed = !qs::platform::DialogHasEnded(dialog);
      if (stayed) EndDialog(dialog, IDCANCEL);
    });
    qs::platform::ResetMessageBoxes();
    const INT_PTR result = details.DoModal();
    EXPECT_EQ(stayed, !c.closes);
    if (c.closes) {
      EXPECT_EQ(result, IDOK);
      EXPECT_EQ(details.m_strCode, "B6");
      EXPECT_EQ(details.m_strDescription, "Privacy of persons");
      EXPECT_TRUE(TakeMessages().empty());
    } else {
      EXPECT_EQ(TakeMessages(), std::vector<std::string>{
                                    "Please enter exemption code and corresponding display text."});
    }
  }
}

TEST_F(CodesTest, GroupEditorEditsTheTreeAndWritesItBackOnOK) {
  const std::string fifty(50, 'f');
  const std::string fiftyOne = std::string(50, 'g') + "h";
  ASCab cab = ASCabNew();
  Node("G", "Group desc",
       {Node("A", fiftyOne, {Node("A1", "a1")}), Node("B", fifty), Node("C", "c")})
      .SaveToCab(cab);
  // A key of a longer tree than the one saved does not stay behind.
  ASCabPutInt(cab, "Extra", 1);

  CDlgEditCodes editor;
  editor.m_pCab = cab;
  DialogSteps steps;
  bool stayedOpenWithoutTitle = false;
  steps.Then([&](HWND dialog) {
    HWND tree = GetDlgItem(dialog, IDC_CODES_TREE);
    EXPECT_EQ(Text(dialog, IDC_GROUP_TITLE), "G");
    EXPECT_EQ(Text(dialog, IDC_DESCRIPTION), "Group desc");
    EXPECT_EQ(TreeOutline(tree),
              "A / " + std::string(50, 'g') + "...[A1 / a1],B / " + fifty + ",C / c");
    EXPECT_EQ(TreeView_GetSelection(tree), Child(tree, nullptr, 0));
    EXPECT_EQ(Buttons(dialog), "11101");  // the first: nothing above it

    // Move Up on C: B goes below it.
    HTREEITEM c = Child(tree, nullptr, 2);
    qs::platform::UserSelectTreeItem(tree, c);
    EXPECT_EQ(Buttons(dialog), "11110");  // the last: nothing below it
    Click(dialog, IDC_MOVE_UP);
    EXPECT_EQ(TreeOutline(tree), "A / " + std::string(50, 'g') + "...[A1 / a1],C / c,B / " + fifty);
    EXPECT_EQ(TreeView_GetSelection(tree), c);
    // Move Down on A: A goes below C with its codes, and stays selected.
    qs::platform::UserSelectTreeItem(tree, Child(tree, nullptr, 0));
    Click(dialog, IDC_MOVE_DOWN);
    EXPECT_EQ(TreeOutline(tree), "C / c,A / " + std::string(50, 'g') + "...[A1 / a1],B / " + fifty);
    EXPECT_EQ(Label(tree, TreeView_GetSelection(tree)).substr(0, 4), "A / ");

    // B hidden; a code added below A; A1 edited; C deleted; D added at the end.
    qs::platform::UserToggleTreeCheck(tree, Child(tree, nullptr, 2));
    steps.Then(Details("A2", "second"));
    Click(dialog, IDC_ADD_SUBCODE);
    EXPECT_EQ(Label(tree, TreeView_GetSelection(tree)).substr(0, 4), "A / ");
    qs::platform::UserSelectTreeItem(tree, Child(tree, Child(tree, nullptr, 1), 0));
    steps.Then([](HWND details) {
      EXPECT_EQ(Text(details, IDC_CODE_TEXT), "A1");
      EXPECT_EQ(Text(details, IDC_DESCRIPTION), "a1");
      Details("A1x", "changed")(details);
    });
    Click(dialog, IDC_EDIT_CODE);
    EXPECT_EQ(Label(tree, TreeView_GetSelection(tree)), "A1x / changed");
    qs::platform::UserSelectTreeItem(tree, Child(tree, nullptr, 0));
    Click(dialog, IDC_DELETE_CODE);
    // The deleted code had nothing above it: the one below is selected.
    EXPECT_EQ(Label(tree, TreeView_GetSelection(tree)).substr(0, 4), "A / ");
    steps.Then(Details("D", "Δέλτα"));
    Click(dialog, IDC_ADD_CODE);
    EXPECT_EQ(Label(tree, TreeView_GetSelection(tree)), "D / Δέλτα");
    EXPECT_EQ(Buttons(dialog), "11110");

    // OK without a title is refused; the tree stays as it is.
    Type(dialog, IDC_GROUP_TITLE, "  ");
    qs::platform::ResetMessageBoxes();
    Click(dialog, IDOK);
    stayedOpenWithoutTitle = !qs::platform::DialogHasEnded(dialog);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Please enter group name and description."});
    Type(dialog, IDC_GROUP_TITLE, " G2 ");
    Click(dialog, IDOK);
  });
  EXPECT_EQ(editor.DoModal(), IDOK);
  EXPECT_TRUE(steps.Done());
  EXPECT_TRUE(stayedOpenWithoutTitle);

  CExemptionCode saved;
  ASSERT_TRUE(saved.LoadFromCab(cab));
  EXPECT_EQ(Outline(saved),
            "G2|Group desc[A|" + fiftyOne + "[A1x|changed,A2|second],B|" + fifty + "-,D|Δέλτα]");
  EXPECT_FALSE(ASCabKnown(cab, "Extra"));
  EXPECT_FALSE(ASCabKnown(cab, "Node3"));

  // Opened again: the hidden code is unchecked. Cancel after changes writes nothing.
  const CString before = Outline(saved);
  CDlgEditCodes again;
  again.m_pCab = cab;
  steps.Then([&](HWND dialog) {
    HWND tree = GetDlgItem(dialog, IDC_CODES_TREE);
    EXPECT_EQ(TreeView_GetCheckState(tree, Child(tree, nullptr, 1)), 0u);
    EXPECT_EQ(TreeView_GetCheckState(tree, Child(tree, nullptr, 0)), 1u);
    Click(dialog, IDC_DELETE_CODE);
    Click(dialog, IDCANCEL);
  });
  EXPECT_EQ(again.DoModal(), IDCANCEL);
  ASSERT_TRUE(saved.LoadFromCab(cab));
  EXPECT_EQ(Outline(saved), before);
  ASCabDestroy(cab);
}

TEST_F(CodesTest, GroupEditorOnANewGroupNeedsASelectionForCodeButtons) {
  ASCab cab = ASCabNew();
  CDlgEditCodes editor;
  editor.m_pCab = cab;
  DialogSteps steps;
  steps.Then([&](HWND dialog) {
    // An empty cabinet reads as the defaults.
    EXPECT_EQ(Text(dialog, IDC_GROUP_TITLE), "Default");
    EXPECT_EQ(Text(dialog, IDC_DESCRIPTION), "Description");
    EXPECT_EQ(Buttons(dialog), "00000");
    qs::platform::ResetMessageBoxes();
    for (int id : {IDC_ADD_SUBCODE, IDC_EDIT_CODE, IDC_MOVE_UP, IDC_DELETE_CODE})
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    EXPECT_EQ(TakeMessages(),
              std::vector<std::string>(3, "Please select an existing exemption code first."));
    Click(dialog, IDCANCEL);
  });
  EXPECT_EQ(editor.DoModal(), IDCANCEL);
  EXPECT_EQ(ASCabNumEntries(cab), 0);
  ASCabDestroy(cab);
}

// The page in a sheet of its own, as the preferences show it.
class CodeGroupsPage : public CodesTest {
 protected:
  // Runs the sheet: `drive` gets the page's window, then the sheet ends with Cancel.
  void RunPage(const std::function<void(HWND page)>& drive) {
    CPropPageCodeGroups page;  // outlives the sheet
    CPropertySheet sheet("Redacting Preferences");
    sheet.AddPage(&page);
    steps_.Then([&](HWND) {
      drive(page.GetSafeHwnd());
      sheet.PressButton(PSBTN_CANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_TRUE(steps_.Done());
  }
  static std::vector<std::string> Entries(HWND page) {
    return qs::test::Items(GetDlgItem(page, IDC_GROUP_LIST), false);
  }
  static void Select(HWND page, int index) {
    ASSERT_TRUE(qs::platform::UserSelectItem(GetDlgItem(page, IDC_GROUP_LIST), index));
  }

  DialogSteps steps_;
};

TEST_F(CodeGroupsPage, EveryChangeIsSavedAtOnceInTheListsOrder) {
  qs::test::WriteCodesFile(codesFile_, {Node("Zeta", "z", {Node("Z1", "z1")}), Node("Alpha", "a")});
  RunPage([&](HWND page) {
    EXPECT_EQ(Entries(page), (std::vector<std::string>{"Alpha (a)", "Zeta (z)"}));
    EXPECT_TRUE(qs::test::Enabled(page, IDC_EDIT_ENTRY));

    // Create New: the group is added and the file renumbered alphabetically.
    steps_.Then([&](HWND editor) {
      EXPECT_EQ(DialogSteps::TemplateName(editor), "IDD_EDIT_CODES");
      Type(editor, IDC_GROUP_TITLE, "Mid");
      Type(editor, IDC_DESCRIPTION, "m");
      steps_.Then(Details("M1", "one"));
      Click(editor, IDC_ADD_CODE);
      Click(editor, IDOK);
    });
    Click(page, IDC_CREATE_NEW);
    EXPECT_EQ(Entries(page), (std::vector<std::string>{"Alpha (a)", "Mid (m)", "Zeta (z)"}));
    EXPECT_EQ(qs::test::ReadCodesFile(codesFile_),
              (std::vector<std::string>{"Alpha|a", "Mid|m[M1|one]", "Zeta|z[Z1|z1]"}));

    // Edit: the group's code hidden. Edit and Cancel: nothing changes.
    Select(page, 2);
    steps_.Then([&](HWND editor) {
      EXPECT_EQ(Text(editor, IDC_GROUP_TITLE), "Zeta");
      HWND tree = GetDlgItem(editor, IDC_CODES_TREE);
      qs::platform::UserToggleTreeCheck(tree, TreeView_GetRoot(tree));
      Click(editor, IDOK);
    });
    Click(page, IDC_EDIT_ENTRY);
    const std::string afterEdit = folder_.Read("QuillshadeCodesLocal.cfs");
    EXPECT_EQ(qs::test::ReadCodesFile(codesFile_),
              (std::vector<std::string>{"Alpha|a", "Mid|m[M1|one]", "Zeta|z[Z1|z1-]"}));
    steps_.Then([&](HWND editor) {
      Type(editor, IDC_GROUP_TITLE, "Renamed");
      Click(editor, IDCANCEL);
    });
    Click(page, IDC_EDIT_ENTRY);
    EXPECT_EQ(folder_.Read("QuillshadeCodesLocal.cfs"), afterEdit);
    EXPECT_EQ(Entries(page)[2], "Zeta (z)");

    // Delete asks first; "no" keeps the group.
    Select(page, 0);
    qs::host::ClearRecordedAlerts();
    qs::host::SetAlertAnswer(false);
    Click(page, IDC_DELETE_GROUP);
    ASSERT_EQ(qs::host::RecordedAlerts().size(), 1u);
    EXPECT_EQ(qs::host::RecordedAlerts()[0].text,
              "Are you sure you want to delete \"Alpha (a)\" exemption group?");
    EXPECT_EQ(Entries(page).size(), 3u);
    qs::host::SetAlertAnswer(true);
    Click(page, IDC_DELETE_GROUP);
    qs::host::SetAlertAnswer(false);
    EXPECT_EQ(Entries(page), (std::vector<std::string>{"Mid (m)", "Zeta (z)"}));
    // The page's changes are its own: the sheet's Cancel below keeps them.
  });
  EXPECT_EQ(qs::test::ReadCodesFile(codesFile_),
            (std::vector<std::string>{"Mid|m[M1|one]", "Zeta|z[Z1|z1-]"}));
}

TEST_F(CodeGroupsPage, WithoutAFileTheListIsEmptyAndTheFirstGroupMakesIt) {
  RunPage([&](HWND page) {
    EXPECT_TRUE(Entries(page).empty());
    EXPECT_FALSE(qs::test::Enabled(page, IDC_EDIT_ENTRY));
    EXPECT_FALSE(qs::test::Enabled(page, IDC_DELETE_GROUP));
    // A new group cancelled leaves no file.
    steps_.Then([](HWND editor) { Click(editor, IDCANCEL); });
    Click(page, IDC_CREATE_NEW);
    EXPECT_FALSE(std::filesystem::exists(codesFile_));
    steps_.Then([](HWND editor) { Click(editor, IDOK); });  // "Default", "Description"
    Click(page, IDC_CREATE_NEW);
    EXPECT_EQ(Entries(page), std::vector<std::string>{"Default (Description)"});
    EXPECT_TRUE(qs::test::Enabled(page, IDC_DELETE_GROUP));
  });
  EXPECT_EQ(qs::test::ReadCodesFile(codesFile_), std::vector<std::string>{"Default|Description"});
}

// A code file that is there but cannot be read: the page says so with the reason; a new
// group is saved over it only on yes, the damaged file kept beside it byte for byte.
TEST_F(CodeGroupsPage, AnUnreadableFileIsSaidSoAndReplacedOnlyOnYes) {
  const std::string damaged = "QSCAB 1\n\"NumGroups\" = int 2\n\"Group0\" = cab {\n";
  folder_.Write("QuillshadeCodesLocal.cfs", damaged);
  qs::platform::ResetMessageBoxes();
  RunPage([&](HWND page) {
    EXPECT_TRUE(Entries(page).empty());
    auto boxes = qs::platform::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("The exemption code file " + codesFile_ + " cannot be read: ", 0),
              0u)
        << boxes[0].text;
    for (const int answer : {IDNO, IDYES}) {
      qs::platform::ScriptMessageBoxAnswer(answer);
      steps_.Then([](HWND editor) { Click(editor, IDOK); });
      Click(page, IDC_CREATE_NEW);
      boxes = qs::platform::TakeMessageBoxes();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].type & MB_TYPEMASK, MB_YESNO);
      if (answer == IDNO) {
        EXPECT_EQ(folder_.Read("QuillshadeCodesLocal.cfs"), damaged);
      }
    }
  });
  EXPECT_EQ(qs::test::ReadCodesFile(codesFile_), std::vector<std::string>{"Default|Description"});
  std::vector<std::string> kept;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
    if (entry.path().filename().string().rfind("QuillshadeCodesLocal.cfs.damaged-", 0) == 0)
      kept.push_back(qs::test::Slurp(entry.path()));
  EXPECT_EQ(kept, std::vector<std::string>{damaged});
}

}  // namespace code_editors_test
