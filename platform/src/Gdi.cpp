// Device contexts and bitmaps over cairo image surfaces (see platform/Gdi.h): the
// device-context module, libqsgdi.so, which libqsplatform loads on the first call.
#include <platform/FontconfigExit.h>
#include <platform/Gdi.h>
#include <platform/GdiCairo.h>

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "GdiTable.h"

struct HGDIOBJ__ {
  enum class Kind { Bitmap, Brush, Font } kind;
  explicit HGDIOBJ__(Kind k) : kind(k) {}
  virtual ~HGDIOBJ__() = default;
  bool stock = false;
  HDC selectedInto = nullptr;
};

namespace {

struct Bitmap : HGDIOBJ__ {
  Bitmap() : HGDIOBJ__(Kind::Bitmap) {}
  ~Bitmap() override {
    if (surface != nullptr) cairo_surface_destroy(surface);
  }
  int width = 0, height = 0, bitsPerPixel = 32;
  bool dibSection = false;
  bool bottomUp = false;
  cairo_surface_t* surface = nullptr;  // RGB24, the working surface
  std::vector<unsigned char> bits;     // the 1- and 24-bit layouts (empty for 32 bits)

  int Stride() const {
    if (bitsPerPixel == 1) return ((width + 15) / 16) * 2;
    if (bitsPerPixel == 24) return ((width * 3 + 3) / 4) * 4;
    return width * 4;
  }
  unsigned char* Row(int y) {
    return bits.data() +
           static_cast<size_t>(bottomUp ? height - 1 - y : y) * static_cast<size_t>(Stride());
  }
  // Working surface → bits.
  void StoreBits() {
    if (bitsPerPixel == 32) return;
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
      const auto* src = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
      unsigned char* dst = Row(y);
      if (bitsPerPixel == 24) {
        for (int x = 0; x < width; ++x) {
          dst[3 * x] = static_cast<unsigned char>(src[x] & 0xFF);
          dst[3 * x + 1] = static_cast<unsigned char>((src[x] >> 8) & 0xFF);
          dst[3 * x + 2] = static_cast<unsigned char>((src[x] >> 16) & 0xFF);
        }
      } else {
        std::memset(dst, 0, static_cast<size_t>(Stride()));
        for (int x = 0; x < width; ++x) {
          const unsigned r = (src[x] >> 16) & 0xFF, g = (src[x] >> 8) & 0xFF, b = src[x] & 0xFF;
          if (r * 299 + g * 587 + b * 114 >= 128000) dst[x / 8] |= 0x80 >> (x % 8);
        }
      }
    }
  }
  // Bits → working surface.
  void LoadBits() {
    if (bitsPerPixel == 32) return;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
      auto* dst = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
      const unsigned char* src = Row(y);
      for (int x = 0; x < width; ++x) {
        if (bitsPerPixel == 24)
          dst[x] = 0xFF000000u | (static_cast<uint32_t>(src[3 * x + 2]) << 16) |
                   (static_cast<uint32_t>(src[3 * x + 1]) << 8) | src[3 * x];
        else
          dst[x] = (src[x / 8] & (0x80 >> (x % 8))) != 0 ? 0xFFFFFFFFu : 0xFF000000u;
      }
    }
    cairo_surface_mark_dirty(surface);
  }
};

struct Brush : HGDIOBJ__ {
  Brush() : HGDIOBJ__(Kind::Brush) {}
  COLORREF color = 0;
};

struct Font : HGDIOBJ__ {
  Font() : HGDIOBJ__(Kind::Font) {}
  ~Font() override {
    if (face != nullptr) cairo_font_face_destroy(face);
  }
  double pixelSize = 12;  // the em size
  bool cellHeight = false;
  cairo_font_face_t* face = nullptr;
};

Bitmap* AsBitmap(HGDIOBJ o) {
  return o != nullptr && o->kind == HGDIOBJ__::Kind::Bitmap ? static_cast<Bitmap*>(o) : nullptr;
}

constexpr int kMaxSide = 1 << 15;

