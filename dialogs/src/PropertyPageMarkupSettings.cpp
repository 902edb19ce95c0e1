/*
 * Copies the markup part of a CRedactingSettings record into the page when the dialog is
 * initialised, and back into the record in OnOK. The style travels as a number from 0 to 3, which
 * is both the radio button's offset from IDC_STYLE_HIGHLIGHT and the case chosen in OnOK. Colour
 * and border width do not pass through DoDataExchange; OnOK takes them from their controls.
 * m_pSettings must point to a record before the window is made, because OnInitDialog dereferences
 * it.
 */
#include <common/ComboBoxes.h>
#include <dialogs/PropertyPageMarkupSettings.h>
#include <resources/DialogTemplates.h>

namespace {

constexpr int kBorderWidths = 5;

}  // namespace

CPropertyPageMarkupSettings::CPropertyPageMarkupSettings()
    : CPropertyPage(FindDialogTemplate(IDD_PREF_MARKUP)) {}

BOOL CPropertyPageMarkupSettings::OnInitDialog() {
  const CRedactingSettings& settings = *m_pSettings;
  // A record that is none of the three named types gives 0, the highlight button, just as the
  // default case in OnOK writes highlight.
  m_nStyle = settings.IsAnnotTypeSquare()      ? 3
             : settings.IsAnnotTypeUnderline() ? 2
             : settings.IsAnnotTypeStrikeOut() ? 1
                                               : 0;
  m_strSubject = settings.AnnotationSubject;
  // The check box has the opposite sense of the record: CountLineEnds false shows it checked, and
  // OnOK inverts it again.
  m_bMatchAcrossLines = !settings.CountLineEnds;
  m_bNoOverlapping = settings.DoNotAllowOverlappingAnnotations;
  m_colour.SubclassDlgItem(IDC_MARKUP_COLOR, m_hWnd);
  m_colour.ShowColour(settings.Color);
  HWND width = GetDlgItem(IDC_BORDER_WIDTH);
  // Each entry carries its width as item data, so selection and OnOK work with the number and not
  // with the text.
  for (int i = 1; i <= kBorderWidths; ++i) AddComboItem(width, std::to_string(i), i);
  SelectComboItemByData(width, settings.BorderWidth);
  // The members are filled first, because in MFC the base class transfers them to the controls
  // here through DoDataExchange.
  return CPropertyPage::OnInitDialog();
}

// The dialog manager gives the first control the focus when the page is made, and a radio
// button that gets the focus is picked: the style read from the record is checked again here.
BOOL CPropertyPageMarkupSettings::OnSetActive() {
  // The four style ids must be consecutive and in the order of m_nStyle: 2 checks
  // IDC_STYLE_HIGHLIGHT + 2, the underline button.
  CheckRadioButton(m_hWnd, IDC_STYLE_HIGHLIGHT, IDC_STYLE_RECTANGLE,
                   IDC_STYLE_HIGHLIGHT + m_nStyle);
  FocusCheckedStyle();
  return CPropertyPage::OnSetActive();
}

// The page's focus goes to the style that is checked, not to the first button of the group.
void CPropertyPageMarkupSettings::FocusCheckedStyle() {
  for (int id = IDC_STYLE_HIGHLIGHT; id <= IDC_STYLE_RECTANGLE; ++id) {
    if (SendMessageW(GetDlgItem(id), BM_GETCHECK, 0, 0) == BST_CHECKED) {
      SetFocus(GetDlgItem(id));
      return;
    }
  }
  SetFocus(GetDlgItem(IDC_STYLE_HIGHLIGHT));
}

void CPropertyPageMarkupSettings::DoDataExchange(CDataExchange* dx) {
  DDX_Radio(dx, IDC_STYLE_HIGHLIGHT, m_nStyle);
  DDX_Text(dx, IDC_ANNOTATION_SUBJECT, m_strSubject);
  DDX_Check(dx, IDC_MATCH_ACROSS_LINES, m_bMatchAcrossLines);
  DDX_Check(dx, IDC_NO_OVERLAPPING, m_bNoOverlapping);
}

void CPropertyPageMarkupSettings::OnOK() {
  CRedactingSettings& settings = *m_pSettings;
  switch (m_nStyle) {
    case 1:
      settings.SetAnnotTypeStrikeOut();
      break;
    case 2:
      settings.SetAnnotTypeUnderline();
      break;
    case 3:
      settings.SetAnnotTypeSquare();
      break;
    default:
      settings.SetAnnotTypeHighlight();
      break;
  }
  m_colour.WriteColour(settings.Color);
  settings.AnnotationSubject = m_strSubject;
  settings.BorderWidth = static_cast<int>(GetComboSelectedData(GetDlgItem(IDC_BORDER_WIDTH), 1));
  settings.CountLineEnds = m_bMatchAcrossLines == 0;
  settings.DoNotAllowOverlappingAnnotations = m_bNoOverlapping != 0;
}

BOOL CPropertyPageMarkupSettings::OnCommand(WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // The colour control is offered each command first; the base class gets only what it does not
  // take.
  if (m_colour.Reflect(WM_COMMAND, wParam, lParam, &result)) return TRUE;
  return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CPropertyPageMarkupSettings::OnMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                            LRESULT* result) {
  if (m_colour.Reflect(message, wParam, lParam, result)) return TRUE;
  if (message == WM_SETFOCUS) {
    FocusCheckedStyle();
    *result = 0;
    return TRUE;
  }
  return CPropertyPage::OnMessage(message, wParam, lParam, result);
}
