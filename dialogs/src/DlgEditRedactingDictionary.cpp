/*
 * Edits a redacting dictionary in a grid whose row 0 holds the titles, column 0 the row numbers,
 * column 1 the codes and column 2 the texts. Opening loads the dictionary from m_pCabinet, or
 * default names when there is none, and LoadGrid spreads its entries over the rows. From then on
 * the grid is the working copy: adding, importing, removing and assigning codes change cells
 * alone, and the cabinet is written only by OnOK, which builds a new dictionary from the rows.
 * Handlers that read or replace cells call EndEditing first, so that no cell is still open in its
 * editor.
 */
#include <algorithm>

#include <common/HostOwners.h>
#include <common/StringTable.h>
#include <common/TextFileWrite.h>
#include <dialogs/DlgEditRedactingDictionary.h>
#include <dialogs/DlgEnterExemptionCode.h>
#include <grid/GridCtrl.h>
#include <host/HostCalls.h>
#include <platform/Unicode.h>
#include <resources/DialogTemplates.h>

namespace {

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;

constexpr std::uint32_t kIdsCodeHeader = 3124;
constexpr std::uint32_t kIdsTextHeader = 3125;
constexpr std::uint32_t kIdsEnterName = 3126;
constexpr std::uint32_t kIdsRemoveAllQuestion = 3127;
constexpr std::uint32_t kIdsCannotCreateText = 3128;
constexpr std::uint32_t kIdsCannotImport = 3129;
constexpr std::uint32_t kIdsCannotFind = 3130;
constexpr std::uint32_t kIdsSelectRows = 3131;
constexpr std::uint32_t kIdsTextFileFilter = 3091;

// A button's click notification (BN_CLICKED): the window layer's control header declares
// notification codes that the grid's header declares too, so it is not included here.
constexpr WORD kButtonClicked = 0;

constexpr int kCodeColumn = 1;
constexpr int kTextColumn = 2;
constexpr int kNumberColumnWidth = 45;
constexpr int kRowsAdded = 5;
constexpr int kEdgeHeight = 2;  // the system's 3-D edge, above and below the grid

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Cuts blanks from both ends and keeps those inside: " a b " gives begin 1 and end 4, so "a b". In
// a text of blanks alone begin runs up to end and the result is empty.
CStringW TrimW(const CStringW& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

CString Trim(const CString& text) { return Utf16ToUtf8(TrimW(Utf8ToUtf16(text))); }

// Find passes both the wanted text and each cell through here, so case and outer blanks do not
// count. The parameter is a copy because the lowering works in place.
CStringW LowerTrimmed(CStringW text) {
  LowerCaseKeepingIndexes(text);
  return TrimW(text);
}

// The row header of an exported file: the grid's column titles, which the dictionary import
// recognises as a header and skips, so that a file written here imports whole.
CStringW ExportHeader() {
  return TrimW(Utf8ToUtf16(LoadStringResource(kIdsTextHeader))) + u"\t" +
         TrimW(Utf8ToUtf16(LoadStringResource(kIdsCodeHeader)));
}

// The editor's grid: a paste or drop of more lines than there are rows below its start adds
// numbered rows for the rest, so no pasted line is lost.
class CDictionaryGrid final : public CGridCtrl {
 public:
  bool PasteTextToGrid(CCellID cell, const TextData* data, bool selectPastedCells) override {
    if (data != nullptr && IsValid(cell) && IsEditable()) {
      const CStringW& text = data->text;
      // Counts the lines the text will fill: "a\nb" and "a\nb\n" both give 2, since a line feed at
      // the very end opens no further row.
      int lines = 1;
      for (size_t at = text.find(u'\n'); at != CStringW::npos; at = text.find(u'\n', at + 1))
        if (at + 1 < text.size()) ++lines;  // a final line feed ends the last line
      const int first = GetRowCount();
      // Five lines pasted at row 8 of a grid with 10 rows need rows 8 to 12, so the count becomes
      // 13 and rows 10 to 12 are numbered and blanked. The rows must exist before the base class
      // pastes into them.
      if (cell.row + lines > first) {
        SetRowCount(cell.row + lines);
        for (int row = first; row < GetRowCount(); ++row) {
          SetCellText(row, 0, std::to_string(row).c_str());
          SetCellTextW(row, kCodeColumn, u"");
          SetCellTextW(row, kTextColumn, u"");
        }
        ResetScrollBars();
      }
    }
    return CGridCtrl::PasteTextToGrid(cell, data, selectPastedCells);
  }
};

}  // namespace

const char* const CDlgEditRedactingDictionary::kEncipheredQuestion =
    "This dictionary is stored enciphered. Saving it stores its words and codes unenciphered: "
    "the encipherment used a pass phrase built into every installation and never protected "
    "them from anyone who has the program. Save the dictionary unenciphered?";
const char* const CDlgEditRedactingDictionary::kEncipheredOwnPhraseQuestion =
    "This dictionary is stored enciphered. Saving it stores its words and codes unenciphered: "
    "they were enciphered under this installation's pass phrase (the setting "
    "DictionaryPassPhrase), which hides them only from those who cannot read that setting. "
    "Save the dictionary unenciphered?";
// Chooses the wording OnOK asks with, by whether the pass phrase in use is this installation's
// own.
const char* CDlgEditRedactingDictionary::EncipheredQuestion() {
  return DictionaryPassPhraseIsOwn() ? kEncipheredOwnPhraseQuestion : kEncipheredQuestion;
}
const char* const CDlgEditRedactingDictionary::kUnreadableQuestion =
    "The entries of this dictionary could not be read, so they are not shown. Saving it "
    "replaces them with the rows shown here. Save the dictionary anyway?";

CDlgEditRedactingDictionary::CDlgEditRedactingDictionary(HWND parent)
    : CDialog(FindDialogTemplate(IDD_EDIT_DICTIONARY), parent),
      m_pGrid(std::make_unique<CDictionaryGrid>()) {}

CDlgEditRedactingDictionary::~CDlgEditRedactingDictionary() = default;

// Carries the name, the description and the find settings. The grid's cells are not part of the
// exchange, so handlers that need both call UpdateData and also read the grid.
void CDlgEditRedactingDictionary::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, IDC_DICTIONARY_NAME, m_strName);
  DDX_Text(dx, IDC_DICTIONARY_DESCRIPTION, m_strDescription);
  DDX_Text(dx, IDC_FIND_TEXT, m_strFindText);
  DDX_Check(dx, IDC_MATCH_WHOLE_ENTRY, m_bMatchWholeEntry);
}

