/*
 * Builds the About box's version line and hands it to the dialog's data exchange.
 */
#include <common/StringTable.h>
#include <resources/DialogTemplates.h>
#include <shell/DlgAbout.h>

namespace {
constexpr int kMajorVersion = 1;
constexpr int kMinorVersion = 9;
constexpr std::uint32_t kIdsVersion = 3120;
}  // namespace

CDlgAbout::CDlgAbout(HWND parent) : CDialog(FindDialogTemplate(IDD_ABOUT), parent) {}

CString CDlgAbout::VersionText() {
  // __DATE__ is the day this source was compiled; rebuilding only other sources leaves it
  // unchanged.
  return LoadStringFilled(kIdsVersion, {kMajorVersion, kMinorVersion, __DATE__}) + " , 64-bit";
}

BOOL CDlgAbout::OnInitDialog() {
  m_strVersion = VersionText();
  return CDialog::OnInitDialog();
}

void CDlgAbout::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, IDC_VERSION, m_strVersion); }
