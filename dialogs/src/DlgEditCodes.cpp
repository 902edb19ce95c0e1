/*
 * Edits a group of exemption codes as a tree with check boxes, where the tree control is the
 * working copy while the dialog is open. Each tree item carries in lParam a pointer to a record
 * owned by m_records, which holds the full code and description; the shown flag lives in the check
 * box and the nesting in the tree itself. InsertNode turns a code and its children into items and
 * ReadItem turns them back, which serves loading, moving and saving alike. Deleting an item frees
 * its record through the TVN_DELETEITEMW notification, so data needed later must be read before
 * the delete.
 */
#include <algorithm>

#include <common/StringTable.h>
#include <dialogs/DlgEditCodeDetails.h>
#include <dialogs/DlgEditCodes.h>
#include <resources/DialogTemplates.h>

#include "DialogText.h"

namespace {

constexpr std::uint32_t kIdsEnterGroupNameAndDescription = 3122;
constexpr std::uint32_t kIdsSelectCodeFirst = 3123;
constexpr std::size_t kLabelDescriptionLimit = 50;

HTREEITEM PreviousSibling(HWND tree, HTREEITEM item) {
  return TreeView_GetNextItem(tree, item, TVGN_PREVIOUS);
}

}  // namespace

CDlgEditCodes::CDlgEditCodes(HWND parent) : CDialog(FindDialogTemplate(IDD_EDIT_CODES), parent) {}

HWND CDlgEditCodes::Tree() const { return GetDlgItem(IDC_CODES_TREE); }

// Builds the text of a tree item from the code and at most 50 UTF-16 units of the description, so
// 60 units become the first 50 and "...". If unit 50 is the first half of a surrogate pair, 49 are
// kept. The label can be shortened, so it is never read back as data.
CString CDlgEditCodes::ItemLabel(const CString& code, const CString& desc) {
  CStringW shown = qs::platform::Utf8ToUtf16(desc);
  if (shown.size() > kLabelDescriptionLimit) {
    std::size_t cut = kLabelDescriptionLimit;
    // A character outside the basic plane is kept whole or left out whole.
    if (shown[cut - 1] >= 0xD800 && shown[cut - 1] <= 0xDBFF) --cut;
    shown = shown.substr(0, cut) + u"...";
  }
  return code + " / " + qs::platform::Utf16ToUtf8(shown);
}

// Gives the record behind an item, or null for a null item or a failed query. The pointer stays
// good until the item is deleted.
CExemptionCode* CDlgEditCodes::Record(HTREEITEM item) const {
  TVITEMW data{};
  data.mask = TVIF_PARAM | TVIF_HANDLE;
  data.hItem = item;
  if (item == nullptr || !TreeView_GetItem(Tree(), &data)) return nullptr;
  return reinterpret_cast<CExemptionCode*>(data.lParam);
}

// Inserts a node and, by recursion, its whole subtree, and returns the new top item or null when
// the control refuses it. Children are appended in list order.
HTREEITEM CDlgEditCodes::InsertNode(HTREEITEM parent, HTREEITEM after, const CExemptionCode& node) {
  HWND tree = Tree();
  auto record = std::make_unique<CExemptionCode>(node.Code, node.Desc);
  const CStringW label = qs::platform::Utf8ToUtf16(ItemLabel(node.Code, node.Desc));
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.pszText = const_cast<LPWSTR>(label.c_str());
  insert.item.lParam = reinterpret_cast<LPARAM>(record.get());
  HTREEITEM item = TreeView_InsertItem(tree, &insert);
  if (item == nullptr) return nullptr;
  // Ownership moves to m_records only once the item exists; on failure the local pointer frees the
  // record. Growing the vector moves the owning pointers but not the records, so the addresses
  // held in lParam stay valid.
  m_records.push_back(std::move(record));
  TreeView_SetCheckState(tree, item, node.Show);
  TreeView_EnsureVisible(tree, item);
  for (const CExemptionCode& child : node.Children) InsertNode(item, TVI_LAST, child);
  return item;
}

// Copies an item and its subtree into plain values that no longer depend on the tree or on
// m_records, so the result outlives a delete of the item.
CExemptionCode CDlgEditCodes::ReadItem(HTREEITEM item) const {
  HWND tree = Tree();
  CExemptionCode node;
  if (const CExemptionCode* record = Record(item)) {
    node.Code = record->Code;
    node.Desc = record->Desc;
  }
  // The macro gives -1 when an item has no check box image, so comparing with 1 reads that as not
  // shown.
  node.Show = TreeView_GetCheckState(tree, item) == 1;
  for (HTREEITEM child = TreeView_GetChild(tree, item); child != nullptr;
       child = TreeView_GetNextSibling(tree, child))
    node.Children.push_back(ReadItem(child));
  return node;
}

