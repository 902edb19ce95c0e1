// Parse, set and save: every page of the fixtures and of the corpus renders as before and
// the file passes qpdf --check.
#include "ContentReport.h"

#include "ContentTestSupport.h"

namespace {

using namespace qs::test::content;

// pdftoppm's anti-aliasing may move an edge pixel where a number was rounded.
constexpr double kPixelTolerance = 0.0005;

void ExpectRoundTrip(const std::string& path, const std::string& password,
                     const std::string& label) {
  TempFolder folder;
  const std::string out = folder / "out.pdf";
  qs::host::content::RewriteDocument(path, out, password.empty() ? nullptr : password.c_str());
  EXPECT_TRUE(PassesQpdfCheck(out, password)) << label;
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
  for (const char* name :
       {"standard14.pdf", "type3.pdf", "structure.pdf", "shared.pdf", "fallbacks.pdf", "image.pdf",
        "vertical.pdf", "cairo.pdf", "reportlab.pdf", "ghostscript.pdf"})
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

}  // namespace
