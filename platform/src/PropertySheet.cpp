/*
 * Puts several dialog pages behind one row of tabs, with shared OK, Cancel, Apply and Help
 * buttons. DoModal sizes a template to the largest page, runs it as a dialog, and OnInitDialog
 * fills the tabs and shows the first page. Pages get their windows only when first shown, and
 * every change of page goes through Show, whether it comes from a tab click or from code. An edit
 * in a page reaches OnControlNotify, which marks the page modified and so enables Apply. OK and
 * Apply run ApplyAll, where a page can refuse and keep the sheet open. Sheet and pages point at
 * each other without owning each other, so each destructor unhooks the other side.
 */
#include <platform/Controls.h>
#include <platform/Dialog.h>
#include <platform/PropertySheet.h>
#include <platform/Unicode.h>

#include <algorithm>
#include <string>

namespace {

// The sheet's layout, in dialog units: the tab row over the pages, the buttons below.
constexpr int kMargin = 7;
constexpr int kTabRow = 14;
// Space between the tab control's edge and the page on each side, so it is counted twice in the
// tab control's width and height.
constexpr int kInset = 4;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 4;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The window's class name in lower case.
std::string LowerClassName(HWND window) {
  // Zeroed first, so a failed call gives an empty text that matches no class. A longer name is cut
  // at 31 characters, which leaves room for the "button" and "combobox" compared below.
  char16_t name[32] = {};
  GetClassNameW(window, name, 32);
  std::string text = qs::platform::Utf16ToUtf8(name);
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

// ---- CPropertyPage ----

CPropertyPage::CPropertyPage(const DialogTemplate* page) : CDialog(page) {}

CPropertyPage::~CPropertyPage() {
  // A page may go before its sheet: it takes itself out of the sheet's list so that the sheet
  // keeps no pointer to it.
  if (m_sheet != nullptr) {
    auto& pages = m_sheet->m_pages;
    pages.erase(std::remove(pages.begin(), pages.end(), this), pages.end());
  }
}

BOOL CPropertyPage::OnSetActive() { return TRUE; }

// Reads the controls into the page's members. FALSE means that they did not read, and the callers
// then stay on this page.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

// The default accepts whatever OnOK did. A page that must be able to refuse overrides this method,
// since OnOK has no result to report.
BOOL CPropertyPage::OnApply() {
  OnOK();
  return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }

BOOL CPropertyPage::OnQueryCancel() { return TRUE; }

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

// Clearing the mark on one page does not by itself disable Apply: UpdateApply looks at the marks
// of all the pages.
void CPropertyPage::SetModified(BOOL changed) {
  m_modified = changed != FALSE;
  if (m_sheet != nullptr) m_sheet->UpdateApply();
}

void CPropertyPage::OnControlNotify(WPARAM wParam, LPARAM lParam) {
  // While the sheet shows or applies the page, m_loading is above zero, and changes the page makes
  // to its own controls then are not the user's edits.
  if (m_loading > 0 || m_sheet == nullptr || m_hWnd == nullptr) return;
  const auto control = reinterpret_cast<HWND>(lParam);
  const WORD code = HIWORD(wParam);
  // Notification codes are only unique within one kind of control (BN_CLICKED is 0, CBN_SELCHANGE
  // is 1, as is a list box's selection change), so the class decides what a code means.
  const std::string cls = LowerClassName(control);
  bool edit = false;
  if (code == EN_CHANGE) {
    edit = true;
  } else if (code == BN_CLICKED && cls == "button") {
    // Only buttons that hold a state count as edits. A click on a push button changes no value by
    // itself.
    switch (GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) {
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE:
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON:
        edit = true;
        break;
      default:
        break;
    }
  } else if ((code == CBN_SELCHANGE || code == CBN_EDITCHANGE) && cls == "combobox") {
    edit = true;
  }
  // Once the page is marked, further keystrokes skip the search through the pages that UpdateApply
  // makes.
  if (edit && !m_modified) SetModified(TRUE);
}

CString CPropertyPage::GetTitle() const {
  return m_template != nullptr && m_template->caption != nullptr ? m_template->caption : "";
}

BOOL CPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  // OK and Cancel commands that arrive at a page concern the whole sheet, so they are passed up to
  // it, where all the pages are applied or reset.
  if ((id == IDOK || id == IDCANCEL) && m_sheet != nullptr && m_sheet->m_hWnd != nullptr) {
    SendMessageW(m_sheet->m_hWnd, WM_COMMAND, wParam, lParam);
    return TRUE;
  }
  return FALSE;
}

// ---- CPropertySheet ----

CPropertySheet::CPropertySheet(const CString& caption, HWND parent, UINT selectPage)
    : CDialog(nullptr, parent), m_caption(caption), m_start(static_cast<int>(selectPage)) {}

CPropertySheet::~CPropertySheet() {
  // The pages outlive the sheet here and are not deleted. A page that has since been added to
  // another sheet keeps its link to that one.
  for (CPropertyPage* page : m_pages) {
    if (page->m_sheet == this) page->m_sheet = nullptr;
  }
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  // A page listed twice would have two tabs for one window, so a repeated add is ignored, like a
  // null page.
  if (page == nullptr || GetPageIndex(page) >= 0) return;
  page->m_sheet = this;
  m_pages.push_back(page);
  HWND tabs = GetTabControl();
  // With the sheet open the tab is added at once, at the same index as the page in m_pages. Before
  // that there is no tab control, and OnInitDialog adds the tabs.
  if (tabs != nullptr) {
    const CStringW title = qs::platform::Utf8ToUtf16(page->GetTitle());
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(title.c_str());
    SendMessageW(tabs, TCM_INSERTITEMW, m_pages.size() - 1, reinterpret_cast<LPARAM>(&item));
  }
}

BOOL CPropertySheet::RemovePage(int index) {
  if (index < 0 || index >= GetPageCount()) return FALSE;
  // The page on show cannot be removed from an open sheet; the caller has to activate another one
  // first.
  if (m_hWnd != nullptr && index == m_current) return FALSE;
  CPropertyPage* page = m_pages[static_cast<std::size_t>(index)];
  page->DestroyWindow();
  page->m_sheet = nullptr;
  m_pages.erase(m_pages.begin() + index);
  if (HWND tabs = GetTabControl()) SendMessageW(tabs, TCM_DELETEITEM, index, 0);
  // Keeps m_current on the same page after the list shifts: with page 2 showing, removing page 0
  // makes it page 1.
  if (index < m_current) --m_current;
  return TRUE;
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? m_pages[static_cast<std::size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
  const auto found = std::find(m_pages.begin(), m_pages.end(), page);
  return found == m_pages.end() ? -1 : static_cast<int>(found - m_pages.begin());
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(m_current); }

int CPropertySheet::GetActiveIndex() const { return m_current; }

BOOL CPropertySheet::SetActivePage(int index) {
  if (index < 0 || index >= GetPageCount()) return FALSE;
  // Before the window exists the choice is only remembered for OnInitDialog, and no page is asked
  // whether it may be left.
  if (m_hWnd == nullptr) {
    m_start = index;
    return TRUE;
  }
  if (index == m_current) return TRUE;
  CPropertyPage* current = GetActivePage();
  // The page being left is asked first. If its values do not read, the new page is not even
  // created.
  if (current != nullptr && !current->OnKillActive()) return FALSE;
  return Show(index) ? TRUE : FALSE;
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page) {
  // A page that is not in this sheet gives index -1, which the other overload refuses.
  return SetActivePage(GetPageIndex(page));
}

HWND CPropertySheet::GetTabControl() const {
  return m_hWnd != nullptr ? GetDlgItem(AFX_IDC_TAB_CONTROL) : nullptr;
}

void CPropertySheet::SetTitle(const CString& caption) {
  m_caption = caption;
  if (m_hWnd != nullptr) SetWindowTextW(m_hWnd, qs::platform::Utf8ToUtf16(caption).c_str());
}

BOOL CPropertySheet::PressButton(int button) {
  if (m_hWnd == nullptr) return FALSE;
  int id = 0;
  switch (button) {
    case PSBTN_OK:
      id = IDOK;
      break;
    case PSBTN_APPLYNOW:
      id = ID_APPLY_NOW;
      break;
    case PSBTN_CANCEL:
      id = IDCANCEL;
      break;
    default:
      return FALSE;
  }
  HWND control = GetDlgItem(id);
  // A disabled button cannot be pressed from code either: Apply gives FALSE until some page is
  // modified.
  if (control == nullptr || !IsWindowEnabled(control)) return FALSE;
  SendMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
               reinterpret_cast<LPARAM>(control));
  return TRUE;
}

void CPropertySheet::BuildTemplate() {
  int pageCx = 0;
  int pageCy = 0;
  // All pages share one rectangle, so the largest width and the largest height count, even when
  // they come from different pages.
  for (const CPropertyPage* page : m_pages) {
    const DialogTemplate* t = page->Template();
    if (t == nullptr) continue;
    pageCx = std::max<int>(pageCx, t->cx);
    pageCy = std::max<int>(pageCy, t->cy);
  }
  // For a page of 200 by 100 units the tab control is 208 by 122, the sheet 222 wide, the buttons
  // start at 136 and the sheet is 157 high.
  const int tabCx = pageCx + 2 * kInset;
  const int tabCy = kTabRow + pageCy + 2 * kInset;
  const int width = tabCx + 2 * kMargin;
  const int buttonsY = kMargin + tabCy + kMargin;
  const int height = buttonsY + kButtonHeight + kMargin;

  const auto unit = [](int value) { return static_cast<std::int16_t>(value); };
  m_controls.clear();
  m_controls.push_back({"SysTabControl32", "AFX_IDC_TAB_CONTROL", AFX_IDC_TAB_CONTROL, "",
                        unit(kMargin), unit(kMargin), unit(tabCx), unit(tabCy),
                        kChild | WS_TABSTOP | WS_GROUP, 0, 0});
  struct Button {
    const char* name;
    int id;
    const char* text;
    DWORD style;
  };
  std::vector<Button> buttons = {{"IDOK", IDOK, "OK", BS_DEFPUSHBUTTON},
                                 {"IDCANCEL", IDCANCEL, "Cancel", BS_PUSHBUTTON}};
  if ((m_psh.dwFlags & PSH_NOAPPLYNOW) == 0)
    buttons.push_back({"ID_APPLY_NOW", ID_APPLY_NOW, "&Apply", BS_PUSHBUTTON | WS_DISABLED});
  if ((m_psh.dwFlags & PSH_HASHELP) != 0)
    buttons.push_back({"IDHELP", IDHELP, "Help", BS_PUSHBUTTON});
  // Places the row so that its last button ends at the right margin. With three buttons in a sheet
  // 222 wide, x starts at 222 - 7 - 162 + 4 = 57, and the third button spans 165 to 215. The added
  // gap makes up for the one counted after the last button.
  int x =
      width - kMargin - static_cast<int>(buttons.size()) * (kButtonWidth + kButtonGap) + kButtonGap;
  for (const Button& button : buttons) {
    m_controls.push_back({"Button", button.name, button.id, button.text, unit(x), unit(buttonsY),
                          unit(kButtonWidth), unit(kButtonHeight),
                          kChild | WS_TABSTOP | button.style, 0, 0});
    x += kButtonWidth + kButtonGap;
  }
  m_sheetTemplate = DialogTemplate{"IDD_PROPERTY_SHEET",
                                   0,
                                   m_caption.c_str(),
                                   unit(width),
                                   unit(height),
                                   "MS Shell Dlg",
                                   8,
                                   WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
                                   0,
                                   m_controls};
  m_template = &m_sheetTemplate;
  // In pixels once the sheet's window is made, at its scale.
  m_pageRect = RECT{kMargin + kInset, kMargin + kTabRow + kInset, pageCx, pageCy};
}

INT_PTR CPropertySheet::DoModal() {
  if (m_pages.empty()) return -1;
  // Has to come before the dialog runs, which needs m_template. It also puts m_pageRect back into
  // dialog units, since OnInitDialog overwrites it with pixels on each run.
  BuildTemplate();
  const INT_PTR result = CDialog::DoModal();
  // Only the windows go. The page objects stay, so the caller can still read their members.
  for (CPropertyPage* page : m_pages) page->DestroyWindow();
  m_current = -1;
  return result;
}

BOOL CPropertySheet::OnInitDialog() {
  const DialogPixelRect pixels = qs::platform::ScaledDialogUnitsToPixels(
      m_hWnd, m_pageRect.left, m_pageRect.top, m_pageRect.right, m_pageRect.bottom);
  // From here on right and bottom are edges in pixels; until now they held the page's width and
  // height in dialog units.
  m_pageRect = RECT{pixels.left, pixels.top, pixels.right, pixels.bottom};
  HWND tabs = GetTabControl();
  for (std::size_t i = 0; i < m_pages.size(); ++i) {
    const CStringW title = qs::platform::Utf8ToUtf16(m_pages[i]->GetTitle());
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(title.c_str());
    SendMessageW(tabs, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
  }
  m_current = -1;
  const int start = m_start >= 0 && m_start < GetPageCount() ? m_start : 0;
  // A start page may refuse to become active or fail to be created; the first page is then tried
  // instead.
  if (!Show(start) && start != 0) Show(0);
  UpdateApply();
  return TRUE;
}

bool CPropertySheet::Show(int index) {
  CPropertyPage* page = GetPage(index);
  if (page == nullptr) return false;
  // A count rather than a flag, so that a nested show of the same page does not end the outer
  // one's loading state early.
  ++page->m_loading;
  const bool shown = ShowLoading(page);
  --page->m_loading;
  return shown;
}

bool CPropertySheet::ShowLoading(CPropertyPage* page) {
  const int index = GetPageIndex(page);
  // The window is made on the first show and kept, so what was typed in a page survives a change
  // of tabs.
  if (page->m_hWnd == nullptr) {
    if (!page->Create(m_hWnd)) return false;
    MoveWindow(page->m_hWnd, m_pageRect.left, m_pageRect.top, m_pageRect.right - m_pageRect.left,
               m_pageRect.bottom - m_pageRect.top, FALSE);
  }
  // Asked before anything visible changes: on a refusal the old page is still on show and
  // m_current still names it.
  if (!page->OnSetActive()) return false;
  if (CPropertyPage* old = GetActivePage(); old != nullptr && old != page && old->m_hWnd != nullptr)
    ShowWindow(old->m_hWnd, SW_HIDE);
  m_current = index;
  if (HWND tabs = GetTabControl()) SendMessageW(tabs, TCM_SETCURSEL, index, 0);
  ShowWindow(page->m_hWnd, SW_SHOW);
  return true;
}

bool CPropertySheet::ApplyAll() {
  CPropertyPage* current = GetActivePage();
  // Only the current page can hold values not yet read, because the others were read when they
  // were left.
  if (current != nullptr && !current->OnKillActive()) return false;
  for (std::size_t i = 0; i < m_pages.size(); ++i) {
    CPropertyPage* page = m_pages[i];
    // A page never shown has no window and no edits, so it has nothing to apply.
    if (page->m_hWnd == nullptr) continue;
    ++page->m_loading;
    const bool applied = page->OnApply() != FALSE;
    --page->m_loading;
    if (!applied) {
      // Brings the refusing page into view. Pages before it have already been applied, but all
      // marks stay set, so Apply remains enabled for another try.
      if (static_cast<int>(i) != m_current) Show(static_cast<int>(i));
      return false;
    }
  }
  for (CPropertyPage* page : m_pages) page->m_modified = false;
  UpdateApply();
  return true;
}

void CPropertySheet::UpdateApply() {
  if (m_hWnd == nullptr) return;
  HWND apply = GetDlgItem(ID_APPLY_NOW);
  // Sheets with PSH_NOAPPLYNOW have no such button.
  if (apply == nullptr) return;
  const bool modified = std::any_of(m_pages.begin(), m_pages.end(),
                                    [](const CPropertyPage* p) { return p->m_modified; });
  EnableWindow(apply, modified ? TRUE : FALSE);
}

void CPropertySheet::OnOK() {
  if (ApplyAll()) EndDialog(IDOK);
}

void CPropertySheet::OnCancel() {
  CPropertyPage* current = GetActivePage();
  // Only the page on show can stop the cancel. After that, every page that has a window is told to
  // reset.
  if (current != nullptr && !current->OnQueryCancel()) return;
  for (CPropertyPage* page : m_pages) {
    if (page->m_hWnd != nullptr) page->OnReset();
  }
  EndDialog(IDCANCEL);
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == ID_APPLY_NOW && HIWORD(wParam) == BN_CLICKED) {
    ApplyAll();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CPropertySheet::OnNotify(WPARAM /*wParam*/, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header == nullptr || header->idFrom != static_cast<UINT_PTR>(AFX_IDC_TAB_CONTROL))
    return FALSE;
  // Sent before the tab control moves its selection; a TRUE result keeps it where it is.
  if (header->code == TCN_SELCHANGING) {
    // Leaving the current page: a page whose values do not read keeps the tab.
    CPropertyPage* current = GetActivePage();
    *result = current != nullptr && !current->OnKillActive() ? TRUE : FALSE;
    return TRUE;
  }
  if (header->code == TCN_SELCHANGE) {
    const int previous = m_current;
    const int chosen = static_cast<int>(SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0));
    // The tab control has already moved by now, so when the new page cannot be shown its selection
    // is put back to match the page still visible.
    if (!Show(chosen) && previous >= 0) SendMessageW(header->hwndFrom, TCM_SETCURSEL, previous, 0);
    *result = 0;
    return TRUE;
  }
  return FALSE;
}

// The pages' windows went with the sheet's (each page's own handle is cleared as it goes).
void CPropertySheet::OnDestroyed() { m_current = -1; }
