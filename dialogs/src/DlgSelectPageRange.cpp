#include <common/PageReferences.h>
#include <common/StringTable.h>
#include <dialogs/DlgSelectPageRange.h>
#include <host/HostCalls.h>
#include <platform/Controls.h>
#include <platform/Unicode.h>
#include <resources/DialogTemplates.h>

namespace {

constexpr std::uint32_t kIdsOfPages = 3132;
constexpr std::uint32_t kIdsDefaultDescription = 3136;

bool ActivePageCount(int& count) {
  AVDoc view = AVAppGetActiveDoc();
  PDDoc doc = view != nullptr ? AVDocGetPDDoc(view) : nullptr;
  if (doc == nullptr) return false;
  count = PDDocGetNumPages(doc);
  return true;
}

void FillSubsets(HWND combo, int subset) {
  const struct {
    std::uint32_t text;
    int data;
  } items[] = {{3236, 0}, {3238, 1}, {3237, 2}};
  for (const auto& item : items) {
    const CStringW text = qs::platform::Utf8ToUtf16(LoadStringResource(item.text));
    const LRESULT index =
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), item.data);
  }
  const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  int chosen = 0;
  for (int i = 0; i < count; ++i) {
    if (SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == subset) {
      chosen = i;
      break;
    }
  }
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}

}  // namespace

CDlgSelectPageRange::CDlgSelectPageRange(HWND parent)
    : CDialog(FindDialogTemplate(IDD_SELECT_PAGE_RANGE), parent),
      m_strDescription(LoadStringResource(kIdsDefaultDescription)) {}

BOOL CDlgSelectPageRange::OnInitDialog() {
  if (!m_strTitle.empty()) SetWindowTextA(m_hWnd, m_strTitle.c_str());
  SetDlgItemTextW(m_hWnd, IDC_DESCRIPTION_TEXT,
                  qs::platform::Utf8ToUtf16(m_strDescription).c_str());
  const CRedactingSettings& settings = *m_pSettings;
  FillSubsets(GetDlgItem(IDC_PAGE_SUBSET), settings.PageSubset);
  m_nFirstPage = settings.StartPage + 1;
  m_nLastPage = settings.LastPage + 1;
  int radio = IDC_ALL_PAGES;
  if (settings.PageSelection == 1 && !m_bBatch) radio = IDC_CURRENT_PAGE;
  if (settings.PageSelection == 2) radio = IDC_PAGES_FROM;
  CheckRadioButton(m_hWnd, IDC_ALL_PAGES, IDC_PAGES_FROM, radio);
  if (m_bBatch) {
    SetDlgItemTextW(m_hWnd, IDC_PAGE_COUNT, u"");
  } else {
    int count = 0;
    ActivePageCount(count);
    const CStringW label = qs::platform::Utf8ToUtf16(LoadStringFilled(kIdsOfPages, {count}));
    SetDlgItemTextW(m_hWnd, IDC_PAGE_COUNT, label.c_str());
    if (m_nFirstPage < 1) m_nFirstPage = 1;
    if (m_nFirstPage > count) m_nFirstPage = count;
    if (m_nLastPage < 1) m_nLastPage = 1;
    if (m_nLastPage > count) m_nLastPage = count;
    if (m_nLastPage < m_nFirstPage) m_nLastPage = m_nFirstPage;
  }
  if (!m_bShowCode) {
    ShowWindow(GetDlgItem(IDC_EXEMPTION_CODE), SW_HIDE);
    ShowWindow(GetDlgItem(IDC_EXEMPTION_CODE_LABEL), SW_HIDE);
  }
  UpdateEnabledStates();
  return CDialog::OnInitDialog();
}

void CDlgSelectPageRange::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, IDC_FIRST_PAGE, m_nFirstPage);
  DDX_Text(dx, IDC_LAST_PAGE, m_nLastPage);
  if (m_bShowCode) DDX_Text(dx, IDC_EXEMPTION_CODE, m_pSettings->AnnotationNote);
}

void CDlgSelectPageRange::UpdateEnabledStates() {
  const bool range = IsDlgButtonChecked(m_hWnd, IDC_PAGES_FROM) == BST_CHECKED;
  EnableWindow(GetDlgItem(IDC_FIRST_PAGE), range);
  EnableWindow(GetDlgItem(IDC_LAST_PAGE), range);
  if (m_bBatch) EnableWindow(GetDlgItem(IDC_CURRENT_PAGE), FALSE);
}

BOOL CDlgSelectPageRange::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED && id >= IDC_ALL_PAGES && id <= IDC_PAGES_FROM) {
    UpdateEnabledStates();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CDlgSelectPageRange::OnOK() {
  // A page box that holds no number stops the OK here (the exchange showed its message).
  if (!UpdateData(TRUE)) return;
  CRedactingSettings& settings = *m_pSettings;
  settings.PageSelection = IsDlgButtonChecked(m_hWnd, IDC_PAGES_FROM) == BST_CHECKED     ? 2
                           : IsDlgButtonChecked(m_hWnd, IDC_CURRENT_PAGE) == BST_CHECKED ? 1
                                                                                         : 0;
  if (settings.PageSelection == 2 && !CheckPageRangeInput(m_nFirstPage, m_nLastPage, !m_bBatch))
    return;
  HWND combo = GetDlgItem(IDC_PAGE_SUBSET);
  const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  settings.PageSubset =
      selected == CB_ERR
          ? 0
          : static_cast<int>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
  settings.StartPage = m_nFirstPage - 1;
  settings.LastPage = m_nLastPage - 1;
  EndDialog(IDOK);
}
