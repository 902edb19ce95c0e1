// Device contexts and bitmaps over cairo image surfaces (see platform/Gdi.h): the
// device-context module, libqsgdi.so, which libqsplatform loads on the first call.
#include <platform/FontconfigExit.h>
#include <platform/Gdi.h>
#include <platform/GdiCairo.h>
#include <platform/GdiPrint.h>

#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "GdiTable.h"
#include "GdiText.h"

// Emulates GDI device contexts, bitmaps, brushes, fonts and PDF printing on top of cairo. Handles
// point at HGDIOBJ__ objects or HDC__ contexts; a context maps logical coordinates to device
// pixels and draws into its selected bitmap or a printer's open page. Drawing goes through
// BeginCairoDrawing and EndCairoDrawing, which keep a bitmap's packed bits and its cairo surface
// in step. Printing needs the order StartDocA, StartPage, drawing, EndPage, EndDoc, with the bytes
// streamed to a file that is renamed into place at the end. The functions reach the loader through
// the table QsGdiModuleTable returns.
struct HGDIOBJ__ {
  enum class Kind { Bitmap, Brush, Font } kind;
  explicit HGDIOBJ__(Kind k) : kind(k) {}
  virtual ~HGDIOBJ__() = default;
  // Marks objects shared by the module or owned by a context; DeleteObject refuses them.
  bool stock = false;
  // The context a bitmap is selected into, or null. SelectObject uses it to keep a bitmap in one
  // context at a time, and DeleteObject refuses the bitmap until it is cleared.
  HDC selectedInto = nullptr;
};

namespace {

// Drawing happens on the RGB24 surface whatever the nominal depth. At 1 and 24 bits a second,
// packed copy lives in `bits`; at 32 bits the surface is the only copy, so StoreBits and LoadBits
// have nothing to do.
struct Bitmap : HGDIOBJ__ {
  Bitmap() : HGDIOBJ__(Kind::Bitmap) {}
  ~Bitmap() override {
    if (surface != nullptr) cairo_surface_destroy(surface);
  }
  int width = 0, height = 0, bitsPerPixel = 32;
  // The caller may hold a pointer to the pixels and write to them between calls, so drawing and
  // reading back first run LoadBits.
  bool dibSection = false;
  // Affects only how Row finds a line in `bits`; the surface itself is top-down.
  bool bottomUp = false;
  cairo_surface_t* surface = nullptr;  // RGB24, the working surface
  std::vector<unsigned char> bits;     // the 1- and 24-bit layouts (empty for 32 bits)

  // Bytes per packed row: 1-bit rows are padded to 2 bytes and 24-bit rows to 4. A 1-bit row 17
  // pixels wide takes 4 bytes, a 24-bit row 5 pixels wide takes 16 rather than 15.
  int Stride() const {
    if (bitsPerPixel == 1) return ((width + 15) / 16) * 2;
    if (bitsPerPixel == 24) return ((width * 3 + 3) / 4) * 4;
    return width * 4;
  }
  // Takes a top-down y. In a bottom-up bitmap 10 rows high, y 0 is the last stored row, index 9.
  unsigned char* Row(int y) {
    return bits.data() +
           static_cast<size_t>(bottomUp ? height - 1 - y : y) * static_cast<size_t>(Stride());
  }
  // Working surface → bits.
  void StoreBits() {
    if (bitsPerPixel == 32) return;
    // cairo may still hold pending drawing; flushing makes the pixel memory current before it is
    // read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
      const auto* src = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
      unsigned char* dst = Row(y);
      if (bitsPerPixel == 24) {
        for (int x = 0; x < width; ++x) {
          // Packed 24-bit pixels are stored blue, green, red, the reverse of how the value
          // 0xRRGGBB reads.
          dst[3 * x] = static_cast<unsigned char>(src[x] & 0xFF);
          dst[3 * x + 1] = static_cast<unsigned char>((src[x] >> 8) & 0xFF);
          dst[3 * x + 2] = static_cast<unsigned char>((src[x] >> 16) & 0xFF);
        }
      } else {
        // The loop below only sets bits, so the row has to start out all zero; this also clears
        // the padding.
        std::memset(dst, 0, static_cast<size_t>(Stride()));
        for (int x = 0; x < width; ++x) {
          const unsigned r = (src[x] >> 16) & 0xFF, g = (src[x] >> 8) & 0xFF, b = src[x] & 0xFF;
          // The weights add up to 1000, so the threshold is a brightness of 128 out of 255. Pure
          // green gives 255 * 587 = 149685 and becomes white; pure red gives 76245 and stays
          // black. The leftmost pixel is the highest bit of its byte.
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
    // Tells cairo that the pixels were changed behind its back, so that it drops anything it
    // derived from the old ones.
    cairo_surface_mark_dirty(surface);
  }
};

struct Brush : HGDIOBJ__ {
  Brush() : HGDIOBJ__(Kind::Brush) {}
  COLORREF color = 0;
};

struct Font : HGDIOBJ__ {
  Font() : HGDIOBJ__(Kind::Font) {}
  // The absolute value of the requested height, counted in logical units until FaceOf multiplies
  // it by the vertical scale.
  double pixelSize = 12;  // the em size
  // Set when the requested height was positive, which in GDI asks for the height of the whole cell
  // instead of the em.
  bool cellHeight = false;
  std::string family;  // the family fontconfig matched
  bool bold = false;
  bool italic = false;
  // Kept as the caller gave it, apart from a shortened face name, so that GetObject can hand it
  // back; the matched family is in `family`.
  LOGFONTA described{};  // what it was made with
};

Bitmap* AsBitmap(HGDIOBJ o) {
  return o != nullptr && o->kind == HGDIOBJ__::Kind::Bitmap ? static_cast<Bitmap*>(o) : nullptr;
}

// The longest side of a bitmap, 32768 pixels. A 32-bit row is then at most 131072 bytes, so the
// stride arithmetic stays far inside an int.
constexpr int kMaxSide = 1 << 15;

// A printer context's paper and the job it is printing (platform/GdiPrint.h).
struct Printer {
  double widthPoints = 612, heightPoints = 792;
  int dpiX = 600, dpiY = 600;
  int widthPixels = 5100, heightPixels = 6600;
  std::string output;  // the file named when the context was made

  // Non-null exactly while a job is open, which is what StartDocA, StartPage, EndDoc and AbortDoc
  // test.
  cairo_surface_t* pdf = nullptr;  // while a job is open
  bool inPage = false;
  int pages = 0;
  int fd = -1;
  std::string tempPath;  // empty: the target is written in place (a device or a pipe)
  std::string targetPath;
  // Set by the first failed write and kept until the job ends, so that CloseJobOutput discards the
  // file even if later calls succeed.
  bool writeFailed = false;
  bool discarding = false;  // an aborted job's last bytes go nowhere
};

// Used for the screen and for memory contexts alike; only a printer brings its own resolution.
constexpr int kScreenDpi = 96;

// Returns a black bitmap that the caller owns, or null when a side is zero, negative or above
// kMaxSide, or when cairo can't make the surface.
Bitmap* NewBitmap(int width, int height, int bitsPerPixel) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  auto* b = new Bitmap();
  b->width = width;
  b->height = height;
  b->bitsPerPixel = bitsPerPixel;
  b->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  // cairo reports failure through the status of the surface it returns, not through a null
  // pointer; the Bitmap destructor releases that error surface too.
  if (cairo_surface_status(b->surface) != CAIRO_STATUS_SUCCESS) {
    delete b;
    return nullptr;
  }
  // Zero bytes mean black in both packed layouts, which matches the surface painted black below.
  if (bitsPerPixel != 32) b->bits.assign(static_cast<size_t>(b->Stride()) * height, 0);
  // Black, as a new bitmap is.
  cairo_t* cr = cairo_create(b->surface);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return b;
}

}  // namespace

// The state behind an HDC. A printer context has `printer` set and no bitmap; the screen and
// memory contexts have a bitmap and no printer. The extents must never hold a zero, because the
// scales divide by the window extent and the way back divides by the scale; the extent setters
// refuse zeros for that reason.
struct HDC__ {
  bool screen = false;
  Bitmap* bitmap = nullptr;
  Bitmap* defaultBitmap = nullptr;  // a memory context's own 1 × 1 monochrome bitmap
  Printer* printer = nullptr;       // a printer context's paper and job
  // Null until a font is selected; FaceOf and SelectObject then fall back to DefaultFont.
  Font* font = nullptr;
  bool clipped = false;
  // Meaningful only while `clipped` is set. It is kept in device pixels, so later changes of
  // mapping don't move it.
  RECT clip{};  // device pixels
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  UINT textAlign = TA_LEFT | TA_TOP;
  int mapMode = MM_TEXT;
  POINT windowOrg{0, 0}, viewportOrg{0, 0};
  SIZE windowExt{1, 1}, viewportExt{1, 1};

