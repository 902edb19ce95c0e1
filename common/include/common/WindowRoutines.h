#pragma once
// Small routines of the dialogs and the shell: numbers in window texts, tooltips on dialog
// controls, the toolbar's icon size, dialog fonts made from a window's font, and giving a
// control a sunken edge by making it anew.

#include <platform/Controls.h>
#include <platform/Strings.h>

// Sets the window text to the number in decimal.
void SetWindowTextInt(HWND window, int value);
// The leading decimal number of the window's text (after blanks, with an optional sign; 0
// when there is none), or `defaultValue` when it lies outside low..high.
int GetControlIntInRange(HWND window, int low, int high, int defaultValue);

// A balloon tooltip window owned by the dialog that shows the text (UTF-8) over the dialog's
// control `controlId`. Null when the id, the dialog or the text is missing, when the dialog
// has no such control, or when the tooltip cannot be made or refuses the tool.
HWND AddToolTip(int controlId, HWND dialog, const char* text);

// 16 on a screen narrower than 1900 pixels, else 32.
int GetToolbarIconSize();

// The logical height (lfHeight) of the font the window uses (WM_GETFONT); 0 without a window
// or a font.
int GetWindowFontHeight(HWND window);
// A bold (normal) font of the face, `height` logical units taller than the window's font
// (both heights as fonts give them: negative for character heights). False, and no font,
// when the sum is 0, when `font` already holds a font, or when the font cannot be made. The
// caller owns the font (DeleteObject).
bool CreateBoldFont(HWND window, HFONT& font, int height, const CString& faceName);
bool CreateNormalFont(HWND window, HFONT& font, int height, const CString& faceName);

// Makes the control anew with WS_EX_CLIENTEDGE added to its extended style: a window of its
// class, style (plus WS_CHILD and WS_VISIBLE) and place in the parent, an empty text and the
// identifier `newId`; shows it, destroys the old control and sets `control` to the new one.
// False, with the old control left as it was, when the new window cannot be made.
bool RecreateControlWithEdge(HWND& control, HWND parent, int newId);