Bitmap* NewBitmap(int width, int height, int bitsPerPixel) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  auto* b = new Bitmap();
  b->width = width;
  b->height = height;
  b->bitsPerPixel = bitsPerPixel;
  b->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(b->surface) != CAIRO_STATUS_SUCCESS) {
    delete b;
    return nullptr;
  }
  if (bitsPerPixel != 32) b->bits.assign(static_cast<size_t>(b->Stride()) * height, 0);
  // Black, as a new bitmap is.
  cairo_t* cr = cairo_create(b->surface);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return b;
}

}  // namespace

struct HDC__ {
  bool screen = false;
  Bitmap* bitmap = nullptr;
  Bitmap* defaultBitmap = nullptr;  // a memory context's own 1 × 1 monochrome bitmap
  Font* font = nullptr;
  bool clipped = false;
  RECT clip{};
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  UINT textAlign = TA_LEFT | TA_TOP;

  RECT ClipBox() const {
    RECT all{0, 0, bitmap != nullptr ? bitmap->width : 0, bitmap != nullptr ? bitmap->height : 0};
    if (!clipped) return all;
    return RECT{std::max(all.left, clip.left), std::max(all.top, clip.top),
                std::min(all.right, clip.right), std::min(all.bottom, clip.bottom)};
  }
};

namespace {

HDC__ g_screen{true};
Bitmap* g_screenBitmap = nullptr;
std::mutex g_screenLock;

void SetColor(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

Font* DefaultFont();

// At exit, the fonts and surfaces kept for the process go back, then the caches cairo and
// fontconfig keep (which hold the faces' patterns), so leak checkers see none of them.
void ReleaseAtExit() {
  static const bool registered = [] {
    qs::platform::ReleaseBeforeFontconfigExit([] {
      delete DefaultFont();
      delete g_screenBitmap;
      g_screenBitmap = nullptr;
      cairo_debug_reset_static_data();
    });
    return true;
  }();
  (void)registered;
}

Font* DefaultFont() {
  static Font* font = [] {
    auto* f = static_cast<Font*>(CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                                             OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                                             DEFAULT_PITCH, "Sans"));
    f->stock = true;
    return f;
  }();
  return font;
}

void UseFont(cairo_t* cr, HDC dc) {
  Font* f = dc->font != nullptr ? dc->font : DefaultFont();
  cairo_set_font_face(cr, f->face);
  double size = f->pixelSize;
  if (f->cellHeight) {
    cairo_set_font_size(cr, size);
    cairo_font_extents_t e;
    cairo_font_extents(cr, &e);
    if (e.ascent + e.descent > 0) size = size * size / (e.ascent + e.descent);
  }
  cairo_set_font_size(cr, size);
}

}  // namespace

namespace qs::platform {

cairo_t* BeginCairoDrawing(HDC dc) {
  if (dc == nullptr || dc->bitmap == nullptr) return nullptr;
  if (dc->bitmap->dibSection) dc->bitmap->LoadBits();
  cairo_t* cr = cairo_create(dc->bitmap->surface);
  const RECT box = dc->ClipBox();
  cairo_rectangle(cr, box.left, box.top, std::max<LONG>(0, box.right - box.left),
                  std::max<LONG>(0, box.bottom - box.top));
  cairo_clip(cr);
  return cr;
}

void EndCairoDrawing(HDC dc, cairo_t* cr) {
  if (cr == nullptr) return;
  cairo_destroy(cr);
  if (dc != nullptr && dc->bitmap != nullptr) dc->bitmap->StoreBits();
}

}  // namespace qs::platform

using qs::platform::BeginCairoDrawing;
using qs::platform::EndCairoDrawing;

HDC GetDC(HWND) {
  std::lock_guard<std::mutex> lock(g_screenLock);
  if (g_screenBitmap == nullptr) {
    // The screen: a small 32-bit surface that only gives contexts their format.
    g_screenBitmap = NewBitmap(16, 16, 32);
    g_screenBitmap->stock = true;
    g_screen.bitmap = g_screenBitmap;
  }
  return &g_screen;
}

int ReleaseDC(HWND, HDC dc) { return dc == &g_screen ? 1 : 0; }

