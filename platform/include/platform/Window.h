#pragma once
// The window layer, headless: window classes and procedures, windows with their hierarchy,
// styles, text, identifiers, rectangles, visibility, enabled state, focus and capture;
// messages sent (at once, nested) and posted (queued, see platform/Messages.h); painting
// through invalid areas; timers and the tick count on one clock (a virtual one in tests);
// keyboard state, cursor position and cursors that a test sets. The names and the rules are
// those of the original system's window manager; the declarations are our own.
//
// Windows have no frame: the client area is the whole window. A child's rectangle is kept
// in its parent's client coordinates, a top-level window's in screen coordinates. Every
// window has a drawing surface (a 32-bit bitmap of its size in a memory device context of
// platform/Gdi.h) that BeginPaint hands out, so what a window paints can be read back.
//
// The layer has the single-threaded semantics of a user-interface thread: a window is used
// from the thread that created it. Only posting (PostMessage, PostThreadMessage) may come
// from any thread.

#include <cstdint>
#include <functional>

#include <platform/Export.h>
#include <platform/Gdi.h>
#include <platform/Messages.h>

using WCHAR = char16_t;
using LPWSTR = char16_t*;
using LPCWSTR = const char16_t*;
using SHORT = std::int16_t;
using ATOM = std::uint16_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LPVOID = void*;
using HINSTANCE = struct HINSTANCE__*;
using HMENU = struct HMENU__*;
using HICON = struct HICON__*;
using HCURSOR = HICON;

using TIMERPROC = void (*)(HWND window, UINT message, UINT_PTR id, DWORD tickCount);
using WNDENUMPROC = BOOL (*)(HWND window, LPARAM lParam);

struct WNDCLASSEXW {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;  // bytes kept with each window, read with Get/SetWindowLongPtrW(offset)
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
};
struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};

// lParam of WM_NCCREATE and WM_CREATE.
struct CREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};

// The header of every WM_NOTIFY record.
struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};

// lParam of WM_STYLECHANGING and WM_STYLECHANGED (wParam: GWL_STYLE or GWL_EXSTYLE).
struct STYLESTRUCT {
  DWORD styleOld;
  DWORD styleNew;
};

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
};

// Messages (those not in platform/Messages.h).
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETREDRAW = 0x000B;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_CANCELMODE = 0x001F;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_NEXTDLGCTL = 0x0028;
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT WM_MEASUREITEM = 0x002C;
inline constexpr UINT WM_DELETEITEM = 0x002D;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_COMPAREITEM = 0x0039;
inline constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_HELP = 0x0053;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_STYLECHANGING = 0x007C;
inline constexpr UINT WM_STYLECHANGED = 0x007D;
inline constexpr UINT WM_NCCREATE = 0x0081;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_GETDLGCODE = 0x0087;
inline constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
inline constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_PARENTNOTIFY = 0x0210;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;
inline constexpr UINT WM_IME_CHAR = 0x0286;
inline constexpr UINT WM_CUT = 0x0300;
inline constexpr UINT WM_COPY = 0x0301;
inline constexpr UINT WM_PASTE = 0x0302;
inline constexpr UINT WM_CLEAR = 0x0303;
inline constexpr UINT WM_UNDO = 0x0304;
inline constexpr UINT WM_APP = 0x8000;

// Window styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
inline constexpr DWORD WS_EX_STATICEDGE = 0x00020000;

// Class styles.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_SAVEBITS = 0x0800;
inline constexpr UINT CS_GLOBALCLASS = 0x4000;

inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);

// Get/SetWindowLong(Ptr) indexes; a non-negative index is a byte offset into the window's
// extra bytes (the class's cbWndExtra).
inline constexpr int GWL_WNDPROC = -4;
inline constexpr int GWL_HINSTANCE = -6;
inline constexpr int GWL_HWNDPARENT = -8;
inline constexpr int GWL_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_USERDATA = -21;
inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GWLP_HINSTANCE = -6;
inline constexpr int GWLP_HWNDPARENT = -8;
inline constexpr int GWLP_ID = -12;
inline constexpr int GWLP_USERDATA = -21;

// GetWindow and GetAncestor.
inline constexpr UINT GW_HWNDFIRST = 0;
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;
inline constexpr UINT GA_PARENT = 1;
inline constexpr UINT GA_ROOT = 2;
inline constexpr UINT GA_ROOTOWNER = 3;

// ShowWindow.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;
inline constexpr int SW_SHOWDEFAULT = 10;