BOOL CDlgEditRedactingDictionary::OnInitDialog() {
  m_pGrid->SubclassWindow(GetDlgItem(IDC_GRID));
  m_pGrid->SetFixedRowCount(1);
  m_pGrid->SetFixedColumnCount(1);
  m_pGrid->SetColumnWidth(0, kNumberColumnWidth);
  m_pGrid->SetColumnCount(3);
  m_pGrid->SetRowCount(10);
  // Row numbers up to 10000 fit their column in the grid's font.
  m_pGrid->SetColumnWidth(
      0, std::max<int>(kNumberColumnWidth, m_pGrid->GetTextExtent(1, 0, u"10000").cx));
  m_pGrid->SetGridLines(GVL_BOTH);
  m_pGrid->SetCellTextW(0, kCodeColumn, Utf8ToUtf16(LoadStringResource(kIdsCodeHeader)).c_str());
  m_pGrid->SetCellTextW(0, kTextColumn, Utf8ToUtf16(LoadStringResource(kIdsTextHeader)).c_str());
  m_pGrid->SetListMode(true);
  m_pGrid->SetSingleRowSelection(false);
  m_pGrid->SetHeaderSort(true);
  m_pGrid->EnableTitleTips(true);

  CRedactingDictionary dictionary;
  if (m_pCabinet != nullptr) {
    m_bEnciphered = ASCabGetBool(m_pCabinet, "IsEncrypted", false) != 0;
    // A failed load must leave a reason, because an empty m_strLoadProblem is what later stands
    // for success, both for the message below and for the question in OnOK.
    if (!dictionary.Load(m_pCabinet, m_strLoadProblem) && m_strLoadProblem.empty())
      m_strLoadProblem = "it cannot be read";
  } else {
    // A new dictionary: the names the stored form gives a cabinet without them.
    CabinetOwner empty(ASCabNew());
    // m_pCabinet stays null here; OnOK creates the real cabinet, so cancelling a new dictionary
    // leaves none behind.
    dictionary.Load(empty.get());
  }
  m_strName = dictionary.Name;
  m_strDescription = dictionary.Description;
  LoadGrid(dictionary);
  m_pGrid->ExpandLastColumn();

  // A whole number of rows: the grid shrinks to the rows that fit, keeping place and width.
  HWND grid = m_pGrid->GetSafeHwnd();
  RECT rect{};
  GetWindowRect(grid, &rect);
  POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  // GetWindowRect gives screen coordinates, while MoveWindow places a child in its parent's client
  // coordinates.
  MapWindowPoints(nullptr, m_hWnd, corners, 2);
  const int rowHeight = m_pGrid->GetRowHeight(1);
  const int fixedHeight = m_pGrid->GetFixedRowsHeight();
  if (rowHeight > 0) {
    // With a grid 205 high, fixed rows of 20 and rows of 20, (205 - 20) / 20 gives 9 whole rows,
    // and the new height is 9 * 20 + 20 + 4 = 204. A row height of 0 would divide by zero, hence
    // the test above.
    const int rows = std::max(0, (corners[1].y - corners[0].y - fixedHeight) / rowHeight);
    MoveWindow(grid, corners[0].x, corners[0].y, corners[1].x - corners[0].x,
               rows * rowHeight + fixedHeight + 2 * kEdgeHeight, TRUE);
  }
  if (!m_strLoadProblem.empty()) {
    AfxMessageBox("The entries of the dictionary \"" + m_strName +
                  "\" could not be read: " + m_strLoadProblem + ".");
  }
  return CDialog::OnInitDialog();
}