HDC CreateCompatibleDC(HDC) {
  auto* dc = new HDC__();
  dc->defaultBitmap = NewBitmap(1, 1, 1);
  dc->defaultBitmap->stock = true;
  dc->defaultBitmap->selectedInto = dc;
  dc->bitmap = dc->defaultBitmap;
  return dc;
}

BOOL DeleteDC(HDC dc) {
  if (dc == nullptr || dc == &g_screen) return 0;
  if (dc->bitmap != nullptr) dc->bitmap->selectedInto = nullptr;
  delete dc->defaultBitmap;
  delete dc;
  return 1;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  const int bits = dc != nullptr && dc->bitmap != nullptr ? dc->bitmap->bitsPerPixel : 32;
  return NewBitmap(width, height, bits);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32))
    return nullptr;
  Bitmap* b = NewBitmap(width, height, static_cast<int>(bitsPerPixel));
  if (b == nullptr || bits == nullptr) return b;
  if (bitsPerPixel == 32) {
    unsigned char* data = cairo_image_surface_get_data(b->surface);
    const int stride = cairo_image_surface_get_stride(b->surface);
    for (int y = 0; y < height; ++y)
      std::memcpy(data + static_cast<size_t>(y) * stride,
                  static_cast<const unsigned char*>(bits) + static_cast<size_t>(y) * width * 4,
                  static_cast<size_t>(width) * 4);
    cairo_surface_mark_dirty(b->surface);
  } else {
    std::memcpy(b->bits.data(), bits, b->bits.size());
    b->LoadBits();
  }
  return b;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, void* section, DWORD) {
  if (bits != nullptr) *bits = nullptr;
  if (info == nullptr || section != nullptr || info->bmiHeader.biCompression != BI_RGB ||
      info->bmiHeader.biPlanes != 1 ||
      (info->bmiHeader.biBitCount != 24 && info->bmiHeader.biBitCount != 32))
    return nullptr;
  const LONG h = info->bmiHeader.biHeight;
  Bitmap* b = NewBitmap(info->bmiHeader.biWidth, h < 0 ? -h : h, info->bmiHeader.biBitCount);
  if (b == nullptr) return nullptr;
  b->dibSection = true;
  b->bottomUp = h > 0;
  if (b->bitsPerPixel == 32) {
    // A 32-bit section's bits are the working surface itself, which is top-down.
    if (b->bottomUp) {
      delete b;
      return nullptr;
    }
    if (bits != nullptr) *bits = cairo_image_surface_get_data(b->surface);
  } else {
    if (bits != nullptr) *bits = b->bits.data();
  }
  return b;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto* b = new Brush();
  b->color = color;
  return b;
}

HGDIOBJ GetStockObject(int which) {
  static Brush* white = [] {
    auto* b = static_cast<Brush*>(CreateSolidBrush(RGB(255, 255, 255)));
    b->stock = true;
    return b;
  }();
  static Brush* black = [] {
    auto* b = static_cast<Brush*>(CreateSolidBrush(RGB(0, 0, 0)));
    b->stock = true;
    return b;
  }();
  if (which == WHITE_BRUSH) return white;
  if (which == BLACK_BRUSH) return black;
  return nullptr;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (dc == nullptr || object == nullptr) return nullptr;
  if (Bitmap* b = AsBitmap(object)) {
    if (dc == &g_screen) return nullptr;
    if (b->selectedInto != nullptr && b->selectedInto != dc) return nullptr;
    Bitmap* old = dc->bitmap;
    if (old != nullptr) old->selectedInto = nullptr;
    b->selectedInto = dc;
    dc->bitmap = b;
    return old;
  }
  if (object->kind == HGDIOBJ__::Kind::Font) {
    Font* old = dc->font != nullptr ? dc->font : DefaultFont();
    dc->font = static_cast<Font*>(object);
    return old;
  }
  return nullptr;  // brushes are passed to the calls that use them
}

BOOL DeleteObject(HGDIOBJ object) {
  if (object == nullptr || object->stock || object->selectedInto != nullptr) return 0;
  delete object;
  return 1;
}