  int Width() const {
    return printer != nullptr ? printer->widthPixels : bitmap != nullptr ? bitmap->width : 0;
  }
  int Height() const {
    return printer != nullptr ? printer->heightPixels : bitmap != nullptr ? bitmap->height : 0;
  }
  int DpiX() const { return printer != nullptr ? printer->dpiX : kScreenDpi; }
  int DpiY() const { return printer != nullptr ? printer->dpiY : kScreenDpi; }
  // Whether drawing calls reach a surface now: a bitmap, or a printer's open page.
  bool CanDraw() const { return printer != nullptr ? printer->inPage : bitmap != nullptr; }

  // The clip cut down to the surface. When the two don't overlap the result has left >= right or
  // top >= bottom, and callers have to treat that as empty.
  RECT ClipBox() const {
    RECT all{0, 0, Width(), Height()};
    if (!clipped) return all;
    return RECT{std::max(all.left, clip.left), std::max(all.top, clip.top),
                std::min(all.right, clip.right), std::min(all.bottom, clip.bottom)};
  }

  // Device pixels per logical unit, signed.
  double ScaleX() const { return static_cast<double>(viewportExt.cx) / windowExt.cx; }
  double ScaleY() const { return static_cast<double>(viewportExt.cy) / windowExt.cy; }
  // The window origin comes off before scaling and the viewport origin goes on after; ToLogicalX
  // undoes this in reverse order. With both origins at 0 in MM_LOMETRIC at 96 dpi, the scale is 96
  // / 254 and logical 508 lands on pixel 192.
  double ToDeviceX(double x) const { return (x - windowOrg.x) * ScaleX() + viewportOrg.x; }
  double ToDeviceY(double y) const { return (y - windowOrg.y) * ScaleY() + viewportOrg.y; }
  double ToLogicalX(double x) const { return (x - viewportOrg.x) / ScaleX() + windowOrg.x; }
  double ToLogicalY(double y) const { return (y - viewportOrg.y) / ScaleY() + windowOrg.y; }
  // The device rectangle a logical one covers, its corners in order whatever the axes.
  RECT ToDevice(LONG left, LONG top, LONG right, LONG bottom) const {
    // A negative scale swaps the corners. In MM_LOMETRIC at 96 dpi, top 254 and bottom 0 map to
    // -96 and 0, while top 0 and bottom -254 map to 0 and 96; taking the minimum and maximum gives
    // an ordered rectangle in every mode.
    const double x0 = ToDeviceX(left), x1 = ToDeviceX(right);
    const double y0 = ToDeviceY(top), y1 = ToDeviceY(bottom);
    return RECT{static_cast<LONG>(std::lround(std::min(x0, x1))),
                static_cast<LONG>(std::lround(std::min(y0, y1))),
                static_cast<LONG>(std::lround(std::max(x0, x1))),
                static_cast<LONG>(std::lround(std::max(y0, y1)))};
  }
};

namespace {

// The one screen context, handed to every GetDC caller, so its settings are shared between them.
// It has static storage, which is why DeleteDC refuses it.
HDC__ g_screen{true};
Bitmap* g_screenBitmap = nullptr;
// Covers the first creation of the screen bitmap in GetDC, not drawing on it.
std::mutex g_screenLock;

void SetColor(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

Font* DefaultFont();

// At exit, the fonts and surfaces kept for the process go back, then the caches cairo and
// fontconfig keep (which hold the faces' patterns), so leak checkers see none of them;
// cairo's stay when the page renderer keeps faces in them for the process.
void ReleaseAtExit() {
  // CreateFontA comes through here on each call; the function-local static makes the registration
  // happen once, even with several threads.
  static const bool registered = [] {
    qs::platform::ReleaseBeforeFontconfigExit([] {
      delete DefaultFont();
      delete g_screenBitmap;
      g_screenBitmap = nullptr;
      // Comes after the screen surface is destroyed, since cairo's static data may only be reset
      // when none of its objects are still in use.
      if (!qs::platform::IsCairoKeptAtExit()) cairo_debug_reset_static_data();
    });
    return true;
  }();
  (void)registered;
}

// Made on first use and kept until exit. The negative height asks for an em of 16 units.
// CreateFontA calls ReleaseAtExit, which only registers a handler that uses this font later, so
// the static's initialisation does not re-enter itself.
Font* DefaultFont() {
  static Font* font = [] {
    auto* f = static_cast<Font*>(CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                                             OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                                             DEFAULT_PITCH, "Sans"));
    // SelectObject may return this font to a caller as the previous one; the mark stops
    // DeleteObject from freeing it.
    f->stock = true;
    return f;
  }();
  return font;
}

// The context's font as the text layout takes it: its size in device pixels (its height is
// in logical units).
qs::gdi::TextFace FaceOf(HDC dc) {
  // The scale is made positive because the metric and English modes have a negative vertical
  // scale. A font of height 254 in MM_LOMETRIC on a 600 dpi printer comes out 600 pixels high.
  const Font* f = dc->font != nullptr ? dc->font : DefaultFont();
  return qs::gdi::TextFace{f->family, f->bold, f->italic, f->pixelSize * std::fabs(dc->ScaleY()),
                           f->cellHeight};
}

}  // namespace

namespace qs::platform {

// Returns a cairo context in device pixels, already clipped, or null when there is nothing to draw
// on, such as a printer between pages. Each non-null result must go to EndCairoDrawing, which
// frees it and updates the packed bits.
cairo_t* BeginCairoDrawing(HDC dc) {
  if (dc == nullptr || !dc->CanDraw()) return nullptr;
  cairo_t* cr = nullptr;
  if (dc->printer != nullptr) {
    // The page counts in points; the context in the printer's pixels.
    cr = cairo_create(dc->printer->pdf);
    // At 600 dpi the factor is 0.12, so pixel 5100, the right edge of Letter paper, falls on point
    // 612.
    cairo_scale(cr, 72.0 / dc->printer->dpiX, 72.0 / dc->printer->dpiY);
  } else {
    // The program may have written through its pointer to the section since the last call; without
    // this the drawing would go onto old pixels and StoreBits would then overwrite the new ones.
    if (dc->bitmap->dibSection) dc->bitmap->LoadBits();
    cr = cairo_create(dc->bitmap->surface);
  }
  const RECT box = dc->ClipBox();
  // An empty clip can have its edges crossed. A negative width would still describe an area to
  // cairo, so it is held at 0, and then nothing is painted.
  cairo_rectangle(cr, box.left, box.top, std::max<LONG>(0, box.right - box.left),
                  std::max<LONG>(0, box.bottom - box.top));
  cairo_clip(cr);
  return cr;
}

void EndCairoDrawing(HDC dc, cairo_t* cr) {
  if (cr == nullptr) return;
  cairo_destroy(cr);
  // Runs after every drawing call so that `bits`, and any pointer the caller has into it, shows
  // the result. A printer context has no bitmap and skips this.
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

// Nothing is freed, since the screen context is shared; the result only says whether the handle
// was that context.
int ReleaseDC(HWND, HDC dc) { return dc == &g_screen ? 1 : 0; }

// The source context is ignored. The new one starts with its own 1 × 1 monochrome bitmap selected,
// so SelectObject always has a previous bitmap to return.
HDC CreateCompatibleDC(HDC) {
  auto* dc = new HDC__();
  dc->defaultBitmap = NewBitmap(1, 1, 1);
  dc->defaultBitmap->stock = true;
  // Ties the placeholder to this context, so that it can't be selected into another one and
  // outlive its owner there.
  dc->defaultBitmap->selectedInto = dc;
  dc->bitmap = dc->defaultBitmap;
  return dc;
}

BOOL DeleteDC(HDC dc) {
  if (dc == nullptr || dc == &g_screen) return 0;
  if (dc->printer != nullptr) {
    // An open job's PDF surface writes through a pointer to the Printer, so the job has to be
    // finished before the Printer is deleted. Without an open job the call does nothing.
    AbortDoc(dc);
    delete dc->printer;
  }
  // A bitmap the caller selected is not deleted with the context; it only becomes free to select
  // or delete again. This comes before the next line because the selected bitmap may be the
  // default one.
  if (dc->bitmap != nullptr) dc->bitmap->selectedInto = nullptr;
  delete dc->defaultBitmap;
  delete dc;
  return 1;
}

// Takes its depth from the bitmap selected now: a fresh memory context yields a 1-bit bitmap, the
// screen a 32-bit one. A null or printer context gives 32 bits.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  const int bits = dc != nullptr && dc->bitmap != nullptr ? dc->bitmap->bitsPerPixel : 32;
  return NewBitmap(width, height, bits);
}

// With null `bits` the bitmap stays black. Otherwise the buffer must hold every row, top-down and
// padded as Stride() says: a 24-bit bitmap of 5 × 2 pixels reads 32 bytes.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32))
    return nullptr;
  Bitmap* b = NewBitmap(width, height, static_cast<int>(bitsPerPixel));
  if (b == nullptr || bits == nullptr) return b;
  if (bitsPerPixel == 32) {
    unsigned char* data = cairo_image_surface_get_data(b->surface);
    const int stride = cairo_image_surface_get_stride(b->surface);
    // Copied row by row because cairo chooses its own stride, while the caller's rows are exactly
    // width * 4 bytes.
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
  // Cleared first, so that every failure below leaves the caller with a null pointer.
  if (bits != nullptr) *bits = nullptr;
  if (info == nullptr || section != nullptr || info->bmiHeader.biCompression != BI_RGB ||
      info->bmiHeader.biPlanes != 1 ||
      (info->bmiHeader.biBitCount != 24 && info->bmiHeader.biBitCount != 32))
    return nullptr;
  // The sign gives the row order: positive means bottom-up, negative top-down.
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
    // The vector is never resized after NewBitmap, so the pointer stays valid for as long as the
    // bitmap exists.
    if (bits != nullptr) *bits = b->bits.data();
  }
  return b;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto* b = new Brush();
  b->color = color;
  return b;
}

// Knows the white and the black brush and returns null for anything else. Both are created on the
// first call and kept for the process.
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

// Returns the object that was selected before, so that the caller can put it back, or null when
// nothing changed. A bitmap goes only into a memory context; a font goes into any.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (dc == nullptr || object == nullptr) return nullptr;
  if (Bitmap* b = AsBitmap(object)) {
    if (dc == &g_screen || dc->printer != nullptr) return nullptr;
    // Selecting a bitmap again into the context that already holds it is allowed.
    if (b->selectedInto != nullptr && b->selectedInto != dc) return nullptr;
    Bitmap* old = dc->bitmap;
    // The old bitmap is released before the new one is claimed. When both are the same bitmap, the
    // other order would leave it selected but marked free.
    if (old != nullptr) old->selectedInto = nullptr;
    b->selectedInto = dc;
    dc->bitmap = b;
    return old;
  }
  if (object->kind == HGDIOBJ__::Kind::Font) {
    // A context without a font reports the default one, so that restoring the returned handle
    // works.
    Font* old = dc->font != nullptr ? dc->font : DefaultFont();
    dc->font = static_cast<Font*>(object);
    return old;
  }
  return nullptr;  // brushes are passed to the calls that use them
}

