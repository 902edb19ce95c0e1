#pragma once
// What the control classes share: their state kept behind the window's extra bytes, the
// notifications to the parent, the private messages that stand for a user's action, and
// text helpers.

#include <string>
#include <string_view>

#include <platform/Controls.h>

namespace qs::platform::controls {

// Private messages of our controls (below WM_USER, in a range the original system leaves
// unused), sent by the qs::platform::User... calls.
inline constexpr UINT QSM_USERTEXT = 0x03F0;    // lParam: the new text
inline constexpr UINT QSM_USERSELECT = 0x03F1;  // wParam: the item index
inline constexpr UINT QSM_USERCHECK = 0x03F2;   // lParam: the tree item
inline constexpr UINT QSM_USERLABEL = 0x03F3;   // lParam: the tree item

// A control keeps a pointer to its state in its first extra bytes.
inline constexpr int kStateBytes = sizeof(void*);

template <class State>
State* StateOf(HWND window) {
  return reinterpret_cast<State*>(GetWindowLongPtrW(window, 0));
}

// Creates the state on WM_NCCREATE and deletes it on WM_NCDESTROY; gives the state (null
// before creation and after destruction).
template <class State>
State* TrackState(HWND window, UINT message) {
  if (message == WM_NCCREATE && StateOf<State>(window) == nullptr)
    SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(new State()));
  State* state = StateOf<State>(window);
  if (message == WM_NCDESTROY && state != nullptr) {
    SetWindowLongPtrW(window, 0, 0);
    delete state;
    return nullptr;
  }
  return state;
}

DWORD Style(HWND window);
// WM_COMMAND to the parent: the code in the high word, the id in the low word.
void NotifyCommand(HWND control, WORD code);
// WM_NOTIFY to the parent with the header filled in; the parent's answer.
LRESULT NotifyParent(HWND control, NMHDR& header, UINT code);

// Simple case folding of Latin, Greek and Cyrillic letters.
char16_t FoldCase(char16_t c);
int CompareFolded(std::u16string_view a, std::u16string_view b);
bool StartsWithFolded(std::u16string_view text, std::u16string_view prefix);

std::u16string TextOf(LPCWSTR text);

// Window procedures of the classes.
LRESULT ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT RichEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT UpDownProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ComboBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT TreeViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT TooltipProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT TabControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers the classes once (CreateWindowExW calls it before looking a class up).
void RegisterControlClasses();

}  // namespace qs::platform::controls