int GetObject(HGDIOBJ object, int size, void* out) {
  Bitmap* b = AsBitmap(object);
  if (b == nullptr || out == nullptr || size < static_cast<int>(sizeof(BITMAP))) return 0;
  BITMAP bm{};
  bm.bmWidth = b->width;
  bm.bmHeight = b->height;
  bm.bmWidthBytes = b->Stride();
  bm.bmPlanes = 1;
  bm.bmBitsPixel = static_cast<WORD>(b->bitsPerPixel);
  bm.bmBits = !b->dibSection          ? nullptr
              : b->bitsPerPixel == 32 ? static_cast<void*>(cairo_image_surface_get_data(b->surface))
                                      : static_cast<void*>(b->bits.data());
  std::memcpy(out, &bm, sizeof bm);
  return static_cast<int>(sizeof bm);
}

LONG GetBitmapBits(HBITMAP bitmap, LONG count, void* bits) {
  Bitmap* b = AsBitmap(bitmap);
  if (b == nullptr || bits == nullptr || count <= 0) return 0;
  if (b->bitsPerPixel == 32) {
    cairo_surface_flush(b->surface);
    const unsigned char* data = cairo_image_surface_get_data(b->surface);
    const int stride = cairo_image_surface_get_stride(b->surface);
    LONG copied = 0;
    for (int y = 0; y < b->height && copied < count; ++y) {
      const LONG n = std::min<LONG>(count - copied, b->width * 4);
      std::memcpy(static_cast<unsigned char*>(bits) + copied,
                  data + static_cast<size_t>(y) * stride, static_cast<size_t>(n));
      copied += n;
    }
    return copied;
  }
  const LONG n = std::min<LONG>(count, static_cast<LONG>(b->bits.size()));
  std::memcpy(bits, b->bits.data(), static_cast<size_t>(n));
  return n;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (rect == nullptr || brush == nullptr || brush->kind != HGDIOBJ__::Kind::Brush) return 0;
  cairo_t* cr = BeginCairoDrawing(dc);
  if (cr == nullptr) return 0;
  SetColor(cr, static_cast<Brush*>(brush)->color);
  cairo_rectangle(cr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
  cairo_fill(cr);
  EndCairoDrawing(dc, cr);
  return 1;
}

COLORREF GetPixel(HDC dc, int x, int y) {
  if (dc == nullptr || dc->bitmap == nullptr) return CLR_INVALID;
  const RECT box = dc->ClipBox();
  if (x < box.left || y < box.top || x >= box.right || y >= box.bottom) return CLR_INVALID;
  Bitmap* b = dc->bitmap;
  if (b->dibSection) b->LoadBits();
  cairo_surface_flush(b->surface);
  const auto* row = reinterpret_cast<const uint32_t*>(
      cairo_image_surface_get_data(b->surface) +
      static_cast<size_t>(y) * cairo_image_surface_get_stride(b->surface));
  const uint32_t p = row[x];
  return RGB(static_cast<BYTE>((p >> 16) & 0xFF), static_cast<BYTE>((p >> 8) & 0xFF),
             static_cast<BYTE>(p & 0xFF));
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  cairo_t* cr = BeginCairoDrawing(dc);
  if (cr == nullptr) return CLR_INVALID;
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  SetColor(cr, color);
  cairo_rectangle(cr, x, y, 1, 1);
  cairo_fill(cr);
  EndCairoDrawing(dc, cr);
  return GetPixel(dc, x, y);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  if (dc == nullptr) return ERROR;
  const RECT now = dc->ClipBox();
  dc->clip = RECT{std::max<LONG>(now.left, left), std::max<LONG>(now.top, top),
                  std::min<LONG>(now.right, right), std::min<LONG>(now.bottom, bottom)};
  dc->clipped = true;
  return dc->clip.left < dc->clip.right && dc->clip.top < dc->clip.bottom ? SIMPLEREGION
                                                                          : NULLREGION;
}

int SelectClipRgn(HDC dc, HRGN region) {
  if (dc == nullptr || region != nullptr) return ERROR;
  dc->clipped = false;
  return SIMPLEREGION;
}

int GetClipBox(HDC dc, RECT* rect) {
  if (dc == nullptr || rect == nullptr) return ERROR;
  *rect = dc->ClipBox();
  return rect->left < rect->right && rect->top < rect->bottom ? SIMPLEREGION : NULLREGION;
}

HFONT CreateFontA(int height, int, int, int, int weight, DWORD italic, DWORD, DWORD, DWORD, DWORD,
                  DWORD, DWORD, DWORD, LPCSTR faceName) {
  ReleaseAtExit();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY,
                     reinterpret_cast<const FcChar8*>(
                         faceName != nullptr && *faceName != '\0' ? faceName : "Sans"));
  FcPatternAddInteger(pattern, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic != 0 ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return nullptr;
  auto* f = new Font();
  f->face = cairo_ft_font_face_create_for_pattern(match);
  FcPatternDestroy(match);
  f->cellHeight = height > 0;
  f->pixelSize = height == 0 ? 16 : std::abs(height);
  return f;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
  if (dc == nullptr) return CLR_INVALID;
  return std::exchange(dc->textColor, color);
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
  if (dc == nullptr) return CLR_INVALID;
  return std::exchange(dc->bkColor, color);
}

int SetBkMode(HDC dc, int mode) {
  if (dc == nullptr || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  return std::exchange(dc->bkMode, mode);
}

UINT SetTextAlign(HDC dc, UINT align) {
  if (dc == nullptr) return 0xFFFFFFFF;
  return std::exchange(dc->textAlign, align);
}

namespace {

// The text's advance and cell height in the context's font; draws it when `draw`.
SIZE TextCell(HDC dc, int x, int y, LPCSTR text, int length, bool draw) {
  const std::string s(text, length < 0 ? std::strlen(text) : static_cast<size_t>(length));
  cairo_surface_t* scratch = nullptr;
  cairo_t* cr = draw ? BeginCairoDrawing(dc) : nullptr;
  if (cr == nullptr) {
    scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cr = cairo_create(scratch);
    draw = false;
  }
  UseFont(cr, dc);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  cairo_text_extents_t te;
  cairo_text_extents(cr, s.c_str(), &te);
  const SIZE size{static_cast<LONG>(te.x_advance + 0.5),
                  static_cast<LONG>(fe.ascent + fe.descent + 0.5)};
  if (draw) {
    if (dc->bkMode == OPAQUE) {
      SetColor(cr, dc->bkColor);
      cairo_rectangle(cr, x, y, size.cx, size.cy);
      cairo_fill(cr);
    }
    SetColor(cr, dc->textColor);
    cairo_move_to(cr, x, y + fe.ascent);
    cairo_show_text(cr, s.c_str());
    EndCairoDrawing(dc, cr);
  } else {
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
  }
  return size;
}

}  // namespace

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
  if (dc == nullptr || text == nullptr || dc->bitmap == nullptr) return 0;
  TextCell(dc, x, y, text, length, true);
  return 1;
}

int DrawTextA(HDC dc, LPCSTR text, int length, RECT* rect, UINT format) {
  if (dc == nullptr || text == nullptr || rect == nullptr) return 0;
  const bool calc = (format & DT_CALCRECT) != 0;
  const SIZE size = TextCell(dc, rect->left, rect->top, text, length, !calc);
  if (calc) {
    rect->right = rect->left + size.cx;
    rect->bottom = rect->top + size.cy;
  }
  return size.cy;
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size) {
  if (dc == nullptr || text == nullptr || size == nullptr) return 0;
  *size = TextCell(dc, 0, 0, text, length, false);
  return 1;
}

extern "C" QS_PLATFORM_API const qs::platform::GdiTable* QsGdiModuleTable() {
#define QS_GDI_TABLE_ENTRY(result, name, params, args, failure) &::name,
  static const qs::platform::GdiTable table{sizeof(qs::platform::GdiTable),
                                            QS_GDI_CALLS(QS_GDI_TABLE_ENTRY)};
#undef QS_GDI_TABLE_ENTRY
  return &table;
}
