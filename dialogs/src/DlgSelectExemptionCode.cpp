/*
 * Runs the exemption code palette, with its linked lists of groups, codes and recent picks, and a
 * separate sheet that shows one page per group name. LoadGroups reads the groups into m_groups,
 * and the group and code lists keep plain pointers into those trees, so the trees must outlive the
 * list items. Choosing a group refills the codes and ends in OnCodeChange, which remembers the
 * code and updates the history and the description. A pick from the history sets the group first
 * and then follows the same path. SaveState runs as the window is destroyed and stores the group
 * and the position.
 */
#include <dialogs/AppProfile.h>
#include <dialogs/DlgSelectExemptionCode.h>
#include <dialogs/UnreadableUserFile.h>

#include <common/HostCabinet.h>
#include <common/HostErrors.h>
#include <common/HostViews.h>
#include <common/StringTable.h>
#include <common/UserFiles.h>
#include <common/WindowRoutines.h>
#include <platform/Gdi.h>
#include <resources/DialogTemplates.h>

#include "DialogText.h"

namespace {

// The section holds the fixed keys "Group", "XPos" and "YPos", and besides them one key per group,
// named by the group's code, with the code last chosen in it.
constexpr const char* kSection = "ExemptionCodes";
constexpr int kDefaultPosition = 200;
constexpr int kFallbackPosition = 100;
constexpr int kEdgeMargin = 100;
constexpr std::uint32_t kIdsSheetTitle = 3135;
constexpr std::uint32_t kIdsPageTitle = 3142;

int ComboCount(HWND combo) { return static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0)); }
int ComboSelection(HWND combo) { return static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)); }

CString ComboItemText(HWND combo, int index) {
  const auto length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  // The list answers with a negative number when there is no such item.
  if (length < 0) return CString();
  // The list writes a terminating zero as well, so a text of 3 characters needs room for 4; the
  // resize below takes the extra one off again.
  CStringW text(static_cast<std::size_t>(length) + 1, u'\0');
  SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return qs::platform::Utf16ToUtf8(text);
}

// The selected item's text ("" without a selection).
CString ComboText(HWND combo) {
  const int selected = ComboSelection(combo);
  return selected < 0 ? CString() : ComboItemText(combo, selected);
}

// In the group and code lists the data is a pointer to a CExemptionCode; in the history it is the
// index of a group.
LRESULT ComboData(HWND combo, int index) {
  return SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
}

int AddComboItem(HWND combo, const CString& text, LPARAM data) {
  const CStringW wide = qs::platform::Utf8ToUtf16(text);
  const auto index = static_cast<int>(
      SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str())));
  // The data goes to the index the list returned, since a sorted list may not put the item at the
  // end. A negative result means that nothing was added, and LoadGroups relies on it.
  if (index >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
  return index;
}

// Selects by the list's prefix search from index 0; the first item when nothing matched.
void SelectByPrefixOrFirst(HWND combo, const CString& text) {
  const CStringW wide = qs::platform::Utf8ToUtf16(text);
  SendMessageW(combo, CB_SELECTSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  // A search without a match leaves the selection as it was, so the first item is taken only if
  // nothing is selected.
  if (ComboSelection(combo) < 0 && ComboCount(combo) > 0) SendMessageW(combo, CB_SETCURSEL, 0, 0);
}

// The node's children, depth first, each indented three spaces per level below the group.
void AddCodes(HWND combo, CExemptionCode& node, int level) {
  for (CExemptionCode& child : node.Children) {
    // Direct children of the group have level 0 and no indent, while a node two levels further
    // down gets 6 spaces. The indent becomes part of the item's text, and the item points at the
    // node itself, so the tree must not be rearranged while it is listed.
    AddComboItem(combo, CString(static_cast<std::size_t>(level) * 3, ' ') + child.Code,
                 reinterpret_cast<LPARAM>(&child));
    AddCodes(combo, child, level + 1);
  }
}

}  // namespace

CDlgSelectExemptionCode::CDlgSelectExemptionCode(HWND parent)
    : CDialog(FindDialogTemplate(IDD_SELECT_EXEMPTION_CODE), parent) {}

CDlgSelectExemptionCode::~CDlgSelectExemptionCode() {
  // Destroying the window here, while this class and its members still exist, lets WM_DESTROY
  // reach SaveState. The font goes after the window whose control uses it.
  if (m_hWnd != nullptr) DestroyWindow();
  if (m_font != nullptr) DeleteObject(m_font);
}