void CDlgEditRedactingDictionary::NumberRow(int row) {
  m_pGrid->SetCellText(row, 0, std::to_string(row).c_str());
}

// Replaces everything in the grid with the entries of the dictionary, one per row from row 1, and
// fills the rest of the window with blank numbered rows. Loading, importing and removing all go
// through it; an empty dictionary leaves only blank rows.
void CDlgEditRedactingDictionary::LoadGrid(const CRedactingDictionary& dictionary) {
  const CRedactingDictionary::WordList& words = dictionary.GetWordList();
  RECT window{};
  GetWindowRect(m_pGrid->GetSafeHwnd(), &window);
  const int height = window.bottom - window.top;
  const int rowHeight = std::max(1, m_pGrid->GetRowHeight(1));
  // Rounds up so that the rows cover the window: 205 high with rows of 20 gives 11. Three words
  // need 4 rows with the header, so the larger number, 11, is used.
  const int shown = (height + rowHeight - 1) / rowHeight;
  m_pGrid->SetRowCount(std::max(shown, static_cast<int>(words.size()) + 1));
  int row = 1;
  for (const auto& [word, code] : words) {
    NumberRow(row);
    m_pGrid->SetCellTextW(row, kCodeColumn, code.c_str());
    m_pGrid->SetCellTextW(row, kTextColumn, word.c_str());
    ++row;
  }
  // Rows kept from an earlier load still hold its texts, so the unused ones are blanked and not
  // just numbered.
  for (; row < m_pGrid->GetRowCount(); ++row) {
    NumberRow(row);
    m_pGrid->SetCellTextW(row, kCodeColumn, u"");
    m_pGrid->SetCellTextW(row, kTextColumn, u"");
  }
  m_pGrid->AutoSizeColumn(kCodeColumn);
  m_pGrid->ResetScrollBars();
  m_pGrid->Refresh();
}

