/*
 * Handles the group of controls for choosing pages that several dialogs can share, and opens the
 * page range dialog and the preferences sheet. For the shared block, Start fills the controls from
 * the settings, Exchange moves the page numbers, Read takes over and checks the choice, and Commit
 * writes it back. Commit belongs after a Read that returned true. Pages are counted from 0 in the
 * settings and from 1 on screen.
 */
#include <dialogs/DlgSelectPageRange.h>
#include <dialogs/PageRangeBlock.h>

#include <common/PageReferences.h>
#include <common/StringTable.h>
#include <host/HostCalls.h>
#include <platform/Controls.h>
#include <platform/Unicode.h>
#include <resources/DialogIds.h>

namespace {

constexpr std::uint32_t kIdsOfPages = 3132;

// The page count of the host's active document; false when there is none.
bool ActivePageCount(int& count) {
  // The count is written only on success, so a caller has to give it a starting value, as Start
  // does with 0.
  AVDoc view = AVAppGetActiveDoc();
  PDDoc doc = view != nullptr ? AVDocGetPDDoc(view) : nullptr;
  if (doc == nullptr) return false;
  count = PDDocGetNumPages(doc);
  return true;
}

void SetCountLabel(HWND dialog, int count) {
  const CStringW label = qs::platform::Utf8ToUtf16(LoadStringFilled(kIdsOfPages, {count}));
  SetDlgItemTextW(dialog, IDC_PAGE_COUNT, label.c_str());
}

PreferencesSheetRunner& Runner() {
  static PreferencesSheetRunner runner;
  return runner;
}

}  // namespace

void FillPageSubsetCombo(HWND combo, int subset) {
  // Each text is tied to its subset value through the item data, so reading the choice back does
  // not depend on the order in which the combo box lists the items.
  const struct {
    std::uint32_t text;
    int data;
  } items[] = {{3236, 0}, {3238, 1}, {3237, 2}};
  for (const auto& item : items) {
    const CStringW text = qs::platform::Utf8ToUtf16(LoadStringResource(item.text));
    const LRESULT index =
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), item.data);
  }
  const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  // A subset value that matches no item falls back to the first line.
  int chosen = 0;
  for (int i = 0; i < count; ++i) {
    if (SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == subset) {
      chosen = i;
      break;
    }
  }
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}

bool SelectPageRange(CRedactingSettings& settings, const CString& title, const CString& description,
                     bool batch, bool showCode) {
  CDlgSelectPageRange dialog;
  dialog.m_pSettings = &settings;
  dialog.m_strTitle = title;
  dialog.m_strDescription = description;
  dialog.m_bBatch = batch;
  dialog.m_bShowCode = showCode;
  return dialog.DoModal() == IDOK;
}

bool AskPageRange(CRedactingSettings& settings, std::uint32_t titleId, std::uint32_t descriptionId,
                  bool batch, bool showCode) {
  return SelectPageRange(settings, LoadStringResource(titleId), LoadStringResource(descriptionId),
                         batch, showCode);
}

// ---- The block ----

void CPageRangeBlock::Start(HWND dialog, const CRedactingSettings& settings, bool batch,
                            CountRule rule) {
  Batch = batch;
  FillPageSubsetCombo(GetDlgItem(dialog, IDC_PAGE_SUBSET), settings.PageSubset);
  // From the 0-based settings to the numbers shown: a stored range of 2 to 4 appears as 3 to 5.
  // Commit takes the 1 off again.
  FirstPage = settings.StartPage + 1;
  LastPage = settings.LastPage + 1;
  int radio = IDC_ALL_PAGES;
  // A batch run under kBringIntoRange turns a stored "current page" into "all pages". Under the
  // other two rules the stored choice stays selected.
  if (settings.PageSelection == 1 && !(batch && rule == CountRule::kBringIntoRange))
    radio = IDC_CURRENT_PAGE;
  if (settings.PageSelection == 2) radio = IDC_PAGES_FROM;
  CheckRadioButton(dialog, IDC_ALL_PAGES, IDC_PAGES_FROM, radio);
  int count = 0;
  const bool hasDocument = ActivePageCount(count);
  switch (rule) {
    case CountRule::kBringIntoRange:
      if (batch) {
        SetDlgItemTextW(dialog, IDC_PAGE_COUNT, u"");
        break;
      }
      SetCountLabel(dialog, count);
      // The order matters, as the last page is compared with a first page already brought into
      // range. With 10 pages, 8 to 12 becomes 8 to 10, 15 to 12 becomes 10 to 10, and 7 to 3
      // becomes 7 to 7.
      if (FirstPage < 1) FirstPage = 1;
      if (FirstPage > count) FirstPage = count;
      if (LastPage < 1) LastPage = 1;
      if (LastPage > count) LastPage = count;
      if (LastPage < FirstPage) LastPage = FirstPage;
      break;
    case CountRule::kLabelWithDocument:
      // Without a document the label keeps the text it already has.
      if (hasDocument) SetCountLabel(dialog, count);
      break;
    case CountRule::kLabelUnlessBatch:
      if (batch) {
        SetDlgItemTextW(dialog, IDC_PAGE_COUNT, u"");
      } else {
        SetCountLabel(dialog, count);
      }
      break;
  }
}

