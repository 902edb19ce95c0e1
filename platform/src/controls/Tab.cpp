// Tab controls: the tabs' texts and item data and the current tab.
#include <algorithm>
#include <vector>

#include "ControlInternal.h"

namespace qs::platform::controls {

namespace {

struct Tab {
  std::u16string text;
  LPARAM data = 0;
};

// `current` is -1 exactly when there are no tabs and otherwise a valid index; each message that
// adds, removes or selects a tab keeps it so.
struct TabState {
  std::vector<Tab> tabs;
  int current = -1;
};

// Fields missing from the mask keep their old values, or the defaults when the tab is new.
void Assign(Tab& tab, const TCITEMW& item) {
  if ((item.mask & TCIF_TEXT) != 0) tab.text = TextOf(item.pszText);
  if ((item.mask & TCIF_PARAM) != 0) tab.data = item.lParam;
}

// The index is unsigned, so a -1 sent by a caller becomes a huge value and fails here.
bool Valid(const TabState& state, WPARAM index) { return index < state.tabs.size(); }

}  // namespace

LRESULT TabControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TabState* state = TrackState<TabState>(window, message);
  if (state == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case TCM_GETITEMCOUNT:
      return static_cast<LRESULT>(state->tabs.size());
    case TCM_INSERTITEMW: {
      const auto* item = reinterpret_cast<const TCITEMW*>(lParam);
      if (item == nullptr) return -1;
      // A position past the end appends the tab.
      const std::size_t at = std::min(static_cast<std::size_t>(wParam), state->tabs.size());
      Tab tab;
      Assign(tab, *item);
      state->tabs.insert(state->tabs.begin() + static_cast<std::ptrdiff_t>(at), tab);
      // The first tab becomes the current one; a tab inserted before the current one moves it.
      if (state->current < 0)
        state->current = 0;
      else if (static_cast<int>(at) <= state->current)
        ++state->current;
      return static_cast<LRESULT>(at);
    }
    case TCM_SETITEMW: {
      const auto* item = reinterpret_cast<const TCITEMW*>(lParam);
      if (item == nullptr || !Valid(*state, wParam)) return 0;
      Assign(state->tabs[wParam], *item);
      return 1;
    }
    case TCM_GETITEMW: {
      auto* item = reinterpret_cast<TCITEMW*>(lParam);
      if (item == nullptr || !Valid(*state, wParam)) return 0;
      const Tab& tab = state->tabs[wParam];
      // Without a usable buffer the text is skipped, but the item data is still returned.
      if ((item->mask & TCIF_TEXT) != 0 && item->pszText != nullptr && item->cchTextMax > 0) {
        // One place is kept for the terminator: a buffer of 5 and a text of 8 characters give 4
        // characters and a zero at index 4.
        const std::size_t count =
            std::min(tab.text.size(), static_cast<std::size_t>(item->cchTextMax - 1));
        tab.text.copy(item->pszText, count);
        item->pszText[count] = u'\0';
      }
      if ((item->mask & TCIF_PARAM) != 0) item->lParam = tab.data;
      return 1;
    }
    case TCM_DELETEITEM: {
      if (!Valid(*state, wParam)) return 0;
      const int index = static_cast<int>(wParam);
      state->tabs.erase(state->tabs.begin() + index);
      // Of three tabs with 2 current, deleting 0 moves `current` to 1, and so does deleting 2, as
      // the index would be past the end. Deleting tab 1 while it is current leaves the index at 1,
      // now the tab that followed.
      if (state->tabs.empty())
        state->current = -1;
      else if (index < state->current || state->current >= static_cast<int>(state->tabs.size()))
        --state->current;
      return 1;
    }
    case TCM_DELETEALLITEMS:
      state->tabs.clear();
      state->current = -1;
      return 1;
    case TCM_GETCURSEL:
      return state->current;
    case TCM_SETCURSEL: {
      // Selecting by message sends no notifications, unlike QSM_USERSELECT.
      if (!Valid(*state, wParam)) return -1;
      const int previous = state->current;
      state->current = static_cast<int>(wParam);
      return previous;
    }
    case QSM_USERSELECT: {
      if (!Valid(*state, wParam)) return 0;
      // Choosing the current tab again succeeds without telling the parent.
      if (static_cast<int>(wParam) == state->current) return 1;
      NMHDR header{};
      // A non-zero answer from the parent refuses the change.
      if (NotifyParent(window, header, TCN_SELCHANGING) != 0) return 0;
      // The parent's handler may have destroyed the window or deleted tabs, so both are checked
      // again before the state is touched. The window test comes first because the state is read
      // only if the window still exists.
      if (!IsWindow(window) || !Valid(*state, wParam)) return 0;
      state->current = static_cast<int>(wParam);
      NotifyParent(window, header, TCN_SELCHANGE);
      return 1;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace qs::platform::controls
