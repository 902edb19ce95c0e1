// The dictionary editor driven as a user drives it: typing into the grid, adding rows,
// sorting by a header click, assigning a code to selected rows through the code prompt,
// finding, exporting and importing text files, OK and Cancel, and enciphered dictionaries.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string>

#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <dialogs/DlgEditRedactingDictionary.h>
#include <dialogs/DlgEnterExemptionCode.h>
#include <engine/RedactingDictionary.h>
#include <grid/GridCtrl.h>
#include <host/HostTestHooks.h>
#include <platform/Clipboard.h>
#include <platform/CommonDialogs.h>
#include <platform/GlobalMemory.h>
#include <platform/MessageBox.h>
#include <platform/Unicode.h>
#include <resources/DialogIds.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

#include "DialogDriving.h"

namespace dictionary_editor_test {

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;
using qs::test::dialogs::Click;
using qs::test::dialogs::DialogSteps;
using qs::test::dialogs::SetText;

using Entries = CRedactingDictionary::WordList;

// A dictionary cabinet with these entries and exclude words.
ASCab MakeDictionary(const char* name, const Entries& entries, bool encipher = false,
                     const CStringW& excludeWords = u"") {
  CRedactingDictionary dictionary;
  dictionary.Name = name;
  dictionary.Description = "Words of the test";
  for (const auto& [word, code] : entries) dictionary.AddEntry(word, code);
  dictionary.SetExcludeWords(excludeWords);
  ASCab cabinet = ASCabNew();
  dictionary.Save(cabinet, encipher);
  return cabinet;
}

qs::platform::CommonDialogAnswer FileAnswer(const CStringW& path) {
  qs::platform::CommonDialogAnswer answer;
  answer.path = path;
  return answer;
}

Entries EntriesOf(ASConstCab cabinet) {
  CRedactingDictionary dictionary;
  EXPECT_TRUE(dictionary.Load(cabinet));
  return dictionary.GetWordList();
}

class DictionaryEditor : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    qs::platform::ResetMessageBoxes();
    qs::platform::ResetCommonDialogs();
    qs::host::ClearRecordedAlerts();
    qs::host::SetAlertAnswer(false);
  }
  void TearDown() override { qs::host::SetAlertAnswer(false); }

  static CDlgEditRedactingDictionary& Editor(HWND window) {
    return *static_cast<CDlgEditRedactingDictionary*>(CDialog::FromHandle(window));
  }
  // Types a text into a cell as a user does: the cell gets the focus, the first letter opens
  // the editor, Enter ends it.
  static void TypeInCell(CGridCtrl& grid, int row, int col, const std::u16string& text) {
    grid.SetFocusCell(row, col);
    SetFocus(grid.GetSafeHwnd());
    SendMessageW(grid.GetSafeHwnd(), WM_CHAR, text.empty() ? VK_BACK : text[0], 0);
    qs::platform::PumpWaitingMessages();
    for (size_t i = 1; i < text.size(); ++i) {
      SendMessageW(GetFocus(), WM_CHAR, text[i], 0);
      qs::platform::PumpWaitingMessages();
    }
    SendMessageW(GetFocus(), WM_CHAR, VK_RETURN, 0);
    qs::platform::PumpWaitingMessages();
  }
  // A click in the middle of a cell, with the keys held that `flags` names.
  static void ClickCell(CGridCtrl& grid, int row, int col, WPARAM flags = 0) {
    RECT rect{};
    ASSERT_TRUE(grid.GetCellRect(row, col, &rect));
    const LPARAM at = MAKELPARAM(static_cast<WORD>((rect.left + rect.right) / 2),
                                 static_cast<WORD>((rect.top + rect.bottom) / 2));
    if ((flags & MK_SHIFT) != 0) qs::platform::SetKeyState(VK_SHIFT, true);
    SendMessageW(grid.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON | flags, at);
    SendMessageW(grid.GetSafeHwnd(), WM_LBUTTONUP, flags, at);
    qs::platform::ResetKeyState();
    qs::platform::PumpWaitingMessages();
  }
  static std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const auto& box : qs::platform::TakeMessageBoxes()) texts.push_back(box.text);
    return texts;
  }
  // The cabinet's stored form as text, to compare two cabinets.
  std::string Stored(ASConstCab cabinet) {
    const std::string file = temp_ / "compare.cfs";
    EXPECT_TRUE(CabSaveToFileA(file.c_str(), cabinet));
    return temp_.Read("compare.cfs");
  }

  qs::test::TempFolder temp_;
};