void CPageRangeBlock::FocusChoice(HWND dialog) const {
  // Remembered before the buttons are changed below; "all pages" is put back if none of them was
  // checked.
  int chosen = IDC_ALL_PAGES;
  for (int radio : {IDC_ALL_PAGES, IDC_CURRENT_PAGE, IDC_PAGES_FROM}) {
    if (IsDlgButtonChecked(dialog, radio) == BST_CHECKED) chosen = radio;
  }
  // Checked while it takes the focus, then the choice is put back.
  HWND first = GetDlgItem(dialog, IDC_ALL_PAGES);
  CheckRadioButton(dialog, IDC_ALL_PAGES, IDC_PAGES_FROM, IDC_ALL_PAGES);
  SetFocus(first);
  CheckRadioButton(dialog, IDC_ALL_PAGES, IDC_PAGES_FROM, chosen);
}

// To be called after each change of the radio buttons: the page fields can be edited only while a
// range is chosen. In a batch the current page button is disabled as well, and nothing here
// enables it again.
void CPageRangeBlock::UpdateEnabledStates(HWND dialog) const {
  const bool range = IsDlgButtonChecked(dialog, IDC_PAGES_FROM) == BST_CHECKED;
  EnableWindow(GetDlgItem(dialog, IDC_FIRST_PAGE), range);
  EnableWindow(GetDlgItem(dialog, IDC_LAST_PAGE), range);
  if (Batch) EnableWindow(GetDlgItem(dialog, IDC_CURRENT_PAGE), FALSE);
}

bool CPageRangeBlock::IsRadioClick(WPARAM wParam) {
  const int id = LOWORD(wParam);
  // Relies on the ids of the three radio buttons following one another, with the all pages button
  // first and the range button last, as the CheckRadioButton calls do too.
  return HIWORD(wParam) == BN_CLICKED && id >= IDC_ALL_PAGES && id <= IDC_PAGES_FROM;
}

// Serves both directions, with dx deciding whether the fields are filled or read. Read works on
// FirstPage and LastPage as they stand, so the exchange from the controls has to come before it.
void CPageRangeBlock::Exchange(CDataExchange* dx) {
  DDX_Text(dx, IDC_FIRST_PAGE, FirstPage);
  DDX_Text(dx, IDC_LAST_PAGE, LastPage);
}

bool CPageRangeBlock::Read(HWND dialog) {
  Selection = IsDlgButtonChecked(dialog, IDC_PAGES_FROM) == BST_CHECKED     ? 2
              : IsDlgButtonChecked(dialog, IDC_CURRENT_PAGE) == BST_CHECKED ? 1
                                                                            : 0;
  // The page numbers matter only for a range, so bad numbers in the disabled fields do not block
  // the other two choices. On a refusal Selection has already changed but Subset has not, so the
  // block must not be committed then.
  if (Selection == 2 && !CheckPageRangeInput(FirstPage, LastPage, !Batch)) return false;
  HWND combo = GetDlgItem(dialog, IDC_PAGE_SUBSET);
  const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  // Takes the value stored with the item, not its position; with nothing selected the subset is 0.
  Subset =
      selected == CB_ERR
          ? 0
          : static_cast<int>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
  return true;
}

// Writes the page numbers whatever the selection is, so a range typed earlier is still offered
// next time. A shown range of 3 to 5 is stored as 2 to 4.
void CPageRangeBlock::Commit(CRedactingSettings& settings) const {
  settings.PageSelection = Selection;
  settings.PageSubset = Subset;
  settings.StartPage = FirstPage - 1;
  settings.LastPage = LastPage - 1;
}

// ---- The preferences sheet ----

void SetPreferencesSheetRunner(PreferencesSheetRunner runner) { Runner() = std::move(runner); }

bool ShowPreferencesPages(CRedactingSettings& settings, PreferencesPages pages, HWND parent) {
  PreferencesSheet sheet;
  // The sheet holds only a pointer, so its edits go to the caller's record, which has to outlive
  // the call.
  sheet.settings = &settings;
  switch (pages) {
    case PreferencesPages::kAllButLists:
      // ShowAllPages sets every page at once and must come first in each case; the lines after it
      // then make the exceptions.
      sheet.ShowAllPages(true);
      sheet.ShowDictionaries = false;
      sheet.ShowExemptionCodes = false;
      break;
    case PreferencesPages::kGeneralMarkup:
      sheet.ShowAllPages(false);
      sheet.ShowGeneral = true;
      sheet.ShowMarkup = true;
      break;
    case PreferencesPages::kListsOnly:
      sheet.ShowAllPages(false);
      sheet.ShowDictionaries = true;
      sheet.ShowExemptionCodes = true;
      break;
  }
  // A runner that has been set takes the place of the sheet's own DoModal and gets the same sheet
  // and parent.
  if (Runner()) return Runner()(sheet, parent);
  return sheet.DoModal(parent);
}
