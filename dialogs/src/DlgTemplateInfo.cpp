/*
 * Shows a template's author, source and box count, and lets the user edit its description, page
 * count and repeat. The three editable values are held in members while the dialog is open and go
 * back to m_info only when OnOK finds both numbers positive.
 */
#include <dialogs/DlgTemplateInfo.h>

#include <common/StringTable.h>
#include <platform/Controls.h>
#include <platform/Unicode.h>
#include <resources/DialogTemplates.h>

namespace {

constexpr std::uint32_t kIdsInvalidParameters = 3137;
constexpr std::uint32_t kIdsBoxesToBeComputed = 3138;
constexpr std::uint32_t kIdsBoxCount = 3139;
constexpr int kMostPages = 32000;

void SetText(HWND dialog, int id, const CString& text) {
  SetDlgItemTextW(dialog, id, qs::platform::Utf8ToUtf16(text).c_str());
}

}  // namespace

CDlgTemplateInfo::CDlgTemplateInfo(HWND parent)
    : CDialog(FindDialogTemplate(IDD_TEMPLATE_INFO), parent) {}

BOOL CDlgTemplateInfo::OnInitDialog() {
  m_pageCount = m_info.PageCount;
  m_repeat = m_info.Repeat;
  m_description = m_info.Description;
  SetText(m_hWnd, IDC_TEMPLATE_AUTHOR, m_info.Author);
  SetText(m_hWnd, IDC_TEMPLATE_SOURCE, m_info.SourceDocument);
  // A negative count means that the boxes have not been computed yet, so a text says so instead of
  // a number.
  SetText(m_hWnd, IDC_TEMPLATE_BOX_COUNT,
          m_info.BoxCount < 0 ? LoadStringResource(kIdsBoxesToBeComputed)
                              : LoadStringFilled(kIdsBoxCount, {m_info.BoxCount}));
  const struct {
    int spin;
    int buddy;
  } spins[] = {{IDC_TEMPLATE_PAGES_SPIN, IDC_TEMPLATE_PAGES},
               {IDC_TEMPLATE_REPEAT_SPIN, IDC_TEMPLATE_REPEAT}};
  for (const auto& spin : spins) {
    HWND control = GetDlgItem(spin.spin);
    SendMessageW(control, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(spin.buddy)), 0);
    // Limits the arrows to 1 through 32000. A number typed into the box is not held to this range,
    // which is why OnOK checks for zero and below.
    SendMessageW(control, UDM_SETRANGE32, 1, kMostPages);
  }
  const BOOL ok = CDialog::OnInitDialog();
  // Read-only locks the description and the page count; the repeat can still be changed and saved.
  if (m_bReadOnly) {
    for (int id : {IDC_DESCRIPTION, IDC_TEMPLATE_PAGES, IDC_TEMPLATE_PAGES_SPIN})
      EnableWindow(GetDlgItem(id), FALSE);
  }
  return ok;
}

void CDlgTemplateInfo::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, IDC_DESCRIPTION, m_description);
  DDX_Text(dx, IDC_TEMPLATE_PAGES, m_pageCount);
  DDX_Text(dx, IDC_TEMPLATE_REPEAT, m_repeat);
}

void CDlgTemplateInfo::OnOK() {
  // A box that holds no whole number keeps the dialog open (the exchange said why).
  if (!UpdateData(TRUE)) return;
  // A typed 0 or -3 is a whole number and passes the exchange, so it is refused here; the dialog
  // stays open and m_info is unchanged.
  if (m_pageCount <= 0 || m_repeat <= 0) {
    AfxMessageBox(LoadStringResource(kIdsInvalidParameters), MB_OK);
    return;
  }
  m_info.PageCount = m_pageCount;
  m_info.Repeat = m_repeat;
  m_info.Description = m_description;
  EndDialog(IDOK);
}