BOOL CDlgEditCodes::OnInitDialog() {
  HWND tree = Tree();
  // A tree made from a template gets working check boxes only when the style is set anew.
  const LONG_PTR style = GetWindowLongPtrW(tree, GWL_STYLE);
  SetWindowLongPtrW(tree, GWL_STYLE, style & ~static_cast<LONG_PTR>(TVS_CHECKBOXES));
  SetWindowLongPtrW(tree, GWL_STYLE, style | static_cast<LONG_PTR>(TVS_CHECKBOXES));
  if (m_pCab != nullptr) m_group.LoadFromCab(m_pCab);
  qs::dialogs::SetWindowTextOf(GetDlgItem(IDC_GROUP_TITLE), m_group.Code);
  qs::dialogs::SetWindowTextOf(GetDlgItem(IDC_DESCRIPTION), m_group.Desc);
  for (const CExemptionCode& code : m_group.Children) InsertNode(TVI_ROOT, TVI_LAST, code);
  TreeView_SelectItem(tree, TreeView_GetRoot(tree));
  UpdateButtons();
  return CDialog::OnInitDialog();
}

void CDlgEditCodes::UpdateButtons() {
  HWND tree = Tree();
  HTREEITEM selected = TreeView_GetSelection(tree);
  const bool any = selected != nullptr;
  EnableWindow(GetDlgItem(IDC_EDIT_CODE), any);
  EnableWindow(GetDlgItem(IDC_DELETE_CODE), any);
  EnableWindow(GetDlgItem(IDC_ADD_SUBCODE), any);
  // Moves stay among siblings: the first child of a parent cannot go up and the last cannot go
  // down, even when other items lie above or below it in the tree.
  EnableWindow(GetDlgItem(IDC_MOVE_UP), any && PreviousSibling(tree, selected) != nullptr);
  EnableWindow(GetDlgItem(IDC_MOVE_DOWN),
               any && TreeView_GetNextSibling(tree, selected) != nullptr);
}

// Runs the details dialog on copies. The caller's strings change only when it closes with OK.
bool CDlgEditCodes::EditDetails(CString& code, CString& desc) {
  CDlgEditCodeDetails details(m_hWnd);
  details.m_strCode = code;
  details.m_strDescription = desc;
  if (details.DoModal() != IDOK) return false;
  code = details.m_strCode;
  desc = details.m_strDescription;
  return true;
}

bool CDlgEditCodes::RequireSelection(HTREEITEM& item) {
  item = TreeView_GetSelection(Tree());
  if (item != nullptr) return true;
  AfxMessageBox(LoadStringResource(kIdsSelectCodeFirst));
  return false;
}

void CDlgEditCodes::OnAddCode() {
  CString code, desc;
  if (!EditDetails(code, desc)) return;
  HTREEITEM item = InsertNode(TVI_ROOT, TVI_LAST, CExemptionCode(code, desc));
  TreeView_SelectItem(Tree(), item);
  UpdateButtons();
}

void CDlgEditCodes::OnAddSubCode() {
  HTREEITEM selected = nullptr;
  if (!RequireSelection(selected)) return;
  CString code, desc;
  if (!EditDetails(code, desc)) return;
  InsertNode(selected, TVI_LAST, CExemptionCode(code, desc));
  // The parent stays selected, so several sub-codes can be added to it one after another.
  TreeView_SelectItem(Tree(), selected);
  UpdateButtons();
}

void CDlgEditCodes::OnEditCode() {
  HTREEITEM selected = nullptr;
  if (!RequireSelection(selected)) return;
  CExemptionCode* record = Record(selected);
  if (record != nullptr) {
    CString code = record->Code;
    CString desc = record->Desc;
    if (EditDetails(code, desc)) {
      // The record is changed in place, so the item's lParam, check box and children stay as they
      // are and just the label has to be set again.
      record->Code = code;
      record->Desc = desc;
      const CStringW label = qs::platform::Utf8ToUtf16(ItemLabel(code, desc));
      TVITEMW change{};
      change.mask = TVIF_TEXT | TVIF_HANDLE;
      change.hItem = selected;
      change.pszText = const_cast<LPWSTR>(label.c_str());
      TreeView_SetItem(Tree(), &change);
      TreeView_SelectItem(Tree(), selected);
    }
  }
  UpdateButtons();
}

void CDlgEditCodes::OnDeleteCode() {
  HWND tree = Tree();
  HTREEITEM selected = TreeView_GetSelection(tree);
  if (selected == nullptr) return;
  // The neighbour to select is found before the delete, because the handle cannot be asked for
  // siblings afterwards. The sibling above is preferred, then the one below.
  HTREEITEM next = PreviousSibling(tree, selected);
  if (next == nullptr) next = TreeView_GetNextSibling(tree, selected);
  // The records of the item and its sub-items go with them (TVN_DELETEITEM).
  TreeView_DeleteItem(tree, selected);
  if (next != nullptr) TreeView_SelectItem(tree, next);
  UpdateButtons();
}

