/*
 * Edits a filter that matches text by font name, font size or both. Opening copies m_filter into
 * the controls, and the two check boxes enable the boxes that belong to them. Just the tolerance
 * goes through the data exchange; OnOK reads the other controls directly and writes m_filter once
 * every check has passed, so a refused OK leaves the filter unchanged.
 */
#include <dialogs/DlgFontStyleFilter.h>

#include <cstdio>
#include <cstdlib>

#include <platform/Controls.h>
#include <platform/Unicode.h>
#include <resources/DialogTemplates.h>

namespace {

// The buffer has one unit more for the terminating null that GetWindowTextW writes. It is then cut
// to the number of units really copied, which can be less than the length asked for.
CStringW WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  CStringW text(static_cast<size_t>(length) + 1, u'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return text;
}

CString Trimmed(const CString& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == CString::npos) return CString();
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The text as a decimal number; false when it is not one (blanks around it are allowed).
bool ParseNumber(const CString& text, double& value) {
  const CString trimmed = Trimmed(text);
  if (trimmed.empty()) return false;
  char* end = nullptr;
  value = std::strtod(trimmed.c_str(), &end);
  // The whole text must be used up: "12.5" passes, while "12pt" stops at the p and fails. In that
  // case value already holds 12, so callers must not use it after false.
  return end != nullptr && *end == '\0';
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

}  // namespace

CDlgFontStyleFilter::CDlgFontStyleFilter(HWND parent)
    : CDialog(FindDialogTemplate(IDD_FONT_STYLE_FILTER), parent) {}

BOOL CDlgFontStyleFilter::OnInitDialog() {
  HWND sizes = GetDlgItem(IDC_FONT_SIZE);
  for (const char16_t* size :
       {u"8.0", u"9.0", u"10.0", u"11.0", u"12.0", u"14.0", u"16.0", u"18.0", u"20.0"})
    SendMessageW(sizes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(size));
  char shown[64];
  // One decimal gives the same form as the entries of the list, so 12 is shown as "12.0".
  std::snprintf(shown, sizeof shown, "%3.1f", m_filter.FontSize);
  SetWindowTextW(sizes, qs::platform::Utf8ToUtf16(shown).c_str());
  SetDlgItemTextW(m_hWnd, IDC_FONT_NAME, qs::platform::Utf8ToUtf16(m_filter.FontName).c_str());
  CheckDlgButton(m_hWnd, IDC_MATCH_FONT_NAME, m_filter.MatchFontName ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(m_hWnd, IDC_MATCH_FONT_SIZE, m_filter.MatchFontSize ? BST_CHECKED : BST_UNCHECKED);
  // Set before the base call, which runs the exchange that shows it.
  m_tolerance = m_filter.FontSizeTolerance;
  const BOOL result = CDialog::OnInitDialog();
  // Reads the check boxes, so it must follow the calls that tick them.
  UpdateEnabledStates();
  return result;
}

void CDlgFontStyleFilter::UpdateEnabledStates() {
  EnableWindow(GetDlgItem(IDC_FONT_NAME), Checked(m_hWnd, IDC_MATCH_FONT_NAME));
  const bool size = Checked(m_hWnd, IDC_MATCH_FONT_SIZE);
  EnableWindow(GetDlgItem(IDC_FONT_SIZE), size);
  EnableWindow(GetDlgItem(IDC_SIZE_TOLERANCE), size);
}

void CDlgFontStyleFilter::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, IDC_SIZE_TOLERANCE, m_tolerance);
}

BOOL CDlgFontStyleFilter::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED && (id == IDC_MATCH_FONT_NAME || id == IDC_MATCH_FONT_SIZE)) {
    UpdateEnabledStates();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CDlgFontStyleFilter::OnOK() {
  // A tolerance that is no number keeps the dialog open (the exchange said why).
  if (!UpdateData(TRUE)) return;
  const bool matchName = Checked(m_hWnd, IDC_MATCH_FONT_NAME);
  const bool matchSize = Checked(m_hWnd, IDC_MATCH_FONT_SIZE);
  double size = 0.0;
  if (!ParseNumber(qs::platform::Utf16ToUtf8(WindowText(GetDlgItem(IDC_FONT_SIZE))), size)) {
    // A size that is matched must be a number; one that is not matched reads as 0.
    if (matchSize) {
      AfxMessageBox(AFX_IDP_PARSE_REAL, MB_OK | MB_ICONEXCLAMATION);
      SetFocus(GetDlgItem(IDC_FONT_SIZE));
      return;
    }
    // Drops what the parser may have left, such as the 12 of "12pt".
    size = 0.0;
  }
  // A matched size is at least 1, so 0.4 becomes 1.0; an unmatched one is stored as typed.
  if (matchSize && size < 1.0) size = 1.0;
  const CString name = Trimmed(qs::platform::Utf16ToUtf8(WindowText(GetDlgItem(IDC_FONT_NAME))));
  // A ticked box with a blank name would have nothing to compare with, so name matching is then
  // turned off.
  m_filter.MatchFontName = matchName && !name.empty();
  m_filter.MatchFontSize = matchSize;
  m_filter.FontName = name;
  m_filter.FontSize = size;
  m_filter.FontSizeTolerance = m_tolerance;
  EndDialog(IDOK);
}