// Returns 0 and leaves the object alone when it is null, stock or a bitmap still selected; the
// caller must first select something else in its place.
BOOL DeleteObject(HGDIOBJ object) {
  if (object == nullptr || object->stock || object->selectedInto != nullptr) return 0;
  delete object;
  return 1;
}

// Fills a LOGFONTA for a font or a BITMAP for a bitmap and returns the bytes written. A brush, or
// a buffer too small for the whole structure, gives 0.
int GetObject(HGDIOBJ object, int size, void* out) {
  if (object != nullptr && object->kind == HGDIOBJ__::Kind::Font) {
    if (out == nullptr || size < static_cast<int>(sizeof(LOGFONTA))) return 0;
    std::memcpy(out, &static_cast<Font*>(object)->described, sizeof(LOGFONTA));
    return static_cast<int>(sizeof(LOGFONTA));
  }
  Bitmap* b = AsBitmap(object);
  if (b == nullptr || out == nullptr || size < static_cast<int>(sizeof(BITMAP))) return 0;
  BITMAP bm{};
  bm.bmWidth = b->width;
  bm.bmHeight = b->height;
  bm.bmWidthBytes = b->Stride();
  bm.bmPlanes = 1;
  bm.bmBitsPixel = static_cast<WORD>(b->bitsPerPixel);
  // Only a section exposes its pixels: the surface memory at 32 bits, the packed copy at 24. Other
  // bitmaps report null.
  bm.bmBits = !b->dibSection          ? nullptr
              : b->bitsPerPixel == 32 ? static_cast<void*>(cairo_image_surface_get_data(b->surface))
                                      : static_cast<void*>(b->bits.data());
  std::memcpy(out, &bm, sizeof bm);
  return static_cast<int>(sizeof bm);
}

