/*
 * Asks for one exemption code; the exchange shows m_strCode in the box and reads it back.
 */
#include <dialogs/DlgEnterExemptionCode.h>
#include <resources/DialogTemplates.h>

CDlgEnterExemptionCode::CDlgEnterExemptionCode(HWND parent)
    : CDialog(FindDialogTemplate(IDD_ENTER_EXEMPTION_CODE), parent) {}

void CDlgEnterExemptionCode::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, IDC_EXEMPTION_CODE, m_strCode);
}
