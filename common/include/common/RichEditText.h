#pragma once
// Text in and out of rich edit controls as UTF-16 (EM_GETTEXTEX, EM_SETTEXTEX with code page
// 1200). Text set here replaces a selection as one step the user can undo. A rich edit ends
// each paragraph in "\r"; text given with "\r\n" or "\n" comes back with "\r".

#include <platform/Controls.h>
#include <platform/Strings.h>

// The whole text; the selection is kept.
void GetRichEditText(HWND edit, CStringW& text);
// Replaces the whole text, as one step the user can undo, and puts the selection back where
// it was (as far as the new text reaches).
void SetRichEditText(HWND edit, const CStringW& text);
// Replaces the selection with the text, as one step the user can undo.
void ReplaceRichEditSelection(HWND edit, const CStringW& text);
// Replaces the selection with the clipboard's text (Unicode preferred, see
// common/ClipboardText.h) without its leading and trailing white space. Nothing changes when
// the clipboard holds no text; false then.
bool PasteClipboardToRichEdit(HWND edit);