BOOL CDlgSelectExemptionCode::Create() { return CDialog::Create(m_parent); }

// Without a selection the result is empty, not the default text. A selected node gives its code
// and description on separate lines, so "A1" with "Names" becomes "A1\r\nNames", with the blanks
// trimmed at both ends.
CString CDlgSelectExemptionCode::GetSelectedCode(const CString& defaultText) const {
  HWND codes = GetDlgItem(IDC_CODE);
  const int selected = codes != nullptr ? ComboSelection(codes) : -1;
  if (selected < 0) return CString();
  const auto* node = reinterpret_cast<const CExemptionCode*>(ComboData(codes, selected));
  CString text = node != nullptr ? node->Code + "\r\n" + node->Desc : CString();
  if (text.empty()) text = defaultText;
  return qs::dialogs::TrimBlanks(text);
}

bool CDlgSelectExemptionCode::IsAddToEveryPage() const {
  return m_hWnd != nullptr && IsDlgButtonChecked(m_hWnd, IDC_ADD_TO_EVERY_PAGE) == BST_CHECKED;
}

BOOL CDlgSelectExemptionCode::OnInitDialog() {
  CDialog::OnInitDialog();
  LoadGroups();
  int x = GetAppProfileInt(kSection, "XPos", kDefaultPosition);
  int y = GetAppProfileInt(kSection, "YPos", kDefaultPosition);
  // Each axis is corrected by itself. A negative place, or one less than 100 pixels from the right
  // or bottom screen edge, becomes 100: on a screen 1920 wide, 1820 is kept and 1821 is replaced.
  if (x < 0) x = kFallbackPosition;
  if (y < 0) y = kFallbackPosition;
  if (GetSystemMetrics(SM_CXSCREEN) - kEdgeMargin < x) x = kFallbackPosition;
  if (GetSystemMetrics(SM_CYSCREEN) - kEdgeMargin < y) y = kFallbackPosition;
  SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // With no place remembered, a view on a desktop may put the palette beside the page.
  SetWindowDefaultPlace(m_hWnd, GetAppProfileInt(kSection, "XPos", -1) == -1 &&
                                    GetAppProfileInt(kSection, "YPos", -1) == -1);
  HWND instruction = GetDlgItem(IDC_INSTRUCTION);
  if (CreateBoldFont(instruction, m_font, -2, "Tahoma"))
    SendMessageW(instruction, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), TRUE);
  return TRUE;
}

void CDlgSelectExemptionCode::LoadGroups() {
  HWND groups = GetDlgItem(IDC_CODE_GROUP);
  CString unreadable;
  ASCab file = LoadUserCabinetFile(GetExemptionCodesFile(), unreadable);
  CUnreadableUserFile unread("exemption code file");
  unread.Set(GetExemptionCodesFile(), unreadable);
  unread.Tell(
      "Its codes cannot be offered until it is mended or moved away; the file is left as "
      "it is.");
  // Without a file the lists stay empty, and the palette still opens.
  if (file == nullptr) return;
  try {
    const ASInt32 count = ASCabGetInt(file, "NumGroups", 0);
    for (ASInt32 i = 0; i < count; ++i) {
      const CString key = ExemptionGroupKey(i);
      auto group = std::make_unique<CExemptionCode>();
      try {
        if (!group->LoadFromSubCab(file, key.c_str())) continue;
      } catch (const HostError& error) {
        // A group that cannot be read is left out.
        RethrowIfFatal(error);
        continue;
      }
      // The item takes the plain pointer first, and the group is kept only if the item was added;
      // otherwise it is freed at the end of this pass with no item pointing at it. Moving the
      // unique_ptr does not move the group, so the stored pointer stays good.
      if (AddComboItem(groups, group->Code, reinterpret_cast<LPARAM>(group.get())) >= 0)
        m_groups.push_back(std::move(group));
    }
    SelectByPrefixOrFirst(groups, GetAppProfileString(kSection, "Group", CString()));
    // A selection made by message sends no CBN_SELCHANGE, so the codes have to be filled by a
    // direct call.
    OnGroupChange();
  } catch (...) {
    // The cabinet is released on this path too, before a fatal host error or any other exception
    // goes on to the caller.
    ASCabDestroy(file);
    throw;
  }
  ASCabDestroy(file);
}

