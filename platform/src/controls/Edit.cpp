// Edits and rich edits: one text model with a selection, a limit, undo and the
// notifications of each kind.
#include <algorithm>
#include <vector>

#include <platform/Unicode.h>

#include "../WindowInternal.h"
#include "ControlInternal.h"

namespace qs::platform::controls {

using qs::platform::IsHighSurrogate;
using qs::platform::IsSurrogatePairAt;
using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;
using qs::platform::detail::CopyWide;

namespace {

// One step of history: the whole text with its selection, not a record of the change, so going
// back is plain assignment. A step costs a full copy of the text.
struct Snapshot {
  std::u16string text;
  std::size_t anchor;
  std::size_t caret;
};

// `anchor` is where a selection began and `caret` where it ends and moves. Both are offsets in
// UTF-16 units from 0 to `text.size()`, equal when nothing is selected, and either may be the
// larger.
struct EditState {
  bool rich = false;
  std::u16string text;  // a rich edit's paragraphs end in '\r'
  std::size_t anchor = 0;
  std::size_t caret = 0;
  // Counted in units of the stored text, so a rich edit's paragraph end counts as one. It is
  // checked when text goes in through ReplaceSelection; lowering it does not shorten text already
  // there.
  std::size_t limit = 30000;
  bool modified = false;
  bool focus = false;
  DWORD eventMask = ENM_NONE;
  // For a plain edit `undo` and `redo` together hold at most one step: Remember empties both
  // before or after adding, and Restore moves that step from one to the other.
  std::vector<Snapshot> undo;
  std::vector<Snapshot> redo;
  HFONT font = nullptr;

  // Shift and Left leave the caret before the anchor, so code that cuts or copies text goes
  // through Start and End, never assuming an order of the two fields.
  std::size_t Start() const { return std::min(anchor, caret); }
  std::size_t End() const { return std::max(anchor, caret); }
};

// "\r\n" and "\n" become the rich edit's paragraph end "\r".
std::u16string Normalize(const EditState& state, std::u16string text) {
  if (!state.rich) return text;
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Skips the '\r' of a "\r\n" pair, so the '\n' that follows yields the single '\r':
    // "a\r\nb\nc" becomes "a\rb\rc". A lone '\r' is kept as it is.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    out.push_back(text[i] == u'\n' ? u'\r' : text[i]);
  }
  return out;
}

// Meant for text whose '\r' stands alone, as Normalize leaves it: "a\rb" grows from 3 units to the
// 4 of "a\r\nb". Offsets into the stored text therefore do not fit the result.
std::u16string WithCrLf(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    out.push_back(c);
    if (c == u'\r') out.push_back(u'\n');
  }
  return out;
}

// What WM_GETTEXT gives: a rich edit ends its paragraphs in "\r\n".
std::u16string WindowText(const EditState& state) {
  return state.rich ? WithCrLf(state.text) : state.text;
}

// A plain edit reports each change, EN_UPDATE before EN_CHANGE. A rich edit starts with ENM_NONE
// and stays silent until EM_SETEVENTMASK asks for these codes.
void Notify(HWND window, const EditState& state) {
  if (!state.rich) {
    NotifyCommand(window, EN_UPDATE);
    NotifyCommand(window, EN_CHANGE);
    return;
  }
  // Taken before the first notification, so both tests use the mask as it stood then and `state`
  // is not read again once the parent has been told.
  const DWORD mask = state.eventMask;
  if ((mask & ENM_UPDATE) != 0) NotifyCommand(window, EN_UPDATE);
  if ((mask & ENM_CHANGE) != 0) NotifyCommand(window, EN_CHANGE);
}

void NotifySelection(HWND window, const EditState& state) {
  if (!state.rich || (state.eventMask & ENM_SELCHANGE) == 0) return;
  SELCHANGE change{};
  change.chrg = CHARRANGE{static_cast<LONG>(state.Start()), static_cast<LONG>(state.End())};
  // 0 stands for a bare caret, 1 for a range of text.
  change.seltyp = state.Start() == state.End() ? 0 : 1;
  NotifyParent(window, change.nmhdr, EN_SELCHANGE);
}

