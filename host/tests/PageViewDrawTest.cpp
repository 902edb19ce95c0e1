// A page view's window drawn for a front end (DrawPageView): grey where no page shows, the
// crop box white and turned by the page's rotation at the view's zoom and scroll, the content
// kept to the crop box, then the annotations from their normal appearances (a mark the host
// still owes a drawing among them) where the page <-> device calls put them; hidden ones,
// pop-ups and states /AS does not pick left out. Checked once against pdftoppm.
#include <platform/Gdi.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

#include <host/ViewFrontEnd.h>

#include "ContentTestSupport.h"

namespace page_view_draw_test {

using namespace qs::test::content;

ASFixed Fixed(double value) { return static_cast<ASFixed>(std::lround(value * 65536.0)); }

ASFixedRect Rect(double left, double bottom, double right, double top) {
  return ASFixedRect{Fixed(left), Fixed(top), Fixed(right), Fixed(bottom)};
}

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kUnpainted = RGB(255, 0, 255);

// Page space of the fixture. The crop box [50 100 250 350] is not at the origin; the
// content is a black square inside it and a blue one inside the media box but right of
// the crop box. Annotations made in the file: a stamp whose appearance is a dictionary of
// states (/On: a form turned by its /Matrix whose left half, turned, fills the bottom half
// of the rectangle green; /Off, a stream without /Type: the whole rectangle blue), picked by
// /AS /On, and a pop-up with a black appearance. The test adds a red Square through the
// annotation calls.
const ASFixedRect kCrop = Rect(50, 100, 250, 350);
const ASFixedRect kSquareMark = Rect(100, 160, 160, 220);
const ASFixedRect kContentSquare = Rect(60, 110, 80, 130);
const ASFixedRect kOutsideCrop = Rect(255, 200, 280, 230);
const ASFixedRect kPopup = Rect(60, 280, 100, 320);

std::string MarkedPagePdf(const std::string& path) {
  QPDF qpdf;
  qpdf.emptyPDF();
  const auto form = [&](const std::string& dict, const std::string& data) {
    QPDFObjectHandle stream = qpdf.newStream(data);
    for (auto& [key, value] : QPDFObjectHandle::parse(dict).ditems())
      stream.getDict().replaceKey(key, value);
    return stream;
  };
  QPDFObjectHandle on =
      form("<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Matrix [0 1 -1 0 0 0] >>",
           "0 1 0 rg 0 0 5 10 re f");
  QPDFObjectHandle off = form("<< /Subtype /Form /BBox [0 0 10 10] >>", "0 0 1 rg 0 0 10 10 re f");
  QPDFObjectHandle popupLook =
      form("<< /Type /XObject /Subtype /Form /BBox [0 0 40 40] >>", "0 g 0 0 40 40 re f");
  QPDFObjectHandle stamp = qpdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Annot /Subtype /Stamp /Rect [170 270 230 330] /F 4 /AS /On >>"));
  QPDFObjectHandle states = QPDFObjectHandle::newDictionary();
  states.replaceKey("/On", on);
  states.replaceKey("/Off", off);
  QPDFObjectHandle ap = QPDFObjectHandle::newDictionary();
  ap.replaceKey("/N", states);
  stamp.replaceKey("/AP", ap);
  QPDFObjectHandle popup = qpdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Annot /Subtype /Popup /Rect [60 280 100 320] /Open true >>"));
  QPDFObjectHandle popupAp = QPDFObjectHandle::newDictionary();
  popupAp.replaceKey("/N", popupLook);
  popup.replaceKey("/AP", popupAp);
  QPDFObjectHandle page = qpdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Page /MediaBox [0 0 300 400] /CropBox [50 100 250 350] /Resources << >> >>"));
  page.replaceKey("/Contents", qpdf.newStream("0 0 1 rg 255 200 25 30 re f 0 g 60 110 20 20 re f"));
  page.replaceKey("/Annots",
                  QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{stamp, popup}));
  qpdf.addPage(page, false);
  QPDFWriter writer(qpdf, path.c_str());
  writer.setCompressStreams(false);
  writer.write();
  return path;
}