// Copies at most `count` bytes and returns how many. The cut may fall inside a row: for a 32-bit
// bitmap 10 pixels wide and 3 high, a count of 50 takes 40 bytes of the first row and 10 of the
// second.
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
  // EndCairoDrawing stores after each drawing, so the packed copy can be given out without
  // touching the surface.
  const LONG n = std::min<LONG>(count, static_cast<LONG>(b->bits.size()));
  std::memcpy(bits, b->bits.data(), static_cast<size_t>(n));
  return n;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (rect == nullptr || brush == nullptr || brush->kind != HGDIOBJ__::Kind::Brush) return 0;
  cairo_t* cr = BeginCairoDrawing(dc);
  if (cr == nullptr) return 0;
  SetColor(cr, static_cast<Brush*>(brush)->color);
  // The corners are rounded to whole pixels, so neighbouring rectangles that share a logical edge
  // meet without a gap or a blended seam.
  const RECT device = dc->ToDevice(rect->left, rect->top, rect->right, rect->bottom);
  cairo_rectangle(cr, device.left, device.top, device.right - device.left,
                  device.bottom - device.top);
  cairo_fill(cr);
  EndCairoDrawing(dc, cr);
  return 1;
}

// Returns CLR_INVALID for a point outside the clip as well as outside the bitmap, and for
// printers, whose pages can't be read back.
COLORREF GetPixel(HDC dc, int logicalX, int logicalY) {
  if (dc == nullptr || dc->bitmap == nullptr || dc->printer != nullptr) return CLR_INVALID;
  // Rounds down to find the pixel that contains the point: a device position of 3.7 lies in pixel
  // 3. SetPixel does the same, so both hit the same pixel.
  const int x = static_cast<int>(std::floor(dc->ToDeviceX(logicalX)));
  const int y = static_cast<int>(std::floor(dc->ToDeviceY(logicalY)));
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
  // Without this a pixel could be blended with what lies under it instead of taking the exact
  // colour.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  SetColor(cr, color);
  cairo_rectangle(cr, std::floor(dc->ToDeviceX(x)), std::floor(dc->ToDeviceY(y)), 1, 1);
  cairo_fill(cr);
  EndCairoDrawing(dc, cr);
  // Reads the pixel back, so a point that was clipped away gives CLR_INVALID even though the
  // drawing calls ran.
  return dc->printer != nullptr ? color : GetPixel(dc, x, y);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  if (dc == nullptr) return ERROR;
  // Starts from the present clip, so repeated calls can only make it smaller; SelectClipRgn with a
  // null region is the way to widen it again.
  const RECT now = dc->ClipBox();
  const RECT device = dc->ToDevice(left, top, right, bottom);
  dc->clip =
      RECT{std::max<LONG>(now.left, device.left), std::max<LONG>(now.top, device.top),
           std::min<LONG>(now.right, device.right), std::min<LONG>(now.bottom, device.bottom)};
  dc->clipped = true;
  // With no overlap the edges cross: a clip from 0 to 100 met by one from 150 to 200 gives left
  // 150 and right 100, reported as NULLREGION.
  return dc->clip.left < dc->clip.right && dc->clip.top < dc->clip.bottom ? SIMPLEREGION
                                                                          : NULLREGION;
}

// Supports only a null region, which removes the clip; any other region is refused and the clip
// stays.
int SelectClipRgn(HDC dc, HRGN region) {
  if (dc == nullptr || region != nullptr) return ERROR;
  dc->clipped = false;
  return SIMPLEREGION;
}

int GetClipBox(HDC dc, RECT* rect) {
  if (dc == nullptr || rect == nullptr) return ERROR;
  const RECT device = dc->ClipBox();
  // Has to be decided on the device edges, since the minimum and maximum below put crossed edges
  // back in order and would hide an empty clip.
  const bool empty = device.left >= device.right || device.top >= device.bottom;
  const double x0 = dc->ToLogicalX(device.left), x1 = dc->ToLogicalX(device.right);
  const double y0 = dc->ToLogicalY(device.top), y1 = dc->ToLogicalY(device.bottom);
  *rect = RECT{static_cast<LONG>(std::lround(std::min(x0, x1))),
               static_cast<LONG>(std::lround(std::min(y0, y1))),
               static_cast<LONG>(std::lround(std::max(x0, x1))),
               static_cast<LONG>(std::lround(std::max(y0, y1)))};
  return empty ? NULLREGION : SIMPLEREGION;
}