// Must run before the text changes, as it stores the present state. A new change also drops the
// redo steps, which would otherwise lead back to texts that no longer follow from this one.
void Remember(EditState& state) {
  if (!state.rich) state.undo.clear();  // an edit undoes one step
  state.undo.push_back(Snapshot{state.text, state.anchor, state.caret});
  state.redo.clear();
}

void SetSelection(EditState& state, long start, long end) {
  const auto length = static_cast<long>(state.text.size());
  if (start == -1) {
    state.anchor = state.caret;  // no selection; the caret stays
    return;
  }
  // A negative end means the end of the text, so 0 and -1 select everything. In "hello", 2 and 99
  // give 2 to 5. The start is clamped on its own and may lie after the end, which leaves the caret
  // before the anchor.
  if (end < 0 || end > length) end = length;
  start = std::clamp(start, 0L, length);
  state.anchor = static_cast<std::size_t>(start);
  state.caret = static_cast<std::size_t>(end);
}

// Replaces the selection with `insert`; gives the units inserted. With `honorLimit` the text
// is cut to the limit (EN_MAXTEXT when cut).
std::size_t ReplaceSelection(HWND window, EditState& state, std::u16string insert, bool honorLimit,
                             bool keepUndo, bool notify) {
  const std::size_t start = state.Start();
  const std::size_t end = state.End();
  // What remains once the selection is gone, so replaced text does not count against the limit.
  // With a limit of 10 and 8 units of which 3 are selected, 5 are kept and an insert of 7 is cut
  // to 5.
  const std::size_t kept = state.text.size() - (end - start);
  bool cut = false;
  if (honorLimit && kept + insert.size() > state.limit) {
    // The text can already exceed the limit, since WM_SETTEXT and a lowered limit do not cut it;
    // the test keeps the unsigned subtraction from wrapping.
    std::size_t room = state.limit > kept ? state.limit - kept : 0;
    // When the last unit that fits is the first half of a surrogate pair, it is left out too, so
    // that no half character enters the text.
    if (room > 0 && room < insert.size() && IsHighSurrogate(insert[room - 1]))
      --room;  // whole characters
    insert.resize(room);
    cut = true;
  }
  // Nothing to insert and nothing to delete: no undo step, no modified flag and no change notice.
  // A text cut down to nothing still reports EN_MAXTEXT.
  if (insert.empty() && start == end) {
    if (cut) NotifyCommand(window, EN_MAXTEXT);
    return 0;
  }
  // A change that is not to be undone has to empty the undo list, because older snapshots would
  // take this change back along with their own.
  if (keepUndo)
    Remember(state);
  else
    state.undo.clear();
  state.text.replace(start, end - start, insert);
  state.anchor = state.caret = start + insert.size();
  state.modified = true;
  InvalidateRect(window, nullptr, true);
  // Sent when text, caret and modified flag are in place, so a parent that asks for the text while
  // handling it gets the new one. After this call only locals are read.
  if (notify) Notify(window, state);
  if (cut) NotifyCommand(window, EN_MAXTEXT);
  return insert.size();
}

