#pragma once
// The dialog manager of the window layer: dialogs made from templates held as data
// (platform/DialogTemplate.h), modal with a nested message loop or modeless, the keyboard
// routing of IsDialogMessageW, and the default dialog procedure.
//
// A dialog is a window of the class "#32770" whose procedure is DefDlgProcW: it passes each
// message to the dialog procedure first (a non-zero answer: handled, the message's result is
// then the DWLP_MSGRESULT value), and does the default handling otherwise.
//
// Headless rules (nobody sits at the screen):
// - A modal dialog calls the dialog driver (SetDialogDriver) once it is shown; the driver
//   stands in for the user (sets controls, presses buttons).
// - When the modal loop has nothing left to do and the dialog is still open, it ends with
//   IDCANCEL, as if the user had closed it; DialogEndedUnanswered tells so.

#include <functional>

#include <platform/DialogTemplate.h>
#include <platform/Window.h>

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

using DLGPROC = INT_PTR (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Command ids of the standard buttons (and MessageBoxW's answers).
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDCLOSE = 8;
inline constexpr int IDHELP = 9;

// Byte offsets of a dialog's extra bytes (Get/SetWindowLongPtrW).
inline constexpr int DWLP_MSGRESULT = 0;
inline constexpr int DWLP_DLGPROC = 8;
inline constexpr int DWLP_USER = 16;

// Dialog styles.
inline constexpr DWORD DS_SETFONT = 0x0040;
inline constexpr DWORD DS_MODALFRAME = 0x0080;
inline constexpr DWORD DS_CONTROL = 0x0400;
inline constexpr DWORD DS_CENTER = 0x0800;

// Dialog messages.
inline constexpr UINT DM_GETDEFID = WM_USER + 0;
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
inline constexpr WORD DC_HASDEFID = 0x534B;

inline constexpr LPCWSTR WC_DIALOG = u"#32770";

// Makes a modeless dialog (or, with DS_CONTROL or WS_CHILD in the template, a child dialog
// such as a property page, inside `owner`): the window, then each control in template
// order (class and id as the template says, dialog units mapped to pixels), then
// WM_INITDIALOG (wParam: the first control with WS_TABSTOP, lParam: `param`); a non-zero
// answer puts the focus on that control. Shown when the template has WS_VISIBLE. Null when a
// control's class is unknown.
QS_PLATFORM_API HWND CreateDialogIndirectParamW(HINSTANCE instance, const DialogTemplate* dialog,
                                                HWND owner, DLGPROC proc, LPARAM param);
// Makes the dialog, disables the owner, shows the dialog and runs a nested message loop
// (each message through IsDialogMessageW) until EndDialog; then enables the owner again,
// destroys the dialog and answers EndDialog's result (-1 when it could not be made).
QS_PLATFORM_API INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const DialogTemplate* dialog,
                                                HWND owner, DLGPROC proc, LPARAM param);
// Ends a modal dialog's loop with the result (the dialog is hidden at once); marks a
// modeless one ended (DialogHasEnded) and hides it.
QS_PLATFORM_API BOOL EndDialog(HWND dialog, INT_PTR result);
// The keyboard of a dialog: for a message to the dialog or one of its controls, Tab and
// Shift+Tab move the focus along the WS_TABSTOP controls, the arrow keys within a group
// (a radio button is clicked as it gets the focus), Enter sends WM_COMMAND with the
// default button's id (DM_GETDEFID; IDOK when there is none; a focused push button is the
// default), Escape sends IDCANCEL; a control that wants the key (WM_GETDLGCODE) gets it.
// Every other message of the dialog is translated and dispatched. False (nothing done) for
// a message to another window.
QS_PLATFORM_API BOOL IsDialogMessageW(HWND dialog, MSG* msg);
QS_PLATFORM_API LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Dialog units to pixels with the fixed base units of platform/DialogTemplate.h.
QS_PLATFORM_API BOOL MapDialogRect(HWND dialog, RECT* rect);

namespace qs::platform {
// The scale of the dialog font (and with it of the dialog units) against the font the
// templates name: 1 headless, so that a template lays out as its fixed base units say. A
// view on a desktop sets the desktop's font's (its average letter width and line height over
// those of the templates' font) and the room a window has on the screen (0: no limit): a
// dialog made later takes the desktop's font size and its controls grow with it, except that
// a window that would not fit the room takes a smaller scale (not below 1); a child dialog
// (a property page) takes its parent's. Values below 1 count as 1.
QS_PLATFORM_API void SetDialogFontScale(double horizontal, double vertical, int roomWidth = 0,
                                        int roomHeight = 0);
QS_PLATFORM_API double DialogFontScaleX();
QS_PLATFORM_API double DialogFontScaleY();
// The scale the dialog was made at; false when it is no dialog.
QS_PLATFORM_API bool DialogFontScaleOf(HWND dialog, double& x, double& y);
// Dialog units to pixels at the dialog's scale (the one set, for no dialog): each edge
// mapped on its own, as MapDialogRect does.
QS_PLATFORM_API DialogPixelRect ScaledDialogUnitsToPixels(HWND dialog, int x, int y, int cx,
                                                          int cy);
}  // namespace qs::platform

namespace qs::platform {

// Runs the modal loop of a dialog made already (shown and owner disabled by the caller):
// `hook` sees each message first (true: handled), then IsDialogMessageW. Gives the result.
QS_PLATFORM_API INT_PTR RunModalDialogLoop(HWND dialog, const PreTranslateHook& hook = {});
// True once EndDialog was called for the dialog.
QS_PLATFORM_API bool DialogHasEnded(HWND dialog);
// True for a dialog shown by a modal loop (RunModalDialogLoop: DoModal, DialogBox...), from
// just before it is shown; false for a modeless one (a palette, a wizard), whatever its
// template's styles say, and for a window that is no dialog.
QS_PLATFORM_API bool DialogIsModal(HWND dialog);
// True when the last modal dialog that ended was closed for want of an answer (headless).
QS_PLATFORM_API bool DialogEndedUnanswered();

// Called with each modal dialog once it is shown, before its loop runs (empty: none).
using DialogDriver = std::function<void(HWND dialog)>;
QS_PLATFORM_API void SetDialogDriver(DialogDriver driver);

}  // namespace qs::platform