// Moves the selected item up by moving its upper neighbour down: with A, B, C and B selected, A is
// read, deleted and inserted again after B, giving B, A, C. The selected item is never deleted, so
// its handle stays valid.
void CDlgEditCodes::OnMoveUp() {
  HTREEITEM selected = nullptr;
  if (!RequireSelection(selected)) return;
  HWND tree = Tree();
  HTREEITEM previous = PreviousSibling(tree, selected);
  if (previous != nullptr) {
    // The sibling above goes below the selected item, with its whole subtree.
    const CExemptionCode moved = ReadItem(previous);
    HTREEITEM parent = TreeView_GetParent(tree, selected);
    TreeView_DeleteItem(tree, previous);
    InsertNode(parent != nullptr ? parent : TVI_ROOT, selected, moved);
    TreeView_SelectItem(tree, selected);
  }
  UpdateButtons();
}

void CDlgEditCodes::OnMoveDown() {
  HTREEITEM selected = nullptr;
  if (!RequireSelection(selected)) return;
  HWND tree = Tree();
  HTREEITEM next = TreeView_GetNextSibling(tree, selected);
  if (next != nullptr) {
    // Here the selected item itself is rebuilt: with A, B, C and A selected, A is inserted again
    // after B, giving B, A, C. Its old handle is dead after the delete, so the new one is
    // selected.
    const CExemptionCode moved = ReadItem(selected);
    HTREEITEM parent = TreeView_GetParent(tree, selected);
    TreeView_DeleteItem(tree, selected);
    // A top-level item has a null parent, for which InsertNode needs TVI_ROOT.
    HTREEITEM item = InsertNode(parent != nullptr ? parent : TVI_ROOT, next, moved);
    TreeView_SelectItem(tree, item);
  }
  UpdateButtons();
}

void CDlgEditCodes::OnOK() {
  HWND tree = Tree();
  const CString title =
      qs::dialogs::TrimBlanks(qs::dialogs::WindowTextOf(GetDlgItem(IDC_GROUP_TITLE)));
  const CString desc =
      qs::dialogs::TrimBlanks(qs::dialogs::WindowTextOf(GetDlgItem(IDC_DESCRIPTION)));
  // The group still holds the codes loaded at the start, so it is emptied before the tree's items
  // are appended.
  m_group.Clear();
  for (HTREEITEM item = TreeView_GetRoot(tree); item != nullptr;
       item = TreeView_GetNextSibling(tree, item))
    m_group.Children.push_back(ReadItem(item));
  m_group.Code = title;
  m_group.Desc = desc;
  if (m_pCab != nullptr) {
    // Child keys of a longer tree read at start must not outlive it.
    ASCabMakeEmpty(m_pCab);
    m_group.SaveToCab(m_pCab);
  }
  if (title.empty() || desc.empty()) {
    AfxMessageBox(LoadStringResource(kIdsEnterGroupNameAndDescription));
    return;
  }
  EndDialog(IDOK);
}

BOOL CDlgEditCodes::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_ADD_CODE:
        OnAddCode();
        return TRUE;
      case IDC_ADD_SUBCODE:
        OnAddSubCode();
        return TRUE;
      case IDC_EDIT_CODE:
        OnEditCode();
        return TRUE;
      case IDC_DELETE_CODE:
        OnDeleteCode();
        return TRUE;
      case IDC_MOVE_UP:
        OnMoveUp();
        return TRUE;
      case IDC_MOVE_DOWN:
        OnMoveDown();
        return TRUE;
      default:
        break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CDlgEditCodes::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header == nullptr || static_cast<int>(header->idFrom) != IDC_CODES_TREE)
    return CDialog::OnNotify(wParam, lParam, result);
  if (header->code == TVN_SELCHANGEDW) {
    UpdateButtons();
    return TRUE;
  }
  // A double click edits the item; the nonzero result keeps the control from also expanding or
  // collapsing it.
  if (header->code == NM_DBLCLK) {
    OnEditCode();
    *result = 1;
    return TRUE;
  }
  if (header->code == TVN_DELETEITEMW) {
    const auto* change = reinterpret_cast<const NMTREEVIEWW*>(lParam);
    const auto* record = reinterpret_cast<const CExemptionCode*>(change->itemOld.lParam);
    // The control sends this for the deleted item and for each item below it. The record is found
    // by address, so two codes with equal texts are not mixed up.
    std::erase_if(m_records, [record](const auto& each) { return each.get() == record; });
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, result);
}