// A red Square with a border 4 points wide, made as the area tool makes one: its
// appearance is owed until it is first needed.
PDAnnot AddSquareMark(PDPage page) {
  const ASFixedRect rect = kSquareMark;
  const PDAnnot annot = impl::PDPageCreateAnnot(page, Atom("Square"), &rect);
  PDColorValueRec red{};
  red.space = PDDeviceRGB;
  red.value[0] = fixedOne;
  impl::PDAnnotSetColor(annot, &red);
  impl::PDAnnotSetFlags(annot, pdAnnotPrint);
  const CosObj dict = impl::PDAnnotGetCosObj(annot);
  const CosDoc cos = impl::CosObjGetDoc(dict);
  const CosObj bs = impl::CosNewDict(cos, false, 2);
  impl::CosDictPut(bs, Atom("W"), impl::CosNewInteger(cos, false, 4));
  impl::CosDictPut(bs, Atom("S"), impl::CosNewName(cos, false, Atom("S")));
  impl::CosDictPut(dict, Atom("BS"), bs);
  impl::PDPageAddAnnot(page, PDAnnotAddLast, annot);
  impl::PDAnnotSetRect(annot, &rect);
  return annot;
}

// A 32-bit top-down bitmap filled with kUnpainted, selected into a memory context.
struct Canvas {
  int width, height;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  unsigned char* bits = nullptr;
  Canvas(int w, int h) : width(w), height(h) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    bits = static_cast<unsigned char*>(pixels);
    old = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(kUnpainted);
    const RECT all{0, 0, w, h};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  COLORREF At(int x, int y) const {
    const unsigned char* p = bits + (static_cast<size_t>(y) * width + x) * 4;
    return RGB(p[2], p[1], p[0]);
  }
};

std::string Hex(COLORREF c) {
  char text[16];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
  return text;
}

// A view of the marked page, and the device places of page points and rectangles in it.
class PageViewDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    page = impl::PDDocAcquirePage(doc, 0);
    square = AddSquareMark(page);
    view = impl::AVDocOpenFromPDDoc(doc, nullptr);
    pageView = impl::AVDocGetPageView(view);
  }
  void TearDown() override {
    if (view != nullptr) impl::AVDocClose(view, true);
    impl::PDPageRelease(page);
  }
  AVDevRect Device(const ASFixedRect& rect) const {
    AVDevRect out{};
    impl::AVPageViewRectToDevice(pageView, &rect, &out);
    return out;
  }
  void Point(double x, double y, AVDevCoord& u, AVDevCoord& v) const {
    const ASFixedPoint p{Fixed(x), Fixed(y)};
    impl::AVPageViewPointToDevice(pageView, &p, &u, &v);
  }

  TempFolder folder;
  Doc doc{MarkedPagePdf(folder / "marked.pdf")};
  PDPage page = nullptr;
  PDAnnot square{};
  AVDoc view = nullptr;
  AVPageView pageView = nullptr;
};

