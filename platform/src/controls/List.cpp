// List boxes and combo boxes: one list of items (text, item data, height) with its search
// rules, sorting and owner drawing, under two kinds of window.
#include <algorithm>
#include <cstring>
#include <vector>

#include "../WindowInternal.h"
#include "ControlInternal.h"

namespace qs::platform::controls {

using qs::platform::detail::CopyWide;

namespace {

constexpr UINT kDefaultItemHeight = 16;
constexpr UINT kFieldBorder = 6;  // a combo box's selection field is an item and its border

// `data` is the program's own value or, in a list without strings, the item itself. `selected`
// counts in multiple-selection list boxes, `height` in lists of variable height; elsewhere the
// list's `current` and `itemHeight` decide.
struct Item {
  std::u16string text;
  ULONG_PTR data = 0;
  bool selected = false;
  UINT height = kDefaultItemHeight;
};

// The part shared by both kinds of window. `current` is -1 or an index into `items`, so adding and
// deleting have to move it along with its item; `top` is the first item shown, from which drawing
// and hit tests count.
struct List {
  std::vector<Item> items;
  int current = -1;  // the selected item (single selection) or the caret (multiple)
  int top = 0;
  UINT itemHeight = kDefaultItemHeight;
  bool hasStrings = true;  // without strings (owner-drawn), an item's "text" is its data
  bool sorted = false;
  bool ownerDraw = false;
  bool variable = false;