// SetWindowPos.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr UINT SWP_NOCOPYBITS = 0x0100;
inline constexpr UINT SWP_NOOWNERZORDER = 0x0200;

// Scroll codes (low word of wParam of WM_HSCROLL and WM_VSCROLL).
inline constexpr WORD SB_LINEUP = 0;
inline constexpr WORD SB_LINELEFT = 0;
inline constexpr WORD SB_LINEDOWN = 1;
inline constexpr WORD SB_LINERIGHT = 1;
inline constexpr WORD SB_PAGEUP = 2;
inline constexpr WORD SB_PAGELEFT = 2;
inline constexpr WORD SB_PAGEDOWN = 3;
inline constexpr WORD SB_PAGERIGHT = 3;
inline constexpr WORD SB_THUMBPOSITION = 4;
inline constexpr WORD SB_THUMBTRACK = 5;
inline constexpr WORD SB_TOP = 6;
inline constexpr WORD SB_LEFT = 6;
inline constexpr WORD SB_BOTTOM = 7;
inline constexpr WORD SB_RIGHT = 7;
inline constexpr WORD SB_ENDSCROLL = 8;

// The standard scroll bars of a window (WS_HSCROLL, WS_VSCROLL).
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
inline constexpr int SB_CTL = 2;
inline constexpr int SB_BOTH = 3;
inline constexpr UINT SIF_RANGE = 0x0001;
inline constexpr UINT SIF_PAGE = 0x0002;
inline constexpr UINT SIF_POS = 0x0004;
inline constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
inline constexpr UINT SIF_TRACKPOS = 0x0010;
inline constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
inline constexpr UINT ESB_ENABLE_BOTH = 0x0000;
inline constexpr UINT ESB_DISABLE_LTUP = 0x0001;
inline constexpr UINT ESB_DISABLE_RTDN = 0x0002;
inline constexpr UINT ESB_DISABLE_BOTH = 0x0003;
// The message the window layer's view hears (WindowView::Changed, wParam: the bar) after a
// window's scroll bar changed its range, page, position, visibility or enabled state.
inline constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
struct SCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  int nTrackPos;
};

// wParam of WM_SIZE.
inline constexpr WPARAM SIZE_RESTORED = 0;

// RedrawWindow.
inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_INTERNALPAINT = 0x0002;
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_VALIDATE = 0x0008;
inline constexpr UINT RDW_NOERASE = 0x0020;
inline constexpr UINT RDW_NOCHILDREN = 0x0040;
inline constexpr UINT RDW_ALLCHILDREN = 0x0080;
inline constexpr UINT RDW_UPDATENOW = 0x0100;
inline constexpr UINT RDW_ERASENOW = 0x0200;

// Mouse-message key flags (wParam).
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;

// Virtual keys.
inline constexpr int VK_LBUTTON = 0x01;
inline constexpr int VK_RBUTTON = 0x02;
inline constexpr int VK_CANCEL = 0x03;
inline constexpr int VK_MBUTTON = 0x04;
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_CAPITAL = 0x14;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_F1 = 0x70;
inline constexpr int VK_F2 = 0x71;

// Answers to WM_GETDLGCODE.
inline constexpr LRESULT DLGC_WANTARROWS = 0x0001;
inline constexpr LRESULT DLGC_WANTTAB = 0x0002;
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
inline constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
inline constexpr LRESULT DLGC_HASSETSEL = 0x0008;
inline constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
inline constexpr LRESULT DLGC_WANTCHARS = 0x0080;
inline constexpr LRESULT DLGC_STATIC = 0x0100;
inline constexpr LRESULT DLGC_BUTTON = 0x2000;

// Timers.
inline constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
inline constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

