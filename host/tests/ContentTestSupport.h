#pragma once
// Shared pieces of the content model's tests: the fixtures under data/content, pages
// rendered with pdftoppm and compared pixel by pixel, and RAII owners of page content.
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "content/PDEImpl.h"
#include "pd/PDImpl.h"

#include "PdfTestSupport.h"

namespace qs::test::content {

using namespace qs::test::pdf;

inline std::string ContentFixture(const std::string& name) { return Fixture("content/" + name); }

// A document of `pages` empty Letter pages written by qpdf at `path`; returns the path.
inline std::string BlankPdf(const std::string& path, int pages) {
  QPDF qpdf;
  qpdf.emptyPDF();
  for (int i = 0; i < pages; ++i) {
    QPDFObjectHandle page = qpdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] /Resources << >> >>"));
    page.replaceKey("/Contents", qpdf.newStream(""));
    qpdf.addPage(page, false);
  }
  QPDFWriter writer(qpdf, path.c_str());
  writer.write();
  return path;
}

// A command's standard output (its errors dropped).
inline std::string Shell(const std::string& command) {
  int status = 0;
  return RunCommand(command, status, false);
}

struct Raster {
  int width = 0;
  int height = 0;
  std::string gray;  // one byte per pixel
};

// Every page of a file rendered in gray at `dpi` by pdftoppm (its media box; with `options`
// "-cropbox", its crop box).
inline std::vector<Raster> RenderPages(const std::string& path, const std::string& password = "",
                                       int dpi = 60, const std::string& options = "") {
  TempFolder folder;
  int status = 0;
  const std::string pw = password.empty() ? "" : " -upw " + Quote(password);
  RunCommand("pdftoppm -r " + std::to_string(dpi) + " -gray" + pw + " " + options + " " +
                 Quote(path) + " " + Quote(folder / "p"),
             status);
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder.Path()))
    files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  std::vector<Raster> pages;
  for (const std::string& file : files) {
    const std::string data = Slurp(file);
    // P5 header: "P5\n<w> <h>\n255\n".
    std::istringstream head(data);
    std::string magic;
    Raster r;
    int maxval = 0;
    head >> magic >> r.width >> r.height >> maxval;
    head.get();
    r.gray = data.substr(static_cast<size_t>(head.tellg()));
    pages.push_back(std::move(r));
  }
  return pages;
}

// The share of pixels (0 to 1) that differ by more than a fifth of the gray range; 1 when
// the pages differ in size.
inline double PixelDifference(const Raster& a, const Raster& b) {
  if (a.width != b.width || a.height != b.height || a.gray.size() != b.gray.size() ||
      a.gray.empty())
    return 1;
  size_t differ = 0;
  for (size_t i = 0; i < a.gray.size(); ++i)
    if (std::abs(static_cast<int>(static_cast<unsigned char>(a.gray[i])) -
                 static_cast<unsigned char>(b.gray[i])) > 51)
      ++differ;
  return static_cast<double>(differ) / static_cast<double>(a.gray.size());
}

// One reference to a page's content, given back with the page.
class PageContent {
 public:
  explicit PageContent(PDPage page)
      : page_(page), content_(impl::PDPageAcquirePDEContent(page, nullptr)) {}
  ~PageContent() { impl::PDPageReleasePDEContent(page_, nullptr); }
  PageContent(const PageContent&) = delete;
  PageContent& operator=(const PageContent&) = delete;
  PDEContent get() const { return content_; }
  operator PDEContent() const { return content_; }

 private:
  PDPage page_;
  PDEContent content_;
};

}  // namespace qs::test::content
