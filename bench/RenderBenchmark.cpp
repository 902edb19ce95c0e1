// Render every page of a 100-page document at 150 dpi through the host's drawing call
// (poppler over cairo, each page from a one-page copy), against pdftoppm -r 150 rendering
// the same file in the same run. The target: the host's time per document no more than
// pdftoppm's (which also writes its pictures; the host keeps them in memory).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <platform/Gdi.h>

#include "as/Files.h"
#include "runtime/HostImpl.h"

namespace {

namespace fs = std::filesystem;
namespace impl = qs::host::impl;

// 100 Letter pages: 50 lines of Helvetica text, a grid of filled rectangles and a shared
// 64 x 64 RGB image drawn large.
const std::string& MixedPdf() {
  static const std::string path = [] {
    const std::string file = (fs::temp_directory_path() / "qs-bench-render-100.pdf").string();
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle font = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    // Three bytes a pixel, row by row, 64 * 64 * 3 = 12,288 in all; the dictionary entries below
    // must agree with this layout. The pixel at x 10, y 20 is 40, 80, 60, and no value passes 252,
    // so each fits a byte.
    std::string pixels;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) pixels += {char(x * 4), char(y * 4), char((x + y) * 2)};
    QPDFObjectHandle image = pdf.newStream(pixels);
    image.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    image.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    image.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(64));
    image.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(64));
    image.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
    image.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    QPDFPageDocumentHelper pages(pdf);
    for (int p = 0; p < 100; ++p) {
      // The matrix scales the unit square of the image to 200 x 200 points at (350, 50), about 417
      // pixels a side at 150 dpi. q and Q keep that matrix away from the drawing that follows.
      std::string content = "q 200 0 0 200 350 50 cm /Im1 Do Q\n";
      // Twelve squares in a row from x = 40 to x = 315, with grey rising from 0 to 0.88.
      for (int r = 0; r < 12; ++r)
        content +=
            std::to_string(0.08 * r) + " g " + std::to_string(40 + r * 25) + " 300 20 20 re f\n";
      // Black has to be set again here, or the text would take the last square's grey of 0.88.
      content += "0 g BT /F1 10 Tf 12 TL 50 760 Td\n";
      // The ' operator moves down before it shows text, so the first line sits at 748 and the
      // fiftieth at 760 - 50 * 12 = 160.
      for (int line = 0; line < 50; ++line)
        content += "(Page " + std::to_string(p + 1) + " line " + std::to_string(line + 1) +
                   ": the quick brown fox jumps over the lazy dog) ' \n";
      content += "ET\n";
      QPDFObjectHandle page = pdf.makeIndirectObject(QPDFObjectHandle::parse(
          "<< /Type /Page /MediaBox [0 0 612 792] /Resources << /Font << >> /XObject << >> >> "
          ">>"));
      // getKey returns a handle to the same dictionary object, so replaceKey through it changes
      // the page itself.
      page.getKey("/Resources").getKey("/Font").replaceKey("/F1", font);
      page.getKey("/Resources").getKey("/XObject").replaceKey("/Im1", image);
      page.replaceKey("/Contents", pdf.newStream(content));
      pages.addPage(page, false);
    }
    QPDFWriter writer(pdf, file.c_str());
    writer.write();
    return file;
  }();
  return path;
}

void BM_HostRenderEveryPage150(benchmark::State& state) {
  // The document is opened once, outside the timed loop, while each pdftoppm run also includes
  // starting the process and opening the file.
  ASPathName name = qs::host::NewPathName(MixedPdf());
  PDDoc doc = impl::PDDocOpen(name, nullptr, nullptr, true);
  impl::ASFileSysReleasePath(nullptr, name);
  const int width = 1275, height = 1650;  // Letter at 150 dpi
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(width, height, 1, 32, nullptr);
  // The previous bitmap is kept because ours must be selected out of the DC before it can be
  // deleted.
  HGDIOBJ old = SelectObject(dc, bitmap);
  const double s = 150.0 / 72.0;
  // 16.16 fixed point: 150 / 72 becomes 136533. The negative vertical scale and the offset of
  // `height` turn PDF's upward y into the bitmap's downward y: the point (50, 760) lands near
  // pixel (104, 67). Width, height and `s` must change together.
  const ASFixedMatrix m{static_cast<ASFixed>(s * 65536),  0, 0,
                        static_cast<ASFixed>(-s * 65536), 0, static_cast<ASFixed>(height * 65536)};
  for (auto _ : state) {
    for (ASInt32 i = 0; i < impl::PDDocGetNumPages(doc); ++i) {
      PDPage page = impl::PDDocAcquirePage(doc, i);
      RECT all{0, 0, width, height};
      // All pages share one bitmap, so it is cleared to white before each drawing; otherwise the
      // previous page would show through. The fill counts in the measured time.
      FillRect(dc, &all, GetStockObject(WHITE_BRUSH));
      impl::PDPageDrawContentsToWindowEx(page, nullptr, dc, false, &m, 0, nullptr, nullptr,
                                         nullptr);
      impl::PDPageRelease(page);
    }
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  impl::PDDocClose(doc);
}
// One iteration is the whole 100-page document, as in the pdftoppm benchmark, so the two times
// compare directly.
BENCHMARK(BM_HostRenderEveryPage150)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PdftoppmEveryPage150(benchmark::State& state) {
  const std::string in = MixedPdf();
  const fs::path out = fs::temp_directory_path() / "qs-bench-pdftoppm";
  fs::create_directories(out);
  // The single quotes keep each path one shell word. "p" is the prefix of the picture names, so
  // later iterations write over the same files. pdftoppm runs as a child process, so its work
  // shows in the elapsed time, not in this process's CPU time.
  const std::string command = "pdftoppm -r 150 '" + in + "' '" + (out / "p").string() + "'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("pdftoppm failed");
  fs::remove_all(out);
}
BENCHMARK(BM_PdftoppmEveryPage150)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
