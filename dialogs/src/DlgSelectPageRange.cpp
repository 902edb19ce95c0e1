/*
 * Asks for a page range and, if m_bShowCode is set, for an exemption code. OnInitDialog loads both
 * from the settings before the base call shows them, and OnOK writes them back after the exchange
 * and the range check. Clicks on the range's radio buttons only refresh which controls are
 * enabled.
 */
#include <dialogs/DlgSelectPageRange.h>

#include <common/StringTable.h>
#include <platform/Controls.h>
#include <platform/Unicode.h>
#include <resources/DialogTemplates.h>

namespace {

constexpr std::uint32_t kIdsDefaultDescription = 3136;

}  // namespace

CDlgSelectPageRange::CDlgSelectPageRange(HWND parent)
    : CDialog(FindDialogTemplate(IDD_SELECT_PAGE_RANGE), parent),
      m_strDescription(LoadStringResource(kIdsDefaultDescription)) {}

BOOL CDlgSelectPageRange::OnInitDialog() {
  // With no title given, the caption from the template stays.
  if (!m_strTitle.empty()) SetWindowTextA(m_hWnd, m_strTitle.c_str());
  SetDlgItemTextW(m_hWnd, IDC_DESCRIPTION_TEXT,
                  qs::platform::Utf8ToUtf16(m_strDescription).c_str());
  m_range.Start(m_hWnd, *m_pSettings, m_bBatch, CPageRangeBlock::CountRule::kBringIntoRange);
  m_strExemptionCode = m_pSettings->AnnotationNote;
  // A hidden code box is also left out of the exchange and of OnOK, so the note in the settings
  // keeps its value.
  if (!m_bShowCode) {
    ShowWindow(GetDlgItem(IDC_EXEMPTION_CODE), SW_HIDE);
    ShowWindow(GetDlgItem(IDC_EXEMPTION_CODE_LABEL), SW_HIDE);
  }
  m_range.UpdateEnabledStates(m_hWnd);
  const BOOL result = CDialog::OnInitDialog();
  m_range.FocusChoice(m_hWnd);
  return result;
}

void CDlgSelectPageRange::DoDataExchange(CDataExchange* dx) {
  m_range.Exchange(dx);
  if (m_bShowCode) DDX_Text(dx, IDC_EXEMPTION_CODE, m_strExemptionCode);
}

BOOL CDlgSelectPageRange::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (CPageRangeBlock::IsRadioClick(wParam)) {
    m_range.UpdateEnabledStates(m_hWnd);
    return TRUE;
  }
  if (LOWORD(wParam) == IDC_EDIT_PREFERENCES && HIWORD(wParam) == BN_CLICKED) {
    ShowPreferencesPages(*m_pSettings, PreferencesPages::kAllButLists, m_hWnd);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CDlgSelectPageRange::OnOK() {
  // A page box that holds no number, or a range the check refuses, keeps the dialog open
  // with the settings untouched.
  if (!UpdateData(TRUE)) return;
  if (!m_range.Read(m_hWnd)) return;
  // Nothing is written until both checks above have passed, so the range and the note change
  // together.
  m_range.Commit(*m_pSettings);
  if (m_bShowCode) m_pSettings->AnnotationNote = m_strExemptionCode;
  EndDialog(IDOK);
}