// Resource names given as numbers, and the standard cursors.
inline LPCWSTR MAKEINTRESOURCEW(unsigned number) {
  return reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(number)));
}
inline bool IS_INTRESOURCE(LPCWSTR name) { return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0; }
inline LPCWSTR const IDC_ARROW = MAKEINTRESOURCEW(32512);
inline LPCWSTR const IDC_IBEAM = MAKEINTRESOURCEW(32513);
inline LPCWSTR const IDC_WAIT = MAKEINTRESOURCEW(32514);
inline LPCWSTR const IDC_CROSS = MAKEINTRESOURCEW(32515);
inline LPCWSTR const IDC_UPARROW = MAKEINTRESOURCEW(32516);
inline LPCWSTR const IDC_SIZENWSE = MAKEINTRESOURCEW(32642);
inline LPCWSTR const IDC_SIZENESW = MAKEINTRESOURCEW(32643);
inline LPCWSTR const IDC_SIZEWE = MAKEINTRESOURCEW(32644);
inline LPCWSTR const IDC_SIZENS = MAKEINTRESOURCEW(32645);
inline LPCWSTR const IDC_SIZEALL = MAKEINTRESOURCEW(32646);
inline LPCWSTR const IDC_NO = MAKEINTRESOURCEW(32648);
inline LPCWSTR const IDC_HAND = MAKEINTRESOURCEW(32649);
inline LPCWSTR const IDC_APPSTARTING = MAKEINTRESOURCEW(32650);
inline LPCWSTR const IDC_HELP = MAKEINTRESOURCEW(32651);

// Packing of message parameters.
inline constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
inline constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
inline constexpr DWORD MAKELONG(WORD low, WORD high) {
  return static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16);
}
inline constexpr WPARAM MAKEWPARAM(WORD low, WORD high) { return MAKELONG(low, high); }
inline constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
  return static_cast<LPARAM>(static_cast<std::int32_t>(MAKELONG(low, high)));
}
inline constexpr LRESULT MAKELRESULT(WORD low, WORD high) { return MAKELPARAM(low, high); }
inline constexpr int GET_X_LPARAM(LPARAM l) { return static_cast<SHORT>(LOWORD(l)); }
inline constexpr int GET_Y_LPARAM(LPARAM l) { return static_cast<SHORT>(HIWORD(l)); }

// Window classes. Class names compare without regard to case; a class registered twice
// fails (0). The control classes of platform/Controls.h are registered by
// InitCommonControlsEx.
QS_PLATFORM_API ATOM RegisterClassExW(const WNDCLASSEXW* windowClass);
QS_PLATFORM_API ATOM RegisterClassW(const WNDCLASSW* windowClass);
QS_PLATFORM_API BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
QS_PLATFORM_API BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* out);
// Copies the window's class name (at most size - 1 units and a zero); its length.
QS_PLATFORM_API int GetClassNameW(HWND window, LPWSTR name, int size);

// Creates a window of a registered class (by name or, as MAKEINTRESOURCEW, by atom). The
// procedure gets WM_NCCREATE (false: creation fails), WM_CREATE (-1: fails; the window is
// destroyed), then WM_SIZE and WM_MOVE; with WS_VISIBLE the window is shown after that
// (WM_SHOWWINDOW), so WS_VISIBLE is off while WM_CREATE runs. With WS_CHILD `parent` is the
// parent and `menu` the control identifier; otherwise `parent` becomes the owner. A child
// goes last among its siblings (creation order is tab order). CW_USEDEFAULT places or sizes
// a top-level window at 0. Null when the class is unknown, a child has no parent, or a
// procedure refused.
QS_PLATFORM_API HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName,
                                     DWORD style, int x, int y, int width, int height, HWND parent,
                                     HMENU menu, HINSTANCE instance, LPVOID param);
// DestroyWindow (platform/Messages.h) first destroys the windows the window owns, then tells
// the window WM_DESTROY and then its children (each destroyed the same way), then
// WM_NCDESTROY to the children before the window. Focus inside the window moves to the
// parent of a child window (to nothing for a top-level one); capture inside it is released;
// its timers are killed. Handles are never reused.

QS_PLATFORM_API LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
QS_PLATFORM_API LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam,
                                        LPARAM lParam);
// Calls the window's procedure at once and gives its answer (0 when the window is gone).
QS_PLATFORM_API LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Makes the queue give WM_QUIT (wParam: the code) once no posted message is left.
QS_PLATFORM_API void PostQuitMessage(int exitCode);
// Waits for a message that passes the filters (see PeekMessage) and removes it: 0 for
// WM_QUIT, else 1. With nothing queued it waits for a post from another thread or the next
// due timer; on a virtual clock it moves the clock to that timer instead of waiting.
QS_PLATFORM_API BOOL GetMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
// For WM_KEYDOWN (WM_SYSKEYDOWN) of a key that types a character, posts WM_CHAR (WM_SYSCHAR)
// with it (letters by the shift and caps-lock state of GetKeyState); true when it did.
QS_PLATFORM_API BOOL TranslateMessage(const MSG* msg);