void CDlgSelectExemptionCode::OnGroupChange() {
  HWND groups = GetDlgItem(IDC_CODE_GROUP);
  const int selected = ComboSelection(groups);
  if (selected < 0) return;
  auto* group = reinterpret_cast<CExemptionCode*>(ComboData(groups, selected));
  if (group == nullptr) return;
  qs::dialogs::SetWindowTextOf(GetDlgItem(IDC_GROUP_DESCRIPTION), group->Desc);
  HWND codes = GetDlgItem(IDC_CODE);
  // The old items point into the tree of the group shown before, so they go before the new group's
  // codes are added.
  SendMessageW(codes, CB_RESETCONTENT, 0, 0);
  AddCodes(codes, *group, 0);
  // Each group remembers its own code. The stored text is the item's text with its indent, as
  // OnCodeChange wrote it, so it can match the start of the same item again.
  SelectByPrefixOrFirst(codes, GetAppProfileString(kSection, group->Code.c_str(), CString()));
  OnCodeChange();
}

void CDlgSelectExemptionCode::OnCodeChange() {
  HWND groups = GetDlgItem(IDC_CODE_GROUP);
  HWND codes = GetDlgItem(IDC_CODE);
  HWND history = GetDlgItem(IDC_CODE_HISTORY);
  const CString code = ComboText(codes);
  WriteAppProfileString(kSection, ComboText(groups).c_str(), code);
  // Makes room before the insertion: a full history loses its oldest entry at the bottom, so the
  // list never grows past kHistorySize.
  if (ComboCount(history) >= kHistorySize)
    SendMessageW(history, CB_DELETESTRING, kHistorySize - 1, 0);
  const CStringW wide = qs::platform::Utf8ToUtf16(code);
  const LRESULT same =
      SendMessageW(history, CB_FINDSTRINGEXACT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  // An earlier entry with the same text is taken out first, so picking a code again moves it to
  // the top instead of listing it twice.
  if (same != CB_ERR) SendMessageW(history, CB_DELETESTRING, static_cast<WPARAM>(same), 0);
  SendMessageW(history, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  // Keeps the group's index, which OnHistoryPick needs to get back to the right group. It stays
  // valid because the group list is not changed between loading and SaveState.
  SendMessageW(history, CB_SETITEMDATA, 0, ComboSelection(groups));
  SendMessageW(history, CB_SETCURSEL, 0, 0);
  const int selected = ComboSelection(codes);
  if (selected >= 0) {
    const auto* node = reinterpret_cast<const CExemptionCode*>(ComboData(codes, selected));
    qs::dialogs::SetWindowTextOf(GetDlgItem(IDC_CODE_DESCRIPTION),
                                 node != nullptr ? node->Desc : CString());
  }
}

void CDlgSelectExemptionCode::OnHistoryPick() {
  HWND history = GetDlgItem(IDC_CODE_HISTORY);
  const int picked = ComboSelection(history);
  if (picked < 0) return;
  // Both values are read before the group is changed, because OnGroupChange ends in OnCodeChange,
  // which reorders the history and selects its top entry.
  const auto groupIndex = static_cast<int>(ComboData(history, picked));
  const CString text = ComboItemText(history, picked);
  SendMessageW(GetDlgItem(IDC_CODE_GROUP), CB_SETCURSEL, static_cast<WPARAM>(groupIndex), 0);
  OnGroupChange();
  HWND codes = GetDlgItem(IDC_CODE);
  const CStringW wide = qs::platform::Utf8ToUtf16(text);
  // Starting from -1 searches the list from its first item. The text carries its indent, so it is
  // compared with the items in the form in which they were listed.
  const LRESULT found = SendMessageW(codes, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(wide.c_str()));
  // If the group no longer offers this code, the one OnGroupChange selected stays current.
  if (found == CB_ERR) return;
  SendMessageW(codes, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
  // The picked code becomes the current one in every respect: its description is shown,
  // it is remembered for its group and it moves to the top of the history.
  OnCodeChange();
}

void CDlgSelectExemptionCode::SaveState() {
  // The group's text has to be read before its list is emptied. Both lists are then emptied before
  // m_groups is cleared, so that no item is left pointing at a freed node.
  WriteAppProfileString(kSection, "Group", ComboText(GetDlgItem(IDC_CODE_GROUP)));
  SendMessageW(GetDlgItem(IDC_CODE_GROUP), CB_RESETCONTENT, 0, 0);
  SendMessageW(GetDlgItem(IDC_CODE), CB_RESETCONTENT, 0, 0);
  m_groups.clear();
  RECT rect{};
  GetWindowRect(m_hWnd, &rect);
  WriteAppProfileInt(kSection, "XPos", rect.left);
  WriteAppProfileInt(kSection, "YPos", rect.top);
}

BOOL CDlgSelectExemptionCode::OnMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                        LRESULT* result) {
  // WM_DESTROY arrives while the child controls still exist, so the lists and the window's place
  // can still be read.
  if (message == WM_DESTROY) SaveState();
  return CDialog::OnMessage(message, wParam, lParam, result);
}

BOOL CDlgSelectExemptionCode::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const WORD code = HIWORD(wParam);
  if (code == CBN_SELCHANGE) {
    if (id == IDC_CODE_GROUP) OnGroupChange();
    if (id == IDC_CODE) OnCodeChange();
    if (id == IDC_CODE_HISTORY) OnHistoryPick();
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case IDC_REDACT_MARKED:
        ExecuteHostMenuItem("KRVN:QuillshadeExecute");
        return TRUE;
      case IDC_UNDO:
        ExecuteHostMenuItem("Undo");
        return TRUE;
      case IDC_REDO:
        ExecuteHostMenuItem("Redo");
        return TRUE;
      case IDC_PALETTE_PREFERENCES:
        ExecuteHostMenuItem("KRVN:QuillshadePreferences");
        return TRUE;
      case IDC_CLOSE_TOOL:
        // Leaving the tool destroys this window and deletes this object: nothing of it may
        // be touched after the call.
        AVAppSetActiveTool(AVAppGetDefaultTool(), true);
        return TRUE;
      default:
        break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

// ---- the code selection sheet ----

CPropPageCodes::CPropPageCodes()
    : CPropertyPage(FindDialogTemplate(IDD_CODES_PAGE)),
      m_strTitle(LoadStringResource(kIdsPageTitle)) {}

// Gives the page its own copy of the template, so that its caption can differ from that of the
// other pages made from the same resource. Call it after m_strTitle is set and before the page is
// added to the sheet.
void CPropPageCodes::ApplyTitle() {
  m_titled = *m_template;
  m_titled.caption = m_strTitle.c_str();
  m_template = &m_titled;
}

void CPropPageCodes::InsertNode(HWND tree, HTREEITEM parent, CExemptionCode& node) {
  const CStringW text = qs::platform::Utf8ToUtf16(node.Code);
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.pszText = const_cast<LPWSTR>(text.c_str());
  insert.item.lParam = reinterpret_cast<LPARAM>(&node);
  HTREEITEM item = TreeView_InsertItem(tree, &insert);
  // Children are skipped when their parent was not inserted: a null parent would put them at the
  // top level of the tree.
  if (item == nullptr) return;
  for (CExemptionCode& child : node.Children) InsertNode(tree, item, child);
}

BOOL CPropPageCodes::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  InsertNode(GetDlgItem(IDC_CODE_TREE), TVI_ROOT, m_code);
  qs::dialogs::SetWindowTextOf(m_hWnd, m_strTitle);
  qs::dialogs::SetWindowTextOf(GetDlgItem(IDC_CODE_DESCRIPTION_TEXT), m_strDescription);
  return TRUE;
}

// Tells only whether the sheet was closed with OK; the chosen code is not returned. currentCode
// goes to each page, and the pages differ by their titles.
bool SelectExemptionCodeSheet(const CString& currentCode, HWND parent,
                              const std::vector<CString>& groupNames) {
  // The pages outlive the sheet, which lets go of them as it goes.
  std::vector<std::unique_ptr<CPropPageCodes>> pages;
  CPropertySheet sheet(LoadStringResource(kIdsSheetTitle), parent, 0);
  for (const CString& name : groupNames) {
    auto page = std::make_unique<CPropPageCodes>();
    page->m_strFile = currentCode;
    page->m_strTitle = name;
    page->ApplyTitle();
    // The sheet gets a plain pointer. The page itself stays in place when the vector grows, since
    // only the unique_ptr moves.
    sheet.AddPage(page.get());
    pages.push_back(std::move(page));
  }
  return sheet.DoModal() == IDOK;
}
