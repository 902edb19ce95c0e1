/*
 * Turns one macro list of drawing and printing calls into a table of function pointers that
 * crosses a shared-library boundary. Expanded here, the list gives the members of the table;
 * expanded in GdiCalls.cpp, it gives one global function per entry that jumps through the member
 * of the same name. On the first such call the loader opens the module, looks up the entry point
 * by name, calls it and compares the table's size with its own. If any of these steps fails there
 * is no table, and each forwarded call returns the failure value from its own entry.
 */
#pragma once
// The device-context calls of platform/Gdi.h as the device-context module (libqsgdi.so,
// which links cairo) hands them to libqsplatform: one list, from which the module fills its
// table and libqsplatform writes the calls that forward to it. Each entry: the result type,
// the name, the parameters, the arguments and the result when the module cannot be loaded.

#include <cstdint>

#include <platform/Gdi.h>
#include <platform/GdiPrint.h>

// Parameters and arguments are each wrapped in parentheses so that their commas stay inside one
// macro argument. The failure value follows the result type, so a caller sees an ordinary failed
// call: CLR_INVALID for colours, ERROR for clip calls, SP_ERROR for print jobs. It is evaluated
// inside the forwarding function and may use the parameters: CreateDIBSection's clears *bits when
// bits is not null, then yields nullptr through the comma operator. The order of entries is the
// order of the table's members, so module and library must be built from the same list; swapping
// two entries changes the layout but not the size.
#define QS_GDI_CALLS(X)                                                                           \
  X(HDC, GetDC, (HWND window), (window), nullptr)                                                 \
  X(int, ReleaseDC, (HWND window, HDC dc), (window, dc), 0)                                       \
  X(HDC, CreateCompatibleDC, (HDC dc), (dc), nullptr)                                             \
  X(BOOL, DeleteDC, (HDC dc), (dc), 0)                                                            \
  X(HBITMAP, CreateCompatibleBitmap, (HDC dc, int width, int height), (dc, width, height),        \
    nullptr)                                                                                      \
  X(HBITMAP, CreateBitmap,                                                                        \
    (int width, int height, UINT planes, UINT bitsPerPixel, const void* bits),                    \
    (width, height, planes, bitsPerPixel, bits), nullptr)                                         \
  X(HBITMAP, CreateDIBSection,                                                                    \
    (HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD offset),       \
    (dc, info, usage, bits, section, offset),                                                     \
    ((bits != nullptr ? (void)(*bits = nullptr) : (void)0), nullptr))                             \
  X(HBRUSH, CreateSolidBrush, (COLORREF color), (color), nullptr)                                 \
  X(HGDIOBJ, GetStockObject, (int which), (which), nullptr)                                       \
  X(HGDIOBJ, SelectObject, (HDC dc, HGDIOBJ object), (dc, object), nullptr)                       \
  X(BOOL, DeleteObject, (HGDIOBJ object), (object), 0)                                            \
  X(int, GetObject, (HGDIOBJ object, int size, void* out), (object, size, out), 0)                \
  X(LONG, GetBitmapBits, (HBITMAP bitmap, LONG count, void* bits), (bitmap, count, bits), 0)      \
  X(int, FillRect, (HDC dc, const RECT* rect, HBRUSH brush), (dc, rect, brush), 0)                \
  X(COLORREF, GetPixel, (HDC dc, int x, int y), (dc, x, y), CLR_INVALID)                          \
  X(COLORREF, SetPixel, (HDC dc, int x, int y, COLORREF color), (dc, x, y, color), CLR_INVALID)   \
  X(int, IntersectClipRect, (HDC dc, int left, int top, int right, int bottom),                   \
    (dc, left, top, right, bottom), ERROR)                                                        \
  X(int, SelectClipRgn, (HDC dc, HRGN region), (dc, region), ERROR)                               \
  X(int, GetClipBox, (HDC dc, RECT * rect), (dc, rect), ERROR)                                    \
  X(HFONT, CreateFontA,                                                                           \
    (int height, int width, int escapement, int orientation, int weight, DWORD italic,            \
     DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,    \
     DWORD quality, DWORD pitchAndFamily, LPCSTR faceName),                                       \
    (height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,       \
     outPrecision, clipPrecision, quality, pitchAndFamily, faceName),                             \
    nullptr)                                                                                      \
  X(COLORREF, SetTextColor, (HDC dc, COLORREF color), (dc, color), CLR_INVALID)                   \
  X(COLORREF, SetBkColor, (HDC dc, COLORREF color), (dc, color), CLR_INVALID)                     \
  X(int, SetBkMode, (HDC dc, int mode), (dc, mode), 0)                                            \
  X(UINT, SetTextAlign, (HDC dc, UINT align), (dc, align), 0xFFFFFFFF)                            \
  X(BOOL, TextOutA, (HDC dc, int x, int y, LPCSTR text, int length), (dc, x, y, text, length), 0) \
  X(int, DrawTextA, (HDC dc, LPCSTR text, int length, RECT* rect, UINT format),                   \
    (dc, text, length, rect, format), 0)                                                          \
  X(BOOL, GetTextExtentPoint32A, (HDC dc, LPCSTR text, int length, SIZE* size),                   \
    (dc, text, length, size), 0)                                                                  \
  X(int, GetDIBits,                                                                               \
    (HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage),   \
    (dc, bitmap, start, lines, bits, info, usage), 0)                                             \
  X(int, GetDeviceCaps, (HDC dc, int index), (dc, index), 0)                                      \
  X(int, SetMapMode, (HDC dc, int mode), (dc, mode), 0)                                           \
  X(int, GetMapMode, (HDC dc), (dc), 0)                                                           \
  X(BOOL, SetWindowExtEx, (HDC dc, int x, int y, SIZE* old), (dc, x, y, old), 0)                  \
  X(BOOL, SetViewportExtEx, (HDC dc, int x, int y, SIZE* old), (dc, x, y, old), 0)                \
  X(BOOL, GetWindowExtEx, (HDC dc, SIZE * size), (dc, size), 0)                                   \
  X(BOOL, GetViewportExtEx, (HDC dc, SIZE * size), (dc, size), 0)                                 \
  X(BOOL, SetWindowOrgEx, (HDC dc, int x, int y, POINT* old), (dc, x, y, old), 0)                 \
  X(BOOL, SetViewportOrgEx, (HDC dc, int x, int y, POINT* old), (dc, x, y, old), 0)               \
  X(BOOL, GetWindowOrgEx, (HDC dc, POINT * point), (dc, point), 0)                                \
  X(BOOL, GetViewportOrgEx, (HDC dc, POINT * point), (dc, point), 0)                              \
  X(BOOL, LPtoDP, (HDC dc, POINT * points, int count), (dc, points, count), 0)                    \
  X(BOOL, DPtoLP, (HDC dc, POINT * points, int count), (dc, points, count), 0)                    \
  X(HDC, CreateDCA, (LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODEA* mode),          \
    (driver, device, output, mode), nullptr)                                                      \
  X(int, StartDocA, (HDC dc, const DOCINFOA* info), (dc, info), SP_ERROR)                         \
  X(int, StartPage, (HDC dc), (dc), SP_ERROR)                                                     \
  X(int, EndPage, (HDC dc), (dc), SP_ERROR)                                                       \
  X(int, EndDoc, (HDC dc), (dc), SP_ERROR)                                                        \
  X(int, AbortDoc, (HDC dc), (dc), SP_ERROR)