// Hierarchy. GetParent gives a child's parent and a top-level window's owner.
QS_PLATFORM_API HWND GetParent(HWND window);
QS_PLATFORM_API HWND SetParent(HWND window, HWND newParent);
QS_PLATFORM_API HWND GetWindow(HWND window, UINT relation);
QS_PLATFORM_API HWND GetAncestor(HWND window, UINT flags);
QS_PLATFORM_API BOOL IsChild(HWND parent, HWND window);
QS_PLATFORM_API BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
// The first child (any depth below the direct children is not searched) with the id.
QS_PLATFORM_API HWND GetDlgItem(HWND dialog, int id);
QS_PLATFORM_API int GetDlgCtrlID(HWND window);
QS_PLATFORM_API LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam,
                                            LPARAM lParam);
QS_PLATFORM_API BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
QS_PLATFORM_API UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int size);
QS_PLATFORM_API BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// The text as a decimal number (blanks around it allowed); *translated false and 0 when it is
// no number or out of range.
QS_PLATFORM_API UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
QS_PLATFORM_API BOOL CheckDlgButton(HWND dialog, int id, UINT check);
QS_PLATFORM_API UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `check` and unchecks the other buttons whose ids lie in first..last.
QS_PLATFORM_API BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
// The next (or previous) control of the control's group, wrapping: a group runs from a
// child with WS_GROUP to the child before the next one with WS_GROUP; hidden and disabled
// controls are skipped. The control itself when it is alone.
QS_PLATFORM_API HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// The next (or previous) visible, enabled child with WS_TABSTOP, wrapping; with a null
// control the first (last).
QS_PLATFORM_API HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);

// Styles, identifiers, user data, the procedure (subclassing) and extra bytes. Setting
// GWL_STYLE or GWL_EXSTYLE sends WM_STYLECHANGING and WM_STYLECHANGED.
QS_PLATFORM_API LONG GetWindowLongW(HWND window, int index);
QS_PLATFORM_API LONG SetWindowLongW(HWND window, int index, LONG value);
QS_PLATFORM_API LONG_PTR GetWindowLongPtrW(HWND window, int index);
QS_PLATFORM_API LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);

// Text, through WM_SETTEXT and WM_GETTEXT (GetWindowTextW copies at most size - 1 units and a
// zero, and gives the units copied). The narrow forms are UTF-8.
QS_PLATFORM_API BOOL SetWindowTextW(HWND window, LPCWSTR text);
QS_PLATFORM_API int GetWindowTextW(HWND window, LPWSTR text, int size);
QS_PLATFORM_API int GetWindowTextLengthW(HWND window);
QS_PLATFORM_API BOOL SetWindowTextA(HWND window, LPCSTR text);
QS_PLATFORM_API int GetWindowTextA(HWND window, LPSTR text, int size);

// Rectangles. Moving sends WM_MOVE when the position changed and WM_SIZE when the size did.
// SetWindowPos also reorders siblings (HWND_TOP, HWND_BOTTOM or after a sibling) and shows or
// hides.
QS_PLATFORM_API BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
QS_PLATFORM_API BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width,
                                  int height, UINT flags);
QS_PLATFORM_API BOOL GetWindowRect(HWND window, RECT* rect);  // screen coordinates
QS_PLATFORM_API BOOL GetClientRect(HWND window, RECT* rect);  // 0, 0, width, height
QS_PLATFORM_API BOOL ScreenToClient(HWND window, POINT* point);
QS_PLATFORM_API BOOL ClientToScreen(HWND window, POINT* point);
// Maps points from one window's client coordinates to another's (null: the screen); gives
// the horizontal offset in its low word and the vertical one in its high word.
QS_PLATFORM_API int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
// Marks a top-level window's position as a default nobody chose (no place was remembered for
// it): a view on a desktop may put it where the desktop's conventions put such a window, and
// then clears the mark. Off for every window made.
QS_PLATFORM_API void SetWindowDefaultPlace(HWND window, bool isDefault);
QS_PLATFORM_API bool IsWindowDefaultPlace(HWND window);

