/*
 * Asks for a code and its description and closes with OK only when both are filled in. The texts
 * go in and come out through the two members, trimmed on the way out.
 */
#include <common/StringTable.h>
#include <dialogs/DlgEditCodeDetails.h>
#include <resources/DialogTemplates.h>

#include "DialogText.h"

namespace {
constexpr std::uint32_t kIdsEnterCodeAndText = 3121;
}  // namespace

CDlgEditCodeDetails::CDlgEditCodeDetails(HWND parent)
    : CDialog(FindDialogTemplate(IDD_EDIT_CODE_DETAILS), parent) {}

BOOL CDlgEditCodeDetails::OnInitDialog() {
  CDialog::OnInitDialog();
  SetFocus(GetDlgItem(IDC_DESCRIPTION));
  return FALSE;  // the focus is set
}

void CDlgEditCodeDetails::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, IDC_CODE_TEXT, m_strCode);
  DDX_Text(dx, IDC_DESCRIPTION, m_strDescription);
}

void CDlgEditCodeDetails::OnOK() {
  if (!UpdateData(TRUE)) return;
  // Trimming comes before the empty test, so a box that holds just spaces counts as empty.
  m_strCode = qs::dialogs::TrimBlanks(m_strCode);
  m_strDescription = qs::dialogs::TrimBlanks(m_strDescription);
  if (m_strCode.empty() || m_strDescription.empty()) {
    AfxMessageBox(LoadStringResource(kIdsEnterCodeAndText));
    return;
  }
  EndDialog(IDOK);
}
