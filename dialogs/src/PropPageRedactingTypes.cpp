/*
 * Chooses which kinds of markup are redacted: highlight, crossout, underline and rectangle. The
 * four flags go from the settings into members, through DoDataExchange to the check boxes, and
 * back into the settings in OnOK.
 */
#include <dialogs/PropPageRedactingTypes.h>
#include <resources/DialogTemplates.h>

CPropPageRedactingTypes::CPropPageRedactingTypes()
    : CPropertyPage(FindDialogTemplate(IDD_PREF_REDACTING_AREAS)) {}

BOOL CPropPageRedactingTypes::OnInitDialog() {
  const CRedactingSettings& settings = *m_pSettings;
  m_bHighlight = settings.RedactHighlight;
  m_bCrossout = settings.RedactCrossout;
  m_bUnderline = settings.RedactUnderline;
  m_bRectangle = settings.RedactRectangle;
  // The members must be set before this call, which carries them into the check boxes.
  return CPropertyPage::OnInitDialog();
}

void CPropPageRedactingTypes::DoDataExchange(CDataExchange* dx) {
  DDX_Check(dx, IDC_REDACT_HIGHLIGHT, m_bHighlight);
  DDX_Check(dx, IDC_REDACT_CROSSOUT, m_bCrossout);
  DDX_Check(dx, IDC_REDACT_UNDERLINE, m_bUnderline);
  DDX_Check(dx, IDC_REDACT_RECTANGLE, m_bRectangle);
}

void CPropPageRedactingTypes::OnOK() {
  CRedactingSettings& settings = *m_pSettings;
  settings.RedactHighlight = m_bHighlight != 0;
  settings.RedactCrossout = m_bCrossout != 0;
  settings.RedactUnderline = m_bUnderline != 0;
  settings.RedactRectangle = m_bRectangle != 0;
}