// Asks fontconfig for the closest installed family and returns a font the caller owns, or null
// without a match. Only the face name, weight, slant and height shape the result; the other
// arguments are just recorded for GetObject.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
  ReleaseAtExit();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY,
                     reinterpret_cast<const FcChar8*>(
                         faceName != nullptr && *faceName != '\0' ? faceName : "Sans"));
  // Weights are reduced to two: 600 and above is bold, everything below is regular.
  FcPatternAddInteger(pattern, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic != 0 ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Both substitutions have to run before FcFontMatch: they apply the configured aliases and fill
  // in the properties the pattern leaves open.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return nullptr;
  auto* f = new Font();
  FcChar8* family = nullptr;
  // The family string belongs to the match, so it is copied before the match is destroyed.
  if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family != nullptr)
    f->family = reinterpret_cast<const char*>(family);
  FcPatternDestroy(match);
  f->bold = weight >= 600;
  f->italic = italic != 0;
  f->cellHeight = height > 0;
  // A height of 0 leaves the choice to this function, which takes 16.
  f->pixelSize = height == 0 ? 16 : std::abs(height);
  LOGFONTA& d = f->described;
  d = LOGFONTA{height,
               width,
               escapement,
               orientation,
               weight,
               static_cast<BYTE>(italic),
               static_cast<BYTE>(underline),
               static_cast<BYTE>(strikeOut),
               static_cast<BYTE>(charSet),
               static_cast<BYTE>(outPrecision),
               static_cast<BYTE>(clipPrecision),
               static_cast<BYTE>(quality),
               static_cast<BYTE>(pitchAndFamily),
               {}};
  if (faceName != nullptr) {
    // One byte stays free for the terminator, which is already there because the structure was
    // zeroed. If a three-byte character begins at byte 29 of a long name, the cut moves from 31
    // back to 29 and drops the whole character.
    std::size_t n = strnlen(faceName, LF_FACESIZE - 1);
    while (n > 0 && n < std::strlen(faceName) &&
           (static_cast<unsigned char>(faceName[n]) & 0xC0) == 0x80)
      --n;  // whole characters
    std::memcpy(d.lfFaceName, faceName, n);
  }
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

// 0 means failure here, so an unknown mode is refused before anything is stored.
int SetBkMode(HDC dc, int mode) {
  if (dc == nullptr || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  return std::exchange(dc->bkMode, mode);
}

UINT SetTextAlign(HDC dc, UINT align) {
  if (dc == nullptr) return 0xFFFFFFFF;
  return std::exchange(dc->textAlign, align);
}

namespace {

// The text's advance and cell height in the context's font, in logical units; draws it with
// its cell's top-left corner at the logical point (x, y) when `draw`.
SIZE TextCell(HDC dc, int x, int y, LPCSTR text, int length, bool draw) {
  // A negative length means the text ends at its null; otherwise exactly `length` bytes are taken
  // and no terminator is needed.
  const std::string s(text, length < 0 ? std::strlen(text) : static_cast<size_t>(length));
  cairo_surface_t* scratch = nullptr;
  cairo_t* cr = draw ? BeginCairoDrawing(dc) : nullptr;
  if (cr == nullptr) {
    // Measuring needs a cairo context too, so a 1 × 1 surface stands in when nothing is to be
    // drawn or nothing can be, for example on a printer with no open page.
    scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cr = cairo_create(scratch);
    draw = false;
  }
  const qs::gdi::TextFace face = FaceOf(dc);
  // Measured and drawn from the same layout of the same context.
  const qs::gdi::TextBox box = qs::gdi::LayOutText(cr, face, s, false);
  const SIZE size{static_cast<LONG>(box.width + 0.5), static_cast<LONG>(box.height + 0.5)};
  if (draw) {
    const double left = dc->ToDeviceX(x), top = dc->ToDeviceY(y);
    // In OPAQUE mode the whole cell is filled with the background colour first; the text must come
    // after it or it would be covered.
    if (dc->bkMode == OPAQUE) {
      SetColor(cr, dc->bkColor);
      cairo_rectangle(cr, left, top, size.cx, size.cy);
      cairo_fill(cr);
    }
    SetColor(cr, dc->textColor);
    cairo_move_to(cr, left, top);
    qs::gdi::LayOutText(cr, face, s, true);
    EndCairoDrawing(dc, cr);
  } else {
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
  }
  // The layout works in device pixels, so the size is scaled back, and without its sign, so that
  // it stays positive when the axis points up. At 600 dpi in MM_LOMETRIC, 120 pixels become 50.8
  // and round to 51.
  return SIZE{static_cast<LONG>(std::lround(size.cx / std::fabs(dc->ScaleX()))),
              static_cast<LONG>(std::lround(size.cy / std::fabs(dc->ScaleY())))};
}

}  // namespace

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
  // Checked here because TextCell would otherwise just measure, and the call would report success
  // with nothing drawn.
  if (dc == nullptr || text == nullptr || !dc->CanDraw()) return 0;
  TextCell(dc, x, y, text, length, true);
  return 1;
}

int DrawTextA(HDC dc, LPCSTR text, int length, RECT* rect, UINT format) {
  if (dc == nullptr || text == nullptr || rect == nullptr) return 0;
  // With DT_CALCRECT the text is measured and the rectangle's right and bottom are set, but
  // nothing is drawn.
  const bool calc = (format & DT_CALCRECT) != 0;
  const SIZE size = TextCell(dc, rect->left, rect->top, text, length, !calc);
  if (calc) {
    // Along the axes: downward on the device is upward in the English and metric modes.
    rect->right = rect->left + (dc->ScaleX() < 0 ? -size.cx : size.cx);
    rect->bottom = rect->top + (dc->ScaleY() < 0 ? -size.cy : size.cy);
  }
  return size.cy;
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size) {
  if (dc == nullptr || text == nullptr || size == nullptr) return 0;
  *size = TextCell(dc, 0, 0, text, length, false);
  return 1;
}

