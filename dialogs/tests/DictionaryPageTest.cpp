// The "Dictionaries" page over a real dictionary file: the sorted list and its item data,
// create, edit and delete through the editor and the host's question, the file saved and
// renumbered in list order at every change, and nothing changed by a cancelled edit.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <dialogs/DlgEditRedactingDictionary.h>
#include <dialogs/PropPageDictionaries.h>
#include <engine/RedactingDictionary.h>
#include <host/HostTestHooks.h>
#include <platform/MessageBox.h>
#include <platform/PropertySheet.h>
#include <platform/Unicode.h>
#include <resources/DialogIds.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

#include "DialogDriving.h"

namespace dictionary_page_test {

using qs::platform::Utf16ToUtf8;
using qs::test::dialogs::Click;
using qs::test::dialogs::DialogSteps;
using qs::test::dialogs::ListCount;
using qs::test::dialogs::ListData;
using qs::test::dialogs::ListDoubleClick;
using qs::test::dialogs::ListSelect;
using qs::test::dialogs::ListSelection;
using qs::test::dialogs::ListText;
using qs::test::dialogs::SetText;
using qs::test::dialogs::Text;

struct Listed {
  std::string text;
  int number;
  bool operator==(const Listed&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Listed& entry) {
    return out << '"' << entry.text << "\" " << entry.number;
  }
};

class DictionaryPage : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    qs::platform::ResetMessageBoxes();
    qs::host::ClearRecordedAlerts();
    qs::host::SetAlertAnswer(false);
    file_ = temp_ / "QuillshadeDictLocal.cfs";
  }
  void TearDown() override { qs::host::SetAlertAnswer(false); }

  // A file with dictionaries stored out of alphabetical order, a gap and a key that is no
  // dictionary: "Dict0" Zeta, "Dict1" alpha, "Dict3" Mid, "NumGroups" 4.
  void WriteFile() {
    CabinetOwner file(ASCabNew());
    const struct {
      int number;
      const char* name;
      const char16_t* word;
    } stored[] = {{0, "Zeta", u"zz"}, {1, "alpha", u"aa"}, {3, "Mid", u"mm"}};
    for (const auto& s : stored) {
      CRedactingDictionary dictionary;
      dictionary.Name = s.name;
      dictionary.Description = std::string("about ") + s.name;
      dictionary.AddEntry(s.word, u"c");
      ASCab cabinet = ASCabNew();
      dictionary.Save(cabinet);
      ASCabPutCab(file.get(), ("Dict" + std::to_string(s.number)).c_str(), cabinet);
    }
    ASCabPutInt(file.get(), "NumGroups", 4);
    ASSERT_TRUE(CabSaveToFileA(file_.c_str(), file.get()));
  }

  static std::vector<Listed> ListOf(HWND page) {
    HWND list = GetDlgItem(page, IDC_DICTIONARY_LIST);
    std::vector<Listed> entries;
    for (int i = 0; i < ListCount(list); ++i)
      entries.push_back({ListText(list, i), static_cast<int>(ListData(list, i))});
    return entries;
  }
  static int Selection(HWND page) { return ListSelection(GetDlgItem(page, IDC_DICTIONARY_LIST)); }
  static void Select(HWND page, int index) {
    ListSelect(GetDlgItem(page, IDC_DICTIONARY_LIST), index);
  }
  // The dictionaries of the file as "key: name", in key order, and "NumGroups".
  std::vector<std::string> FileContents(int& numGroups) const {
    CabinetOwner file(CabLoadFromFileA(file_.c_str()));
    std::vector<std::string> contents;
    numGroups = -1;
    if (!file) return contents;
    numGroups = ASCabGetInt(file.get(), "NumGroups", -1);
    for (int i = 0; i < 10; ++i) {
      const std::string key = "Dict" + std::to_string(i);
      if (!ASCabKnown(file.get(), key.c_str())) continue;
      contents.push_back(key + ": " +
                         std::string(GetDictionaryName(ASCabGetCab(file.get(), key.c_str()))));
    }
    return contents;
  }

  // Shows the page in a sheet of its own: `act` runs with the page's window (then the sheet
  // is cancelled), and the nested steps drive the dialogs the page opens, in order.
  void RunPage(const std::function<void(HWND)>& act,
               const std::vector<std::function<void(HWND)>>& nested = {}) {
    DialogSteps steps;
    CPropPageDictionaries page;
    page.m_strDictionaryFile = file_;
    CPropertySheet sheet("Redacting Preferences");
    sheet.AddPage(&page);
    steps.Add([&](HWND) {
      act(page.GetSafeHwnd());
      sheet.PressButton(PSBTN_CANCEL);
    });
    for (const auto& step : nested) steps.Add(step);
    sheet.DoModal();
    EXPECT_TRUE(steps.AllRan());
  }

  qs::test::TempFolder temp_;
  std::string file_;
};

