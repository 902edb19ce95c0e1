// Character boxes of the content model checked against an independent extractor: the
// word boxes of poppler's pdftotext -bbox, on the hand-made and tool-made fixtures and on
// the real files of the corpus. Each case reports its worst deviation.
#include <cmath>
#include <regex>

#include "content/TraceConsumer.h"

#include "content/PageContent.h"
#include "content/TextExtractor.h"
#include "pd/PDImpl.h"

#include "PdfTestSupport.h"

namespace content_geometry_test {

using namespace qs::test::pdf;
namespace content = qs::host::content;

// pdftotext places words from the same glyph advances, but its vertical extent comes from
// its own ascent and descent tables: the horizontal edges must agree closely, the vertical
// ones within a part of the font size.
constexpr double kHorizontalTolerance = 1.0;  // points
constexpr double kVerticalTolerance = 0.35;   // of the word's height

std::string ContentFixture(const std::string& name) { return Fixture("content/" + name); }

struct Box {
  double left = 0, bottom = 0, right = 0, top = 0;
};

struct PopplerPage {
  double width = 0, height = 0;
  std::vector<std::pair<std::string, Box>> words;  // boxes with y growing downwards
};

std::vector<PopplerPage> PopplerWords(const std::string& path, const std::string& password) {
  int status = 0;
  const std::string pw = password.empty() ? "" : " -upw " + Quote(password);
  const std::string out =
      RunCommand("pdftotext -bbox" + pw + " " + Quote(path) + " -", status, false);
  std::vector<PopplerPage> pages;
  if (status != 0) return pages;
  static const std::regex page(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
  static const std::regex word(
      R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
  std::istringstream lines(out);
  std::string line;
  std::smatch m;
  while (std::getline(lines, line)) {
    if (std::regex_search(line, m, page)) {
      pages.push_back(PopplerPage{std::stod(m[1]), std::stod(m[2]), {}});
    } else if (std::regex_search(line, m, word) && !pages.empty()) {
      pages.back().words.push_back(
          {m[5], Box{std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])}});
    }
  }
  return pages;
}

struct Deviation {
  double horizontal = 0;  // worst, points
  double vertical = 0;    // worst, fraction of the word's height
  std::string where;      // the word with the worst horizontal deviation
  int words = 0;
  int missed = 0;   // words without a character of ours at their place
  int slanted = 0;  // words at an angle, not compared
  int beyond = 0;   // words whose horizontal deviation is beyond the tolerance
};

// Our characters of each page, mapped like pdftotext's: rotated with the page, from the
// crop box's top left corner, y downwards.
Deviation Compare(const std::string& path, const std::string& password = "") {
  Deviation result;
  const std::vector<PopplerPage> poppler = PopplerWords(path, password);
  Doc doc(path, password.empty() ? nullptr : password.c_str());
  const ASInt32 count = impl::PDDocGetNumPages(doc);
  EXPECT_EQ(static_cast<size_t>(count), poppler.size()) << path;
  for (ASInt32 i = 0; i < count && static_cast<size_t>(i) < poppler.size(); ++i) {
    Page page(doc, i);
    PDPageRec& p = *static_cast<PDPageRec*>(static_cast<PDPage>(page));
    const content::ExtractedText extracted =
        content::ExtractText(*content::DocContent::Of(*p.doc->cos)->PageContent(p.dict));
    ASFixedMatrix fixedDefault;
    impl::PDPageGetDefaultMatrix(page, &fixedDefault);
    const content::Matrix toView = content::FromFixed(fixedDefault);
    // pdftotext measures from the top of the page as shown (rotated), whatever size it
    // prints for the page.
    ASFixedRect crop;
    impl::PDPageGetCropBox(page, &crop);
    const int rotate = impl::PDPageGetRotate(page);
    const double height =
        ToDouble(rotate == 90 || rotate == 270 ? crop.right - crop.left : crop.top - crop.bottom);
    // Text set at an angle is left out: pdftotext's boxes of such words are not the
    // glyphs' extent.
    struct Placed {
      content::Point centre;
      Box box;
      std::string text;
    };
    std::vector<Placed> ours, slanted;
    for (const content::ExtractedChar& ch : extracted.chars) {
      if (ch.text == u" " || !ch.box.valid) continue;
      const content::Rect r = toView.Apply(ch.box);
      const Box b{r.left, height - r.top, r.right, height - r.bottom};
      const content::Matrix m = ch.trm.Then(toView);
      const bool axisAligned = (std::fabs(m.b) < 1e-6 && std::fabs(m.c) < 1e-6) ||
                               (std::fabs(m.a) < 1e-6 && std::fabs(m.d) < 1e-6);
      // pdftotext spells ligatures out.
      std::u16string text = ch.text;
      static const std::pair<char16_t, const char16_t*> kLigatures[] = {{u'\uFB00', u"ff"},
                                                                        {u'\uFB01', u"fi"},
                                                                        {u'\uFB02', u"fl"},
                                                                        {u'\uFB03', u"ffi"},
                                                                        {u'\uFB04', u"ffl"}};
      for (const auto& [ligature, letters] : kLigatures)
        if (text.size() == 1 && text[0] == ligature) text = letters;
      (axisAligned ? ours : slanted)
          .push_back(Placed{content::Point{(b.left + b.right) / 2, (b.bottom + b.top) / 2}, b,
                            content::Utf8(text)});
    }
    for (const auto& [text, w] : poppler[static_cast<size_t>(i)].words) {
      ++result.words;
      // A character belongs to the word its centre lies in, when the word has its text
      // (neighbouring words' glyph boxes may overlap); failing that, by place alone.
      Box u;
      bool any = false;
      for (int pass = 0; pass < 2 && !any; ++pass) {
        for (const Placed& c : ours) {
          if (c.centre.x < w.left - 0.5 || c.centre.x > w.right + 0.5 ||
              c.centre.y < w.bottom - 0.5 || c.centre.y > w.top + 0.5)
            continue;
          if (pass == 0 && text.find(c.text) == std::string::npos) continue;
          const Box& b = c.box;
          u = any ? Box{std::min(u.left, b.left), std::min(u.bottom, b.bottom),
                        std::max(u.right, b.right), std::max(u.top, b.top)}
                  : b;
          any = true;
        }
      }
      const auto inside = [&](const content::Point& c) {
        return c.x >= w.left - 0.5 && c.x <= w.right + 0.5 && c.y >= w.bottom - 0.5 &&
               c.y <= w.top + 0.5;
      };
      if (!any && std::any_of(slanted.begin(), slanted.end(),
                              [&](const Placed& s) { return inside(s.centre); })) {
        ++result.slanted;
        continue;
      }
      if (!any) {
        ++result.missed;
        if (std::getenv("QS_BOXES_VERBOSE"))
          std::printf("missed %s page %d [%g %g %g %g]\n", text.c_str(), i + 1, w.left, w.bottom,
                      w.right, w.top);
        continue;
      }
      const double dx = std::max(std::fabs(u.left - w.left), std::fabs(u.right - w.right));
      const double h = std::max(1.0, std::fabs(w.top - w.bottom));
      const double dy = std::max(std::fabs(u.bottom - w.bottom), std::fabs(u.top - w.top)) / h;
      if (std::getenv("QS_BOXES_VERBOSE") && (dx > 1 || dy > 0.35))
        std::printf("deviates %s page %d poppler [%g %g %g %g] ours [%g %g %g %g]\n", text.c_str(),
                    i + 1, w.left, w.bottom, w.right, w.top, u.left, u.bottom, u.right, u.top);
      if (dx > kHorizontalTolerance) ++result.beyond;
      if (dx > result.horizontal) {
        result.horizontal = dx;
        result.where = "page " + std::to_string(i + 1) + " \"" + text + "\"";
      }
      result.vertical = std::max(result.vertical, dy);
    }
  }
  return result;
}

void Report(const std::string& name, const Deviation& d) {
  std::printf(
      "[ boxes    ] %-48s words %4d missed %3d beyond %3d worst horizontal %.3f pt (%s) vertical "
      "%.2f of height\n",
      name.c_str(), d.words, d.missed, d.beyond, d.horizontal, d.where.c_str(), d.vertical);
}

TEST(ContentGeometry, FixtureCharacterBoxesAgreeWithPdftotext) {
  // pdftotext takes a Type 3 font's vertical extent from its font box without the font
  // matrix's scale; ours is the box through the matrix (the glyphs' real extent).
  const struct {
    const char* name;
    bool vertical;
  } cases[] = {{"standard14.pdf", true}, {"type3.pdf", false}, {"structure.pdf", true},
               {"shared.pdf", true},     {"cairo.pdf", true},  {"reportlab.pdf", true},
               {"ghostscript.pdf", true}};
  for (const auto& c : cases) {
    const Deviation d = Compare(ContentFixture(c.name));
    Report(c.name, d);
    EXPECT_GT(d.words, 0) << c.name;
    EXPECT_EQ(d.missed, 0) << c.name;
    EXPECT_LE(d.horizontal, kHorizontalTolerance) << c.name << " at " << d.where;
    if (c.vertical) {
      EXPECT_LE(d.vertical, kVerticalTolerance) << c.name;
    }
  }
}

TEST(ContentGeometry, CorpusCharacterBoxesAgreeWithPdftotext) {
  const std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus beside the checkout (set QS_CORPUS_DIR)";
  double worst = 0;
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    if (entry.path().extension() != ".pdf") continue;
    const std::string path = entry.path().string();
    const std::string password = path.find("password") != std::string::npos ? "openpassword" : "";
    // Files the host refuses to open are the document tests' business.
    try {
      Doc probe(path, password.empty() ? nullptr : password.c_str());
    } catch (const HostError& e) {
      std::printf("[ boxes    ] %s: not opened (%s)\n", path.c_str(), e.Detail().c_str());
      continue;
    }
    const Deviation d = Compare(path, password);
    Report(fs::relative(entry.path(), corpus).string(), d);
    worst = std::max(worst, d.horizontal);
    // Words that only annotation appearances draw (form field values) are no page content.
    EXPECT_LE(d.missed, std::max(2, d.words / 50)) << path;
    // Mathematical typesetting puts accents and symbols over one another, where neither
    // extractor's word grouping means much: the test holds 99 in 100 words to the
    // tolerance and reports the worst.
    EXPECT_LE(d.beyond, d.words / 100) << path << " worst at " << d.where;
  }
  std::printf("[ boxes    ] corpus worst horizontal deviation %.3f pt\n", worst);
}

}  // namespace content_geometry_test