// Works in two steps: with null `bits` it only fills in the header; with a buffer it copies rows
// and returns their number. The copy accepts 24 or 32 bits only, so after querying a 1-bit bitmap
// the caller has to set another depth.
int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT) {
  Bitmap* b = AsBitmap(bitmap);
  if (b == nullptr || info == nullptr) return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (bits == nullptr) {
    h.biWidth = b->width;
    h.biHeight = b->height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(b->bitsPerPixel);
    h.biCompression = BI_RGB;
    // DIB rows are padded to 4 bytes, unlike the 2 bytes Stride() uses for monochrome: 10 pixels
    // at 1 bit take 4 bytes here and 2 there.
    h.biSizeImage = static_cast<DWORD>(b->height) *
                    static_cast<DWORD>(((b->width * b->bitsPerPixel + 31) / 32) * 4);
    return b->height;
  }
  if (h.biCompression != BI_RGB || (h.biBitCount != 24 && h.biBitCount != 32) ||
      h.biWidth != b->width || (h.biHeight != b->height && h.biHeight != -b->height) ||
      start >= static_cast<UINT>(b->height))
    return 0;
  const bool bottomUp = h.biHeight > 0;
  const int bytes = h.biBitCount / 8;
  const size_t stride = static_cast<size_t>(((b->width * h.biBitCount + 31) / 32) * 4);
  // Asking for more lines than remain is allowed; `start` was checked above, so the subtraction
  // can't wrap.
  const UINT count = std::min<UINT>(lines, static_cast<UINT>(b->height) - start);
  if (b->dibSection) b->LoadBits();
  cairo_surface_flush(b->surface);
  const unsigned char* data = cairo_image_surface_get_data(b->surface);
  const int surfaceStride = cairo_image_surface_get_stride(b->surface);
  for (UINT i = 0; i < count; ++i) {
    const int row = static_cast<int>(start + i);
    const int y = bottomUp ? b->height - 1 - row : row;
    const auto* src =
        reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * surfaceStride);
    unsigned char* dst = static_cast<unsigned char*>(bits) + i * stride;
    // Clears the row padding and, at 32 bits, the fourth byte of each pixel, which the loop below
    // doesn't write.
    std::memset(dst, 0, stride);
    for (int x = 0; x < b->width; ++x) {
      dst[bytes * x] = static_cast<unsigned char>(src[x] & 0xFF);
      dst[bytes * x + 1] = static_cast<unsigned char>((src[x] >> 8) & 0xFF);
      dst[bytes * x + 2] = static_cast<unsigned char>((src[x] >> 16) & 0xFF);
    }
  }
  return static_cast<int>(count);
}

int GetDeviceCaps(HDC dc, int index) {
  if (dc == nullptr) return 0;
  const Printer* p = dc->printer;
  switch (index) {
    case TECHNOLOGY:
      return p != nullptr ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZSIZE:
      // In whole millimetres: 5100 pixels at 600 dpi are 8.5 inches, 215.9 mm, reported as 216.
      return static_cast<int>(std::lround(dc->Width() * 25.4 / dc->DpiX()));
    case VERTSIZE:
      return static_cast<int>(std::lround(dc->Height() * 25.4 / dc->DpiY()));
    case HORZRES:
      return dc->Width();
    case VERTRES:
      return dc->Height();
    case BITSPIXEL:
      return p != nullptr ? 24 : dc->bitmap != nullptr ? dc->bitmap->bitsPerPixel : 0;
    case PLANES:
      return 1;
    case LOGPIXELSX:
      return dc->DpiX();
    case LOGPIXELSY:
      return dc->DpiY();
    case PHYSICALWIDTH:
      return p != nullptr ? p->widthPixels : 0;
    case PHYSICALHEIGHT:
      return p != nullptr ? p->heightPixels : 0;
    // A PDF page has no unprintable margin, so the printable area starts at the paper's corner and
    // the physical size equals HORZRES by VERTRES.
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY:
      return 0;
    default:
      return 0;
  }
}

namespace {

// In MM_ISOTROPIC a logical unit is as long across as down: the viewport extent of the axis
// whose unit would be longer is shrunk (keeping its sign) to match the other.
void FixIsotropic(HDC dc) {
  if (dc->mapMode != MM_ISOTROPIC) return;
  // The length of one logical unit in inches, so different horizontal and vertical resolutions are
  // taken into account. With window 100 × 100, viewport 200 × 100 and 96 dpi both ways, `across`
  // is twice `down`, the ratio is 0.5 and the viewport becomes 100 × 100.
  const double across = std::fabs(static_cast<double>(dc->viewportExt.cx) /
                                  (static_cast<double>(dc->DpiX()) * dc->windowExt.cx));
  const double down = std::fabs(static_cast<double>(dc->viewportExt.cy) /
                                (static_cast<double>(dc->DpiY()) * dc->windowExt.cy));
  LONG& shrink = across > down ? dc->viewportExt.cx : dc->viewportExt.cy;
  if (across == down) return;
  const double ratio = across > down ? down / across : across / down;
  const LONG sign = shrink < 0 ? -1 : 1;
  // Rounding could bring a small extent to 0, which would break the divisions in the coordinate
  // mapping, so at least 1 is kept.
  shrink = sign * std::max<LONG>(1, static_cast<LONG>(std::lround(std::labs(shrink) * ratio)));
}

// Logical units per inch of the fixed modes.
int UnitsPerInch(int mode) {
  // Derived from 25.4 mm to the inch: tenths of a millimetre give 254, hundredths 2540. The modes
  // without a fixed unit give 0, and SetMapMode never asks for those.
  switch (mode) {
    case MM_LOMETRIC:
      return 254;
    case MM_HIMETRIC:
      return 2540;
    case MM_LOENGLISH:
      return 100;
    case MM_HIENGLISH:
      return 1000;
    case MM_TWIPS:
      return 1440;
    default:
      return 0;
  }
}

// In the other modes the extents belong to the mode, and the setters leave them as they are.
bool FreeExtents(HDC dc) { return dc->mapMode == MM_ISOTROPIC || dc->mapMode == MM_ANISOTROPIC; }

}  // namespace

int SetMapMode(HDC dc, int mode) {
  if (dc == nullptr || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  // Changing the mode resets the extents but not the origins. MM_ANISOTROPIC also keeps the
  // extents of the previous mode as its starting point.
  const int old = std::exchange(dc->mapMode, mode);
  if (mode == MM_TEXT) {
    dc->windowExt = SIZE{1, 1};
    dc->viewportExt = SIZE{1, 1};
  } else if (mode != MM_ANISOTROPIC) {
    const int units = UnitsPerInch(mode == MM_ISOTROPIC ? MM_LOMETRIC : mode);
    dc->windowExt = SIZE{units, units};
    // The vertical extent is negative because y grows upward in these modes. One inch of units
    // maps to one inch of pixels: 254 units to 96 on the screen in MM_LOMETRIC.
    dc->viewportExt = SIZE{dc->DpiX(), -dc->DpiY()};
  }
  return old;
}

int GetMapMode(HDC dc) { return dc != nullptr ? dc->mapMode : 0; }

BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* old) {
  if (dc == nullptr) return 0;
  if (old != nullptr) *old = dc->windowExt;
  // In a mode with fixed extents this counts as success but changes nothing.
  if (!FreeExtents(dc)) return 1;
  if (x == 0 || y == 0) return 0;
  dc->windowExt = SIZE{x, y};
  // In MM_ISOTROPIC a new window extent may shrink the viewport extent, and a later window extent
  // doesn't restore it. Setting the window first and the viewport second gives the largest fit.
  FixIsotropic(dc);
  return 1;
}

BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* old) {
  if (dc == nullptr) return 0;
  if (old != nullptr) *old = dc->viewportExt;
  if (!FreeExtents(dc)) return 1;
  if (x == 0 || y == 0) return 0;
  dc->viewportExt = SIZE{x, y};
  FixIsotropic(dc);
  return 1;
}

