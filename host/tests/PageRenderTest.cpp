// Drawing a page into a device context: the matrix, the update rectangle and the context's
// clip, over the pixels already there; the document's current state (edits not yet saved)
// is drawn, from a copy that holds that page alone.
#include <platform/Gdi.h>

#include "content/PageContent.h"
#include "render/PageRender.h"

#include "ContentTestSupport.h"

namespace page_render_test {

using namespace qs::test::content;
using qs::host::render::PageRender;

// A document of `pages` 100 × 100 pages, each a black square over [10 10 30 30] and a
// comment of `padding` bytes in its own content stream.
std::string SquaresPdf(const std::string& path, int pages, size_t padding = 0) {
  QPDF qpdf;
  qpdf.emptyPDF();
  for (int i = 0; i < pages; ++i) {
    QPDFObjectHandle page = qpdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 100 100] /Resources << >> >>"));
    page.replaceKey("/Contents",
                    qpdf.newStream("%" + std::string(padding, 'x') + "\n0 g 10 10 20 20 re f"));
    qpdf.addPage(page, false);
  }
  QPDFWriter writer(qpdf, path.c_str());
  writer.setCompressStreams(false);
  writer.write();
  return path;
}

struct Canvas {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap;
  HGDIOBJ old;
  Canvas(int w, int h, COLORREF fill) : bitmap(CreateBitmap(w, h, 1, 32, nullptr)) {
    old = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(fill);
    RECT all{0, 0, w, h};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

ASFixedMatrix Scale2Flip() {
  // User space [0 100] to a 200 × 200 bitmap, y down.
  return ASFixedMatrix{2 << 16, 0, 0, -(2 << 16), 0, 200 << 16};
}

TEST(PageRender, DrawsThroughTheMatrixInsideTheClipOverWhatIsThere) {
  TempFolder folder;
  Doc doc(SquaresPdf(folder / "squares.pdf", 1));
  Page page(doc, 0);
  const ASFixedMatrix m = Scale2Flip();
  {
    Canvas c(200, 200, RGB(255, 0, 0));
    impl::PDPageDrawContentsToWindowEx(page, nullptr, c.dc, false, &m, 0, nullptr, nullptr,
                                       nullptr);
    EXPECT_EQ(GetPixel(c.dc, 40, 160), RGB(0, 0, 0));     // user (20, 20)
    EXPECT_EQ(GetPixel(c.dc, 100, 100), RGB(255, 0, 0));  // nothing drawn there
    EXPECT_EQ(GetPixel(c.dc, 21, 179), RGB(0, 0, 0));     // the square's corners
    EXPECT_EQ(GetPixel(c.dc, 18, 182), RGB(255, 0, 0));
  }
  {
    // An update rectangle away from the square, then a clip away from it: nothing drawn.
    Canvas c(200, 200, RGB(255, 255, 255));
    const ASFixedRect elsewhere{50 << 16, 90 << 16, 90 << 16, 50 << 16};
    impl::PDPageDrawContentsToWindowEx(page, nullptr, c.dc, false, &m, 0, &elsewhere, nullptr,
                                       nullptr);
    EXPECT_EQ(GetPixel(c.dc, 40, 160), RGB(255, 255, 255));
    IntersectClipRect(c.dc, 100, 0, 200, 200);
    impl::PDPageDrawContentsToWindow(page, nullptr, c.dc, false, &m, nullptr, nullptr, nullptr);
    SelectClipRgn(c.dc, nullptr);
    EXPECT_EQ(GetPixel(c.dc, 40, 160), RGB(255, 255, 255));
  }
  // A cancel procedure that answers true: nothing drawn.
  Canvas c(200, 200, RGB(255, 255, 255));
  impl::PDPageDrawContentsToWindow(
      page, nullptr, c.dc, false, &m, nullptr, [](void*) -> ASBool { return true; }, nullptr);
  EXPECT_EQ(GetPixel(c.dc, 40, 160), RGB(255, 255, 255));
  EXPECT_EQ(ErrorOf([&] {
              impl::PDPageDrawContentsToWindow(page, nullptr, nullptr, false, &m, nullptr, nullptr,
                                               nullptr);
            }),
            kASErrBadParameter);
}

// The page's content as set by the content model, before any save, is what is drawn.
TEST(PageRender, DrawsTheDocumentAsItIsNow) {
  TempFolder folder;
  Doc doc(SquaresPdf(folder / "squares.pdf", 1));
  Page page(doc, 0);
  {
    PageContent content(page);
    impl::PDEContentRemoveElem(content, 0);
  }
  impl::PDPageSetPDEContent(page, nullptr);
  const ASFixedMatrix m = Scale2Flip();
  Canvas c(200, 200, RGB(255, 255, 255));
  impl::PDPageDrawContentsToWindowEx(page, nullptr, c.dc, false, &m, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetPixel(c.dc, 40, 160), RGB(255, 255, 255));
}

// The copy handed to poppler holds one page: its size does not grow with the document.
TEST(PageRender, ThePageIsDrawnFromACopyOfItAlone) {
  TempFolder folder;
  Doc doc(SquaresPdf(folder / "squares.pdf", 300, 20000));
  EXPECT_GT(fs::file_size(folder / "squares.pdf"), 300u * 20000u);
  Page page(doc, 150);
  const std::string one = PageRender::OnePagePdf(page);
  EXPECT_LT(one.size(), 2u * 20000u);
  const std::string path = folder / "one.pdf";
  std::ofstream(path, std::ios::binary) << one;
  EXPECT_TRUE(PassesQpdfCheck(path));
  EXPECT_EQ(Shell("qpdf --show-npages " + Quote(path)), "1\n");
}

// A page that names its own page tree (with a key of its own, with resources inherited from
// the /Pages node that are that node, with resources that are the node) is drawn from a copy
// that holds only what the page draws with: one page, without the tree, drawn as it shows.
TEST(PageRender, APageThatNamesItsPageTreeIsDrawnWithoutIt) {
  TempFolder folder;
  for (const char* file :
       {"page-key-is-tree.pdf", "resources-are-tree.pdf", "resource-is-tree.pdf"}) {
    SCOPED_TRACE(file);
    Doc doc(Fixture(std::string("hostile/") + file));
    Page page(doc, 0);
    const std::string one = PageRender::OnePagePdf(page);
    const std::string path = folder / file;
    std::ofstream(path, std::ios::binary) << one;
    EXPECT_TRUE(PassesQpdfCheck(path));
    EXPECT_EQ(Shell("qpdf --show-npages " + Quote(path)), "1\n");
    // The copy's own page tree, and nothing of the document's.
    EXPECT_EQ(one.find("/Tree"), std::string::npos);
    EXPECT_EQ(one.find("/Kids"), one.rfind("/Kids"));

    // User space [0 200] to a 200 x 200 bitmap, y down: the square over [10 10 60 60].
    const ASFixedMatrix m{1 << 16, 0, 0, -(1 << 16), 0, 200 << 16};
    Canvas c(200, 200, RGB(255, 255, 255));
    impl::PDPageDrawContentsToWindowEx(page, nullptr, c.dc, false, &m, 0, nullptr, nullptr,
                                       nullptr);
    EXPECT_EQ(GetPixel(c.dc, 30, 170), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(c.dc, 100, 100), RGB(255, 255, 255));
  }
}

// The annotations' file draws their appearances and holds nothing else: a mark whose
// drawing the host still owes is drawn for it, and none of the annotation's own entries (nor
// the page's content) comes along.
TEST(PageRender, TheAnnotationsAreDrawnFromAFileOfTheirAppearancesAlone) {
  TempFolder folder;
  Doc doc(SquaresPdf(folder / "squares.pdf", 1));
  Page page(doc, 0);
  EXPECT_EQ(PageRender::AppearancesPdf(page), "");
  const ASFixedRect rect{40 << 16, 90 << 16, 90 << 16, 40 << 16};
  const PDAnnot mark = impl::PDPageCreateAnnot(page, Atom("Square"), &rect);
  PDColorValueRec red{};
  red.space = PDDeviceRGB;
  red.value[0] = fixedOne;
  impl::PDAnnotSetColor(mark, &red);
  impl::PDPageAddAnnot(page, PDAnnotAddLast, mark);
  impl::PDAnnotSetRect(mark, &rect);

  const std::string one = PageRender::AppearancesPdf(page);
  const std::string path = folder / "appearances.pdf";
  std::ofstream(path, std::ios::binary) << one;
  EXPECT_TRUE(PassesQpdfCheck(path));
  EXPECT_EQ(Shell("qpdf --show-npages " + Quote(path)), "1\n");
  for (const char* key : {"/Annot", "/Square", "/Rect", "/P "})
    EXPECT_EQ(one.find(key), std::string::npos) << key;
  const std::vector<Raster> pages = RenderPages(path, "", 72);
  ASSERT_EQ(pages.size(), 1u);
  const auto gray = [&](int x, int y) {
    return static_cast<unsigned char>(pages[0].gray[static_cast<size_t>(y) * pages[0].width + x]);
  };
  EXPECT_LT(gray(40, 35), 128);  // the border's left side, one point wide
  EXPECT_EQ(gray(65, 35), 255);  // its hollow middle
  EXPECT_EQ(gray(20, 80), 255);  // the content's square is not in this file
}

// The warnings drawing left on the page's document.
std::vector<std::string> DrawingWarnings(PDPage page) {
  PDPageRec& p = qs::host::pd::Page(page, "test");
  return qs::host::content::DocContent::Of(*p.doc->cos)->Warnings();
}

// The page drawn at 72 dpi on a white 200 x 200 bitmap (user space [0 200], y down).
struct Drawn {
  explicit Drawn(PDPage page) : canvas(200, 200, RGB(255, 255, 255)) {
    const ASFixedMatrix m{1 << 16, 0, 0, -(1 << 16), 0, 200 << 16};
    impl::PDPageDrawContentsToWindowEx(page, nullptr, canvas.dc, false, &m, 0, nullptr, nullptr,
                                       nullptr);
  }
  bool Black(int x, int y) const { return GetPixel(canvas.dc, x, y) == RGB(0, 0, 0); }
  Canvas canvas;
};

// Type 3 glyphs that draw their own font again (data/hostile/make_nesting_files.py;
// pdftocairo crashes on three and does not end on the fourth): the copy holds each such
// glyph's procedure with nothing in it, and the font's other glyph whole. The page draws,
// the square and the plain glyph /b, and says what it was drawn without.
TEST(PageRender, GlyphsThatDrawTheirOwnFontAreLeftOutOfTheCopy) {
  const struct {
    const char* file;
    std::vector<std::string> fonts;  // as the page's resources name them
  } cases[] = {{"type3-self.pdf", {"/T3"}},
               {"type3-form.pdf", {"/T3"}},
               {"type3-pattern.pdf", {"/T3"}},
               {"type3-pair.pdf", {"/T3", "/B"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Doc doc(Fixture(std::string("hostile/") + c.file));
    Page page(doc, 0);
    const std::string one = PageRender::OnePagePdf(page);
    QPDF copy;
    copy.processMemoryFile(c.file, one.data(), one.size());
    size_t fonts = 0;
    for (QPDFObjectHandle font : copy.getAllObjects()) {
      if (!font.isDictionary() || !font.getKey("/Subtype").isNameAndEquals("/Type3")) continue;
      ++fonts;
      QPDFObjectHandle procs = font.getKey("/CharProcs");
      EXPECT_EQ(procs.getKey("/a").getStreamData()->getSize(), 0u);
      EXPECT_GT(procs.getKey("/b").getStreamData()->getSize(), 0u);
    }
    EXPECT_EQ(fonts, c.fonts.size());
    std::vector<std::string> expected;
    for (const std::string& font : c.fonts)
      expected.push_back("page 1: glyph /a of Type 3 font " + font +
                         " draws with that font itself (directly or through forms, patterns or "
                         "other fonts); the page is drawn without the glyph");
    EXPECT_EQ(DrawingWarnings(page), expected);

    const Drawn drawn(page);
    EXPECT_TRUE(drawn.Black(30, 170));    // the square
    EXPECT_TRUE(drawn.Black(110, 90));    // glyph /b at 100 100, 20 points
    EXPECT_FALSE(drawn.Black(130, 90));   // glyph /a after it
    EXPECT_FALSE(drawn.Black(100, 150));  // nothing else
    // Drawn again, nothing more is said.
    const Drawn again(page);
    EXPECT_EQ(DrawingWarnings(page).size(), c.fonts.size());
  }
}

// Forms and tiling patterns nested past 256: what lies deeper draws nothing (the 257th
// pattern's cell is empty, so the area the page fills with the first, which the 300th would
// paint black, stays white), and the page says so once, naming where it was cut.
TEST(PageRender, ContentNestedPastTheLimitIsDrawnWithoutWhatLiesDeeper) {
  const struct {
    const char* file;
    const char* cut;
  } cases[] = {{"forms-300.pdf", "form /F256"}, {"patterns-300.pdf", "pattern /P256"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Doc doc(Fixture(std::string("hostile/") + c.file));
    Page page(doc, 0);
    const Drawn drawn(page);
    EXPECT_TRUE(drawn.Black(30, 170));
    EXPECT_FALSE(drawn.Black(140, 60));
    EXPECT_EQ(DrawingWarnings(page),
              std::vector<std::string>{"page 1: forms, patterns and glyphs nested deeper than "
                                       "256 (from " +
                                       std::string(c.cut) +
                                       "); the page is drawn without what lies deeper"});
  }
}

}  // namespace page_render_test