TEST_F(PageViewDraw, TheWindowShowsThePageAndItsMarksWhereThePageViewPutsThem) {
  const struct {
    int rotate;
    double zoom;
    int width, height;
    bool scrollToMark;
  } cases[] = {
      {0, 1.0, 400, 400, false},  {0, 2.0, 600, 600, false},   {0, 2.0, 150, 170, true},
      {90, 1.0, 400, 400, false}, {180, 1.5, 500, 500, false}, {270, 2.0, 160, 180, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("rotate " + std::to_string(c.rotate) + " zoom " + std::to_string(c.zoom) +
                 (c.scrollToMark ? " scrolled" : ""));
    impl::PDPageSetRotate(page, c.rotate);
    impl::AVPageViewZoomTo(pageView, Fixed(c.zoom));
    qs::host::SetPageViewWindowSize(pageView, c.width, c.height);
    if (c.scrollToMark) {
      const AVDevRect mark = Device(kSquareMark);
      impl::AVPageViewScrollToRect(pageView, &mark, false, false, 10);
      AVDevCoord sx = 0, sy = 0;
      qs::host::GetPageViewScroll(pageView, sx, sy);
      ASSERT_TRUE(sx > 0 || sy > 0);
    }
    Canvas canvas(c.width + 20, c.height + 20);
    qs::host::DrawPageView(pageView, canvas.dc);
    EXPECT_EQ(qs::host::PageViewInvalidArea(pageView).right, 0);

    // Every pixel of the window is drawn; the bitmap beyond it is left alone.
    int unpainted = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) unpainted += canvas.At(x, y) == kUnpainted;
    EXPECT_EQ(unpainted, 0);
    EXPECT_EQ(canvas.At(c.width + 5, 3), kUnpainted);

    std::vector<std::tuple<std::string, AVDevCoord, AVDevCoord, COLORREF>> probes;
    const auto probeAt = [&](const std::string& what, double x, double y, COLORREF colour) {
      AVDevCoord u = 0, v = 0;
      Point(x, y, u, v);
      probes.emplace_back(what, u, v, colour);
    };
    const auto centre = [](const ASFixedRect& r, double& x, double& y) {
      x = (ToDouble(r.left) + ToDouble(r.right)) / 2;
      y = (ToDouble(r.top) + ToDouble(r.bottom)) / 2;
    };
    double x = 0, y = 0;
    // The Square's border (4 points inside its rectangle) on each side, its hollow middle
    // and just outside it.
    centre(kSquareMark, x, y);
    probeAt("square left border", 102, y, kRed);
    probeAt("square right border", 158, y, kRed);
    probeAt("square top border", x, 218, kRed);
    probeAt("square bottom border", x, 162, kRed);
    probeAt("square middle", x, y, kWhite);
    probeAt("left of the square", 96, y, kWhite);
    // The stamp's /On state: the bottom half of its rectangle green, the top half empty.
    probeAt("stamp bottom", 200, 285, kGreen);
    probeAt("stamp top", 200, 315, kWhite);
    centre(kPopup, x, y);
    probeAt("pop-up", x, y, kWhite);
    centre(kContentSquare, x, y);
    probeAt("content", x, y, kBlack);
    probeAt("page corner", 248, 348, kWhite);
    // Content right of the crop box is not shown: the window is grey there.
    centre(kOutsideCrop, x, y);
    probeAt("outside the crop box", x, y, qs::host::kPageViewBackground);

    const AVDevRect pageRect = Device(kCrop);
    int inWindow = 0;
    for (const auto& [what, u, v, colour] : probes) {
      if (u < 0 || v < 0 || u >= c.width || v >= c.height) continue;
      ++inWindow;
      EXPECT_EQ(Hex(canvas.At(u, v)), Hex(colour)) << what << " at " << u << "," << v;
    }
    EXPECT_GE(inWindow, 5);
    // Grey beyond the page's right and bottom edges, where the window goes past them.
    if (pageRect.right + 2 < c.width) {
      EXPECT_EQ(Hex(canvas.At(pageRect.right + 2, 2)), Hex(qs::host::kPageViewBackground));
    }
    if (pageRect.bottom + 2 < c.height) {
      EXPECT_EQ(Hex(canvas.At(2, pageRect.bottom + 2)), Hex(qs::host::kPageViewBackground));
    }
  }
}

