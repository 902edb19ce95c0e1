/*
 * Sends list and tree view controls the messages that add columns, set texts and select a row.
 * BeginListUpdate and EndListUpdate go around a batch of such changes, so that the control is not
 * redrawn after each one.
 */
#include <common/ListViews.h>

namespace {

// The style a list view knows as LVS_NOSCROLL and a tree view as TVS_NOSCROLL.
constexpr LONG_PTR kNoScroll = 0x2000;

}  // namespace

int InsertListColumn(HWND list, int column, const CStringW& title, int width) {
  LVCOLUMNW info{};
  info.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
  info.fmt = LVCFMT_LEFT;
  info.cx = width;
  // The message only reads the text, so casting away const does no harm.
  info.pszText = const_cast<LPWSTR>(title.c_str());
  return static_cast<int>(SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column),
                                       reinterpret_cast<LPARAM>(&info)));
}

bool SetListItemText(HWND list, int item, int subItem, const CStringW& text) {
  LVITEMW info{};
  info.mask = LVIF_TEXT;
  info.iItem = item;
  info.iSubItem = subItem;
  info.pszText = const_cast<LPWSTR>(text.c_str());
  return SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

int SelectListItem(HWND list, int item) {
  SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(item), false);
  SetFocus(list);
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED;
  state.state = 0;
  // Item -1 addresses all rows, so the old selection is cleared before the one row is selected.
  // The state mask leaves the other state bits as they are.
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  state.state = LVIS_SELECTED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&state));
  SendMessageW(list, LVM_SETSELECTIONMARK, 0, item);
  return item;
}

// Calls do not nest: the first EndListUpdate switches drawing and scrolling back on, however many
// calls came before it.
void BeginListUpdate(HWND control) {
  SendMessageW(control, WM_SETREDRAW, false, 0);
  SetWindowLongPtrW(control, GWL_STYLE, GetWindowLongPtrW(control, GWL_STYLE) | kNoScroll);
}

void EndListUpdate(HWND control) {
  SetWindowLongPtrW(control, GWL_STYLE, GetWindowLongPtrW(control, GWL_STYLE) & ~kNoScroll);
  // Drawing must be on again before RedrawWindow, which would otherwise paint nothing.
  SendMessageW(control, WM_SETREDRAW, true, 0);
  RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN);
}

bool SetTreeItemText(HWND tree, HTREEITEM item, const CStringW& text) {
  TVITEMW info{};
  info.mask = TVIF_TEXT;
  info.hItem = item;
  info.pszText = const_cast<LPWSTR>(text.c_str());
  return SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}