// The list: "name (description)" sorted by text, each entry's item data its number in the
// file; a missing number is left out. Every change saves the file renumbered in list order:
// a new dictionary, an edit, a deletion of the alphabetically first one (stored under a
// higher number), each at once; the sheet's Cancel undoes none of them.
TEST_F(DictionaryPage, ChangesAreSavedAtOnceRenumberedInListOrder) {
  WriteFile();
  RunPage(
      [&](HWND page) {
        EXPECT_EQ(ListOf(page), (std::vector<Listed>{{"alpha (about alpha)", 1},
                                                     {"Mid (about Mid)", 3},
                                                     {"Zeta (about Zeta)", 0}}));
        EXPECT_EQ(Selection(page), 0);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_EDIT_ENTRY)));

        // Create New: the editor starts as a new dictionary; OK adds and saves it.
        Click(page, IDC_CREATE_NEW);
        EXPECT_EQ(ListOf(page), (std::vector<Listed>{{"alpha (about alpha)", 0},
                                                     {"Beta (Второй)", 1},
                                                     {"Mid (about Mid)", 2},
                                                     {"Zeta (about Zeta)", 3}}));
        int numGroups = 0;
        EXPECT_EQ(FileContents(numGroups), (std::vector<std::string>{"Dict0: alpha", "Dict1: Beta",
                                                                     "Dict2: Mid", "Dict3: Zeta"}));
        EXPECT_EQ(numGroups, 4);

        // Edit "Mid" (double click): renamed, it sorts last. The save ran in the list's order
        // of before the edit, so the file holds it under its old number until the next change.
        Select(page, 2);
        ListDoubleClick(page, IDC_DICTIONARY_LIST);
        EXPECT_EQ(ListOf(page)[3], (Listed{"Zulu (about Mid)", 2}));
        EXPECT_EQ(Selection(page), 2);
        EXPECT_EQ(FileContents(numGroups)[2], "Dict2: Zulu");

        // Delete the first, "alpha": asked, answered no, then yes.
        Select(page, 0);
        Click(page, IDC_DELETE_DICTIONARY);
        EXPECT_EQ(ListOf(page).size(), 4u);
        qs::host::SetAlertAnswer(true);
        Click(page, IDC_DELETE_DICTIONARY);
        qs::host::SetAlertAnswer(false);
        EXPECT_EQ(FileContents(numGroups),
                  (std::vector<std::string>{"Dict0: Beta", "Dict1: Zeta", "Dict2: Zulu"}));
        EXPECT_EQ(numGroups, 3);
      },
      {[](HWND editor) {
         EXPECT_EQ(qs::test::dialogs::Text(GetDlgItem(editor, IDC_DICTIONARY_NAME)), "New");
         EXPECT_EQ(qs::test::dialogs::Text(GetDlgItem(editor, IDC_DICTIONARY_DESCRIPTION)),
                   "New Redacting Dictionary");
         SetText(editor, IDC_DICTIONARY_NAME, "Beta");
         SetText(editor, IDC_DICTIONARY_DESCRIPTION, "Второй");
         Click(editor, IDOK);
       },
       [](HWND editor) {
         EXPECT_EQ(qs::test::dialogs::Text(GetDlgItem(editor, IDC_DICTIONARY_NAME)), "Mid");
         SetText(editor, IDC_DICTIONARY_NAME, "Zulu");
         Click(editor, IDOK);
       }});
  const auto& alerts = qs::host::RecordedAlerts();
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[0].text,
            "Are you sure you want to delete \"alpha (about alpha)\" redacting dictionary?");
  int numGroups = 0;
  EXPECT_EQ(FileContents(numGroups).size(), 3u);
  // The edited dictionary kept its entries.
  CabinetOwner file(CabLoadFromFileA(file_.c_str()));
  CRedactingDictionary zulu;
  ASSERT_TRUE(zulu.Load(ASCabGetCab(file.get(), "Dict2")));
  EXPECT_EQ(zulu.GetWordList(), (CRedactingDictionary::WordList{{u"mm", u"c"}}));
}