// Visibility: ShowWindow gives the previous visibility and sends WM_SHOWWINDOW when it
// changes; hiding the window with the focus gives the focus to its parent. A window is
// visible (IsWindowVisible) when it and all its ancestors have WS_VISIBLE.
// SW_MINIMIZE, SW_SHOWMINIMIZED and SW_SHOWMINNOACTIVE minimise a top-level window
// (IsIconic), SW_RESTORE, SW_SHOWNORMAL and SW_MAXIMIZE give it its place again.
QS_PLATFORM_API BOOL ShowWindow(HWND window, int command);
QS_PLATFORM_API BOOL IsWindowVisible(HWND window);
QS_PLATFORM_API BOOL IsIconic(HWND window);
// The calling thread's first top-level window of the class (by name) and, when given, the
// text; null for none.
QS_PLATFORM_API HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
// Gives true when the window was disabled before; sends WM_ENABLE when the state changes.
// Disabling the window with the focus takes the focus away (to nothing); disabling the
// capture window releases the capture. A window is enabled when it has no WS_DISABLED.
QS_PLATFORM_API BOOL EnableWindow(HWND window, BOOL enable);
QS_PLATFORM_API BOOL IsWindowEnabled(HWND window);

// Focus, per thread: SetFocus sends WM_KILLFOCUS (wParam: the new focus) to the old focus,
// then WM_SETFOCUS (wParam: the old focus) to the new one, and gives the old focus. A
// disabled window or a window of another thread does not take it (null).
QS_PLATFORM_API HWND SetFocus(HWND window);
QS_PLATFORM_API HWND GetFocus();
// Capture: the window that gets the mouse messages. The window losing it gets
// WM_CAPTURECHANGED (lParam: the new capture window, or null).
QS_PLATFORM_API HWND SetCapture(HWND window);
QS_PLATFORM_API BOOL ReleaseCapture();
QS_PLATFORM_API HWND GetCapture();

// Painting. An invalid area makes the queue give WM_PAINT (after posted messages, before
// timers) until BeginPaint or ValidateRect empties it; DefWindowProcW's WM_PAINT paints
// nothing and validates. BeginPaint gives the window's drawing surface.
QS_PLATFORM_API BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
QS_PLATFORM_API BOOL ValidateRect(HWND window, const RECT* rect);
QS_PLATFORM_API BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
// Sends WM_PAINT at once when the window has an invalid area.
QS_PLATFORM_API BOOL UpdateWindow(HWND window);
QS_PLATFORM_API BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);
QS_PLATFORM_API HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
QS_PLATFORM_API BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// Scroll bars (SB_HORZ, SB_VERT; SB_BOTH where a call takes it). A window's bar is shown
// while its style has WS_HSCROLL (WS_VSCROLL); windows have no frame, so a shown bar takes
// nothing from the client area. SetScrollInfo keeps the page within the range and the
// position within min..max - page + 1, shows the bar when the range is larger than the
// page and hides it otherwise (with SIF_DISABLENOSCROLL it stays and is disabled), and gives
// the new position. GetScrollInfo's track position is the thumb's while the user drags it
// (qs::platform::UserTrackScrollBar), the position otherwise.
QS_PLATFORM_API int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw);
QS_PLATFORM_API BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info);
// Gives the previous position.
QS_PLATFORM_API int SetScrollPos(HWND window, int bar, int position, BOOL redraw);
QS_PLATFORM_API int GetScrollPos(HWND window, int bar);
QS_PLATFORM_API BOOL SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw);
QS_PLATFORM_API BOOL GetScrollRange(HWND window, int bar, int* minimum, int* maximum);
QS_PLATFORM_API BOOL ShowScrollBar(HWND window, int bar, BOOL show);
// ESB_...: which arrows are disabled; false when nothing changed.
QS_PLATFORM_API BOOL EnableScrollBar(HWND window, UINT bar, UINT arrows);

// Timers. A window timer is named by (window, id): setting it again replaces it; a thread
// timer (null window) gets a new id, which SetTimer gives. The period is clamped to
// USER_TIMER_MINIMUM..USER_TIMER_MAXIMUM. A due timer makes the queue give one WM_TIMER
// (wParam: id, lParam: the timer procedure) after posted messages and paint; ticks missed
// while it was not taken are not made up. Due timers come in the order of their due times.
QS_PLATFORM_API UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
QS_PLATFORM_API BOOL KillTimer(HWND window, UINT_PTR id);
// Milliseconds on the process's clock (qs::platform::SetClock).
QS_PLATFORM_API DWORD GetTickCount();
QS_PLATFORM_API std::uint64_t GetTickCount64();