// Rows are typed, sorted by a header click, given a code through the code prompt and added;
// OK saves exactly the rows with text (rows that differ only in letter case are two entries,
// rows that differ only by blanks around the text one, the lower row's code winning), with
// the exclude words the cabinet held.
TEST_F(DictionaryEditor, TypedSortedAndCodedRowsAreSavedOnOk) {
  CabinetOwner cabinet(MakeDictionary("Names", {{u"Schmidt", u"b6"}}, false, u"Mr\rMrs"));
  DialogSteps steps;
  int rowsAtStart = 0, rowsShown = 0;
  std::u16string firstCode;
  std::vector<std::u16string> coded;
  steps.Add([&](HWND window) {
    CDlgEditRedactingDictionary& editor = Editor(window);
    CGridCtrl& grid = editor.Grid();
    rowsAtStart = grid.GetRowCount();
    RECT rect{};
    GetWindowRect(grid.GetSafeHwnd(), &rect);
    rowsShown = (rect.bottom - rect.top) / grid.GetRowHeight(1);
    EXPECT_EQ(grid.GetCellTextW(1, 2), u"Schmidt");
    EXPECT_EQ(grid.GetCellTextW(1, 1), u"b6");
    // A check box keeps its label (its style's value is a picture's for a static control).
    EXPECT_EQ(qs::test::dialogs::Text(GetDlgItem(window, IDC_MATCH_WHOLE_ENTRY)),
              "Match whole entry");
    EXPECT_EQ(grid.GetCellText(rowsAtStart - 1, 0), std::to_string(rowsAtStart - 1));
    // The numbers' column has room for five digits.
    EXPECT_GE(grid.GetColumnWidth(0), grid.GetTextExtent(1, 0, u"10000").cx);
    TypeInCell(grid, 2, 2, u"Мюллер");
    TypeInCell(grid, 3, 2, u"Ærøskøbing");
    TypeInCell(grid, 3, 1, u"b7");
    // The header of the text column sorts the rows by their texts (empty ones first).
    ClickCell(grid, 0, 2);
    const int last = grid.GetRowCount() - 1;
    for (int row = 1; row < last; ++row)
      EXPECT_LE(CompareCellsAsText(grid.GetCell(row, 2), grid.GetCell(row + 1, 2), 0), 0) << row;
    ASSERT_FALSE(grid.GetCellTextW(last - 2, 2).empty());
    // The last two rows selected by a click and a shift-click get a code.
    ClickCell(grid, last - 1, 2);
    ClickCell(grid, last, 2, MK_SHIFT);
    firstCode = grid.GetCellTextW(last - 1, 1);
    coded = {grid.GetCellTextW(last - 1, 2), grid.GetCellTextW(last, 2)};
    Click(window, IDC_ASSIGN_CODE);
    EXPECT_EQ(grid.GetCellTextW(last - 1, 1), u"§ 3 (ж)");
    EXPECT_EQ(grid.GetCellTextW(last, 1), u"§ 3 (ж)");
    // Five numbered rows more, below: one repeats a text with blanks around it, one in
    // another letter case.
    Click(window, IDC_ADD_ROWS);
    EXPECT_EQ(grid.GetRowCount(), last + 6);
    EXPECT_EQ(grid.GetCellText(last + 5, 0), std::to_string(last + 5));
    TypeInCell(grid, last + 2, 2, u"Ærøskøbing   ");
    TypeInCell(grid, last + 2, 1, u"b9");
    TypeInCell(grid, last + 4, 2, u"ærøskøbing");
    Click(window, IDOK);
  });
  std::u16string promptShowed;
  steps.Add([&](HWND prompt) {
    promptShowed = Utf8ToUtf16(qs::test::dialogs::Text(GetDlgItem(prompt, IDC_EXEMPTION_CODE)));
    SetText(prompt, IDC_EXEMPTION_CODE, "§ 3 (ж)");
    Click(prompt, IDOK);
  });
  CDlgEditRedactingDictionary editor;
  editor.m_pCabinet = cabinet.get();
  ASSERT_EQ(editor.DoModal(), IDOK);
  EXPECT_TRUE(steps.AllRan());
  EXPECT_EQ(promptShowed, firstCode) << "the prompt shows the first selected row's code";
  // The grid starts with as many rows as it shows (rounded up), at least the entries and one.
  EXPECT_GE(rowsAtStart, rowsShown);
  EXPECT_LE(rowsAtStart, rowsShown + 1);
  Entries expected = {{u"Schmidt", u"b6"}, {u"Мюллер", u""}, {u"Ærøskøbing", u"b7"}};
  for (const std::u16string& text : coded) expected[text] = u"§ 3 (ж)";
  expected[u"Ærøskøbing"] = u"b9";
  expected[u"ærøskøbing"] = u"";
  EXPECT_EQ(EntriesOf(cabinet.get()), expected);
  CRedactingDictionary saved;
  saved.Load(cabinet.get());
  EXPECT_EQ(saved.GetExcludeWords().size(), 2u);
  EXPECT_EQ(saved.Name, "Names");
  EXPECT_FALSE(ASCabGetBool(cabinet.get(), "IsEncrypted", true));
  EXPECT_TRUE(Messages().empty());
}