// What the flags and the appearance state choose, at zoom 1 without rotation.
TEST_F(PageViewDraw, HiddenMarksAndStatesNotChosenAreNotDrawn) {
  const CosObj stamp = impl::PDAnnotGetCosObj(impl::PDPageGetAnnot(page, 0));
  const CosDoc cos = impl::CosObjGetDoc(stamp);
  const auto state = [&](const char* name) {
    return [&cos, stamp, name] {
      if (name == nullptr) {
        impl::CosDictRemove(stamp, Atom("AS"));
      } else {
        impl::CosDictPut(stamp, Atom("AS"), impl::CosNewName(cos, false, Atom(name)));
      }
    };
  };
  const auto flags = [this](ASUns32 value) {
    return [this, value] { impl::PDAnnotSetFlags(square, value); };
  };
  const struct {
    const char* what;
    std::function<void()> change;
    double x, y;
    COLORREF colour;
  } cases[] = {
      {"square, printed", flags(pdAnnotPrint), 102, 190, kRed},
      {"square, hidden", flags(pdAnnotPrint | pdAnnotHidden), 102, 190, kWhite},
      {"square, not viewed", flags(pdAnnotNoView), 102, 190, kWhite},
      {"square, invisible (a kind that is known)", flags(pdAnnotInvisible), 102, 190, kRed},
      {"stamp /Off", state("Off"), 200, 315, kBlue},
      {"stamp /On", state("On"), 200, 315, kWhite},
      {"stamp of a state it has no appearance for", state("Maybe"), 200, 285, kWhite},
      {"stamp without /AS", state(nullptr), 200, 285, kWhite},
  };
  qs::host::SetPageViewWindowSize(pageView, 200, 250);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    Canvas canvas(200, 250);
    qs::host::DrawPageView(pageView, canvas.dc);
    AVDevCoord u = 0, v = 0;
    Point(c.x, c.y, u, v);
    EXPECT_EQ(Hex(canvas.At(u, v)), Hex(c.colour));
  }
  // Without a context nothing is drawn, and the view stays to be drawn.
  const AVDevRect area{0, 0, 10, 10};
  impl::AVPageViewInvalidateRect(pageView, &area);
  EXPECT_EQ(ErrorOf([&] { qs::host::DrawPageView(pageView, nullptr); }), kASErrBadParameter);
  EXPECT_EQ(qs::host::PageViewInvalidArea(pageView).right, 10);
}

// The box of the pixels darker than mid-grey within `area` of a gray raster.
AVDevRect DarkBox(const std::function<int(int, int)>& gray, const AVDevRect& area) {
  AVDevRect box{1 << 30, 1 << 30, -1, -1};
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (gray(x, y) >= 160) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  return box;
}

// pdftoppm at 72 dpi draws the page's crop box, annotations included, as the view does at
// 100 per cent: the Square's border lands on the same pixels, within one, turned or not.
TEST_F(PageViewDraw, TheMarkLandsWherePdftoppmPutsIt) {
  for (int rotate : {0, 90}) {
    SCOPED_TRACE("rotate " + std::to_string(rotate));
    impl::PDPageSetRotate(page, rotate);
    const std::string saved = folder / ("saved" + std::to_string(rotate) + ".pdf");
    SaveDoc(doc, saved);
    const std::vector<Raster> pages = RenderPages(saved, "", 72, "-cropbox");
    ASSERT_EQ(pages.size(), 1u);
    const Raster& theirs = pages[0];
    qs::host::SetPageViewWindowSize(pageView, theirs.width, theirs.height);
    Canvas canvas(theirs.width, theirs.height);
    qs::host::DrawPageView(pageView, canvas.dc);

    AVDevRect area = Device(kSquareMark);
    area = AVDevRect{area.left - 6, area.top - 6, area.right + 6, area.bottom + 6};
    const AVDevRect ours = DarkBox(
        [&](int x, int y) {
          const COLORREF c = canvas.At(x, y);
          return (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000;
        },
        area);
    const AVDevRect poppler = DarkBox(
        [&](int x, int y) {
          return static_cast<unsigned char>(theirs.gray[static_cast<size_t>(y) * theirs.width + x]);
        },
        area);
    EXPECT_NEAR(ours.left, poppler.left, 1);
    EXPECT_NEAR(ours.top, poppler.top, 1);
    EXPECT_NEAR(ours.right, poppler.right, 1);
    EXPECT_NEAR(ours.bottom, poppler.bottom, 1);
    const AVDevRect mark = Device(kSquareMark);
    EXPECT_NEAR(ours.left, mark.left, 1);
    EXPECT_NEAR(ours.bottom, mark.bottom, 1);
  }
}

}  // namespace page_view_draw_test
