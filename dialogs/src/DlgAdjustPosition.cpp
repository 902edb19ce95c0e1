/*
 * Edits two offsets and four expand margins, stored in points as ASFixed, as numbers in a unit the
 * user picks. Opening converts the points to the host's unit, DoDataExchange moves m_values to and
 * from the boxes, and OnOK converts back with the unit then selected.
 */
#include <dialogs/DlgAdjustPosition.h>

#include <common/HostValues.h>
#include <common/MeasureUnits.h>
#include <platform/Controls.h>
#include <resources/DialogTemplates.h>

namespace {

// Index i means the same quantity here, in m_values and in both points arrays, so a change of
// order in one must be made in all of them.
constexpr int kBoxes[6] = {IDC_MOVE_HORIZONTAL, IDC_MOVE_VERTICAL, IDC_EXPAND_LEFT,
                           IDC_EXPAND_RIGHT,    IDC_EXPAND_TOP,    IDC_EXPAND_BOTTOM};

}  // namespace

CDlgAdjustPosition::CDlgAdjustPosition(HWND parent)
    : CDialog(FindDialogTemplate(IDD_ADJUST_POSITION), parent) {}

BOOL CDlgAdjustPosition::OnInitDialog() {
  const MeasureUnit unit = GetHostUnits();
  FillUnitsCombo(GetDlgItem(IDC_UNITS), unit);
  const ASFixed points[6] = {m_offset.h,     m_offset.v,   m_expand.left,
                             m_expand.right, m_expand.top, m_expand.bottom};
  for (int i = 0; i < 6; ++i) m_values[i] = ConvertPointsToUnit(FixedToDouble(points[i]), unit);
  // The base call comes last because it runs the exchange that puts m_values into the boxes.
  return CDialog::OnInitDialog();
}

void CDlgAdjustPosition::DoDataExchange(CDataExchange* dx) {
  for (int i = 0; i < 6; ++i) DDX_Text(dx, kBoxes[i], m_values[i]);
}

void CDlgAdjustPosition::OnOK() {
  // A box that holds no number keeps the dialog open (the exchange said why).
  if (!UpdateData(TRUE)) return;
  // The numbers are in the unit selected now, whatever unit they were shown in.
  const MeasureUnit unit = GetUnitsComboSelection(GetDlgItem(IDC_UNITS), GetHostUnits());
  ASFixed points[6];
  for (int i = 0; i < 6; ++i) points[i] = ASFloatToFixed(ConvertUnitToPoints(m_values[i], unit));
  m_offset.h = points[0];
  m_offset.v = points[1];
  m_expand.left = points[2];
  m_expand.right = points[3];
  m_expand.top = points[4];
  m_expand.bottom = points[5];
  EndDialog(IDOK);
}
