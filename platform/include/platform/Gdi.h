#pragma once
// Device contexts and bitmaps, the graphics-device calls the plug-in draws with, over cairo
// image surfaces. A bitmap holds its pixels in the layout its kind has on the original
// system, so code reading the bits sees what it expects:
//   1 bit   rows top-down, each padded to 16 bits, bit 1 white (a monochrome bitmap);
//   24 bits rows top-down (a DIB section with a negative height), B G R bytes, each row
//           padded to 4 bytes; a DIB section with a positive height stores rows bottom-up;
//   32 bits rows top-down, B G R and an unused byte per pixel.
// Drawing happens on a 32-bit working surface of the bitmap; after each drawing call the
// bits of a 1- or 24-bit bitmap are brought up to date (a 1-bit pixel is white when its
// luminance is at least half), and before each call the working surface takes what the
// caller wrote into a DIB section's bits.
//
// A memory context starts with a 1 × 1 monochrome bitmap selected, so a bitmap compatible
// with it is monochrome; a bitmap compatible with the screen context (GetDC(nullptr)) has
// 32 bits. Clip rectangles, solid fills, pixel reads and text in fontconfig's faces are
// supported. Drawing calls take logical coordinates, which the context's mapping mode turns
// into device pixels (MM_TEXT, the default, maps one to one); a font's height is in logical
// units too. Printer contexts, which draw into PDF files, are in platform/GdiPrint.h.

#include <cstdint>

#include <platform/Export.h>
#include <platform/Messages.h>

using LONG = std::int32_t;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;
using COLORREF = std::uint32_t;
using LPCSTR = const char*;
using LPSTR = char*;

using HGDIOBJ = struct HGDIOBJ__*;
using HDC = struct HDC__*;
using HBITMAP = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HFONT = HGDIOBJ;
using HRGN = HGDIOBJ;

struct RECT {
  LONG left, top, right, bottom;
};
struct SIZE {
  LONG cx, cy;
};
// POINT comes with the messages (platform/Messages.h).

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  void* bmBits;  // a DIB section's bits; null for other bitmaps
};

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // negative: rows top-down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  DWORD bmiColors[1];
};

inline constexpr DWORD BI_RGB = 0;
inline constexpr UINT DIB_RGB_COLORS = 0;

inline constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
         (static_cast<COLORREF>(b) << 16);
}
inline constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
inline constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
inline constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Mapping modes: how logical coordinates become device pixels. The fixed modes count in
// hundredths or thousandths of an inch, tenths or hundredths of a millimetre, or twips
// (1/1440 inch), with the vertical axis upward.
inline constexpr int MM_TEXT = 1;
inline constexpr int MM_LOMETRIC = 2;
inline constexpr int MM_HIMETRIC = 3;
inline constexpr int MM_LOENGLISH = 4;
inline constexpr int MM_HIENGLISH = 5;
inline constexpr int MM_TWIPS = 6;
inline constexpr int MM_ISOTROPIC = 7;
inline constexpr int MM_ANISOTROPIC = 8;

// Device capabilities (GetDeviceCaps).
inline constexpr int TECHNOLOGY = 2;
inline constexpr int HORZSIZE = 4;  // millimetres
inline constexpr int VERTSIZE = 6;
inline constexpr int HORZRES = 8;  // pixels
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int LOGPIXELSX = 88;  // pixels per inch
inline constexpr int LOGPIXELSY = 90;
inline constexpr int PHYSICALWIDTH = 110;  // pixels
inline constexpr int PHYSICALHEIGHT = 111;
inline constexpr int PHYSICALOFFSETX = 112;
inline constexpr int PHYSICALOFFSETY = 113;
inline constexpr int DT_RASDISPLAY = 1;
inline constexpr int DT_RASPRINTER = 2;

// What GetObject tells of a font: the values it was made with.
inline constexpr int LF_FACESIZE = 32;
struct LOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];  // UTF-8, cut to 31 bytes
};

// Stock objects.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int BLACK_BRUSH = 4;

// Region results.
inline constexpr int ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;

// Text.
inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_TOP = 0;
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_CALCRECT = 0x0400;
inline constexpr int FW_DONTCARE = 0;
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;
inline constexpr DWORD ANSI_CHARSET = 0;
inline constexpr DWORD DEFAULT_CHARSET = 1;
inline constexpr DWORD OUT_TT_PRECIS = 4;
inline constexpr DWORD CLIP_DEFAULT_PRECIS = 0;
inline constexpr DWORD PROOF_QUALITY = 2;
inline constexpr DWORD DEFAULT_PITCH = 0;

// The calls below live in a module of their own (the one that links cairo), loaded the
// first time one of them is made; libqsplatform forwards them there. When the module cannot
// be loaded each call gives its failure result (a null handle, 0, CLR_INVALID). Inside the
// module its definitions stay its own.
#if defined(QS_GDI_MODULE)
#define QS_GDI_API __attribute__((visibility("hidden")))
#else
#define QS_GDI_API QS_PLATFORM_API
#endif

// The screen's context (the window is ignored: there are no windows to draw in); give it
// back with ReleaseDC.
QS_GDI_API HDC GetDC(HWND window);
QS_GDI_API int ReleaseDC(HWND window, HDC dc);
QS_GDI_API HDC CreateCompatibleDC(HDC dc);
QS_GDI_API BOOL DeleteDC(HDC dc);

