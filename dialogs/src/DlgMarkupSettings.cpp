/*
 * Collects the settings for a markup run: the dictionary to use, how words match and the page
 * range. LoadDictionaryList reads the user's dictionary file into m_fileCab and m_dictionaries and
 * fills the list box, and SelectedDictionary leads from the selected line back to an entry. The OK
 * button is enabled only while a dictionary is selected. The dialog's own choices reach
 * m_pSettings in OnOK, after all input has been accepted, while the preferences pages are handed
 * the same settings directly.
 */
#include <dialogs/DlgMarkupSettings.h>

#include <algorithm>

#include <common/StringTable.h>
#include <common/UserFiles.h>
#include <engine/MarkupDictionaryWords.h>
#include <platform/Controls.h>
#include <platform/Unicode.h>
#include <resources/DialogTemplates.h>

namespace {

constexpr std::uint32_t kIdsSelectDictionary = 3133;

// Folds only A to Z, so "LEGAL" equals "legal" while bytes outside ASCII must match exactly. The
// size test comes first because std::equal reads as many characters of b as a has.
bool SameIgnoringCase(const CString& a, const CString& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

}  // namespace

CDlgMarkupSettings::CDlgMarkupSettings(HWND parent)
    : CDialog(FindDialogTemplate(IDD_MARKUP_SETTINGS), parent),
      m_strDictionaryFile(GetUserDictionaryFile()) {}

CDlgMarkupSettings::~CDlgMarkupSettings() {
  // The dialog owns the loaded cabinet: each reload destroys the former one and this destroys the
  // last.
  if (m_fileCab != nullptr) ASCabDestroy(m_fileCab);
}

BOOL CDlgMarkupSettings::OnInitDialog() {
  m_range.Start(m_hWnd, *m_pSettings, m_bBatch, CPageRangeBlock::CountRule::kLabelWithDocument);
  // The flags are copied before the base call at the end, whose exchange ticks the boxes from
  // them.
  m_matchCase = m_pSettings->MatchCase ? 1 : 0;
  m_matchWholeWords = m_pSettings->MatchWholeWords ? 1 : 0;
  LoadDictionaryList(m_pSettings->DictionaryToUse);
  UpdateEnabledStates();
  return CDialog::OnInitDialog();
}

// Reads the file anew, fills the list and selects the dictionary with the given name; when none
// bears it, nothing is selected. It empties m_dictionaries, so pointers got from
// SelectedDictionary before the call are no longer valid.
void CDlgMarkupSettings::LoadDictionaryList(const CString& name) {
  HWND list = GetDlgItem(IDC_DICTIONARY_LIST);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  m_dictionaries.clear();
  if (m_fileCab != nullptr) ASCabDestroy(m_fileCab);
  CString unreadable;
  m_fileCab = LoadUserCabinetFile(m_strDictionaryFile, unreadable);
  m_unreadable.Set(m_strDictionaryFile, unreadable);
  ListDictionaries(m_fileCab, m_dictionaries);
  for (size_t i = 0; i < m_dictionaries.size(); ++i) {
    const CDictionaryInfo& info = m_dictionaries[i];
    const CStringW text = qs::platform::Utf8ToUtf16(info.Name + " (" + info.Description + ")");
    const LRESULT index =
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // Each line keeps its index in m_dictionaries, so the lookup still holds when the list box
    // shows the lines in another order.
    SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(i));
  }
  // The first entry (in the list's order) whose dictionary bears the name.
  const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const auto data = static_cast<size_t>(SendMessageW(list, LB_GETITEMDATA, i, 0));
    if (data < m_dictionaries.size() &&
        SameIgnoringCase(GetDictionaryName(m_dictionaries[data].Cabinet), name)) {
      SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      break;
    }
  }
  m_unreadable.Tell(
      "Its dictionaries cannot be listed or used until it is mended or moved away; the file is "
      "left as it is.");
}

// Returns null when no line is selected, as LB_GETCURSEL then gives -1. The pointer leads into
// m_dictionaries and lasts until the list is loaded again.
const CDictionaryInfo* CDlgMarkupSettings::SelectedDictionary() const {
  HWND list = GetDlgItem(IDC_DICTIONARY_LIST);
  const LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (selected < 0) return nullptr;
  const auto data =
      static_cast<size_t>(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
  // A failed query gives -1, which as size_t is larger than any index and so also ends in null.
  return data < m_dictionaries.size() ? &m_dictionaries[data] : nullptr;
}

void CDlgMarkupSettings::UpdateEnabledStates() {
  m_range.UpdateEnabledStates(m_hWnd);
  EnableWindow(GetDlgItem(IDOK), SelectedDictionary() != nullptr);
}

void CDlgMarkupSettings::DoDataExchange(CDataExchange* dx) {
  DDX_Check(dx, IDC_MATCH_CASE, m_matchCase);
  DDX_Check(dx, IDC_MATCH_WHOLE_WORDS, m_matchWholeWords);
  m_range.Exchange(dx);
}

BOOL CDlgMarkupSettings::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (CPageRangeBlock::IsRadioClick(wParam) ||
      (id == IDC_DICTIONARY_LIST && code == LBN_SELCHANGE)) {
    UpdateEnabledStates();
    return TRUE;
  }
  if (id == IDC_PREFERENCES && code == BN_CLICKED) {
    ShowPreferencesPages(*m_pSettings, PreferencesPages::kGeneralMarkup, m_hWnd);
    return TRUE;
  }
  if (id == IDC_MANAGE_DICTIONARIES && code == BN_CLICKED) {
    if (ShowPreferencesPages(*m_pSettings, PreferencesPages::kListsOnly, m_hWnd)) {
      // The dictionary picked while open stays picked when it is still there; else the one
      // the settings name.
      const CDictionaryInfo* selected = SelectedDictionary();
      // The name is copied before the reload, which removes the entry that selected points to.
      const CString picked = selected != nullptr ? GetDictionaryName(selected->Cabinet) : CString();
      LoadDictionaryList(picked);
      // Reached when the picked dictionary is gone or when none was picked.
      if (SelectedDictionary() == nullptr) LoadDictionaryList(m_pSettings->DictionaryToUse);
      UpdateEnabledStates();
    }
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CDlgMarkupSettings::OnOK() {
  const CDictionaryInfo* selected = SelectedDictionary();
  if (selected == nullptr) {
    AfxMessageBox(LoadStringResource(kIdsSelectDictionary), MB_OK);
    return;
  }
  if (!UpdateData(TRUE)) return;
  // The boxes and the page range are both checked before the first setting is written, so a
  // refusal by either leaves the settings as they were.
  if (!m_range.Read(m_hWnd)) return;
  // The pointer taken at the top is still valid because nothing in between reloads the list.
  m_pSettings->DictionaryToUse = GetDictionaryName(selected->Cabinet);
  m_pSettings->MatchCase = m_matchCase != 0;
  m_pSettings->MatchWholeWords = m_matchWholeWords != 0;
  m_range.Commit(*m_pSettings);
  EndDialog(IDOK);
}