// A cancelled create or edit (even after "Remove All" in the editor) leaves the file and the
// list exactly as they were.
TEST_F(DictionaryPage, CancelledCreateAndEditChangeNothing) {
  WriteFile();
  const std::string before = temp_.Read("QuillshadeDictLocal.cfs");
  RunPage(
      [&](HWND page) {
        const std::vector<Listed> listed = ListOf(page);
        Click(page, IDC_CREATE_NEW);
        Select(page, 1);
        Click(page, IDC_EDIT_ENTRY);
        EXPECT_EQ(ListOf(page), listed);
        EXPECT_EQ(temp_.Read("QuillshadeDictLocal.cfs"), before);
      },
      {[](HWND editor) {
         SetText(editor, IDC_DICTIONARY_NAME, "Never");
         Click(editor, IDCANCEL);
       },
       [](HWND editor) {
         SetText(editor, IDC_DICTIONARY_NAME, "Renamed");
         qs::host::SetAlertAnswer(true);
         Click(editor, IDC_REMOVE_ALL);
         qs::host::SetAlertAnswer(false);
         Click(editor, IDCANCEL);
       }});
  EXPECT_EQ(temp_.Read("QuillshadeDictLocal.cfs"), before);
  EXPECT_TRUE(qs::platform::TakeMessageBoxes().empty());
}

// Without a file: an empty list with Edit and Delete disabled; the first dictionary created
// makes the file.
TEST_F(DictionaryPage, AMissingFileGivesAnEmptyListAndTheFirstChangeMakesIt) {
  RunPage(
      [&](HWND page) {
        EXPECT_TRUE(ListOf(page).empty());
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_EDIT_ENTRY)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_DELETE_DICTIONARY)));
        Click(page, IDC_CREATE_NEW);
        EXPECT_EQ(ListOf(page), (std::vector<Listed>{{"New (New Redacting Dictionary)", 0}}));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_DELETE_DICTIONARY)));
      },
      {[](HWND editor) { Click(editor, IDOK); }});
  int numGroups = 0;
  EXPECT_EQ(FileContents(numGroups), std::vector<std::string>{"Dict0: New"});
  EXPECT_EQ(numGroups, 1);
}

// A file with one bad escape (a hand edit, or a write cut short): the page says it cannot be
// read and why, and lists nothing. A new dictionary is saved over it only on yes: on no the
// file stays byte for byte; on yes it is kept beside the new file, byte for byte, as
// "QuillshadeDictLocal.cfs.damaged-DATE".
TEST_F(DictionaryPage, AnUnreadableFileIsSaidSoAndReplacedOnlyOnYesKeptBesideIt) {
  WriteFile();
  std::string damaged = temp_.Read("QuillshadeDictLocal.cfs");
  const size_t zeta = damaged.find("\"Zeta\"");
  ASSERT_NE(zeta, std::string::npos);
  damaged.insert(zeta + 3, "\\q");
  temp_.Write("QuillshadeDictLocal.cfs", damaged);
  const auto keptCopies = [&] {
    std::vector<std::string> kept;
    const std::regex pattern(R"(QuillshadeDictLocal\.cfs\.damaged-\d{8}-\d{6}(-\d+)?)");
    for (const auto& entry : std::filesystem::directory_iterator(temp_.Path()))
      if (std::regex_match(entry.path().filename().string(), pattern))
        kept.push_back(entry.path().string());
    return kept;
  };
  const auto editorNamed = [](const char* name) {
    return [name](HWND editor) {
      SetText(editor, IDC_DICTIONARY_NAME, name);
      Click(editor, IDOK);
    };
  };
  RunPage(
      [&](HWND page) {
        EXPECT_TRUE(ListOf(page).empty());
        auto boxes = qs::platform::TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.rfind("The dictionary file " + file_ + " cannot be read: line ", 0),
                  0u)
            << boxes[0].text;
        EXPECT_NE(boxes[0].text.find("bad escape \\q"), std::string::npos) << boxes[0].text;

        // Asked first; no (the default) saves nothing.
        Click(page, IDC_CREATE_NEW);
        boxes = qs::platform::TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].type & MB_TYPEMASK, MB_YESNO);
        EXPECT_EQ(boxes[0].answer, IDNO);
        EXPECT_NE(boxes[0].text.find("The damaged file is kept beside it as "
                                     "QuillshadeDictLocal.cfs.damaged-"),
                  std::string::npos)
            << boxes[0].text;
        EXPECT_EQ(temp_.Read("QuillshadeDictLocal.cfs"), damaged);
        EXPECT_TRUE(keptCopies().empty());
        EXPECT_TRUE(ListOf(page).empty());

        // Yes: the damaged file is kept, then the new one saved in its place.
        qs::platform::ScriptMessageBoxAnswer(IDYES);
        Click(page, IDC_CREATE_NEW);
        EXPECT_EQ(ListOf(page), (std::vector<Listed>{{"Beta (New Redacting Dictionary)", 0}}));
      },
      {editorNamed("Never"), editorNamed("Beta")});
  int numGroups = 0;
  EXPECT_EQ(FileContents(numGroups), std::vector<std::string>{"Dict0: Beta"});
  const std::vector<std::string> kept = keptCopies();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(qs::test::Slurp(kept[0]), damaged);
}

}  // namespace dictionary_page_test
