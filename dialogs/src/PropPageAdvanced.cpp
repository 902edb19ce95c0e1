/*
 * Edits the two scripts and the check boxes that switch them on. The check boxes travel through
 * members and DoDataExchange, while the rich edits are filled and read directly. OnOK gathers all
 * four values and passes them to SetScripts in one call, but only if at least one differs from the
 * settings.
 */
#include <dialogs/PropPageAdvanced.h>
#include <platform/Controls.h>
#include <resources/DialogTemplates.h>

namespace {

// The rich edit's whole text, paragraphs ended by carriage returns as the control gives them.
CStringW RichText(HWND edit) {
  GETTEXTLENGTHEX length{GTL_DEFAULT, CP_UTF16};
  const LRESULT units =
      SendMessageW(edit, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0);
  if (units <= 0) return CStringW();
  // The length leaves out the terminator, so the buffer has one unit more. The request below
  // counts bytes: 10 units of text give a buffer of 11 units, or 22 bytes.
  std::u16string text(static_cast<std::size_t>(units) + 1, u'\0');
  GETTEXTEX request{static_cast<DWORD>(text.size() * sizeof(char16_t)), GT_DEFAULT, CP_UTF16,
                    nullptr, nullptr};
  const LRESULT copied = SendMessageW(edit, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&request),
                                      reinterpret_cast<LPARAM>(text.data()));
  // The control returns the units copied without the terminator. Cutting to that count drops the
  // spare unit, and a copy of nothing gives an empty string.
  text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
  return text;
}

}  // namespace

CPropPageAdvanced::CPropPageAdvanced() : CPropertyPage(FindDialogTemplate(IDD_PREF_ADVANCED)) {}

BOOL CPropPageAdvanced::OnInitDialog() {
  const CRedactingSettings& settings = *m_pSettings;
  m_bRunBefore = settings.ExecuteScriptBefore;
  m_bRunAfter = settings.ExecuteScriptAfter;
  SetWindowTextW(GetDlgItem(IDC_SCRIPT_BEFORE), settings.ScriptBefore.c_str());
  SetWindowTextW(GetDlgItem(IDC_SCRIPT_AFTER), settings.ScriptAfter.c_str());
  const BOOL focus = CPropertyPage::OnInitDialog();
  // Runs after the base call because it reads the check boxes themselves, which must already show
  // the members' values.
  UpdateEnabledStates();
  return focus;
}

void CPropPageAdvanced::DoDataExchange(CDataExchange* dx) {
  DDX_Check(dx, IDC_RUN_SCRIPT_BEFORE, m_bRunBefore);
  DDX_Check(dx, IDC_RUN_SCRIPT_AFTER, m_bRunAfter);
}

void CPropPageAdvanced::OnOK() {
  CRedactingSettings& settings = *m_pSettings;
  const bool before = m_bRunBefore != 0;
  const bool after = m_bRunAfter != 0;
  const CStringW scriptBefore = RichText(GetDlgItem(IDC_SCRIPT_BEFORE));
  const CStringW scriptAfter = RichText(GetDlgItem(IDC_SCRIPT_AFTER));
  // Scripts that came from a file elsewhere and that the user only looked at stay as they
  // were, unarmed; a change here makes them the user's own.
  if (before == settings.ExecuteScriptBefore && after == settings.ExecuteScriptAfter &&
      scriptBefore == settings.ScriptBefore && scriptAfter == settings.ScriptAfter)
    return;
  settings.SetScripts(before, scriptBefore, after, scriptAfter);
}

// Asks the windows and not m_bRunBefore and m_bRunAfter, since a click changes the box at once and
// the members only at the next data exchange.
void CPropPageAdvanced::UpdateEnabledStates() {
  EnableWindow(GetDlgItem(IDC_SCRIPT_BEFORE),
               SendMessageW(GetDlgItem(IDC_RUN_SCRIPT_BEFORE), BM_GETCHECK, 0, 0) == BST_CHECKED);
  EnableWindow(GetDlgItem(IDC_SCRIPT_AFTER),
               SendMessageW(GetDlgItem(IDC_RUN_SCRIPT_AFTER), BM_GETCHECK, 0, 0) == BST_CHECKED);
}

BOOL CPropPageAdvanced::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED && (id == IDC_RUN_SCRIPT_BEFORE || id == IDC_RUN_SCRIPT_AFTER)) {
    UpdateEnabledStates();
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}
