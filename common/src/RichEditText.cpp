/*
 * Reads, replaces and pastes text in a rich edit control through window messages. Reading or
 * setting the whole text moves the selection for a moment and puts it back afterwards; replacing
 * and pasting act on the selection as it stands.
 */
#include <common/ClipboardText.h>
#include <common/RichEditText.h>

#include <algorithm>
#include <vector>

namespace {

void SetSelectionText(HWND edit, const CStringW& text) {
  // ST_SELECTION limits the change to the selected text, and ST_KEEPUNDO keeps the undo history.
  // Setting the whole text therefore needs everything selected first.
  SETTEXTEX how{ST_KEEPUNDO | ST_SELECTION, CP_UTF16};
  SendMessageW(edit, EM_SETTEXTEX, reinterpret_cast<WPARAM>(&how),
               reinterpret_cast<LPARAM>(text.c_str()));
}

CHARRANGE Selection(HWND edit) {
  CHARRANGE range{0, 0};
  SendMessageW(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
  return range;
}

void Select(HWND edit, const CHARRANGE& range) {
  SendMessageW(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

bool IsBlank(char16_t c) {
  // The range from tab to carriage return also takes in line feed, vertical tab and form feed.
  return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x00A0 || c == 0x3000;
}

}  // namespace

void GetRichEditText(HWND edit, CStringW& text) {
  text.clear();
  const CHARRANGE saved = Selection(edit);
  // The range 0 to -1 selects the whole text.
  Select(edit, CHARRANGE{0, -1});
  // The window text's length counts each paragraph end as two units, so the buffer holds
  // the raw text with room to spare.
  const auto units = static_cast<std::size_t>(std::max(0, GetWindowTextLengthW(edit))) + 1;
  std::vector<char16_t> buffer(units, 0);
  GETTEXTEX request{};
  // cb is a size in bytes, and each UTF-16 unit takes two.
  request.cb = static_cast<DWORD>(units * 2);
  request.flags = GT_RAWTEXT;
  request.codepage = CP_UTF16;
  SendMessageW(edit, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&request),
               reinterpret_cast<LPARAM>(buffer.data()));
  // The text ends at the first NUL; the zero-filled buffer provides one after whatever was copied.
  text.assign(buffer.data());
  Select(edit, saved);
}

void SetRichEditText(HWND edit, const CStringW& text) {
  const CHARRANGE saved = Selection(edit);
  Select(edit, CHARRANGE{0, -1});
  SetSelectionText(edit, text);
  Select(edit, saved);
}

void ReplaceRichEditSelection(HWND edit, const CStringW& text) { SetSelectionText(edit, text); }

bool PasteClipboardToRichEdit(HWND edit) {
  CStringW text;
  if (!GetClipboardText(text)) return false;
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  // When the clipboard holds nothing but blanks, the text is empty here and the selection is
  // simply deleted.
  SetSelectionText(edit, text.substr(first, last - first));
  return true;
}