// True for an empty text, which lets QSM_USERTEXT clear a number field.
bool AllDigits(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// Lower case goes through FoldCase and wins if both styles are set. Upper case covers a to z
// alone: 'a' is 0x61, less 0x20 gives 0x41, 'A'. Other letters pass unchanged.
char16_t ApplyCase(DWORD style, char16_t c) {
  if ((style & ES_LOWERCASE) != 0) return FoldCase(c);
  if ((style & ES_UPPERCASE) != 0 && c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
  return c;
}

void Type(HWND window, EditState& state, char16_t c) {
  const DWORD style = Style(window);
  if ((style & ES_READONLY) != 0) return;
  if (c == u'\b') {
    // Without a selection, backspace first selects the character before the caret, two units for a
    // surrogate pair, and lets ReplaceSelection delete it. At the start of the text nothing gets
    // selected and the call does nothing.
    if (state.anchor == state.caret && state.caret > 0) {
      const std::size_t back =
          state.caret >= 2 && IsSurrogatePairAt(state.text, state.caret - 2) ? 2 : 1;
      state.anchor = state.caret - back;
    }
    ReplaceSelection(window, state, u"", false, true, true);
    return;
  }
  if (c == u'\r') {
    if ((style & ES_MULTILINE) == 0) return;
    // Each kind stores its own line end: one unit in a rich edit, two in a plain one.
    // EM_GETLINECOUNT relies on this.
    ReplaceSelection(window, state, state.rich ? u"\r" : u"\r\n", true, true, true);
    return;
  }
  if (c < 0x20 && c != u'\t') return;
  if (c == u'\t' && (style & ES_MULTILINE) == 0) return;
  if ((style & ES_NUMBER) != 0 && !(c >= u'0' && c <= u'9')) return;  // refused
  ReplaceSelection(window, state, std::u16string(1, ApplyCase(style, c)), true, true, true);
}

void Key(HWND window, EditState& state, WPARAM key) {
  // GetKeyState is negative while the key is down.
  const bool extend = GetKeyState(VK_SHIFT) < 0;
  std::size_t caret = state.caret;
  switch (key) {
    case VK_DELETE:
      if ((Style(window) & ES_READONLY) != 0) return;
      // The mirror of backspace: the caret moves over the next character, so there is a selection
      // for ReplaceSelection to delete.
      if (state.anchor == state.caret && state.caret < state.text.size())
        state.caret += IsSurrogatePairAt(state.text, state.caret) ? 2 : 1;
      ReplaceSelection(window, state, u"", false, true, true);
      return;
    case VK_LEFT:
      if (caret > 0) caret -= caret >= 2 && IsSurrogatePairAt(state.text, caret - 2) ? 2 : 1;
      break;
    case VK_RIGHT:
      if (caret < state.text.size()) caret += IsSurrogatePairAt(state.text, caret) ? 2 : 1;
      break;
    case VK_HOME:
      caret = 0;
      break;
    case VK_END:
      caret = state.text.size();
      break;
    default:
      return;
  }
  // Movement starts from the caret even when text is selected. With Shift the anchor stays and the
  // selection grows or shrinks; without it the anchor follows and the selection ends.
  state.caret = caret;
  if (!extend) state.anchor = caret;
  NotifySelection(window, state);
}

// Serves undo and redo with the lists exchanged: the present state goes to `to`, so the opposite
// command can bring it back. `from` must not be empty; the callers test that first.
void Restore(HWND window, EditState& state, std::vector<Snapshot>& from,
             std::vector<Snapshot>& to) {
  to.push_back(Snapshot{state.text, state.anchor, state.caret});
  // A copy, not a reference, because pop_back destroys the element.
  const Snapshot back = from.back();
  from.pop_back();
  state.text = back.text;
  state.anchor = back.anchor;
  state.caret = back.caret;
  InvalidateRect(window, nullptr, true);
  Notify(window, state);
}

// Gives the units or bytes copied. `request.cb` is the buffer's size in bytes, hence the halving
// for CP_UTF16; other code pages get UTF-8.
LRESULT CopyOut(const std::u16string& text, const GETTEXTEX& request, LPARAM buffer) {
  if (buffer == 0) return 0;
  if (request.codepage == CP_UTF16) {
    const int units = static_cast<int>(request.cb / 2);
    return CopyWide(text, reinterpret_cast<LPWSTR>(buffer), units);
  }
  if (request.cb == 0) return 0;
  const std::string narrow = Utf16ToUtf8(text);
  // One byte is kept for the terminating zero, which is why a size of 0 was turned away above.
  std::size_t count = std::min<std::size_t>(narrow.size(), request.cb - 1);
  // If the first byte left out is a UTF-8 continuation byte, the cut falls inside a character, so
  // it moves back to that character's start. "aé" is 61 C3 A9; with a buffer of 3 the count goes
  // from 2 to 1 and "a" is given.
  while (count > 0 && count < narrow.size() &&
         (static_cast<unsigned char>(narrow[count]) & 0xC0) == 0x80)
    --count;
  auto* out = reinterpret_cast<char*>(buffer);
  std::copy_n(narrow.data(), count, out);
  out[count] = 0;
  return static_cast<LRESULT>(count);
}

LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool rich) {
  EditState* state = TrackState<EditState>(window, message);
  if (state == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_NCCREATE: {
      state->rich = rich;
      state->limit = rich ? 32767 : 30000;
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // The window name may be a resource number packed into the pointer, which must not be read
      // as a string.
      if (create != nullptr && create->lpszName != nullptr && !IS_INTRESOURCE(create->lpszName))
        state->text = Normalize(*state, create->lpszName);
      return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_SETTEXT:
      // Text set this way is not cut to the limit. It starts afresh: caret at the top, no history,
      // not modified.
      state->text = Normalize(*state, TextOf(reinterpret_cast<LPCWSTR>(lParam)));
      state->anchor = state->caret = 0;
      state->undo.clear();
      state->redo.clear();
      state->modified = false;
      InvalidateRect(window, nullptr, true);
      // A multi-line edit says nothing of a text set this way.
      if (rich || (Style(window) & ES_MULTILINE) == 0) Notify(window, *state);
      return true;
    case WM_GETTEXT:
      return CopyWide(WindowText(*state), reinterpret_cast<LPWSTR>(lParam),
                      static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      // Measures the same converted text that WM_GETTEXT copies, so a buffer sized from this
      // answer, with room for the terminator, holds a rich edit's added '\n' units.
      return static_cast<LRESULT>(WindowText(*state).size());
    case EM_GETSEL: {
      const auto start = static_cast<DWORD>(state->Start());
      const auto end = static_cast<DWORD>(state->End());
      if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = start;
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = end;
      // The packed result has 16 bits for each offset; beyond 0xFFFF it is -1, and the full values
      // are to be had through the two pointers.
      return (start > 0xFFFF || end > 0xFFFF)
                 ? -1
                 : MAKELRESULT(static_cast<WORD>(start), static_cast<WORD>(end));
    }
    case EM_SETSEL:
      // The cast through int turns a 32-bit -1 in the wider parameter back into -1, which
      // SetSelection gives a meaning.
      SetSelection(*state, static_cast<long>(static_cast<int>(wParam)),
                   static_cast<long>(static_cast<int>(lParam)));
      NotifySelection(window, *state);
      return rich ? static_cast<LRESULT>(state->End()) : 0;
    case EM_EXGETSEL:
      if (auto* range = reinterpret_cast<CHARRANGE*>(lParam))
        *range = CHARRANGE{static_cast<LONG>(state->Start()), static_cast<LONG>(state->End())};
      return 0;
    case EM_EXSETSEL:
      if (const auto* range = reinterpret_cast<const CHARRANGE*>(lParam)) {
        SetSelection(*state, range->cpMin, range->cpMax);
        NotifySelection(window, *state);
      }
      return static_cast<LRESULT>(state->End());
    case EM_REPLACESEL:
      // ES_READONLY is not asked here: it holds back typing, the Delete key and WM_CLEAR, while a
      // program can still change the text.
      ReplaceSelection(window, *state, Normalize(*state, TextOf(reinterpret_cast<LPCWSTR>(lParam))),
                       true, wParam != 0, true);
      return 0;
    case EM_LIMITTEXT:
      state->limit =
          wParam != 0
              ? wParam
              : (rich ? 65536 : ((Style(window) & ES_MULTILINE) != 0 ? 0xFFFFFFFF : 0x7FFFFFFE));
      return 0;
    case EM_EXLIMITTEXT:
      state->limit = lParam != 0 ? static_cast<std::size_t>(lParam) : 65536;
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(state->limit);
    case EM_GETMODIFY:
      return state->modified;
    case EM_SETMODIFY:
      state->modified = wParam != 0;
      return 0;
    case EM_CANUNDO:
      return !state->undo.empty();
    case EM_CANREDO:
      return !state->redo.empty();
    case EM_UNDO:
    case WM_UNDO:
      if (state->undo.empty()) return false;
      Restore(window, *state, state->undo, state->redo);
      return true;
    case EM_REDO:
      if (state->redo.empty()) return false;
      Restore(window, *state, state->redo, state->undo);
      return true;
    case EM_EMPTYUNDOBUFFER:
      state->undo.clear();
      state->redo.clear();
      return 0;
    case EM_SETREADONLY: {
      const DWORD style = Style(window);
      SetWindowLongPtrW(window, GWL_STYLE,
                        wParam != 0 ? style | ES_READONLY : style & ~ES_READONLY);
      return true;
    }
    case EM_GETLINECOUNT:
      // Counts line ends, not wrapped lines: an empty text has 1 line and "a\r\nb" has 2, since a
      // plain edit counts the '\n' alone.
      return 1 + std::count(state->text.begin(), state->text.end(), rich ? u'\r' : u'\n');
    case EM_SETEVENTMASK: {
      const DWORD old = state->eventMask;
      state->eventMask = static_cast<DWORD>(lParam);
      return old;
    }
    case EM_GETEVENTMASK:
      return state->eventMask;
    case EM_GETTEXTEX: {
      const auto* request = reinterpret_cast<const GETTEXTEX*>(wParam);
      if (request == nullptr) return 0;
      // The selection is cut out before line ends are widened, because its offsets are those of
      // the stored text.
      std::u16string text = (request->flags & GT_SELECTION) != 0
                                ? state->text.substr(state->Start(), state->End() - state->Start())
                                : state->text;
      if ((request->flags & GT_USECRLF) != 0) text = WithCrLf(text);
      return CopyOut(text, *request, lParam);
    }
    case EM_GETTEXTLENGTHEX: {
      const auto* request = reinterpret_cast<const GETTEXTLENGTHEX*>(wParam);
      // A null request takes GTL_DEFAULT, which is 0, so the GTL_NUMBYTES branch that reads
      // `request` is not entered with null.
      const DWORD flags = request != nullptr ? request->flags : GTL_DEFAULT;
      const std::u16string text = (flags & GTL_USECRLF) != 0 ? WithCrLf(state->text) : state->text;
      if ((flags & GTL_NUMBYTES) != 0)
        return static_cast<LRESULT>(request->codepage == CP_UTF16 ? 2 * text.size()
                                                                  : Utf16ToUtf8(text).size());
      return static_cast<LRESULT>(text.size());
    }
    case EM_SETTEXTEX: {
      const auto* how = reinterpret_cast<const SETTEXTEX*>(wParam);
      if (how == nullptr) return 0;
      std::u16string text =
          how->codepage == CP_UTF16
              ? TextOf(reinterpret_cast<LPCWSTR>(lParam))
              : Utf8ToUtf16(lParam != 0 ? reinterpret_cast<const char*>(lParam) : "");
      text = Normalize(*state, std::move(text));
      const bool keepUndo = (how->flags & ST_KEEPUNDO) != 0;
      if ((how->flags & ST_SELECTION) != 0)
        return static_cast<LRESULT>(
            ReplaceSelection(window, *state, std::move(text), true, keepUndo, true));
      // Selecting everything turns the replacement of the whole text into an ordinary
      // ReplaceSelection, here without the limit, whereas ST_SELECTION above honours it.
      state->anchor = 0;
      state->caret = state->text.size();
      ReplaceSelection(window, *state, std::move(text), false, keepUndo, true);
      // The parent may have destroyed the window during the notifications, so the state is looked
      // up again before the caret goes to the start.
      if ((state = StateOf<EditState>(window)) != nullptr) state->anchor = state->caret = 0;
      return 1;
    }
    case WM_CHAR:
      Type(window, *state, static_cast<char16_t>(wParam));
      return 0;
    case WM_KEYDOWN:
      Key(window, *state, wParam);
      return 0;
    case WM_CLEAR:
      if ((Style(window) & ES_READONLY) == 0)
        ReplaceSelection(window, *state, u"", false, true, true);
      return 0;
    case qs::platform::controls::QSM_USERTEXT: {
      // Stands for the user replacing the whole text: it keeps to the limit and can be undone in
      // one step. In a number field a single wrong character refuses the text before anything
      // changes.
      std::u16string text = Normalize(*state, TextOf(reinterpret_cast<LPCWSTR>(lParam)));
      if ((Style(window) & ES_NUMBER) != 0 && !AllDigits(text)) return false;
      state->anchor = 0;
      state->caret = state->text.size();
      ReplaceSelection(window, *state, std::move(text), true, true, true);
      return true;
    }
    // With DLGC_WANTALLKEYS a multi-line edit gets Enter itself; otherwise the dialog would take
    // it for its default button.
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
             ((Style(window) & ES_MULTILINE) != 0 ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
      state->focus = true;
      NotifyCommand(window, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      state->focus = false;
      NotifyCommand(window, EN_KILLFOCUS);
      return 0;
    case WM_SETFONT:
      state->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(state->font);
    case WM_LBUTTONDOWN:
      SetFocus(window);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

LRESULT EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Proc(window, message, wParam, lParam, false);
}

LRESULT RichEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Proc(window, message, wParam, lParam, true);
}

}  // namespace qs::platform::controls
