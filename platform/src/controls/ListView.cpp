// List views in report form: columns, items with sub-item texts and item data, the selected
// and focused states, the selection mark, and scrolling by rows of a fixed height.
#include <algorithm>
#include <utility>
#include <vector>

#include "../WindowInternal.h"
#include "ControlInternal.h"

namespace qs::platform::controls {

using qs::platform::detail::CopyWide;

namespace {

// The height is fixed whatever font is set, so a client area 100 pixels high holds 100 / 16 = 6
// full rows.
constexpr int kRowHeight = 16;

struct Column {
  int format = LVCFMT_LEFT;
  int width = 0;
  std::u16string title;
};

struct Item {
  // Grows on demand in SetText, so it may be shorter than the column count; the readers treat a
  // missing entry as empty text.
  std::vector<std::u16string> texts;  // [0] the item's, then its sub-items'
  UINT state = 0;
  LPARAM data = 0;
};

struct ListViewState {
  std::vector<Column> columns;
  std::vector<Item> items;
  // An index into `items`, or -1 for none; inserting and deleting items shift it so that it stays
  // on the same item.
  int mark = -1;  // the selection mark
  int top = 0;    // the first row shown
  HFONT font = nullptr;
};

// The size is cast to int so that the comparison stays signed. An empty list has no index in
// range.
bool InRange(const ListViewState& list, int index) {
  return index >= 0 && index < static_cast<int>(list.items.size());
}

// Counts full rows only, but never fewer than one: with 0 rows LVM_ENSUREVISIBLE would set the top
// to index + 1 and scroll past the item it was asked to show.
int RowsPerPage(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return std::max(1, static_cast<int>(client.bottom - client.top) / kRowHeight);
}

// Needs a `subItem` of 0 or more, which SetItem checks. Setting text 2 of an item that holds only
// text 0 resizes to three entries and leaves text 1 empty.
void SetText(Item& item, int subItem, LPCWSTR text) {
  if (item.texts.size() <= static_cast<std::size_t>(subItem)) item.texts.resize(subItem + 1);
  item.texts[subItem] = TextOf(text);
}

// The index must be in range; both callers check it first.
void SetState(HWND window, ListViewState& list, int index, UINT state, UINT mask) {
  Item& item = list.items[index];
  // Bits outside `mask` are kept. With the item focused (1), state 2 and mask 2 give (1 & ~2) | 2
  // = 3, so it is focused and selected.
  item.state = (item.state & ~mask) | (state & mask);
  // One selected item at most in a single-selection list, one focused item in any.
  UINT exclusive = (state & mask) & LVIS_FOCUSED;
  if ((Style(window) & LVS_SINGLESEL) != 0) exclusive |= (state & mask) & LVIS_SELECTED;
  // Only bits being switched on are exclusive. Clearing a bit leaves this at zero, and the other
  // items are not touched.
  if (exclusive != 0)
    for (int i = 0; i < static_cast<int>(list.items.size()); ++i)
      if (i != index) list.items[i].state &= ~exclusive;
}

// Shared by LVM_SETITEMW and LVM_INSERTITEMW. The range check comes before any write, so a refused
// change leaves the item as it was.
bool SetItem(HWND window, ListViewState& list, const LVITEMW& change) {
  if (!InRange(list, change.iItem) || change.iSubItem < 0) return false;
  Item& item = list.items[change.iItem];
  if ((change.mask & LVIF_TEXT) != 0) SetText(item, change.iSubItem, change.pszText);
  // State and data belong to the whole row, so a change addressed to a sub-item applies its text
  // and ignores these two.
  if (change.iSubItem == 0) {
    if ((change.mask & LVIF_STATE) != 0)
      SetState(window, list, change.iItem, change.state, change.stateMask);
    if ((change.mask & LVIF_PARAM) != 0) item.data = change.lParam;
  }
  InvalidateRect(window, nullptr, true);
  return true;
}

// The search begins after `start`, so -1 includes item 0. With both flags given, an item must have
// both bits; with neither, `wanted` is 0 and the very next item matches.
int NextItem(const ListViewState& list, int start, UINT flags) {
  const UINT wanted = flags & (LVNI_SELECTED | LVNI_FOCUSED);
  for (int i = std::max(start + 1, 0); i < static_cast<int>(list.items.size()); ++i)
    if ((list.items[i].state & wanted) == wanted) return i;
  return -1;
}

}  // namespace

LRESULT ListViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ListViewState* list = TrackState<ListViewState>(window, message);
  if (list == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case LVM_INSERTCOLUMNW: {
      const auto* info = reinterpret_cast<const LVCOLUMNW*>(lParam);
      if (info == nullptr) return -1;
      Column column;
      if ((info->mask & LVCF_FMT) != 0) column.format = info->fmt;
      if ((info->mask & LVCF_WIDTH) != 0) column.width = info->cx;
      if ((info->mask & LVCF_TEXT) != 0) column.title = TextOf(info->pszText);
      // A position past the end appends: with 3 columns, position 10 becomes 3. A -1 turns into a
      // huge unsigned value and appends as well.
      const auto at = std::min(static_cast<std::size_t>(wParam), list->columns.size());
      list->columns.insert(list->columns.begin() + static_cast<std::ptrdiff_t>(at), column);
      return static_cast<LRESULT>(at);
    }
    case LVM_GETCOLUMNW: {
      auto* info = reinterpret_cast<LVCOLUMNW*>(lParam);
      // wParam is unsigned, so the upper bound alone also turns away negative indexes.
      if (info == nullptr || wParam >= list->columns.size()) return false;
      const Column& column = list->columns[wParam];
      if ((info->mask & LVCF_FMT) != 0) info->fmt = column.format;
      if ((info->mask & LVCF_WIDTH) != 0) info->cx = column.width;
      if ((info->mask & LVCF_TEXT) != 0) CopyWide(column.title, info->pszText, info->cchTextMax);
      return true;
    }
    case LVM_GETCOLUMNWIDTH:
      return wParam < list->columns.size() ? list->columns[wParam].width : 0;
    case LVM_INSERTITEMW: {
      const auto* info = reinterpret_cast<const LVITEMW*>(lParam);
      // A new row is created through the item itself; its sub-item texts are set afterwards with
      // LVM_SETITEMW.
      if (info == nullptr || info->iItem < 0 || info->iSubItem != 0) return -1;
      const auto at = std::min(static_cast<std::size_t>(info->iItem), list->items.size());
      // The row goes in empty and SetItem then fills it, so insertion obeys the same mask and
      // state rules as a later change.
      list->items.insert(list->items.begin() + static_cast<std::ptrdiff_t>(at), Item{});
      // Keeps the mark on its item: mark 2 with an insertion at 1 becomes 3. A mark of -1 is never
      // moved, since `at` is at least 0.
      if (list->mark >= static_cast<int>(at)) ++list->mark;
      // The caller's record is const and may hold a position past the end, so a copy carries the
      // clamped index.
      LVITEMW change = *info;
      change.iItem = static_cast<int>(at);
      SetItem(window, *list, change);
      return static_cast<LRESULT>(at);
    }
    case LVM_DELETEITEM: {
      const int index = static_cast<int>(wParam);
      if (!InRange(*list, index)) return false;
      list->items.erase(list->items.begin() + index);
      // Deleting the marked item clears the mark; deleting an earlier one moves it up, so mark 4
      // becomes 3 when item 2 goes. After the reset to -1 the second test cannot hold.
      if (list->mark == index) list->mark = -1;
      if (list->mark > index) --list->mark;
      InvalidateRect(window, nullptr, true);
      return true;
    }
    case LVM_DELETEALLITEMS:
      list->items.clear();
      list->mark = -1;
      list->top = 0;
      InvalidateRect(window, nullptr, true);
      return true;
    case LVM_GETITEMCOUNT:
      return static_cast<LRESULT>(list->items.size());
    case LVM_SETITEMW: {
      const auto* info = reinterpret_cast<const LVITEMW*>(lParam);
      return info != nullptr && SetItem(window, *list, *info);
    }
    case LVM_GETITEMW: {
      auto* info = reinterpret_cast<LVITEMW*>(lParam);
      if (info == nullptr || !InRange(*list, info->iItem) || info->iSubItem < 0) return false;
      const Item& item = list->items[info->iItem];
      if ((info->mask & LVIF_TEXT) != 0) {
        const auto sub = static_cast<std::size_t>(info->iSubItem);
        // A sub-item that was never given a text reads as an empty string and the call still
        // succeeds.
        CopyWide(sub < item.texts.size() ? item.texts[sub] : std::u16string(), info->pszText,
                 info->cchTextMax);
      }
      if ((info->mask & LVIF_STATE) != 0) info->state = item.state & info->stateMask;
      if ((info->mask & LVIF_PARAM) != 0) info->lParam = item.data;
      return true;
    }
    case LVM_GETITEMTEXTW: {
      auto* info = reinterpret_cast<LVITEMW*>(lParam);
      const int index = static_cast<int>(wParam);
      if (info == nullptr || !InRange(*list, index) || info->iSubItem < 0) return 0;
      const Item& item = list->items[index];
      const auto sub = static_cast<std::size_t>(info->iSubItem);
      return CopyWide(sub < item.texts.size() ? item.texts[sub] : std::u16string(), info->pszText,
                      info->cchTextMax);
    }
    case LVM_SETITEMSTATE: {
      // Item -1: every item.
      const auto* info = reinterpret_cast<const LVITEMW*>(lParam);
      const int index = static_cast<int>(wParam);
      if (info == nullptr) return false;
      // Tested before InRange, which would refuse -1.
      if (index == -1) {
        for (Item& item : list->items)
          item.state = (item.state & ~info->stateMask) | (info->state & info->stateMask);
      } else if (InRange(*list, index)) {
        SetState(window, *list, index, info->state, info->stateMask);
      } else {
        return false;
      }
      InvalidateRect(window, nullptr, true);
      return true;
    }
    case LVM_GETITEMSTATE: {
      const int index = static_cast<int>(wParam);
      return InRange(*list, index) ? list->items[index].state & static_cast<UINT>(lParam) : 0;
    }
    case LVM_GETNEXTITEM:
      return NextItem(*list, static_cast<int>(wParam), static_cast<UINT>(lParam));
    case LVM_GETSELECTEDCOUNT:
      // Counted afresh on each request, so there is no running total to keep in step with state
      // changes.
      return std::count_if(list->items.begin(), list->items.end(),
                           [](const Item& item) { return (item.state & LVIS_SELECTED) != 0; });
    case LVM_SETSELECTIONMARK:
      return std::exchange(list->mark, static_cast<int>(lParam));
    case LVM_GETSELECTIONMARK:
      return list->mark;
    case LVM_ENSUREVISIBLE: {
      const int index = static_cast<int>(wParam);
      if (!InRange(*list, index)) return false;
      const int rows = RowsPerPage(window);
      if (index < list->top) list->top = index;
      // Scrolls just far enough to make the item the last full row: with 6 rows and top 0, item 9
      // gives 9 - 6 + 1 = 4, showing rows 4 to 9. After the line above has moved the top to the
      // item, this test fails because there is at least one row.
      if (index >= list->top + rows) list->top = index - rows + 1;
      return true;
    }
    case LVM_GETTOPINDEX:
      return list->top;
    case LVM_GETCOUNTPERPAGE:
      return RowsPerPage(window);
    case WM_GETDLGCODE:
      // Tells the dialog manager to pass arrow keys and characters to the list and not use them
      // for moving between controls.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
      list->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(list->font);
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace qs::platform::controls