BOOL GetWindowExtEx(HDC dc, SIZE* size) {
  if (dc == nullptr || size == nullptr) return 0;
  *size = dc->windowExt;
  return 1;
}

BOOL GetViewportExtEx(HDC dc, SIZE* size) {
  if (dc == nullptr || size == nullptr) return 0;
  *size = dc->viewportExt;
  return 1;
}

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old) {
  if (dc == nullptr) return 0;
  if (old != nullptr) *old = dc->windowOrg;
  dc->windowOrg = POINT{x, y};
  return 1;
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) {
  if (dc == nullptr) return 0;
  if (old != nullptr) *old = dc->viewportOrg;
  dc->viewportOrg = POINT{x, y};
  return 1;
}

BOOL GetWindowOrgEx(HDC dc, POINT* point) {
  if (dc == nullptr || point == nullptr) return 0;
  *point = dc->windowOrg;
  return 1;
}

BOOL GetViewportOrgEx(HDC dc, POINT* point) {
  if (dc == nullptr || point == nullptr) return 0;
  *point = dc->viewportOrg;
  return 1;
}

// Converts in place and rounds to the nearest pixel, whereas GetPixel and SetPixel round down.
BOOL LPtoDP(HDC dc, POINT* points, int count) {
  if (dc == nullptr || (points == nullptr && count > 0)) return 0;
  for (int i = 0; i < count; ++i)
    points[i] = POINT{static_cast<LONG>(std::lround(dc->ToDeviceX(points[i].x))),
                      static_cast<LONG>(std::lround(dc->ToDeviceY(points[i].y)))};
  return 1;
}

BOOL DPtoLP(HDC dc, POINT* points, int count) {
  if (dc == nullptr || (points == nullptr && count > 0)) return 0;
  for (int i = 0; i < count; ++i)
    points[i] = POINT{static_cast<LONG>(std::lround(dc->ToLogicalX(points[i].x))),
                      static_cast<LONG>(std::lround(dc->ToLogicalY(points[i].y)))};
  return 1;
}

// ---- Printing ----------------------------------------------------------------------------

namespace {

// Paper sizes in tenths of a millimetre.
bool PaperSize(short paper, int& width, int& length) {
  switch (paper) {
    case DMPAPER_LETTER:
      width = 2159, length = 2794;
      return true;
    case DMPAPER_LEGAL:
      width = 2159, length = 3556;
      return true;
    case DMPAPER_A3:
      width = 2970, length = 4200;
      return true;
    case DMPAPER_A4:
      width = 2100, length = 2970;
      return true;
    case DMPAPER_A5:
      width = 1480, length = 2100;
      return true;
    default:
      return false;
  }
}

std::string RandomSuffix() {
  // Each thread has its own generator, so no lock is needed.
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix;
  // The size of the array includes its terminating null, so one is taken off to keep that out of
  // the name.
  for (int i = 0; i < 8; ++i) suffix += kChars[generator() % (sizeof kChars - 1)];
  return suffix;
}

// Opens where the job's bytes go: a new file beside the target (renamed over it at the end),
// or an existing device or pipe itself. A symbolic link is followed, so the link stays.
bool OpenJobOutput(Printer& p, const std::string& target) {
  std::string path = target;
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) != nullptr) path = resolved;
  }
  const bool exists = stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return false;
  p.targetPath = path;
  p.tempPath.clear();
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or pipe can't be replaced by a rename, so it is written directly; the empty
    // tempPath tells CloseJobOutput that there is nothing to rename or remove.
    p.fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    return p.fd >= 0;
  }
  const size_t slash = path.rfind('/');
  // The temporary file goes into the target's own folder, because rename works only within one
  // file system.
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (int attempt = 0; attempt < 100 && p.fd < 0; ++attempt) {
    p.tempPath = folder + "." + name + ".~" + RandomSuffix();
    // O_EXCL makes the call fail if the name is already taken, so no existing file is overwritten.
    // Only that failure is worth another random name; any other ends the loop.
    p.fd = open(p.tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (p.fd < 0 && errno != EEXIST) break;
  }
  if (p.fd < 0) {
    p.tempPath.clear();
    return false;
  }
  // The rename puts a new file in the old one's place, so the old permissions are carried over. A
  // new target keeps what the umask leaves of 0666.
  if (exists) fchmod(p.fd, st.st_mode & 07777);
  return true;
}

// Closes the job's file; puts it in place when `keep`, else removes it. False when a write,
// the sync, the close or the rename failed.
bool CloseJobOutput(Printer& p, bool keep) {
  bool ok = keep && !p.writeFailed;
  if (p.fd >= 0) {
    // The data is forced to disk before the rename; otherwise a crash could leave the target's
    // name on an incomplete file.
    if (ok && !p.tempPath.empty() && fsync(p.fd) != 0) ok = false;
    if (close(p.fd) != 0) ok = false;
  }
  p.fd = -1;
  if (!p.tempPath.empty()) {
    // The rename replaces the target in one step, so readers see either the old file or the
    // finished one. If anything failed, the temporary file is removed and the old target stays.
    if (ok && rename(p.tempPath.c_str(), p.targetPath.c_str()) != 0) ok = false;
    if (!ok) unlink(p.tempPath.c_str());
  }
  p.tempPath.clear();
  p.targetPath.clear();
  return ok;
}

// Called by cairo with each piece of the PDF; `closure` is the Printer given in StartDocA.
cairo_status_t WriteJobBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* p = static_cast<Printer*>(closure);
  // Finishing a surface still produces output; an aborted job claims success here and drops it.
  if (p->discarding) return CAIRO_STATUS_SUCCESS;
  if (p->writeFailed) return CAIRO_STATUS_WRITE_ERROR;
  while (length > 0) {
    // write may take fewer bytes than offered, as pipes often do, so the loop goes on with the
    // rest, and it retries when a signal interrupts the call.
    const ssize_t put = write(p->fd, data, length);
    if (put < 0) {
      if (errno == EINTR) continue;
      p->writeFailed = true;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    data += put;
    length -= static_cast<unsigned int>(put);
  }
  return CAIRO_STATUS_SUCCESS;
}

// Ends the job: the PDF is finished and kept when `keep` and every byte was written.
bool FinishJob(Printer& p, bool keep) {
  p.discarding = !keep;
  // Writes the end of the PDF through WriteJobBytes, so the file must still be open; it is closed
  // only in CloseJobOutput below.
  cairo_surface_finish(p.pdf);
  // The status has to be read before the surface is destroyed.
  const bool finished = cairo_surface_status(p.pdf) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(p.pdf);
  p.pdf = nullptr;
  p.inPage = false;
  p.discarding = false;
  const bool ok = CloseJobOutput(p, keep && finished);
  // Cleared only after CloseJobOutput has looked at it, so that the context is ready for another
  // job.
  p.writeFailed = false;
  p.pages = 0;
  return ok;
}

