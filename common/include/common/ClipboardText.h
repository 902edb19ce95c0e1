#pragma once
// Text on the clipboard. Text goes on as Unicode (CF_UNICODETEXT), so that any script comes
// back whole; the clipboard offers it as narrow text (CF_TEXT, UTF-8) as well. Reading
// prefers the Unicode text.

#include <platform/Messages.h>
#include <platform/Strings.h>

// Replaces what the clipboard holds with the text (narrow text is UTF-8); nothing happens
// when the clipboard cannot be opened for the owner window.
void CopyTextToClipboard(const CString& text, HWND owner);
void CopyTextToClipboardW(const CStringW& text, HWND owner);

// The clipboard's text: the Unicode text when there is one and it can be read, else the
// narrow text, else the OEM text (both read as UTF-8). The output is emptied first; false
// when neither Unicode nor narrow text is on the clipboard or it cannot be opened.
bool GetClipboardText(CStringW& text);
