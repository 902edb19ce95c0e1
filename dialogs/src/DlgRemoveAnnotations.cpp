/*
 * Lets the user choose which kinds of marks and annotations to remove, and on which pages. A
 * single table pairs each check box with its settings switch; loading, exchange and saving all
 * walk it by index, with m_switches holding the values in between. OnOK writes to the settings
 * only after both the exchange and the page range have been accepted.
 */
#include <dialogs/DlgRemoveAnnotations.h>

#include <iterator>

#include <platform/Controls.h>
#include <resources/DialogTemplates.h>

namespace {

// The check boxes and the switches they set.
struct Switch {
  int id;
  bool CRedactingSettings::*field;
};
constexpr Switch kSwitches[] = {
    {IDC_REMOVE_HIGHLIGHT, &CRedactingSettings::RemoveHighlight},
    {IDC_REMOVE_CROSSOUT, &CRedactingSettings::RemoveCrossout},
    {IDC_REMOVE_UNDERLINE, &CRedactingSettings::RemoveUnderline},
    {IDC_REMOVE_RECTANGLE, &CRedactingSettings::RemoveRectangle},
    {IDC_REMOVE_FREE_TEXT, &CRedactingSettings::RemoveAnnotsFreeText},
    {IDC_REMOVE_MULTIMEDIA, &CRedactingSettings::RemoveAnnotsMultimedia},
    {IDC_REMOVE_FORM_FIELDS, &CRedactingSettings::RemoveAnnotsFormFields},
};
// m_switches is indexed by the table's positions, so a change in the table's length has to be a
// deliberate one.
static_assert(std::size(kSwitches) == 7);

}  // namespace

CDlgRemoveAnnotations::CDlgRemoveAnnotations(HWND parent)
    : CDialog(FindDialogTemplate(IDD_REMOVE_ANNOTATIONS), parent) {}

BOOL CDlgRemoveAnnotations::OnInitDialog() {
  m_range.Start(m_hWnd, *m_pSettings, m_bBatch, CPageRangeBlock::CountRule::kBringIntoRange);
  for (size_t i = 0; i < std::size(kSwitches); ++i)
    m_switches[i] = (*m_pSettings).*kSwitches[i].field ? 1 : 0;
  m_range.UpdateEnabledStates(m_hWnd);
  // Shows the range and the switches loaded above through DoDataExchange, so both must be filled
  // before it.
  const BOOL result = CDialog::OnInitDialog();
  m_range.FocusChoice(m_hWnd);
  return result;
}

void CDlgRemoveAnnotations::DoDataExchange(CDataExchange* dx) {
  m_range.Exchange(dx);
  for (size_t i = 0; i < std::size(kSwitches); ++i) DDX_Check(dx, kSwitches[i].id, m_switches[i]);
}

BOOL CDlgRemoveAnnotations::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (CPageRangeBlock::IsRadioClick(wParam)) {
    m_range.UpdateEnabledStates(m_hWnd);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CDlgRemoveAnnotations::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (!m_range.Read(m_hWnd)) return;
  m_range.Commit(*m_pSettings);
  for (size_t i = 0; i < std::size(kSwitches); ++i)
    (*m_pSettings).*kSwitches[i].field = m_switches[i] != 0;
  EndDialog(IDOK);
}
