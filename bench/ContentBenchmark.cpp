// Parse and write back every page of a 100-page text-heavy PDF through the host's content
// model, against qpdf copying the same file (the floor: reading and writing the objects).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "ContentReport.h"

namespace {

// A 100-page document of 60 lines of Helvetica text a page, with kerning and spacing.
const std::string& TextHeavyPdf() {
  // The lambda runs on the first call only, so the PDF is built and written once per process and
  // later calls return the stored path.
  static const std::string path = [] {
    const std::string file =
        (std::filesystem::temp_directory_path() / "qs-bench-text-100.pdf").string();
    QPDF pdf;
    pdf.emptyPDF();
    // One indirect font object serves all 100 pages; each page's resources refer to it instead of
    // carrying a copy.
    QPDFObjectHandle font = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    QPDFPageDocumentHelper pages(pdf);
    for (int p = 0; p < 100; ++p) {
      std::string content = "BT /F1 10 Tf 12 TL 50 760 Td\n";
      for (int line = 0; line < 60; ++line) {
        // Each pass writes a TJ array whose numbers shift the pieces (-120 widens the gap, 40
        // narrows it), then ' steps down 12 points and shows "x" with 0.5 spacing. 0 Tc undoes
        // that spacing before the next line, and T* steps down another 12.
        content += "[(Page " + std::to_string(p + 1) + " line " + std::to_string(line + 1) +
                   ": the quick brown fox jumps over the lazy dog, ) -120 (AV To) 40 (kerned)] TJ "
                   "0.5 Tc (x) ' 0 Tc T*\n";
      }
      content += "ET\n";
      QPDFObjectHandle page = pdf.makeIndirectObject(
          QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
      QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
      fonts.replaceKey("/F1", font);
      QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
      resources.replaceKey("/Font", fonts);
      page.replaceKey("/Resources", resources);
      page.replaceKey("/Contents", pdf.newStream(content));
      // False appends the page at the end, so page order follows p.
      pages.addPage(page, false);
    }
    QPDFWriter writer(pdf, file.c_str());
    writer.write();
    return file;
  }();
  return path;
}

void BM_ContentParseAndWrite(benchmark::State& state) {
  // Fetched before the timed loop, so building the input is not measured.
  const std::string in = TextHeavyPdf();
  const std::string out =
      (std::filesystem::temp_directory_path() / "qs-bench-rewrite.pdf").string();
  for (auto _ : state) qs::host::content::RewriteDocument(in, out, nullptr);
  std::filesystem::remove(out);
}
BENCHMARK(BM_ContentParseAndWrite)->Unit(benchmark::kMillisecond);

void BM_QpdfCopy(benchmark::State& state) {
  const std::string in = TextHeavyPdf();
  const std::string out = (std::filesystem::temp_directory_path() / "qs-bench-copy.pdf").string();
  // A new QPDF in each iteration makes every pass open and parse the input again, as a reused
  // object would keep what it had already read.
  for (auto _ : state) {
    QPDF pdf;
    pdf.processFile(in.c_str());
    QPDFWriter writer(pdf, out.c_str());
    writer.write();
  }
  std::filesystem::remove(out);
}
BENCHMARK(BM_QpdfCopy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