// Keyboard state as a test or the view sets it (qs::platform::SetKeyState): the high bit
// (negative) while the key is down, bit 0 while a toggle key is on.
QS_PLATFORM_API SHORT GetKeyState(int virtualKey);
QS_PLATFORM_API SHORT GetAsyncKeyState(int virtualKey);
// The cursor's position in screen coordinates; SetCursorPos moves it (nothing else).
QS_PLATFORM_API BOOL GetCursorPos(POINT* point);
QS_PLATFORM_API BOOL SetCursorPos(int x, int y);
// The standard cursors (IDC_...) have fixed handles; a cursor of a module is null (there are
// no cursor resources). SetCursor gives the previous cursor.
QS_PLATFORM_API HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
QS_PLATFORM_API HCURSOR SetCursor(HCURSOR cursor);
QS_PLATFORM_API HCURSOR GetCursor();

// The screen: SM_CXSCREEN and SM_CYSCREEN give its size in pixels (1920 × 1080 until the view
// or a test sets it with qs::platform::SetScreenSize); other indexes give 0.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
QS_PLATFORM_API int GetSystemMetrics(int index);

namespace qs::platform {

// The screen's size as GetSystemMetrics answers it.
QS_PLATFORM_API void SetScreenSize(int width, int height);

// The one clock of the process: the tick count and the timers read it.
class QS_PLATFORM_API Clock {
 public:
  virtual ~Clock();
  virtual std::uint64_t Milliseconds() const = 0;
};

// Milliseconds since an arbitrary start, from the system's monotonic clock.
class QS_PLATFORM_API RealClock final : public Clock {
 public:
  std::uint64_t Milliseconds() const override;
};

// A clock that moves only when told to.
class QS_PLATFORM_API VirtualClock final : public Clock {
 public:
  explicit VirtualClock(std::uint64_t start = 1000) : now_(start) {}
  std::uint64_t Milliseconds() const override;
  void Advance(std::uint64_t milliseconds);
  void Set(std::uint64_t milliseconds);

 private:
  std::uint64_t now_;
};

// Makes `clock` the process's clock (null: the real clock again); the caller keeps it alive
// while it is in use.
QS_PLATFORM_API void SetClock(Clock* clock);
QS_PLATFORM_API Clock& CurrentClock();
QS_PLATFORM_API bool ClockIsVirtual();
// Moves a virtual clock on, and gives the window layer's view that the time passed: every
// timer that fell due is ready, to be taken from the queue in due order. Nothing on a real
// clock.
QS_PLATFORM_API void AdvanceClock(std::uint64_t milliseconds);

// The keyboard state GetKeyState and GetAsyncKeyState answer.
QS_PLATFORM_API void SetKeyState(int virtualKey, bool down, bool toggled = false);
QS_PLATFORM_API void ResetKeyState();

// A hook that sees each message before it is translated and dispatched; true: handled
// (neither translated nor dispatched), as a PreTranslateMessage does.
using PreTranslateHook = std::function<bool(MSG& msg)>;
// Takes every message that is ready now (posted, paint and due timers; WM_QUIT is left) and
// handles it: the hook first, then TranslateMessage and DispatchMessageW. Gives the count.
QS_PLATFORM_API std::size_t PumpWaitingMessages(const PreTranslateHook& hook = {});
// Runs GetMessageW, the hook, TranslateMessage and DispatchMessageW until WM_QUIT (its code)
// or until `keepRunning` answers false after a message (-1).
QS_PLATFORM_API int RunMessageLoop(const PreTranslateHook& hook = {},
                                   const std::function<bool()>& keepRunning = {});

// The user drags a scroll bar's thumb to `position` (kept within the range): GetScrollInfo
// gives it as the track position while WM_HSCROLL (WM_VSCROLL) with SB_THUMBTRACK (the low
// word of the position in wParam's high word) is sent to the window. UserEndScrollTrack
// ends the drag: SB_THUMBPOSITION at the last track position, then SB_ENDSCROLL.
QS_PLATFORM_API BOOL UserTrackScrollBar(HWND window, int bar, int position);
QS_PLATFORM_API BOOL UserEndScrollTrack(HWND window, int bar);
// Whether the bar is shown and enabled (the ESB_ arrows disabled), for a view.
QS_PLATFORM_API bool ScrollBarShown(HWND window, int bar);
QS_PLATFORM_API UINT ScrollBarDisabledArrows(HWND window, int bar);

// The window's drawing surface (the device context BeginPaint gives), to read pixels back.
QS_PLATFORM_API HDC WindowSurface(HWND window);
// Destroys every window of the calling thread, kills its timers and forgets its focus,
// capture and queue (a test's clean slate).
QS_PLATFORM_API void DestroyThreadWindows();

}  // namespace qs::platform