// A bitmap of the depth of the bitmap selected into `dc` (the screen: 32 bits). Null when
// the size is not positive or too large.
QS_GDI_API HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A bitmap of 1, 24 or 32 bits (one plane), its bits copied from `bits` when given, else
// black.
QS_GDI_API HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel,
                                const void* bits);
// A 24- or 32-bit DIB section (BI_RGB); *bits points at its pixels for the bitmap's life.
QS_GDI_API HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                                    void* section, DWORD offset);
QS_GDI_API HBRUSH CreateSolidBrush(COLORREF color);
QS_GDI_API HGDIOBJ GetStockObject(int which);
// Selects a bitmap or font into a context; returns the object it replaces (null on failure).
// A bitmap is selected into one context at a time.
QS_GDI_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// False for an object still selected into a context, and for stock objects (kept).
QS_GDI_API BOOL DeleteObject(HGDIOBJ object);
// Describes a bitmap (BITMAP) or a font (LOGFONTA); gives the bytes written, 0 when `size`
// is too small for the record.
QS_GDI_API int GetObject(HGDIOBJ object, int size, void* out);
// Copies up to `count` bytes of a bitmap's bits in its own layout; returns the bytes copied.
QS_GDI_API LONG GetBitmapBits(HBITMAP bitmap, LONG count, void* bits);
// The bitmap's pixels in the layout `info` asks for: 24 or 32 bits (B G R, and a zero byte
// for 32), rows padded to 4 bytes, bottom row first for a positive biHeight, top row first
// for a negative one; `lines` rows from row `start` of that order. Gives the rows copied, 0
// on failure. With null `bits` it fills in the bitmap's own header (positive height, its
// depth, biSizeImage) and gives its height. The context is not used.
QS_GDI_API int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits,
                         BITMAPINFO* info, UINT usage);

// The device's capabilities: for a memory context, those of its bitmap at 96 pixels per inch;
// for a printer context, those of its paper (platform/GdiPrint.h).
QS_GDI_API int GetDeviceCaps(HDC dc, int index);

// The mapping mode. Setting one of the fixed modes sets the extents for the device's
// resolution; MM_ISOTROPIC starts from the extents of MM_LOMETRIC, MM_ANISOTROPIC keeps the
// current ones. Gives the previous mode, 0 on failure.
QS_GDI_API int SetMapMode(HDC dc, int mode);
QS_GDI_API int GetMapMode(HDC dc);
// Extents count only in MM_ISOTROPIC and MM_ANISOTROPIC (elsewhere the call succeeds and
// changes nothing); in MM_ISOTROPIC the viewport extent is then shrunk along one axis so a
// logical unit is as long across as down. A zero extent fails. The previous value goes to
// `old` when given.
QS_GDI_API BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* old);
QS_GDI_API BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* old);
QS_GDI_API BOOL GetWindowExtEx(HDC dc, SIZE* size);
QS_GDI_API BOOL GetViewportExtEx(HDC dc, SIZE* size);
// Origins: the logical point (window) that lands on the device point (viewport).
QS_GDI_API BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old);
QS_GDI_API BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
QS_GDI_API BOOL GetWindowOrgEx(HDC dc, POINT* point);
QS_GDI_API BOOL GetViewportOrgEx(HDC dc, POINT* point);
// Converts points between logical and device coordinates in place (rounded).
QS_GDI_API BOOL LPtoDP(HDC dc, POINT* points, int count);
QS_GDI_API BOOL DPtoLP(HDC dc, POINT* points, int count);

QS_GDI_API int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
QS_GDI_API COLORREF GetPixel(HDC dc, int x, int y);
QS_GDI_API COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);

// The clip: the selected bitmap (a printer's page), narrowed by IntersectClipRect (logical
// coordinates, kept as the device rectangle they cover); SelectClipRgn(dc, nullptr) widens
// it to the bitmap again. GetClipBox answers in logical coordinates.
QS_GDI_API int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
QS_GDI_API int SelectClipRgn(HDC dc, HRGN region);
QS_GDI_API int GetClipBox(HDC dc, RECT* rect);

// A font of a fontconfig face: `height` below 0 is the character height in logical units,
// above 0 the cell height (applied through the mapping mode of the context drawing with it); bold
// from the weight, italic when `italic` is non-zero.
QS_GDI_API HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                             DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                             DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                             DWORD pitchAndFamily, LPCSTR faceName);
QS_GDI_API COLORREF SetTextColor(HDC dc, COLORREF color);
QS_GDI_API COLORREF SetBkColor(HDC dc, COLORREF color);
QS_GDI_API int SetBkMode(HDC dc, int mode);
QS_GDI_API UINT SetTextAlign(HDC dc, UINT align);
// Draws UTF-8 text with its cell's top-left corner at (x, y) in the selected font, upright
// whatever the direction of the axes. Extents are in logical units.
QS_GDI_API BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
// With DT_CALCRECT: sets the rectangle's right and bottom to the text's extent from its
// left and top and draws nothing; otherwise draws the text at the rectangle's left and top.
// Returns the text's height.
QS_GDI_API int DrawTextA(HDC dc, LPCSTR text, int length, RECT* rect, UINT format);
QS_GDI_API BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size);
