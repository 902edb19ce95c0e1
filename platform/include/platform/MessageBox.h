#pragma once
// Message boxes, headless: each box shown is recorded (caption, text, buttons and the answer
// given) so that tests and qshost can print it, and is answered from a script of answers
// (first in, first out) or, when none is left, with its default button (or, on a screen
// with a person at it, by the person: SetMessageBoxesOnScreen).

#include <string>
#include <vector>

#include <platform/Window.h>

inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
inline constexpr UINT MB_YESNOCANCEL = 0x00000003;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_RETRYCANCEL = 0x00000005;
inline constexpr UINT MB_TYPEMASK = 0x0000000F;
inline constexpr UINT MB_ICONHAND = 0x00000010;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONASTERISK = 0x00000040;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr UINT MB_ICONMASK = 0x000000F0;
inline constexpr UINT MB_DEFBUTTON1 = 0x00000000;
inline constexpr UINT MB_DEFBUTTON2 = 0x00000100;
inline constexpr UINT MB_DEFBUTTON3 = 0x00000200;
inline constexpr UINT MB_DEFMASK = 0x00000F00;
inline constexpr UINT MB_APPLMODAL = 0x00000000;
inline constexpr UINT MB_TASKMODAL = 0x00002000;

// Shows the box (records it) and answers IDOK, IDCANCEL, IDYES, ... A scripted answer that
// is not one of the box's buttons is dropped and the default button answers. A null caption
// is "Error".
QS_PLATFORM_API int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
QS_PLATFORM_API int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

namespace qs::platform {

struct MessageBoxRecord {
  std::string caption;  // UTF-8
  std::string text;     // UTF-8
  UINT type = 0;
  int answer = 0;
};

// Queues an answer for the next box shown.
QS_PLATFORM_API void ScriptMessageBoxAnswer(int answer);
// Every box shown since the last call, in order; empties the record.
QS_PLATFORM_API std::vector<MessageBoxRecord> TakeMessageBoxes();
// Forgets the record and the script.
QS_PLATFORM_API void ResetMessageBoxes();
// While on (off at start), a box with no scripted answer left is shown by the window view,
// when there is one, and the user's answer is given: a window host with a person at the
// screen turns it on. Boxes are recorded all the same.
QS_PLATFORM_API void SetMessageBoxesOnScreen(bool onScreen);

}  // namespace qs::platform