  int Count() const { return static_cast<int>(items.size()); }
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  // With variable heights the index is used unchecked, so callers make sure of it with Valid or by
  // the bounds of their loop.
  UINT HeightOf(int index) const {
    return variable ? items[static_cast<std::size_t>(index)].height : itemHeight;
  }
};

// A new item from the message's lParam (a text, or the data of an owner-drawn list without
// strings) at `index` (-1: the end; sorted: its place, after equal texts).
int AddItem(List& list, LPARAM lParam, int index, bool useSort) {
  Item item;
  if (list.hasStrings)
    item.text = TextOf(reinterpret_cast<LPCWSTR>(lParam));
  else
    item.data = static_cast<ULONG_PTR>(lParam);
  // Only texts are sorted; a sorted list that holds bare data appends. The search needs the items
  // to be in folded order already. With "Apple" and "pear" in the list, "apple" goes to index 1,
  // after its equal.
  if (useSort && list.sorted && list.hasStrings) {
    const auto at = std::upper_bound(list.items.begin(), list.items.end(), item.text,
                                     [](const std::u16string& text, const Item& other) {
                                       return CompareFolded(text, other.text) < 0;
                                     });
    index = static_cast<int>(at - list.items.begin());
  } else if (index < 0 || index > list.Count()) {
    // A negative index means the end, but one past the end is an error: in a list of 3, index 3
    // appends and 4 adds nothing.
    if (index > list.Count()) return -1;
    index = list.Count();
  }
  list.items.insert(list.items.begin() + index, item);
  // The selection stays with its item, not its number: with item 2 selected, an insert at 2 or
  // before makes it 3. No selection (-1) is below any insert position and stays -1.
  if (list.current >= index) ++list.current;
  return index;
}

// The search of the original controls: from the item after `start` to the end, then from
// the top back to `start` (-1 or an index out of range: the whole list from the top). A
// prefix or an exact text, both without regard to case; an empty text finds nothing. A list
// without strings compares item data.
int FindItem(const List& list, int start, LPARAM lParam, bool exact) {
  const int count = list.Count();
  if (count == 0) return -1;
  const std::u16string text =
      list.hasStrings ? TextOf(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
  // An empty prefix would match the first item looked at, so it is turned away here.
  if (list.hasStrings && text.empty()) return -1;
  // A start of -1 gives 0, and so does the last item, whose successor is out of range.
  int first = start + 1;
  if (first < 0 || first >= count) first = 0;
  // Looks at `count` items and wraps by the remainder, so the start item itself comes last. With 4
  // items and start 2 the order is 3, 0, 1, 2.
  for (int i = 0; i < count; ++i) {
    const Item& item = list.items[static_cast<std::size_t>((first + i) % count)];
    // Bare data is compared as a whole, so `exact` makes no difference there.
    const bool match = !list.hasStrings ? item.data == static_cast<ULONG_PTR>(lParam)
                       : exact          ? CompareFolded(item.text, text) == 0
                                        : StartsWithFolded(item.text, text);
    if (match) return (first + i) % count;
  }
  return -1;
}

UINT CtlId(HWND window) { return static_cast<UINT>(GetDlgCtrlID(window)); }

// Lets the parent release what an item's data stands for, so an item with data 0 goes without
// notice. The data is copied into the message's structure. `index` must be valid.
void DeleteNotice(HWND window, const List& list, int index, UINT type) {
  const Item& item = list.items[static_cast<std::size_t>(index)];
  const HWND parent = GetParent(window);
  if (item.data == 0 || parent == nullptr) return;
  DELETEITEMSTRUCT gone{type, CtlId(window), static_cast<UINT>(index), window, item.data};
  SendMessageW(parent, WM_DELETEITEM, gone.CtlID, reinterpret_cast<LPARAM>(&gone));
}

// Gives the number of items left, or -1 for an index out of range, which the callers turn into
// their error value.
int DeleteItem(HWND window, List& list, int index, UINT type) {
  if (!list.Valid(index)) return -1;
  // Sent before the erase, so the item is still in the list, under the index named, while the
  // parent answers.
  DeleteNotice(window, list, index, type);
  list.items.erase(list.items.begin() + index);
  // Deleting the selected item leaves no selection; deleting one before it moves the number down.
  // With 4 selected, deleting 1 gives 3.
  if (list.current == index)
    list.current = -1;
  else if (list.current > index)
    --list.current;
  // Keeps the first shown item inside the list: with 3 items and top 2, deleting one leaves 2
  // items and top 1. An empty list has top 0.
  list.top = std::min(list.top, std::max(list.Count() - 1, 0));
  return list.Count();
}

// The notices go out first, from the top down, while the list is still whole; the items are
// dropped together afterwards. Used both to empty a list and when its window is destroyed.
void Reset(HWND window, List& list, UINT type) {
  for (int i = 0; i < list.Count(); ++i) DeleteNotice(window, list, i, type);
  list.items.clear();
  list.current = -1;
  list.top = 0;
}

// Asks the parent for the height of an item (index -1: a combo box's selection field).
UINT Measure(HWND window, UINT type, int index, ULONG_PTR data, UINT height) {
  const HWND parent = GetParent(window);
  if (parent == nullptr) return height;
  RECT client{};
  GetClientRect(window, &client);
  // The height passed in stands in the structure beforehand, so a parent that leaves the field
  // alone gives the default back. The index -1 travels as the largest UINT, and the client area's
  // right edge is its width.
  MEASUREITEMSTRUCT measure{
      type, CtlId(window), static_cast<UINT>(index), static_cast<UINT>(client.right), height, data};
  SendMessageW(parent, WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
  return measure.itemHeight;
}

void MeasureNew(HWND window, List& list, UINT type, int index) {
  // A fixed height is asked for once, at WM_CREATE; with variable heights the parent is asked for
  // each item as it is added. Runs after the insert, as the message names the item's index.
  if (!list.ownerDraw || !list.variable || !list.Valid(index)) return;
  Item& item = list.items[static_cast<std::size_t>(index)];
  const UINT height = Measure(window, type, index, item.data, list.itemHeight);
  // The parent may have changed the list while it answered.
  if (list.Valid(index)) list.items[static_cast<std::size_t>(index)].height = height;
}

// Gives the length without the terminator. The message carries no buffer size, so the caller must
// have made room for the length from TextLength plus one unit. A null buffer asks for the length
// alone.
LRESULT GetText(const List& list, int index, LPARAM buffer) {
  if (!list.Valid(index)) return -1;
  const Item& item = list.items[static_cast<std::size_t>(index)];
  if (!list.hasStrings) {
    // In a list without strings the caller receives the data value itself, and the result is its
    // size in bytes. memcpy makes no demand on the buffer's alignment.
    if (buffer != 0) std::memcpy(reinterpret_cast<void*>(buffer), &item.data, sizeof item.data);
    return sizeof item.data;
  }
  if (buffer != 0)
    CopyWide(item.text, reinterpret_cast<LPWSTR>(buffer), static_cast<int>(item.text.size()) + 1);
  return static_cast<LRESULT>(item.text.size());
}

// Agrees with the result of GetText for the same item: units of text, or the bytes of a data
// value.
LRESULT TextLength(const List& list, int index) {
  if (!list.Valid(index)) return -1;
  return list.hasStrings
             ? static_cast<LRESULT>(list.items[static_cast<std::size_t>(index)].text.size())
             : static_cast<LRESULT>(sizeof(ULONG_PTR));
}

// Draws the items from the top one down inside `area`, through WM_DRAWITEM to the parent.
void DrawItems(HWND window, const List& list, UINT type, HDC dc, RECT area, bool multiple,
               bool focus) {
  const HWND parent = GetParent(window);
  if (parent == nullptr || dc == nullptr) return;
  int y = area.top;
  // Stops at the first item that would begin at or below the bottom edge, so a last item that fits
  // in part is still drawn. With top 2 and heights of 16, item 2 covers 0 to 16 and item 3 covers
  // 16 to 32 of an area starting at 0.
  for (int i = list.top; i < list.Count() && y < area.bottom; ++i) {
    const Item& item = list.items[static_cast<std::size_t>(i)];
    const int height = static_cast<int>(list.HeightOf(i));
    // In a multiple-selection list each item has its own flag and `current` merely carries the
    // focus mark; in a single one `current` is the selection.
    const bool selected = multiple ? item.selected : i == list.current;
    DRAWITEMSTRUCT draw{type,
                        CtlId(window),
                        static_cast<UINT>(i),
                        ODA_DRAWENTIRE,
                        (selected ? ODS_SELECTED : 0u) |
                            (focus && i == list.current ? ODS_FOCUS : 0u) |
                            (IsWindowEnabled(window) ? 0u : ODS_DISABLED),
                        window,
                        dc,
                        RECT{area.left, y, area.right, y + height},
                        item.data};
    SendMessageW(parent, WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
    y += height;
  }
}

// The item at height `y` below `top`, or -1.
int ItemAt(const List& list, int top, int y) {
  // Here `top` is the window position where the first shown item begins, not an index, and it
  // moves down as items are passed. With a combo box field of 22 and items of 16, y 40 lies past
  // 22 to 38 and inside 38 to 54: the second item shown.
  if (y < top) return -1;
  for (int i = list.top; i < list.Count(); ++i) {
    const int height = static_cast<int>(list.HeightOf(i));
    if (y < top + height) return i;
    top += height;
  }
  return -1;
}

// Reads the style bits that shape the list. The CBS_ and LBS_ bits differ in value, so each kind
// of window needs its own tests. A list that is not owner-drawn has strings whatever the style
// says.
void SetupList(List& list, DWORD style, bool combo) {
  if (combo) {
    list.ownerDraw = (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
    list.variable = (style & CBS_OWNERDRAWVARIABLE) != 0;
    list.sorted = (style & CBS_SORT) != 0;
    list.hasStrings = !list.ownerDraw || (style & CBS_HASSTRINGS) != 0;
  } else {
    list.ownerDraw = (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
    list.variable = (style & LBS_OWNERDRAWVARIABLE) != 0;
    list.sorted = (style & LBS_SORT) != 0;
    list.hasStrings = !list.ownerDraw || (style & LBS_HASSTRINGS) != 0;
  }
}

// Combo boxes.

struct ComboState {
  // `edit` is kept apart from `list.current`, because the user may type a text that matches no
  // item; then the text stays and the selection is -1.
  List list;
  std::u16string edit;  // the edit field's text (CBS_SIMPLE and CBS_DROPDOWN)
  // Applies to what the user enters, through UserEdited. Text from WM_SETTEXT or from a picked
  // item is not cut.
  std::size_t limit = 0x7FFFFFFE;
  UINT fieldHeight = kDefaultItemHeight + kFieldBorder;
  bool dropped = false;
  bool focus = false;
  HFONT font = nullptr;
};

// The low two bits of the style are a number from 1 to 3, not separate flags: CBS_DROPDOWNLIST is
// 3 and contains both other bits. Hence the comparison of the masked value instead of a bit test.
bool HasEdit(HWND window) {
  const DWORD kind = Style(window) & 0x3;
  return kind == CBS_SIMPLE || kind == CBS_DROPDOWN;
}

// An index out of range clears both the selection and the edit text. Tells the parent nothing, so
// a selection made by the program stays silent; UserPick adds the notifications.
void SelectInCombo(HWND window, ComboState& state, int index) {
  state.list.current = state.list.Valid(index) ? index : -1;
  if (HasEdit(window))
    state.edit = state.list.Valid(index) && state.list.hasStrings
                     ? state.list.items[static_cast<std::size_t>(index)].text
                     : std::u16string();
  InvalidateRect(window, nullptr, false);
}

void ShowDropDown(HWND window, ComboState& state, bool show) {
  // A simple combo box has no list to drop, and asking for the present state sends nothing, so the
  // parent hears one CBN_DROPDOWN or CBN_CLOSEUP for each real change.
  if ((Style(window) & 0x3) == CBS_SIMPLE || show == state.dropped) return;
  if (show) {
    // Sent before the list counts as dropped, so the parent can still fill it. The state is looked
    // up again because the window may be gone after the call.
    NotifyCommand(window, CBN_DROPDOWN);
    if (ComboState* now = StateOf<ComboState>(window)) now->dropped = true;
  } else {
    // On closing the order is reversed: a parent that asks during CBN_CLOSEUP is told that the
    // list is closed.
    state.dropped = false;
    NotifyCommand(window, CBN_CLOSEUP);
  }
  InvalidateRect(window, nullptr, true);
}

// The user picks an item: CBN_SELCHANGE, then a dropped list closes (CBN_SELENDOK,
// CBN_CLOSEUP).
bool UserPick(HWND window, ComboState& state, int index) {
  if (!state.list.Valid(index)) return false;
  // The selection is made before CBN_SELCHANGE, so a parent that reads it in answer gets the new
  // item.
  SelectInCombo(window, state, index);
  NotifyCommand(window, CBN_SELCHANGE);
  // The parent may close the list or destroy the window in answer to a notification, so the state
  // is fetched anew after each one and `state` is no longer used. The result stays true: the pick
  // did take place.
  ComboState* now = StateOf<ComboState>(window);
  if (now != nullptr && now->dropped) {
    NotifyCommand(window, CBN_SELENDOK);
    if ((now = StateOf<ComboState>(window)) != nullptr) ShowDropDown(window, *now, false);
  }
  return true;
}

// The user changed the edit field: the list follows with the first item the text begins.
void UserEdited(HWND window, ComboState& state, std::u16string text) {
  if (text.size() > state.limit) text.resize(state.limit);
  state.edit = std::move(text);
  // An empty text selects nothing. The search begins at the top, so typing "b" into a list of
  // "Ann", "Bob", "Ben" selects index 1. The edit text is left as typed and is not completed from
  // the item.
  state.list.current =
      state.edit.empty()
          ? -1
          : FindItem(state.list, -1, reinterpret_cast<LPARAM>(state.edit.c_str()), false);
  InvalidateRect(window, nullptr, false);
  // Both notices follow the stored text and the new selection, so the parent sees the two in
  // agreement. Nothing reads `state` after the first of them.
  NotifyCommand(window, CBN_EDITUPDATE);
  NotifyCommand(window, CBN_EDITCHANGE);
}

// The text a program sees: the edit field's where there is one, otherwise that of the selected
// item. No selection, or a list without strings, gives an empty text. WM_GETTEXT and
// WM_GETTEXTLENGTH share it, so their answers agree.
std::u16string ComboText(HWND window, const ComboState& state) {
  if (HasEdit(window)) return state.edit;
  if (!state.list.Valid(state.list.current) || !state.list.hasStrings) return std::u16string();
  return state.list.items[static_cast<std::size_t>(state.list.current)].text;
}

void PaintCombo(HWND window, ComboState& state) {
  PAINTSTRUCT paint{};
  // BeginPaint and EndPaint run even when nothing is drawn: they mark the window as painted, and
  // without them WM_PAINT would keep coming.
  HDC dc = BeginPaint(window, &paint);
  const HWND parent = GetParent(window);
  if (state.list.ownerDraw && dc != nullptr && parent != nullptr) {
    RECT client{};
    GetClientRect(window, &client);
    const int current = state.list.current;
    // With no selection the parent still gets the message, with the item number -1 as the largest
    // UINT and data 0, so that it can draw an empty field. The field looks selected while it has
    // the focus and the list is closed.
    DRAWITEMSTRUCT draw{
        ODT_COMBOBOX,
        CtlId(window),
        static_cast<UINT>(current),
        ODA_DRAWENTIRE,
        ODS_COMBOBOXEDIT | (state.focus && !state.dropped ? ODS_SELECTED | ODS_FOCUS : 0u) |
            (IsWindowEnabled(window) ? 0u : ODS_DISABLED),
        window,
        dc,
        RECT{0, 0, client.right, static_cast<LONG>(state.fieldHeight)},
        state.list.Valid(current) ? state.list.items[static_cast<std::size_t>(current)].data : 0};
    SendMessageW(parent, WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
    // The parent's drawing code has run, so the state is fetched again before the dropped items
    // are drawn below the field, down to the bottom of the window.
    ComboState* now = StateOf<ComboState>(window);
    if (now != nullptr && now->dropped)
      DrawItems(window, now->list, ODT_COMBOBOX, dc,
                RECT{0, static_cast<LONG>(now->fieldHeight), client.right, client.bottom}, false,
                false);
  }
  EndPaint(window, &paint);
}

}  // namespace

LRESULT ComboBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ComboState* state = TrackState<ComboState>(window, message);
  if (state == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  // A reference into the state. It is good until a message to the parent may have destroyed the
  // window; the cases that go on working after such a call ask StateOf again.
  List& list = state->list;
  // Many of the messages carry an item index in wParam; the cast to int makes a 32-bit -1 negative
  // again. For keys and characters the same value is read as wParam instead.
  const int index = static_cast<int>(wParam);
  switch (message) {
    case WM_NCCREATE: {
      // The style is taken from the creation data before an item can be added, since AddItem
      // depends on `hasStrings` and `sorted`.
      SetupList(list, static_cast<DWORD>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->style),
                true);
      return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_CREATE:
      if (list.ownerDraw) {
        // The selection field, then (for items of one height) the items.
        const UINT field = Measure(window, ODT_COMBOBOX, -1, 0, kDefaultItemHeight);
        // The parent's answer may have destroyed the window; -1 from WM_CREATE makes the creation
        // fail.
        if ((state = StateOf<ComboState>(window)) == nullptr) return -1;
        // The parent measures the content and the border is added here: an answer of 20 gives a
        // field of 26.
        state->fieldHeight = field + kFieldBorder;
        // Items of variable height are measured one by one as they arrive, in MeasureNew.
        if (!state->list.variable) {
          const UINT item = Measure(window, ODT_COMBOBOX, 0, 0, kDefaultItemHeight);
          if ((state = StateOf<ComboState>(window)) == nullptr) return -1;
          state->list.itemHeight = item;
        }
      }
      return 0;
    case WM_DESTROY:
      // The parent gets its notices for the remaining items while their data is still held in the
      // state.
      Reset(window, list, ODT_COMBOBOX);
      return 0;
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      const int at =
          AddItem(list, lParam, message == CB_ADDSTRING ? -1 : index, message == CB_ADDSTRING);
      if (at < 0) return CB_ERR;
      MeasureNew(window, list, ODT_COMBOBOX, at);
      InvalidateRect(window, nullptr, false);
      return at;
    }
    case CB_DELETESTRING: {
      const int left = DeleteItem(window, list, index, ODT_COMBOBOX);
      InvalidateRect(window, nullptr, false);
      return left < 0 ? CB_ERR : left;
    }
    case CB_RESETCONTENT:
      Reset(window, list, ODT_COMBOBOX);
      // Reset has sent messages to the parent, so the state is looked up again before the edit
      // text is cleared.
      if ((state = StateOf<ComboState>(window)) != nullptr) state->edit.clear();
      InvalidateRect(window, nullptr, true);
      return CB_OKAY;
    case CB_GETCOUNT:
      return list.Count();
    case CB_GETCURSEL:
      return list.current;
    case CB_SETCURSEL:
      SelectInCombo(window, *state, index);
      // An index out of range, -1 included, has cleared the selection and still answers CB_ERR.
      return list.Valid(index) ? index : CB_ERR;
    case CB_GETLBTEXT:
      return GetText(list, index, lParam);
    case CB_GETLBTEXTLEN:
      return TextLength(list, index);
    case CB_GETITEMDATA:
      return list.Valid(index)
                 ? static_cast<LRESULT>(list.items[static_cast<std::size_t>(index)].data)
                 : CB_ERR;
    case CB_SETITEMDATA:
      if (!list.Valid(index)) return CB_ERR;
      list.items[static_cast<std::size_t>(index)].data = static_cast<ULONG_PTR>(lParam);
      return CB_OKAY;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
      return FindItem(list, index, lParam, message == CB_FINDSTRINGEXACT);
    case CB_SELECTSTRING: {
      // Not found: the selection stays as it was.
      const int found = FindItem(list, index, lParam, false);
      if (found >= 0) SelectInCombo(window, *state, found);
      return found;
    }
    case CB_SHOWDROPDOWN:
      ShowDropDown(window, *state, wParam != 0);
      return true;
    case CB_GETDROPPEDSTATE:
      return state->dropped;
    case CB_SETITEMHEIGHT:
      if (lParam < 0 || lParam > 255) return CB_ERR;
      // Index -1 means the selection field. Otherwise a variable list changes the one item named,
      // and a fixed one changes them all, whatever the index.
      if (index == -1)
        state->fieldHeight = static_cast<UINT>(lParam) + kFieldBorder;
      else if (list.variable && list.Valid(index))
        list.items[static_cast<std::size_t>(index)].height = static_cast<UINT>(lParam);
      else if (!list.variable)
        list.itemHeight = static_cast<UINT>(lParam);
      else
        return CB_ERR;
      InvalidateRect(window, nullptr, true);
      return CB_OKAY;
    case CB_GETITEMHEIGHT:
      // Takes the border off again, so the caller gets back the number it set: 20 is stored as 26
      // and given as 20.
      if (index == -1) return static_cast<LRESULT>(state->fieldHeight - kFieldBorder);
      if (list.variable)
        return list.Valid(index) ? static_cast<LRESULT>(list.HeightOf(index)) : CB_ERR;
      return list.itemHeight;
    case CB_LIMITTEXT:
      state->limit = wParam != 0 ? wParam : 0x7FFFFFFE;
      return true;
    case CB_GETTOPINDEX:
      return list.top;
    case CB_SETTOPINDEX:
      if (!list.Valid(index)) return CB_ERR;
      list.top = index;
      return CB_OKAY;
    case WM_SETTEXT: {
      const std::u16string text = TextOf(reinterpret_cast<LPCWSTR>(lParam));
      // With an edit field the text is taken as it is: the selected item does not follow and no
      // notice is sent, unlike text from the user.
      if (HasEdit(window)) {
        state->edit = text;
        InvalidateRect(window, nullptr, false);
        return true;
      }
      // A drop-down list has no text of its own, so setting one selects the item equal to it apart
      // from case. If there is none, the selection stays and the answer is CB_ERR.
      const int found = FindItem(list, -1, lParam, true);
      if (found < 0) return CB_ERR;
      SelectInCombo(window, *state, found);
      return true;
    }
    case WM_GETTEXT:
      return CopyWide(ComboText(window, *state), reinterpret_cast<LPWSTR>(lParam),
                      static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(ComboText(window, *state).size());
    case qs::platform::controls::QSM_USERTEXT:
      // Takes the path of typed text, with limit, matching item and notifications. A drop-down
      // list has no field to type in and refuses.
      if (!HasEdit(window)) return false;
      UserEdited(window, *state, TextOf(reinterpret_cast<LPCWSTR>(lParam)));
      return true;
    case qs::platform::controls::QSM_USERSELECT:
      return UserPick(window, *state, index);
    case WM_CHAR: {
      const auto c = static_cast<char16_t>(wParam);
      if (HasEdit(window)) {
        // No caret is kept for the edit field, so typing adds at the end and backspace removes
        // from there. Work is done on a copy, which UserEdited then cuts to the limit and stores.
        std::u16string text = state->edit;
        if (c == u'\b') {
          if (!text.empty()) text.pop_back();
        } else if (c >= 0x20) {
          text.push_back(c);
        } else {
          return 0;
        }
        UserEdited(window, *state, std::move(text));
        return 0;
      }
      // A drop-down list jumps to the next item that begins with the character.
      if (c < 0x20) return 0;
      // FindItem reads a zero-terminated text, so the character gets a terminator.
      const char16_t key[2] = {c, 0};
      // Starting from the selected item lets a repeated key walk through the matches. With "Ann",
      // "Bob", "Abe" and item 0 selected, 'a' gives 2, and the next 'a' wraps round to 0.
      const int found = FindItem(list, list.current, reinterpret_cast<LPARAM>(key), false);
      if (found >= 0 && found != list.current) UserPick(window, *state, found);
      return 0;
    }
    case WM_KEYDOWN: {
      int target = list.current;
      if (wParam == VK_DOWN) target = list.current + 1;
      if (wParam == VK_UP) target = std::max(list.current - 1, 0);
      if (wParam == VK_HOME) target = 0;
      if (wParam == VK_END) target = list.Count() - 1;
      if (wParam == VK_F2 || wParam == VK_F1) return 0;
      // Steps that lead nowhere end here: Down on the last item gives an invalid target, Up on the
      // first gives the same item. With nothing selected, Down and Up both pick item 0. A pick by
      // key also closes a dropped list.
      if (target != list.current && list.Valid(target)) UserPick(window, *state, target);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      SetFocus(window);
      // Taking the focus sends messages to windows, in which this one may be destroyed.
      if ((state = StateOf<ComboState>(window)) == nullptr) return 0;
      const int y = GET_Y_LPARAM(lParam);
      // With the list dropped, a click below the field picks the item under it, and one below the
      // last item does nothing. A click on the field itself opens or closes the list.
      if (state->dropped && y >= static_cast<int>(state->fieldHeight)) {
        const int item = ItemAt(state->list, static_cast<int>(state->fieldHeight), y);
        if (item >= 0) UserPick(window, *state, item);
        return 0;
      }
      ShowDropDown(window, *state, !state->dropped);
      return 0;
    }
    case WM_PAINT:
      PaintCombo(window, *state);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_SETFOCUS:
      state->focus = true;
      NotifyCommand(window, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      state->focus = false;
      NotifyCommand(window, CBN_KILLFOCUS);
      return 0;
    case WM_SETFONT:
      state->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(state->font);
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// List boxes.
namespace {

struct ListBoxState {
  List list;
  bool focus = false;
  HFONT font = nullptr;
};

// Both styles let several items be selected; what they do to the other items at a click differs
// and is settled in PickItem.
bool Multiple(HWND window) { return (Style(window) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

// Without LBS_NOTIFY the parent hears no selection, double-click or focus codes. Messages about
// deleting, measuring and drawing items do not pass through here and are sent regardless.
void NotifyList(HWND window, WORD code) {
  if ((Style(window) & LBS_NOTIFY) != 0) NotifyCommand(window, code);
}

// The user picks an item: a multiple-selection list toggles it (an extended one selects it
// alone unless Control is down), a single one selects it.
bool PickItem(HWND window, ListBoxState& state, int index) {
  List& list = state.list;
  if (!list.Valid(index) || (Style(window) & LBS_NOSEL) != 0) return false;
  if (Multiple(window)) {
    // True only while Control is up; with it down, an extended list toggles like a plain multiple
    // one. With 0 and 2 selected, picking 1 leaves 1 alone, and with Control it gives 0, 1 and 2.
    const bool extended = (Style(window) & LBS_EXTENDEDSEL) != 0 && GetKeyState(VK_CONTROL) >= 0;
    if (extended)
      for (Item& item : list.items) item.selected = false;
    Item& item = list.items[static_cast<std::size_t>(index)];
    item.selected = extended ? true : !item.selected;
  }
  // In a multiple-selection list this moves the caret, even when the item has just been
  // deselected.
  list.current = index;
  InvalidateRect(window, nullptr, false);
  NotifyList(window, LBN_SELCHANGE);
  return true;
}

int SelectedCount(const List& list) {
  return static_cast<int>(std::count_if(list.items.begin(), list.items.end(),
                                        [](const Item& i) { return i.selected; }));
}

}  // namespace

LRESULT ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ListBoxState* state = TrackState<ListBoxState>(window, message);
  if (state == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  List& list = state->list;
  const int index = static_cast<int>(wParam);
  const bool multiple = Multiple(window);
  switch (message) {
    case WM_NCCREATE:
      SetupList(list, static_cast<DWORD>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->style),
                false);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_CREATE:
      // One height for the whole list is asked for here, with item 0 standing for the rest;
      // variable heights come later, item by item.
      if (list.ownerDraw && !list.variable) {
        const UINT item = Measure(window, ODT_LISTBOX, 0, 0, kDefaultItemHeight);
        if ((state = StateOf<ListBoxState>(window)) == nullptr) return -1;
        state->list.itemHeight = item;
      }
      return 0;
    case WM_DESTROY:
      Reset(window, list, ODT_LISTBOX);
      return 0;
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      const int at =
          AddItem(list, lParam, message == LB_ADDSTRING ? -1 : index, message == LB_ADDSTRING);
      if (at < 0) return LB_ERR;
      MeasureNew(window, list, ODT_LISTBOX, at);
      InvalidateRect(window, nullptr, false);
      return at;
    }
    case LB_DELETESTRING: {
      const int left = DeleteItem(window, list, index, ODT_LISTBOX);
      InvalidateRect(window, nullptr, false);
      return left < 0 ? LB_ERR : left;
    }
    case LB_RESETCONTENT:
      Reset(window, list, ODT_LISTBOX);
      InvalidateRect(window, nullptr, true);
      return LB_OKAY;
    case LB_GETCOUNT:
      return list.Count();
    case LB_GETCURSEL:
      return list.current;
    case LB_SETCURSEL:
      if (multiple) return LB_ERR;
      // -1 clears the selection and then, not being a valid index, answers LB_ERR from the next
      // test. Another index out of range leaves the selection alone, unlike in a combo box, where
      // it clears it.
      if (index == -1) list.current = -1;
      if (!list.Valid(index)) return LB_ERR;
      list.current = index;
      InvalidateRect(window, nullptr, false);
      return index;
    case LB_GETSEL:
      if (!list.Valid(index)) return LB_ERR;
      return multiple ? list.items[static_cast<std::size_t>(index)].selected
                      : index == list.current;
    case LB_SETSEL: {
      if (!multiple) return LB_ERR;
      // The item is in lParam here and wParam says whether to select. -1 means all items and
      // leaves the caret where it is; a single item takes the caret along.
      const int which = static_cast<int>(lParam);
      if (which == -1) {
        for (Item& item : list.items) item.selected = wParam != 0;
      } else {
        if (!list.Valid(which)) return LB_ERR;
        list.items[static_cast<std::size_t>(which)].selected = wParam != 0;
        list.current = which;
      }
      InvalidateRect(window, nullptr, false);
      return LB_OKAY;
    }
    case LB_SELITEMRANGE: {
      if (!multiple) return LB_ERR;
      const int first = LOWORD(static_cast<std::uintptr_t>(lParam));
      // Both ends are packed into one parameter, 16 bits each, and the last is cut to the list:
      // with 5 items, a range from 3 to 9 covers 3 and 4. In an empty list the last is -1 and the
      // loop does not run.
      const int last = std::min<int>(HIWORD(static_cast<std::uintptr_t>(lParam)), list.Count() - 1);
      for (int i = first; i <= last; ++i)
        list.items[static_cast<std::size_t>(i)].selected = wParam != 0;
      InvalidateRect(window, nullptr, false);
      return LB_OKAY;
    }
    case LB_GETSELCOUNT:
      return multiple ? SelectedCount(list) : LB_ERR;
    case LB_GETSELITEMS: {
      if (!multiple) return LB_ERR;
      auto* out = reinterpret_cast<int*>(lParam);
      int written = 0;
      // For this message wParam, read as `index`, is the number of entries the caller's array
      // holds. Writing stops when it is full; the indexes come in rising order.
      for (int i = 0; i < list.Count() && written < index; ++i)
        if (list.items[static_cast<std::size_t>(i)].selected) out[written++] = i;
      return written;
    }
    case LB_GETCARETINDEX:
      return list.current;
    case LB_SETCARETINDEX:
      if (!list.Valid(index)) return LB_ERR;
      list.current = index;
      return LB_OKAY;
    case LB_GETTEXT:
      return GetText(list, index, lParam);
    case LB_GETTEXTLEN:
      return TextLength(list, index);
    case LB_GETITEMDATA:
      return list.Valid(index)
                 ? static_cast<LRESULT>(list.items[static_cast<std::size_t>(index)].data)
                 : LB_ERR;
    case LB_SETITEMDATA:
      if (!list.Valid(index)) return LB_ERR;
      list.items[static_cast<std::size_t>(index)].data = static_cast<ULONG_PTR>(lParam);
      return LB_OKAY;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      return FindItem(list, index, lParam, message == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
      const int found = FindItem(list, index, lParam, false);
      // Not found changes nothing. In a multiple-selection list the item found is added to the
      // selection and the others keep theirs.
      if (found < 0) return LB_ERR;
      if (multiple) list.items[static_cast<std::size_t>(found)].selected = true;
      list.current = found;
      InvalidateRect(window, nullptr, false);
      return found;
    }
    case LB_GETTOPINDEX:
      return list.top;
    case LB_SETTOPINDEX:
      // An empty list accepts 0, so a program may scroll to the top without first checking for
      // items.
      if (!list.Valid(index) && !(index == 0 && list.Count() == 0)) return LB_ERR;
      list.top = index;
      InvalidateRect(window, nullptr, false);
      return LB_OKAY;
    case LB_GETITEMHEIGHT:
      if (list.variable)
        return list.Valid(index) ? static_cast<LRESULT>(list.HeightOf(index)) : LB_ERR;
      return list.itemHeight;
    case LB_SETITEMHEIGHT:
      if (lParam < 0 || lParam > 255) return LB_ERR;
      if (list.variable) {
        if (!list.Valid(index)) return LB_ERR;
        list.items[static_cast<std::size_t>(index)].height = static_cast<UINT>(lParam);
      } else {
        list.itemHeight = static_cast<UINT>(lParam);
      }
      InvalidateRect(window, nullptr, true);
      return LB_OKAY;
    case LB_GETITEMRECT: {
      if (!list.Valid(index) || lParam == 0) return LB_ERR;
      RECT client{};
      GetClientRect(window, &client);
      int y = 0;
      // Positions count from the first shown item, so items scrolled off above get negative ones.
      // With heights of 16 and top 2, item 4 lies at 32 to 48 and item 1 at -16 to 0. The heights
      // are added up one by one because they may differ.
      if (index >= list.top)
        for (int i = list.top; i < index; ++i) y += static_cast<int>(list.HeightOf(i));
      else
        for (int i = index; i < list.top; ++i) y -= static_cast<int>(list.HeightOf(i));
      *reinterpret_cast<RECT*>(lParam) =
          RECT{0, y, client.right, y + static_cast<LONG>(list.HeightOf(index))};
      return LB_OKAY;
    }
    case LB_ITEMFROMPOINT: {
      const int item = ItemAt(list, 0, GET_Y_LPARAM(lParam));
      // The low word holds the item and the high word says whether the point missed the items. A
      // miss names the last item, or 0 in an empty list, with a 1 above it.
      if (item >= 0) return MAKELRESULT(static_cast<WORD>(item), 0);
      return MAKELRESULT(static_cast<WORD>(std::max(list.Count() - 1, 0)), 1);
    }
    case qs::platform::controls::QSM_USERSELECT:
      return PickItem(window, *state, index);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      SetFocus(window);
      if ((state = StateOf<ListBoxState>(window)) == nullptr) return 0;
      const int item = ItemAt(state->list, 0, GET_Y_LPARAM(lParam));
      if (item < 0) return 0;
      // The first click of a double click has already picked the item; picking again would toggle
      // it back in a multiple-selection list. A double click picks only if the item under it is
      // not the current one.
      if (message == WM_LBUTTONDOWN || item != state->list.current) PickItem(window, *state, item);
      if (message == WM_LBUTTONDBLCLK) NotifyList(window, LBN_DBLCLK);
      return 0;
    }
    case WM_KEYDOWN: {
      int target = list.current;
      if (wParam == VK_DOWN) target = list.current + 1;
      if (wParam == VK_UP) target = std::max(list.current - 1, 0);
      if (wParam == VK_HOME) target = 0;
      if (wParam == VK_END) target = list.Count() - 1;
      // The arrow, Home and End keys act on single-selection lists alone, where moving and
      // selecting are one step. Targets outside the list are dropped, as is the item already
      // selected.
      if (target != list.current && list.Valid(target) && !multiple)
        PickItem(window, *state, target);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      // Painting is begun and ended for each kind of list box, or WM_PAINT would come again; the
      // items of an owner-drawn one are drawn by the parent in between.
      HDC dc = BeginPaint(window, &paint);
      if (list.ownerDraw) {
        RECT client{};
        GetClientRect(window, &client);
        DrawItems(window, list, ODT_LISTBOX, dc, client, multiple, state->focus);
      }
      EndPaint(window, &paint);
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      state->focus = true;
      NotifyList(window, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      state->focus = false;
      NotifyList(window, LBN_KILLFOCUS);
      return 0;
    case WM_SETFONT:
      state->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(state->font);
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace qs::platform::controls