BOOL CDlgEditRedactingDictionary::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == kButtonClicked) {
    switch (LOWORD(wParam)) {
      case IDC_ADD_ROWS:
        OnAddMoreRows();
        return TRUE;
      case IDC_REMOVE_ALL:
        OnRemoveAll();
        return TRUE;
      case IDC_IMPORT_TEXT:
        OnImportFromText();
        return TRUE;
      case IDC_SAVE_AS_TEXT:
        OnSaveAsText();
        return TRUE;
      case IDC_FIND_NEXT:
        OnFind(true);
        return TRUE;
      case IDC_FIND_PREV:
        OnFind(false);
        return TRUE;
      case IDC_ASSIGN_CODE:
        OnAssignCode();
        return TRUE;
      case IDC_PRINT:
        m_pGrid->Print();
        return TRUE;
      default:
        break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CDlgEditRedactingDictionary::OnAddMoreRows() {
  // With 10 rows the new ones are 10 to 14, since row numbers equal row indexes and row 0 is the
  // header.
  const int first = m_pGrid->GetRowCount();
  m_pGrid->SetRowCount(first + kRowsAdded);
  for (int row = first; row < m_pGrid->GetRowCount(); ++row) {
    NumberRow(row);
    m_pGrid->SetCellTextW(row, kCodeColumn, u"");
    m_pGrid->SetCellTextW(row, kTextColumn, u"");
  }
  m_pGrid->ResetScrollBars();
  m_pGrid->EnsureCellVisible(m_pGrid->GetRowCount() - 1, kCodeColumn);
  m_pGrid->Refresh();
}

void CDlgEditRedactingDictionary::OnRemoveAll() {
  if (!AVAlertConfirm(LoadStringResource(kIdsRemoveAllQuestion).c_str())) return;
  // The open cell is closed before its row is replaced. The stored dictionary is not touched until
  // OK.
  m_pGrid->EndEditing();
  LoadGrid(CRedactingDictionary());
}

void CDlgEditRedactingDictionary::OnImportFromText() {
  const CString filter = LoadStringResource(kIdsTextFileFilter);
  CFileDialog dialog(TRUE, "*.txt", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(),
                     this);
  if (dialog.DoModal() != IDOK) return;
  CRedactingDictionary imported;
  // The import goes into a separate dictionary, so a file that cannot be read leaves the grid as
  // it was. A good one replaces the rows and is not merged with them.
  if (!imported.ImportDelimitedFile(dialog.GetPathName())) {
    AfxMessageBox(LoadStringResource(kIdsCannotImport));
    return;
  }
  m_pGrid->EndEditing();
  LoadGrid(imported);
}

void CDlgEditRedactingDictionary::OnSaveAsText() {
  m_pGrid->EndEditing();
  if (!UpdateData(TRUE)) return;
  CString proposed = Trim(m_strName);
  if (proposed.empty()) proposed = "QuillshadeDictionary";
  const CString filter = LoadStringResource(kIdsTextFileFilter);
  CFileDialog dialog(FALSE, "*.txt", proposed.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     filter.c_str(), this);
  if (dialog.DoModal() != IDOK) return;
  const CString path = dialog.GetPathName();
  try {
    CTextFileWrite file;
    if (!file.Open(path, CTextFileBase::kEncodingUtf8, false)) {
      AfxMessageBox(LoadStringFilled(kIdsCannotCreateText, {path}));
      return;
    }
    file.WriteLineW(ExportHeader());
    for (int row = 1; row < m_pGrid->GetRowCount(); ++row) {
      const CStringW code = TrimW(m_pGrid->GetCellTextW(row, kCodeColumn));
      const CStringW text = TrimW(m_pGrid->GetCellTextW(row, kTextColumn));
      // A row is written when either cell holds something, unlike OnOK, which needs a text. The
      // text goes first and the code second, the reverse of the grid's columns but in the order of
      // the header line.
      if (code.empty() && text.empty()) continue;
      file.WriteLineW(text + u"\t" + code);
    }
    // Closing inside the try block lets a CTextFileException raised while finishing the file be
    // reported like one raised while writing.
    file.Close();
  } catch (const CTextFileException&) {
    AfxMessageBox(LoadStringFilled(kIdsCannotCreateText, {path}));
  }
}

// Searches the text column from the selection onward and wraps around. With row 3 selected out of
// 9, forward looks at rows 4 to 9 and then 1 to 9; backward looks at 2 and 1 and then 9 to 1. The
// second pass covers the starting row too, so a sole match that is already selected is found
// again.
void CDlgEditRedactingDictionary::OnFind(bool forward) {
  m_pGrid->EndEditing();
  if (!UpdateData(TRUE)) return;
  const CStringW wanted = LowerTrimmed(Utf8ToUtf16(m_strFindText));
  const bool whole = m_bMatchWholeEntry != 0;
  const int last = m_pGrid->GetRowCount() - 1;
  const int start = m_pGrid->GetSelectedCount() > 0 ? m_pGrid->GetSelectedRange().GetMaxRow() : 1;
  const auto matches = [&](int row) {
    const CStringW text = LowerTrimmed(m_pGrid->GetCellTextW(row, kTextColumn));
    return whole ? text == wanted : text.find(wanted) != CStringW::npos;
  };
  int found = -1;
  if (forward) {
    for (int row = std::max(start + 1, 1); row <= last && found < 0; ++row)
      if (matches(row)) found = row;
    for (int row = 1; row <= last && found < 0; ++row)
      if (matches(row)) found = row;
  } else {
    for (int row = std::min(start - 1, last); row >= 1 && found < 0; --row)
      if (matches(row)) found = row;
    for (int row = last; row >= 1 && found < 0; --row)
      if (matches(row)) found = row;
  }
  if (found < 0) {
    AfxMessageBox(LoadStringFilled(kIdsCannotFind, {m_strFindText}));
    return;
  }
  // Selecting the row also sets where the next search starts, since the start is taken from the
  // selection.
  m_pGrid->SetSelectedRange(found, 0, found, kTextColumn, true);
  m_pGrid->EnsureCellVisible(found, kTextColumn);
}

void CDlgEditRedactingDictionary::OnAssignCode() {
  m_pGrid->EndEditing();
  if (m_pGrid->GetSelectedCount() == 0) {
    AfxMessageBox(LoadStringResource(kIdsSelectRows));
    return;
  }
  const CCellRange selected = m_pGrid->GetSelectedRange();
  // A selection can reach into the header, so rows 0 to 4 become 1 to 4 and the column titles are
  // not overwritten.
  const int first = std::max(selected.GetMinRow(), m_pGrid->GetFixedRowCount());
  const int last = std::min(selected.GetMaxRow(), m_pGrid->GetRowCount() - 1);
  CDlgEnterExemptionCode dialog(m_hWnd);
  // The dialog opens with the code of the first row; on OK that one code replaces the codes of all
  // rows in the range.
  dialog.m_strCode = m_pGrid->GetCellTextW(first, kCodeColumn);
  if (dialog.DoModal() != IDOK) return;
  for (int row = first; row <= last; ++row)
    m_pGrid->SetCellTextW(row, kCodeColumn, dialog.m_strCode.c_str());
  m_pGrid->Refresh();
}

void CDlgEditRedactingDictionary::OnOK() {
  m_pGrid->EndEditing();
  if (!UpdateData(TRUE)) return;
  if (Trim(m_strName).empty()) {
    AfxMessageBox(LoadStringResource(kIdsEnterName));
    return;
  }
  // What saving does to a dictionary the editor could not show as it is stored.
  if (m_bEnciphered && m_strLoadProblem.empty() && !AVAlertConfirm(EncipheredQuestion())) return;
  // At most one of the two questions is asked: the one about enciphered storage needs a dictionary
  // that was read, this one needs a load problem. Refusing either leaves the dialog open and the
  // cabinet unchanged.
  if (!m_strLoadProblem.empty() && !AVAlertConfirm(kUnreadableQuestion)) return;
  // Starting from an empty dictionary makes the rows the full list, so entries removed from the
  // grid are gone after saving.
  CRedactingDictionary dictionary;
  dictionary.Name = m_strName;
  dictionary.Description = m_strDescription;
  for (int row = 1; row < m_pGrid->GetRowCount(); ++row) {
    const CStringW text = m_pGrid->GetCellTextW(row, kTextColumn);
    // A row with a code but no text is no entry and is dropped.
    if (!text.empty()) dictionary.AddEntry(text, m_pGrid->GetCellTextW(row, kCodeColumn));
  }
  // The cabinet is created only after the checks and questions have passed.
  if (m_pCabinet == nullptr) m_pCabinet = ASCabNew();
  // The exclude words are edited elsewhere: they stay as the cabinet held them.
  dictionary.LoadExcludeWords(m_pCabinet);
  dictionary.Save(m_pCabinet, false);
  EndDialog(IDOK);
}