// A list of names from another program, pasted with Control+V after one click on a cell
// of the text column (which selects the whole row), fills that column from the clicked row
// down, one name a row, and OK saves them without codes; Control+C after one click on a
// cell copies that cell's text alone. A list longer than the rows below the click adds rows.
TEST_F(DictionaryEditor, PastedNamesLandInTheClickedTextColumn) {
  CabinetOwner cabinet(MakeDictionary("Names", {{u"Schmidt", u"b6"}}));
  const auto putText = [](const std::u16string& text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const size_t bytes = (text.size() + 1) * sizeof(char16_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(block), text.c_str(), bytes);
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
  };
  const auto takeText = [] {
    std::u16string text;
    if (!OpenClipboard(nullptr)) return text;
    if (HGLOBAL block = GetClipboardData(CF_UNICODETEXT)) {
      text = static_cast<const char16_t*>(GlobalLock(block));
      GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
  };
  const auto controlKey = [](CGridCtrl& grid, UINT key) {
    qs::platform::SetKeyState(VK_CONTROL, true);
    SendMessageW(grid.GetSafeHwnd(), WM_KEYDOWN, key, 0);
    qs::platform::ResetKeyState();
    qs::platform::PumpWaitingMessages();
  };
  std::u16string copied;
  DialogSteps steps;
  steps.Add([&](HWND window) {
    CGridCtrl& grid = Editor(window).Grid();
    putText(u"Alice Rowe\r\nБорис Петров\r\n李雷\r\n");
    ClickCell(grid, 2, 2);
    EXPECT_TRUE(grid.IsCellSelected(2, 1)) << "the click selects the row";
    controlKey(grid, 'V');
    EXPECT_EQ(grid.GetCellTextW(2, 2), u"Alice Rowe");
    EXPECT_EQ(grid.GetCellTextW(4, 2), u"李雷");
    for (int row = 2; row <= 4; ++row) EXPECT_EQ(grid.GetCellTextW(row, 1), u"") << row;
    ClickCell(grid, 1, 2);
    controlKey(grid, 'C');
    copied = takeText();
    // More names than rows below the click: numbered rows are added for the rest.
    const int last = grid.GetRowCount() - 1;
    std::u16string many;
    for (int i = 1; i <= 30; ++i) many += u"Name " + Utf8ToUtf16(std::to_string(i)) + u"\r\n";
    putText(many);
    ClickCell(grid, last, 2);
    controlKey(grid, 'V');
    EXPECT_EQ(grid.GetRowCount(), last + 30);
    EXPECT_EQ(grid.GetCellText(last + 29, 0), std::to_string(last + 29));
    EXPECT_EQ(grid.GetCellTextW(last + 29, 2), u"Name 30");
    Click(window, IDOK);
  });
  CDlgEditRedactingDictionary editor;
  editor.m_pCabinet = cabinet.get();
  ASSERT_EQ(editor.DoModal(), IDOK);
  EXPECT_TRUE(steps.AllRan());
  EXPECT_EQ(copied, u"Schmidt");
  Entries expected = {
      {u"Schmidt", u"b6"}, {u"Alice Rowe", u""}, {u"Борис Петров", u""}, {u"李雷", u""}};
  for (int i = 1; i <= 30; ++i) expected[u"Name " + Utf8ToUtf16(std::to_string(i))] = u"";
  EXPECT_EQ(EntriesOf(cabinet.get()), expected);
}

// What the editor says, and whether it stays open, for the buttons that need something
// first: a name for OK, a selection for the code assignment, a findable text for Find.
TEST_F(DictionaryEditor, ButtonsThatNeedSomethingFirstSaySoAndChangeNothing) {
  const struct {
    const char* name;
    std::function<void(HWND)> act;
    std::string message;
  } cases[] = {
      {"OK with a blank name",
       [](HWND w) {
         SetText(w, IDC_DICTIONARY_NAME, "   ");
         Click(w, IDOK);
       },
       "Please enter a dictionary name."},
      {"assigning a code with nothing selected", [](HWND w) { Click(w, IDC_ASSIGN_CODE); },
       "Please select one or more rows in the spreadsheet to assign an exemption code."},
      {"finding a text no row holds",
       [](HWND w) {
         SetText(w, IDC_FIND_TEXT, " Nowhere ");
         Click(w, IDC_FIND_NEXT);
       },
       "Can't find string: \" Nowhere \""},
      {"finding a part of a row's text with whole entries only",
       [](HWND w) {
         SetText(w, IDC_FIND_TEXT, "alpha");
         Click(w, IDC_MATCH_WHOLE_ENTRY);
         Click(w, IDC_FIND_PREV);
       },
       "Can't find string: \"alpha\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CabinetOwner cabinet(MakeDictionary("Kept", {{u"Alphabet", u"x"}}));
    DialogSteps steps;
    bool stayedOpen = false;
    steps.Add([&](HWND window) {
      c.act(window);
      stayedOpen = !qs::platform::DialogHasEnded(window);
      EXPECT_EQ(Editor(window).Grid().GetSelectedCount(), 0u);
    });
    CDlgEditRedactingDictionary editor;
    editor.m_pCabinet = cabinet.get();
    EXPECT_EQ(editor.DoModal(), IDCANCEL);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(EntriesOf(cabinet.get()), (Entries{{u"Alphabet", u"x"}}));
  }
}

// Find Next and Find Prev: the row found for a text, from a selection or from none, in
// either direction, ignoring letter case and surrounding blanks; the header row never.
TEST_F(DictionaryEditor, FindSelectsTheNextMatchingRowAndWrapsAround) {
  CabinetOwner cabinet(
      MakeDictionary("Find", {{u"apple pie", u""}, {u"Apple", u""}, {u"banana", u""}}));
  // Rows in the list's order: 1 "Apple", 2 "apple pie", 3 "banana".
  const struct {
    const char* text;
    bool whole;
    int selected;  // 0: nothing selected
    bool forward;
    int found;
  } cases[] = {
      {"APPLE", false, 0, true, 2},  // the first pass starts at row 2
      {"apple", false, 2, true, 1},  // wraps to the top
      {" Apple ", true, 0, true, 1},
      {"apple", false, 0, false, 2},  // from no selection backwards: from the last row up
      {"pie", false, 1, false, 2},
      {"", true, 0, true, 4},  // an empty text with whole entries: the first empty row
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    DialogSteps steps;
    steps.Add([&](HWND window) {
      CGridCtrl& grid = Editor(window).Grid();
      if (c.selected > 0) ClickCell(grid, c.selected, 2);
      SetText(window, IDC_FIND_TEXT, c.text);
      if (c.whole) Click(window, IDC_MATCH_WHOLE_ENTRY);
      Click(window, c.forward ? IDC_FIND_NEXT : IDC_FIND_PREV);
      const CCellRange range = grid.GetSelectedRange();
      EXPECT_EQ(range.GetMinRow(), c.found);
      EXPECT_EQ(range.GetMaxRow(), c.found);
      EXPECT_EQ(range.GetMaxCol(), 2);
    });
    CDlgEditRedactingDictionary editor;
    editor.m_pCabinet = cabinet.get();
    editor.DoModal();
    EXPECT_TRUE(Messages().empty());
  }
}

// "Save As Text..." writes UTF-8 with a byte-order mark, a header line naming the columns,
// then "TEXT<tab>CODE" and CR LF for every row that holds something (a row with only a code
// too); importing that file into another dictionary gives back every entry, the first
// included, with non-Latin text whole.
TEST_F(DictionaryEditor, ExportedTextImportsBackWhole) {
  const Entries entries = {{u"Åsa Öberg", u"b6"}, {u"東京都", u"(b)(7)(C)"}, {u"Ζωή", u""}};
  CabinetOwner source(MakeDictionary("Export Me", entries));
  const std::string file = temp_ / "exported.txt";
  qs::platform::ScriptCommonDialog(qs::platform::CommonDialogKind::kSaveFile,
                                   FileAnswer(Utf8ToUtf16(file)));
  DialogSteps steps;
  steps.Add([&](HWND window) {
    CGridCtrl& grid = Editor(window).Grid();
    TypeInCell(grid, 5, 1, u"only a code");
    Click(window, IDC_SAVE_AS_TEXT);
  });
  CDlgEditRedactingDictionary exporter;
  exporter.m_pCabinet = source.get();
  EXPECT_EQ(exporter.DoModal(), IDCANCEL);
  EXPECT_EQ(temp_.Read("exported.txt"),
            "\xEF\xBB\xBFRedacting Text\tExemption Code\r\n"
            "Åsa Öberg\tb6\r\n"
            "Ζωή\t\r\n"
            "東京都\t(b)(7)(C)\r\n"
            "\tonly a code\r\n");
  EXPECT_TRUE(Messages().empty());

  // Imported into another dictionary: its name and description stay, the rows are the file's.
  CabinetOwner target(MakeDictionary("Target", {{u"old", u"o"}}));
  qs::platform::ScriptCommonDialog(qs::platform::CommonDialogKind::kOpenFile,
                                   FileAnswer(Utf8ToUtf16(file)));
  DialogSteps importing;
  importing.Add([&](HWND window) {
    Click(window, IDC_IMPORT_TEXT);
    EXPECT_EQ(qs::test::dialogs::Text(GetDlgItem(window, IDC_DICTIONARY_NAME)), "Target");
    Click(window, IDOK);
  });
  CDlgEditRedactingDictionary importer;
  importer.m_pCabinet = target.get();
  ASSERT_EQ(importer.DoModal(), IDOK);
  EXPECT_EQ(EntriesOf(target.get()), entries);
  CString name;
  EXPECT_EQ(CabGetString(name, "Name", target.get(), ""), "Target");

  // A file that cannot be read: the message, and the rows stay.
  qs::platform::ScriptCommonDialog(qs::platform::CommonDialogKind::kOpenFile,
                                   FileAnswer(u"/nonexistent/none.txt"));
  DialogSteps failing;
  failing.Add([&](HWND window) {
    Click(window, IDC_IMPORT_TEXT);
    Click(window, IDOK);
  });
  CDlgEditRedactingDictionary again;
  again.m_pCabinet = target.get();
  ASSERT_EQ(again.DoModal(), IDOK);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Can't import text file."});
  EXPECT_EQ(EntriesOf(target.get()), entries);
}

// Cancel leaves the cabinet as it was after any of the changes the editor offers.
TEST_F(DictionaryEditor, CancelLeavesTheDictionaryAsItWas) {
  const std::string file = temp_.Write("import.txt", "Word\tCode\nnew\tn\n");
  const struct {
    const char* name;
    std::function<void(HWND)> act;
  } cases[] = {
      {"remove all",
       [](HWND w) {
         qs::host::SetAlertAnswer(true);
         Click(w, IDC_REMOVE_ALL);
         qs::host::SetAlertAnswer(false);
         EXPECT_EQ(Editor(w).Grid().GetCellTextW(1, 2), u"");
       }},
      {"import",
       [&](HWND w) {
         qs::platform::ScriptCommonDialog(qs::platform::CommonDialogKind::kOpenFile,
                                          FileAnswer(Utf8ToUtf16(file)));
         Click(w, IDC_IMPORT_TEXT);
         EXPECT_EQ(Editor(w).Grid().GetCellTextW(1, 2), u"new");
       }},
      {"typing and renaming",
       [](HWND w) {
         TypeInCell(Editor(w).Grid(), 1, 2, u"changed");
         SetText(w, IDC_DICTIONARY_NAME, "Renamed");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CabinetOwner cabinet(MakeDictionary("Kept", {{u"kept", u"k"}}));
    CabinetOwner before(ASCabDup(cabinet.get()));
    DialogSteps steps;
    steps.Add([&](HWND window) {
      c.act(window);
      Click(window, IDCANCEL);
    });
    CDlgEditRedactingDictionary editor;
    editor.m_pCabinet = cabinet.get();
    EXPECT_EQ(editor.DoModal(), IDCANCEL);
    EXPECT_EQ(editor.m_pCabinet, cabinet.get());
    EXPECT_EQ(Stored(cabinet.get()), Stored(before.get()));
  }
}

// An enciphered dictionary shows its words deciphered; OK says that it will be saved
// unenciphered before it does: "no" keeps the dialog open and the cabinet enciphered, "yes"
// saves the edited words in the clear.
TEST_F(DictionaryEditor, AnEncipheredDictionaryIsSavedInTheClearOnlyAfterTheQuestion) {
  CabinetOwner cabinet(MakeDictionary("Secret", {{u"Geheimnis", u"b1"}}, true));
  ASSERT_TRUE(ASCabGetBool(cabinet.get(), "IsEncrypted", false));
  CabinetOwner before(ASCabDup(cabinet.get()));
  DialogSteps steps;
  steps.Add([&](HWND window) {
    CGridCtrl& grid = Editor(window).Grid();
    EXPECT_EQ(grid.GetCellTextW(1, 2), u"Geheimnis");
    EXPECT_EQ(grid.GetCellTextW(1, 1), u"b1");
    TypeInCell(grid, 2, 2, u"Tajemství");
    Click(window, IDOK);  // answered "no"
    EXPECT_FALSE(qs::platform::DialogHasEnded(window));
    EXPECT_EQ(Stored(cabinet.get()), Stored(before.get()));
    qs::host::SetAlertAnswer(true);
    Click(window, IDOK);
  });
  CDlgEditRedactingDictionary editor;
  editor.m_pCabinet = cabinet.get();
  ASSERT_EQ(editor.DoModal(), IDOK);
  const auto& alerts = qs::host::RecordedAlerts();
  ASSERT_EQ(alerts.size(), 2u);
  for (const auto& alert : alerts) {
    EXPECT_EQ(alert.kind, qs::host::AlertKind::Confirm);
    EXPECT_EQ(alert.text, CDlgEditRedactingDictionary::kEncipheredQuestion);
  }
  EXPECT_FALSE(ASCabGetBool(cabinet.get(), "IsEncrypted", true));
  EXPECT_EQ(EntriesOf(cabinet.get()), (Entries{{u"Geheimnis", u"b1"}, {u"Tajemství", u""}}));
  // Stored in the clear: the entry holds the word itself.
  ASConstCab first = ASCabGetCab(ASCabGetCab(cabinet.get(), "Entries"), "0");
  CStringW word;
  EXPECT_EQ(CabGetText(word, "word2", first, u""), u"Geheimnis");
}

// The question names the pass phrase the dictionary was enciphered under: the one every
// installation has by default, or the installation's own; a dictionary enciphered under
// another pass phrase than the installation's is told when it opens (with a check of its
// pass phrase, or without one as older versions wrote it), and its grid stays empty.
TEST_F(DictionaryEditor, ThePassPhraseIsToldAsItIs) {
  const CString own = "own0phrase0of0the0tests1";
  const struct {
    const char* name;
    CString enciphered, opened;
    bool checked;
    const char* told;  // the question on OK, or (empty) the reason the opening tells
  } cases[] = {
      {"default", kDefaultDictionaryPassPhrase, kDefaultDictionaryPassPhrase, true,
       CDlgEditRedactingDictionary::kEncipheredQuestion},
      {"own", own, own, true, CDlgEditRedactingDictionary::kEncipheredOwnPhraseQuestion},
      {"another, checked", kDefaultDictionaryPassPhrase, own, true,
       "enciphered under another pass phrase than this installation's"},
      {"another, older", kDefaultDictionaryPassPhrase, own, false,
       "under this installation's pass phrase (DictionaryPassPhrase)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qs::host::ClearRecordedAlerts();
    qs::host::SetAlertAnswer(false);
    SetDictionaryPassPhrase(c.enciphered);
    CabinetOwner cabinet(MakeDictionary(
        "Sealed", {{u"Brandt", u"b6"}, {u"Vega", u"b6"}, {u"Kettering", u"b7"}}, true));
    if (!c.checked) ASCabRemove(cabinet.get(), "PassPhraseCheck");
    SetDictionaryPassPhrase(c.opened);
    const bool reads = c.enciphered == c.opened;
    DialogSteps steps;
    steps.Add([&](HWND window) {
      EXPECT_EQ(Editor(window).Grid().GetCellTextW(1, 2), reads ? u"Brandt" : u"");
      Click(window, IDOK);  // answered "no"
      Click(window, IDCANCEL);
    });
    CDlgEditRedactingDictionary editor;
    editor.m_pCabinet = cabinet.get();
    EXPECT_EQ(editor.DoModal(), IDCANCEL);
    const std::vector<std::string> messages = Messages();
    const auto& alerts = qs::host::RecordedAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    if (reads) {
      EXPECT_TRUE(messages.empty());
      EXPECT_EQ(alerts[0].text, c.told);
    } else {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find("could not be read"), std::string::npos) << messages[0];
      EXPECT_NE(messages[0].find(c.told), std::string::npos) << messages[0];
      EXPECT_EQ(messages[0].find(own), std::string::npos) << messages[0];
      EXPECT_EQ(alerts[0].text, CDlgEditRedactingDictionary::kUnreadableQuestion);
    }
  }
  EXPECT_EQ(std::string(CDlgEditRedactingDictionary::kEncipheredOwnPhraseQuestion)
                .find("built into every installation"),
            std::string::npos);
  SetDictionaryPassPhrase(kDefaultDictionaryPassPhrase);
}

// A dictionary whose entries cannot be read (marked enciphered, but not enciphered under the
// pass phrase) is not emptied by an OK the user did not agree to.
TEST_F(DictionaryEditor, UnreadableEntriesAreNotReplacedWithoutTheQuestion) {
  CabinetOwner cabinet(MakeDictionary("Damaged", {{u"plain", u"p"}}));
  ASCabPutBool(cabinet.get(), "IsEncrypted", true);
  CabinetOwner before(ASCabDup(cabinet.get()));
  DialogSteps steps;
  steps.Add([&](HWND window) {
    EXPECT_EQ(Editor(window).Grid().GetCellTextW(1, 2), u"");
    Click(window, IDOK);
    EXPECT_FALSE(qs::platform::DialogHasEnded(window));
  });
  CDlgEditRedactingDictionary editor;
  editor.m_pCabinet = cabinet.get();
  EXPECT_EQ(editor.DoModal(), IDCANCEL);
  const std::vector<std::string> messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("could not be read"), std::string::npos) << messages[0];
  ASSERT_EQ(qs::host::RecordedAlerts().size(), 1u);
  EXPECT_EQ(qs::host::RecordedAlerts()[0].text, CDlgEditRedactingDictionary::kUnreadableQuestion);
  EXPECT_EQ(Stored(cabinet.get()), Stored(before.get()));
}

// "Print..." asks with the print dialog, then prints the rows: pdftotext reads the words,
// codes and column titles back from the PDF the answered dialog's job wrote.
TEST_F(DictionaryEditor, PrintPrintsTheRowsAfterThePrintDialog) {
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "no pdftotext";
  CabinetOwner cabinet(MakeDictionary("Printed", {{u"Ødegård", u"b6"}, {u"Петров", u"b7"}}));
  const std::string pdf = temp_ / "printed.pdf";
  DialogSteps steps;
  steps.Add([&](HWND window) {
    Click(window, IDC_PRINT);  // cancelled: nothing printed
    qs::platform::ScriptCommonDialog(qs::platform::CommonDialogKind::kPrint,
                                     FileAnswer(Utf8ToUtf16(pdf)));
    Click(window, IDC_PRINT);
  });
  CDlgEditRedactingDictionary editor;
  editor.m_pCabinet = cabinet.get();
  editor.DoModal();
  const auto asked = qs::platform::TakeCommonDialogs();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_FALSE(asked[0].answered);
  EXPECT_TRUE(asked[1].answered);
  std::string text;
  if (FILE* pipe = popen(("pdftotext '" + pdf + "' - 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    pclose(pipe);
  }
  for (const char* expected : {"Exemption Code", "Redacting Text", "Ødegård", "Петров", "b7"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in:\n" << text;
}

// The code prompt takes any text, an empty one too, and leaves its string alone on Cancel.
TEST_F(DictionaryEditor, TheCodePromptTakesAnyTextOnOkOnly) {
  for (const char* typed : {"", "b(6) — Ψ", "   "}) {
    SCOPED_TRACE(typed);
    for (const int button : {IDOK, IDCANCEL}) {
      DialogSteps steps;
      steps.Add([&](HWND prompt) {
        SetText(prompt, IDC_EXEMPTION_CODE, typed);
        Click(prompt, button);
      });
      CDlgEnterExemptionCode prompt;
      prompt.m_strCode = u"before";
      EXPECT_EQ(prompt.DoModal(), button);
      EXPECT_EQ(prompt.m_strCode, button == IDOK ? Utf8ToUtf16(typed) : u"before");
    }
  }
  EXPECT_TRUE(Messages().empty());
}

}  // namespace dictionary_editor_test