// Shared by all contexts and atomic, so each started job gets its own number, beginning at 1.
std::atomic<int> g_nextJob{1};

}  // namespace

// Makes a printer context without opening any file; that waits for StartDocA. An empty device name
// or "PDF" is accepted, and null is returned for an unknown paper, orientation or out-of-range
// value.
HDC CreateDCA(LPCSTR, LPCSTR device, LPCSTR output, const DEVMODEA* mode) {
  if (device != nullptr && *device != '\0' && std::strcmp(device, "PDF") != 0) return nullptr;
  int width = 2159, length = 2794;  // Letter
  int dpiX = 600, dpiY = 600;
  bool landscape = false;
  if (mode != nullptr) {
    // Only the members flagged here are read; the rest keep the defaults of portrait Letter at 600
    // dpi.
    const DWORD fields = mode->dmFields;
    if ((fields & DM_PAPERSIZE) != 0 && !PaperSize(mode->dmPaperSize, width, length))
      return nullptr;
    // An explicit width or length overrides that side of the named paper size, so these come after
    // it.
    if ((fields & DM_PAPERWIDTH) != 0) width = mode->dmPaperWidth;
    if ((fields & DM_PAPERLENGTH) != 0) length = mode->dmPaperLength;
    if ((fields & DM_ORIENTATION) != 0) {
      if (mode->dmOrientation != DMORIENT_PORTRAIT && mode->dmOrientation != DMORIENT_LANDSCAPE)
        return nullptr;
      landscape = mode->dmOrientation == DMORIENT_LANDSCAPE;
    }
    // Sets both directions; a separate vertical resolution then replaces dpiY, so the order of
    // these two lines matters.
    if ((fields & DM_PRINTQUALITY) != 0) dpiX = dpiY = mode->dmPrintQuality;
    if ((fields & DM_YRESOLUTION) != 0) dpiY = mode->dmYResolution;
  }
  // In tenths of a millimetre, so each side must lie between 1 mm and 5 m.
  if (width < 10 || length < 10 || width > 50000 || length > 50000) return nullptr;
  if (dpiX < 72 || dpiY < 72 || dpiX > 2400 || dpiY > 2400) return nullptr;
  if (landscape) std::swap(width, length);
  auto* p = new Printer();
  // 254 tenths of a millimetre make an inch and 72 points make an inch: 2159 gives 612 points, and
  // 5100 pixels at 600 dpi.
  p->widthPoints = width / 254.0 * 72.0;
  p->heightPoints = length / 254.0 * 72.0;
  p->dpiX = dpiX;
  p->dpiY = dpiY;
  p->widthPixels = static_cast<int>(std::lround(width / 254.0 * dpiX));
  p->heightPixels = static_cast<int>(std::lround(length / 254.0 * dpiY));
  if (output != nullptr) p->output = output;
  auto* dc = new HDC__();
  dc->printer = p;
  return dc;
}

int StartDocA(HDC dc, const DOCINFOA* info) {
  // A context prints one job at a time; a second start is refused until EndDoc or AbortDoc has
  // run.
  if (dc == nullptr || dc->printer == nullptr || dc->printer->pdf != nullptr) return SP_ERROR;
  Printer& p = *dc->printer;
  const std::string target =
      info != nullptr && info->lpszOutput != nullptr && *info->lpszOutput != '\0'
          ? std::string(info->lpszOutput)
          : p.output;
  if (target.empty() || !OpenJobOutput(p, target)) return SP_ERROR;
  p.writeFailed = false;
  // cairo keeps the pointer to the Printer until the surface is finished, so the Printer must
  // outlive the job.
  p.pdf = cairo_pdf_surface_create_for_stream(WriteJobBytes, &p, p.widthPoints, p.heightPoints);
  if (cairo_surface_status(p.pdf) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(p.pdf);
    p.pdf = nullptr;
    // Closes the output just opened and removes its temporary file, leaving an existing target as
    // it was.
    CloseJobOutput(p, false);
    return SP_ERROR;
  }
  if (info != nullptr && info->lpszDocName != nullptr && *info->lpszDocName != '\0')
    cairo_pdf_surface_set_metadata(p.pdf, CAIRO_PDF_METADATA_TITLE, info->lpszDocName);
  return g_nextJob.fetch_add(1);
}

int StartPage(HDC dc) {
  if (dc == nullptr || dc->printer == nullptr || dc->printer->pdf == nullptr || dc->printer->inPage)
    return SP_ERROR;
  // cairo needs no call to begin a page; the flag is what lets CanDraw, and so BeginCairoDrawing,
  // reach the PDF surface.
  dc->printer->inPage = true;
  return 1;
}

int EndPage(HDC dc) {
  if (dc == nullptr || dc->printer == nullptr || !dc->printer->inPage) return SP_ERROR;
  Printer& p = *dc->printer;
  // Emits the page, even a blank one, and gives the next one a clean sheet.
  cairo_surface_show_page(p.pdf);
  p.inPage = false;
  ++p.pages;
  // Reports write errors cairo has met so far; the page is counted either way, and a failed write
  // makes EndDoc fail as well.
  return p.writeFailed || cairo_surface_status(p.pdf) != CAIRO_STATUS_SUCCESS ? SP_ERROR : 1;
}

int EndDoc(HDC dc) {
  if (dc == nullptr || dc->printer == nullptr || dc->printer->pdf == nullptr) return SP_ERROR;
  Printer& p = *dc->printer;
  // A page left open is ended here, so that its content counts and is printed.
  if (p.inPage) EndPage(dc);
  // A job without pages prints nothing: no file of no pages is written.
  return FinishJob(p, p.pages > 0) ? 1 : SP_ERROR;
}

int AbortDoc(HDC dc) {
  if (dc == nullptr || dc->printer == nullptr || dc->printer->pdf == nullptr) return SP_ERROR;
  // Drops the remaining output and removes the temporary file. A device or pipe keeps the bytes it
  // has already received.
  FinishJob(*dc->printer, false);
  return 1;
}

extern "C" QS_PLATFORM_API const qs::platform::GdiTable* QsGdiModuleTable() {
// Uses only the name from each entry of QS_GDI_CALLS and takes the address of the global function.
// The list sets the order, so the table's members have to follow the same one.
#define QS_GDI_TABLE_ENTRY(result, name, params, args, failure) &::name,
  static const qs::platform::GdiTable table{sizeof(qs::platform::GdiTable),
                                            QS_GDI_CALLS(QS_GDI_TABLE_ENTRY)};
#undef QS_GDI_TABLE_ENTRY
  return &table;
}