namespace qs::platform {

// Both sides compile this layout for themselves, and the loader refuses a table whose size differs
// from its own. With 8-byte pointers, adding one call to the list makes the struct 8 bytes larger,
// so a module built before the addition is turned down as a whole. The loader keeps the pointer it
// gets and makes no copy, so the table has to stay valid and in place for as long as the process
// can make these calls.
struct GdiTable {
  // Stays the first member, so that it sits at offset 0 and can be read even from a table whose
  // later members differ.
  std::uint32_t size;  // sizeof(GdiTable) of the module's build
// Uses only the first three parts of an entry: X(int, EndPage, (HDC dc), (dc), SP_ERROR) becomes
// the member int(*EndPage)(HDC dc). The arguments and the failure value matter only to the
// forwarding functions.
#define QS_GDI_TABLE_ENTRY(result, name, params, args, failure) result(*name) params;
  QS_GDI_CALLS(QS_GDI_TABLE_ENTRY)
#undef QS_GDI_TABLE_ENTRY
};

}  // namespace qs::platform

// The module's one entry point besides platform/GdiCairo.h.
#define QS_GDI_MODULE_FILE "libqsgdi.so"
// Looked up with dlsym as plain text, so it must match the exported symbol letter for letter. A
// mismatch shows up only at run time, as a null entry point and failing calls.
#define QS_GDI_MODULE_ENTRY "QsGdiModuleTable"
// The loader casts the address from dlsym to this type, which no compiler can check against the
// module's definition. Change the signature on both sides together, since the size comparison
// comes only after the call has been made.
extern "C" using QsGdiModuleTableProc = const qs::platform::GdiTable * (*)();
