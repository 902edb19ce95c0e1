// Parse, set and save: every page of the fixtures and of the corpus renders as before,
// shows the same characters (text, box and render mode, so that text that draws nothing
// visible cannot go missing unseen) and the file passes qpdf --check.
#include <cmath>

#include "ContentReport.h"
#include "content/PageContent.h"
#include "content/TextExtractor.h"
#include "content/TraceConsumer.h"

#include "ContentTestSupport.h"

namespace content_round_trip_test {

using namespace qs::test::content;

// pdftoppm's anti-aliasing may move an edge pixel where a number was rounded.
constexpr double kPixelTolerance = 0.0005;
// Numbers are written rounded: a character may move by a small part of a point.
constexpr double kBoxTolerance = 0.01;

struct Shown {
  std::u16string text;
  qs::host::content::Rect box;
  int render;
};

// The characters of every page, forms entered, in page space.
std::vector<std::vector<Shown>> ShownChars(const std::string& path, const std::string& password) {
  Doc doc(path, password.empty() ? nullptr : password.c_str());
  std::vector<std::vector<Shown>> pages;
  for (ASInt32 i = 0; i < impl::PDDocGetNumPages(doc); ++i) {
    Page page(doc, i);
    PageContent held(page);
    std::vector<Shown> shown;
    for (const auto& ch :
         qs::host::content::ExtractText(static_cast<PDEContentRec&>(*held.get())).chars)
      shown.push_back(Shown{ch.text, ch.box, ch.render});
    pages.push_back(std::move(shown));
  }
  return pages;
}

bool SameChar(const Shown& x, const Shown& y) {
  // Text in a clip mode (4 to 7) is written as its drawing part, its clip written again
  // with the elements it clips (in mode 7, drawing nothing).
  const auto drawing = [](int render) { return render >= 4 ? render & 3 : render; };
  return x.text == y.text && drawing(x.render) == drawing(y.render) && x.box.valid == y.box.valid &&
         std::fabs(x.box.left - y.box.left) <= kBoxTolerance &&
         std::fabs(x.box.bottom - y.box.bottom) <= kBoxTolerance &&
         std::fabs(x.box.right - y.box.right) <= kBoxTolerance &&
         std::fabs(x.box.top - y.box.top) <= kBoxTolerance;
}

// Every character shown before is shown after, in the same order, with the same text, box
// and render mode; the only characters added are the clip copies of text in clip modes.
void ExpectSameChars(const std::string& before, const std::string& after,
                     const std::string& password, const std::string& label) {
  const auto a = ShownChars(before, password), b = ShownChars(after, password);
  ASSERT_EQ(a.size(), b.size()) << label;
  for (size_t page = 0; page < a.size(); ++page) {
    const std::vector<Shown>& was = a[page];
    const std::vector<Shown>& is = b[page];
    size_t k = 0;
    for (const Shown& y : is) {
      if (k < was.size() && SameChar(was[k], y) && (y.render != 7 || was[k].render == 7)) {
        ++k;
        continue;
      }
      if (y.render == 7) continue;  // a clip copy
      ADD_FAILURE() << label << " page " << page + 1 << ": character " << k << " "
                    << (k < was.size() ? "\"" + qs::host::content::Utf8(was[k].text) +
                                             "\" (render " + std::to_string(was[k].render) + ")"
                                       : "(none)")
                    << " is missing or changed; shown instead: \""
                    << qs::host::content::Utf8(y.text) << "\" (render " << y.render << ")";
      return;
    }
    EXPECT_EQ(k, was.size()) << label << " page " << page + 1 << ": characters lost after " << k;
  }
}

void ExpectRoundTrip(const std::string& path, const std::string& password,
                     const std::string& label) {
  TempFolder folder;
  const std::string out = folder / "out.pdf";
  qs::host::content::RewriteDocument(path, out, password.empty() ? nullptr : password.c_str());
  EXPECT_TRUE(PassesQpdfCheck(out, password)) << label;
  ExpectSameChars(path, out, password, label);
  const auto before = RenderPages(path, password);
  const auto after = RenderPages(out, password);
  ASSERT_EQ(before.size(), after.size()) << label;
  double worst = 0;
  for (size_t i = 0; i < before.size(); ++i)
    worst = std::max(worst, PixelDifference(before[i], after[i]));
  std::printf("[ rewrite  ] %-48s pages %3zu worst pixel difference %.5f\n", label.c_str(),
              before.size(), worst);
  EXPECT_LE(worst, kPixelTolerance) << label;
}

TEST(ContentRoundTrip, FixturesRenderTheSameAfterRewrite) {
  for (const char* name : {"standard14.pdf", "type3.pdf", "structure.pdf", "shared.pdf",
                           "fallbacks.pdf", "image.pdf", "vertical.pdf", "invisible.pdf",
                           "iccspaces.pdf", "cairo.pdf", "reportlab.pdf", "ghostscript.pdf"})
    ExpectRoundTrip(ContentFixture(name), "", name);
}

TEST(ContentRoundTrip, CorpusRendersTheSameAfterRewrite) {
  const std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus beside the checkout (set QS_CORPUS_DIR)";
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    if (entry.path().extension() != ".pdf") continue;
    const std::string path = entry.path().string();
    const std::string password = path.find("password") != std::string::npos ? "openpassword" : "";
    try {
      Doc probe(path, password.empty() ? nullptr : password.c_str());
    } catch (const HostError&) {
      continue;  // files the host refuses are the document tests' business
    }
    ExpectRoundTrip(path, password, fs::relative(entry.path(), corpus).string());
  }
}

}  // namespace content_round_trip_test
