/*
 * Shows a fixed notice on Protected Mode: the text is built when the dialog starts and reaches its
 * control through the data exchange.
 */
#include <resources/DialogTemplates.h>
#include <shell/DlgProtectedMode.h>

CDlgProtectedMode::CDlgProtectedMode(HWND parent)
    : CDialog(FindDialogTemplate(IDD_PROTECTED_MODE), parent) {}

// The adjacent literals join into one string, so each piece must carry its own trailing space or
// line break; the escapes keep the typographic characters independent of the source file's
// encoding.
CStringW CDlgProtectedMode::NoticeText() {
  // The quotation marks and the ellipsis are the typographic ones (code page 1252's 0x93,
  // 0x94 and 0x85).
  return u"IMPORTANT:\n\n"
         u"Adobe Acrobat is running in a Protected Mode that significantly restricts software "
         u"functionality. You will not be able to save/load settings or use external non-PDF "
         u"files.\n"
         u"\nHOW TO TURN OFF PROTECTED MODE:\n\n"
         u"1. Select \u201CEdit > Preferences\u2026\u201D from the main Acrobat menu.\n"
         u"2. Choose \u201CSecurity (Enhanced)\u201D category.\n"
         u"3. Uncheck \u201CEnable Protected Mode at startup\u201D checkbox at the top of the "
         u"screen.\n"
         u"4. Press OK button to save changes and restart Adobe Acrobat.\n\n"
         u"Please consult Adobe Acrobat documentation on Protected Mode restrictions.";
}

BOOL CDlgProtectedMode::OnInitDialog() {
  // Must come before the base call, whose data exchange copies m_strNotice into the control.
  m_strNotice = NoticeText();
  return CDialog::OnInitDialog();
}

void CDlgProtectedMode::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, IDC_NOTICE, m_strNotice); }
