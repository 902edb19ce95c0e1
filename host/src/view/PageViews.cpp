// The page views of view documents (AcroView): the page shown, the zoom, the window's size and
// scroll position, the conversions between page space and device space, going to a page,
// scrolling to a rectangle, invalid areas and drawing (the window drawn for a front end),
// graphics selections.
//
// Device space: the page's crop box, turned by the page's rotation, is laid out at the zoom
// (one point per pixel at 100 per cent, unless the front end gave the screen's resolution)
// with its top-left corner at device (0, 0) when the window is not scrolled; scrolling moves
// the window over it. A continuous view lays every page out one under the other
// (view/PageStrip.h) and the page shown lies where the strip puts it. Device coordinates are
// whole pixels, rounded to the nearest.
#include <cmath>

#include <platform/Unicode.h>

#include "render/PageRender.h"
#include "view/TextSelection.h"
#include "view/ViewModel.h"

namespace qs::host {
namespace view {
namespace {

AVPageViewRec& CheckedView(AVPageView view, const char* call) {
  return PageViews().Check(view, call, "page view");
}

AVGrafSelectRec& CheckedSelect(AVGrafSelect selection, const char* call) {
  return GrafSelects().Check(selection, call, "graphics selection");
}

double ToDouble(ASFixed value) { return value / 65536.0; }

ASFixed ToFixed(double value) {
  const double scaled = std::nearbyint(value * 65536.0);
  if (scaled >= 2147483647.0) return fixedPositiveInfinity;
  if (scaled <= -2147483648.0) return fixedNegativeInfinity;
  return static_cast<ASFixed>(scaled);
}

AVDevCoord ToDevice(double value) {
  const double rounded = std::floor(value + 0.5);
  if (rounded >= 2147483647.0) return 2147483647;
  if (rounded <= -2147483648.0) return -2147483647 - 1;
  return static_cast<AVDevCoord>(rounded);
}

// What the mapping of one view needs: the crop box, the rotation and the zoom.
struct Layout {
  double left, bottom, right, top;
  int rotation;  // 0, 90, 180 or 270, clockwise
  double zoom;
  double scrollX, scrollY;
  double offsetX = 0, offsetY = 0;  // where the page lies in a continuous view's strip

  // The page as shown, in device units.
  double Width() const { return (rotation % 180 == 0 ? right - left : top - bottom) * zoom; }
  double Height() const { return (rotation % 180 == 0 ? top - bottom : right - left) * zoom; }

  void ToDevice(double x, double y, double& u, double& v) const {
    switch (rotation) {
      case 90:
        u = (y - bottom) * zoom, v = (x - left) * zoom;
        break;
      case 180:
        u = (right - x) * zoom, v = (y - bottom) * zoom;
        break;
      case 270:
        u = (top - y) * zoom, v = (right - x) * zoom;
        break;
      default:
        u = (x - left) * zoom, v = (top - y) * zoom;
        break;
    }
    u += offsetX - scrollX;
    v += offsetY - scrollY;
  }
  void ToPage(double u, double v, double& x, double& y) const {
    u = (u + scrollX - offsetX) / zoom;
    v = (v + scrollY - offsetY) / zoom;
    switch (rotation) {
      case 90:
        x = left + v, y = bottom + u;
        break;
      case 180:
        x = right - u, y = bottom + v;
        break;
      case 270:
        x = right - v, y = top - u;
        break;
      default:
        x = left + u, y = top - v;
        break;
    }
  }
};

// The crop box and rotation of a page, read each time: a plug-in may turn it or change its
// crop box.
Layout PageLayout(PDPage page, double zoom) {
  ASFixedRect box{};
  impl::PDPageGetCropBox(page, &box);
  Layout layout{};
  layout.left = ToDouble(std::min(box.left, box.right));
  layout.right = ToDouble(std::max(box.left, box.right));
  layout.bottom = ToDouble(std::min(box.bottom, box.top));
  layout.top = ToDouble(std::max(box.bottom, box.top));
  const ASInt32 rotate = impl::PDPageGetRotate(page);
  layout.rotation = ((rotate / 90 % 4) + 4) % 4 * 90;
  layout.zoom = zoom;
  return layout;
}

// Holds a page of the view's document for a while: the view's own, or one acquired.
class HeldPage {
 public:
  HeldPage(const AVPageViewRec& view, ASInt32 pageNum)
      : owned_(view.page == nullptr || pageNum != view.pageNum),
        page_(owned_ ? impl::PDDocAcquirePage(view.doc->pdDoc, pageNum) : view.page) {}
  ~HeldPage() {
    try {
      if (owned_) impl::PDPageRelease(page_);
    } catch (const HostError&) {
    }
  }
  HeldPage(const HeldPage&) = delete;
  HeldPage& operator=(const HeldPage&) = delete;
  PDPage Get() const { return page_; }

 private:
  bool owned_;
  PDPage page_;
};

// A continuous view's strip, with every page's size as shown (read once for the document's
// pages; a page laid out again updates its own) and the view's scale and window.
PageStrip& StripOf(AVPageViewRec& view) {
  PageStrip& strip = view.strip;
  const ASInt32 count = impl::PDDocGetNumPages(view.doc->pdDoc);
  if (strip.PageCount() != static_cast<std::size_t>(std::max(0, count))) {
    std::vector<double> widths, heights;
    for (ASInt32 i = 0; i < count; ++i) {
      const HeldPage page(view, i);
      const Layout layout = PageLayout(page.Get(), 1);
      widths.push_back(layout.Width());
      heights.push_back(layout.Height());
    }
    strip.SetPageSizes(std::move(widths), std::move(heights));
  }
  strip.SetScale(ToDouble(view.zoom) * view.resolution, view.width, view.height);
  return strip;
}

Layout LayoutOfPage(AVPageViewRec& view, ASInt32 pageNum) {
  const HeldPage page(view, pageNum);
  Layout layout = PageLayout(page.Get(), ToDouble(view.zoom) * view.resolution);
  layout.scrollX = view.scrollX;
  layout.scrollY = view.scrollY;
  if (view.continuous) {
    PageStrip& strip = StripOf(view);
    strip.SetPageSize(static_cast<std::size_t>(pageNum), layout.Width() / layout.zoom,
                      layout.Height() / layout.zoom);
    layout.offsetX = strip.PageLeft(static_cast<std::size_t>(pageNum));
    layout.offsetY = strip.PageTop(static_cast<std::size_t>(pageNum));
  }
  return layout;
}

Layout LayoutOf(const AVPageViewRec& constView, const char* call) {
  if (constView.pageNum < 0)
    Raise(kASErrBadParameter, std::string(call) + ": the view shows no page");
  // The strip is a cache of the view's own.
  auto& view = const_cast<AVPageViewRec&>(constView);
  return LayoutOfPage(view, view.pageNum);
}

AVDevRect WholeWindow(const AVPageViewRec& view) {
  return AVDevRect{0, 0, view.width, view.height};
}

void Invalidate(AVPageViewRec& view, const AVDevRect& area) {
  AVDevRect& invalid = view.invalid;
  if (area.left >= area.right || area.top >= area.bottom) return;
  if (invalid.left >= invalid.right || invalid.top >= invalid.bottom) {
    invalid = area;
  } else {
    invalid.left = std::min(invalid.left, area.left);
    invalid.top = std::min(invalid.top, area.top);
    invalid.right = std::max(invalid.right, area.right);
    invalid.bottom = std::max(invalid.bottom, area.bottom);
  }
  Notify([&](ViewObserver& observer) { observer.PageViewInvalidated(&view, area); });
}

// Keeps the window over the page: it never scrolls past the page's right or bottom edge,
// nor before its top-left corner.
void ClampScroll(AVPageViewRec& view) {
  if (view.pageNum < 0) {
    view.scrollX = view.scrollY = 0;
    return;
  }
  const auto limit = [](double page, AVDevCoord window) {
    return std::max<AVDevCoord>(0, ToDevice(page) - window);
  };
  double width = 0;
  double height = 0;
  if (view.continuous) {
    const PageStrip& strip = StripOf(view);
    width = strip.ContentWidth();
    height = strip.ContentHeight();
  } else {
    const Layout layout = LayoutOf(view, "scroll");
    width = layout.Width();
    height = layout.Height();
  }
  view.scrollX = std::clamp<AVDevCoord>(view.scrollX, 0, limit(width, view.width));
  view.scrollY = std::clamp<AVDevCoord>(view.scrollY, 0, limit(height, view.height));
}

// Makes the page the one shown; the page held for the one shown before is let go.
void SetShownPage(AVPageViewRec& view, ASInt32 pageNum) {
  if (pageNum == view.pageNum) return;
  PDPage old = view.page;
  view.page = nullptr;
  view.pageNum = pageNum;
  if (old != nullptr) impl::PDPageRelease(old);
}

// A continuous view shows the page that covers most of the window after the user scrolled.
void FollowScroll(AVPageViewRec& view) {
  if (!view.continuous || view.pageNum < 0) return;
  SetShownPage(view, static_cast<ASInt32>(StripOf(view).PageAt(view.scrollY)));
}

void Moved(AVPageViewRec& view) {
  Notify([&](ViewObserver& observer) { observer.PageViewMoved(&view); });
  Invalidate(view, WholeWindow(view));
}

AVDevRect Normalized(const AVDevRect& rect) {
  return AVDevRect{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                   std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)};
}

}  // namespace

AVPageViewRec* NewPageView(AVDocRec& doc) {
  auto* view = new AVPageViewRec;
  view->doc = &doc;
  PageViews().Add(view);
  try {
    if (impl::PDDocGetNumPages(doc.pdDoc) > 0) view->pageNum = 0;
  } catch (...) {
    PageViews().Remove(view);
    delete view;
    throw;
  }
  return view;
}

void DestroyPageView(AVPageViewRec* view) {
  if (view == nullptr) return;
  PageViews().Remove(view);
  for (AVGrafSelectRec* selection :
       std::vector<AVGrafSelectRec*>(GrafSelects().All().begin(), GrafSelects().All().end())) {
    if (selection->pageView == view) selection->pageView = nullptr;
  }
  PDPage page = view->page;
  delete view;
  if (page != nullptr) impl::PDPageRelease(page);
}

void ShowPageUnder(AVPageViewRec& view, AVDevCoord y) {
  if (!view.continuous || view.pageNum < 0) return;
  SetShownPage(view, static_cast<ASInt32>(StripOf(view).PageUnder(view.scrollY + y)));
}

void DropSelection(AVDocRec& doc) {
  void* selection = doc.selection;
  doc.selection = nullptr;
  const ASAtom type = doc.selectionType;
  doc.selectionType = ASAtomNull;
  if (selection != nullptr && type == impl::ASAtomFromString("Text")) {
    DestroyHeldTextSelection(selection);
  } else if (selection != nullptr) {
    auto* graf = static_cast<AVGrafSelectRec*>(selection);
    GrafSelects().Remove(graf);
    delete graf;
  }
}

}  // namespace view

using namespace view;

void SetPageViewWindowSize(AVPageView pageView, AVDevCoord width, AVDevCoord height) {
  AVPageViewRec& view = CheckedView(pageView, "SetPageViewWindowSize");
  if (width <= 0 || height <= 0) Raise(kASErrBadParameter, "SetPageViewWindowSize: no size");
  view.width = width;
  view.height = height;
  ClampScroll(view);
  Moved(view);
}

void GetPageViewScroll(AVPageView pageView, AVDevCoord& x, AVDevCoord& y) {
  AVPageViewRec& view = CheckedView(pageView, "GetPageViewScroll");
  x = view.scrollX;
  y = view.scrollY;
}

void ScrollPageView(AVPageView pageView, AVDevCoord x, AVDevCoord y) {
  AVPageViewRec& view = CheckedView(pageView, "ScrollPageView");
  const AVDevCoord oldX = view.scrollX;
  const AVDevCoord oldY = view.scrollY;
  view.scrollX = x;
  view.scrollY = y;
  ClampScroll(view);
  if (view.scrollX != oldX || view.scrollY != oldY) {
    FollowScroll(view);
    Moved(view);
  }
}

void SetPageViewContinuous(AVPageView pageView, bool continuous) {
  AVPageViewRec& view = CheckedView(pageView, "SetPageViewContinuous");
  if (view.continuous == continuous) return;
  const ASInt32 page = view.pageNum;
  view.continuous = continuous;
  view.scrollX = view.scrollY = 0;
  if (continuous && page >= 0)
    view.scrollY =
        ToDevice(StripOf(view).PageTop(static_cast<std::size_t>(page)) - PageStrip::kMargin);
  ClampScroll(view);
  Moved(view);
}

void ShowPageAt(AVPageView pageView, AVDevCoord y) {
  ShowPageUnder(CheckedView(pageView, "ShowPageAt"), y);
}

void SetPageViewResolution(AVPageView pageView, double pixelsPerPoint) {
  AVPageViewRec& view = CheckedView(pageView, "SetPageViewResolution");
  if (!(pixelsPerPoint >= 0.25 && pixelsPerPoint <= 8))
    Raise(kASErrBadParameter, "SetPageViewResolution: not a screen's resolution");
  if (view.resolution == pixelsPerPoint) return;
  view.resolution = pixelsPerPoint;
  ClampScroll(view);
  Moved(view);
}

void GetPageViewExtent(AVPageView pageView, AVDevCoord& width, AVDevCoord& height) {
  AVPageViewRec& view = CheckedView(pageView, "GetPageViewExtent");
  width = height = 0;
  if (view.pageNum < 0) return;
  if (view.continuous) {
    const PageStrip& strip = StripOf(view);
    width = ToDevice(strip.ContentWidth());
    height = ToDevice(strip.ContentHeight());
  } else {
    const Layout layout = LayoutOf(view, "GetPageViewExtent");
    width = ToDevice(layout.Width());
    height = ToDevice(layout.Height());
  }
}

ASFixed PageViewFitZoom(AVPageView pageView, bool wholePage) {
  AVPageViewRec& view = CheckedView(pageView, "PageViewFitZoom");
  if (view.pageNum < 0) return fixedOne;
  PageStrip single;
  const PageStrip* strip = &single;
  std::size_t page = 0;
  if (view.continuous) {
    strip = &StripOf(view);
    page = static_cast<std::size_t>(view.pageNum);
  } else {
    const Layout layout = LayoutOf(view, "PageViewFitZoom");
    single.SetPageSizes({layout.Width() / layout.zoom}, {layout.Height() / layout.zoom});
    single.SetScale(1, view.width, view.height);
  }
  const double zoom =
      wholePage ? strip->FitPageZoom(page, view.resolution) : strip->FitWidthZoom(view.resolution);
  return ToFixed(std::clamp(zoom, 0.01, 64.0));
}

AVDevRect PageViewInvalidArea(AVPageView pageView) {
  return CheckedView(pageView, "PageViewInvalidArea").invalid;
}

int PageViewDrawCount(AVPageView pageView) {
  return CheckedView(pageView, "PageViewDrawCount").draws;
}

void PageViewDrawn(AVPageView pageView) {
  CheckedView(pageView, "PageViewDrawn").invalid = AVDevRect{0, 0, 0, 0};
}

namespace view {
namespace {

// Draws one page of the view where its layout puts it in the window.
void DrawOnePage(const AVPageViewRec& view, const Layout& layout, PDPage page, HDC dc) {
  // User space to the window's pixels, the same mapping as the page <-> device calls.
  double m[6];
  layout.ToDevice(0, 0, m[4], m[5]);
  layout.ToDevice(1, 0, m[0], m[1]);
  layout.ToDevice(0, 1, m[2], m[3]);
  m[0] -= m[4], m[1] -= m[5], m[2] -= m[4], m[3] -= m[5];
  // The part of the window the page covers, rounded as AVPageViewRectToDevice rounds.
  double u1 = 0, v1 = 0, u2 = 0, v2 = 0;
  layout.ToDevice(layout.left, layout.top, u1, v1);
  layout.ToDevice(layout.right, layout.bottom, u2, v2);
  const RECT shown{std::max<LONG>(0, ToDevice(std::min(u1, u2))),
                   std::max<LONG>(0, ToDevice(std::min(v1, v2))),
                   std::min<LONG>(view.width, ToDevice(std::max(u1, u2))),
                   std::min<LONG>(view.height, ToDevice(std::max(v1, v2)))};
  if (shown.left >= shown.right || shown.top >= shown.bottom) return;
  FillRect(dc, &shown, GetStockObject(WHITE_BRUSH));
  // Content and annotations are kept to that part: the page's user-space rectangle of it.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  layout.ToPage(shown.left, shown.top, x1, y1);
  layout.ToPage(shown.right, shown.bottom, x2, y2);
  const double clip[4] = {std::min(x1, x2), std::max(y1, y2), std::max(x1, x2), std::min(y1, y2)};
  render::PageRender::DrawAsShown(page, dc, m, clip);
}

}  // namespace
}  // namespace view

void DrawPageView(AVPageView pageView, HDC dc) {
  AVPageViewRec& view = CheckedView(pageView, "DrawPageView");
  if (dc == nullptr) Raise(kASErrBadParameter, "DrawPageView: no device context");
  const RECT window{0, 0, view.width, view.height};
  HBRUSH grey = CreateSolidBrush(kPageViewBackground);
  FillRect(dc, &window, grey);
  DeleteObject(grey);
  if (view.pageNum >= 0 && !view.continuous) {
    DrawOnePage(view, LayoutOf(view, "DrawPageView"), impl::AVPageViewGetPage(pageView), dc);
  } else if (view.pageNum >= 0) {
    // Every page the window shows, from the one at its top edge down.
    const PageStrip& strip = StripOf(view);
    const double bottom = view.scrollY + static_cast<double>(view.height);
    for (std::size_t page = strip.PageUnder(view.scrollY);
         page < strip.PageCount() && strip.PageTop(page) < bottom; ++page) {
      const auto pageNum = static_cast<ASInt32>(page);
      const Layout layout = LayoutOfPage(view, pageNum);
      if (pageNum == view.pageNum) {
        DrawOnePage(view, layout, impl::AVPageViewGetPage(pageView), dc);
      } else {
        const HeldPage held(view, pageNum);
        DrawOnePage(view, layout, held.Get(), dc);
      }
    }
  }
  PageViewDrawn(pageView);
}

namespace impl {

AVPageView AVDocGetPageView(AVDoc doc) { return CheckedDoc(doc, "AVDocGetPageView").pageView; }

AVDoc AVPageViewGetAVDoc(AVPageView pageView) {
  return CheckedView(pageView, "AVPageViewGetAVDoc").doc;
}

// The page is taken up when it is first asked for (a view that is only looked at holds
// nothing but its document) and held until the view goes to another page or is closed.
PDPage AVPageViewGetPage(AVPageView pageView) {
  AVPageViewRec& view = CheckedView(pageView, "AVPageViewGetPage");
  if (view.page == nullptr && view.pageNum >= 0)
    view.page = PDDocAcquirePage(view.doc->pdDoc, view.pageNum);
  return view.page;
}

ASInt32 AVPageViewGetPageNum(AVPageView pageView) {
  return CheckedView(pageView, "AVPageViewGetPageNum").pageNum;
}

// Shows the page (0-based) from its top-left corner; the page shown already stays as it is.
void AVPageViewGoTo(AVPageView pageView, ASInt32 pageNum) {
  AVPageViewRec& view = CheckedView(pageView, "AVPageViewGoTo");
  const ASInt32 count = PDDocGetNumPages(view.doc->pdDoc);
  if (pageNum < 0 || pageNum >= count)
    Raise(kASErrBadParameter, "AVPageViewGoTo: page " + std::to_string(pageNum) +
                                  " of a document of " + std::to_string(count) + " pages");
  if (view.continuous) {
    // The page's top at the window's top, as far as the strip goes.
    SetShownPage(view, pageNum);
    view.scrollY =
        ToDevice(StripOf(view).PageTop(static_cast<std::size_t>(pageNum)) - PageStrip::kMargin);
    ClampScroll(view);
    Moved(view);
    return;
  }
  if (pageNum == view.pageNum) return;
  SetShownPage(view, pageNum);
  view.scrollX = view.scrollY = 0;
  Moved(view);
}

ASFixed AVPageViewGetZoom(AVPageView pageView) {
  return CheckedView(pageView, "AVPageViewGetZoom").zoom;
}

// Zooms from 1 to 6400 per cent; the window stays over the page.
void AVPageViewZoomTo(AVPageView pageView, ASFixed zoom) {
  AVPageViewRec& view = CheckedView(pageView, "AVPageViewZoomTo");
  if (zoom < fixedOne / 100 || zoom > 64 * fixedOne)
    Raise(kASErrBadParameter, "AVPageViewZoomTo: the zoom is not between 1 and 6400 per cent");
  if (zoom == view.zoom) return;
  if (view.continuous && view.pageNum >= 0) {
    // The point of the page at the window's top and the middle across stays where it was.
    const auto page = static_cast<std::size_t>(view.pageNum);
    PageStrip& strip = StripOf(view);
    const double down = (view.scrollY - strip.PageTop(page)) / strip.Scale();
    const double across = (view.scrollX + view.width / 2.0) / strip.ContentWidth();
    view.zoom = zoom;
    StripOf(view);
    view.scrollY = ToDevice(strip.PageTop(page) + down * strip.Scale());
    view.scrollX = ToDevice(across * strip.ContentWidth() - view.width / 2.0);
  } else {
    view.zoom = zoom;
  }
  ClampScroll(view);
  Moved(view);
}

void AVPageViewGetAperture(AVPageView pageView, AVDevRect* rect) {
  AVPageViewRec& view = CheckedView(pageView, "AVPageViewGetAperture");
  if (rect == nullptr) Raise(kASErrBadParameter, "AVPageViewGetAperture: no rectangle");
  *rect = WholeWindow(view);
}

void AVPageViewPointToDevice(AVPageView pageView, const ASFixedPoint* point, AVDevCoord* x,
                             AVDevCoord* y) {
  AVPageViewRec& view = CheckedView(pageView, "AVPageViewPointToDevice");
  if (point == nullptr || x == nullptr || y == nullptr)
    Raise(kASErrBadParameter, "AVPageViewPointToDevice: no point");
  double u = 0;
  double v = 0;
  LayoutOf(view, "AVPageViewPointToDevice").ToDevice(ToDouble(point->h), ToDouble(point->v), u, v);
  *x = ToDevice(u);
  *y = ToDevice(v);
}

void AVPageViewDevicePointToPage(AVPageView pageView, AVDevCoord x, AVDevCoord y,
                                 ASFixedPoint* point) {
  AVPageViewRec& view = CheckedView(pageView, "AVPageViewDevicePointToPage");
  if (point == nullptr) Raise(kASErrBadParameter, "AVPageViewDevicePointToPage: no point");
  double px = 0;
  double py = 0;
  LayoutOf(view, "AVPageViewDevicePointToPage").ToPage(x, y, px, py);
  *point = ASFixedPoint{ToFixed(px), ToFixed(py)};
}

// The device rectangle covering the page rectangle (its corners in any order).
void AVPageViewRectToDevice(AVPageView pageView, const ASFixedRect* rect, AVDevRect* deviceRect) {
  AVPageViewRec& view = CheckedView(pageView, "AVPageViewRectToDevice");
  if (rect == nullptr || deviceRect == nullptr)
    Raise(kASErrBadParameter, "AVPageViewRectToDevice: no rectangle");
  const Layout layout = LayoutOf(view, "AVPageViewRectToDevice");
  double u1 = 0, v1 = 0, u2 = 0, v2 = 0;
  layout.ToDevice(ToDouble(rect->left), ToDouble(rect->top), u1, v1);
  layout.ToDevice(ToDouble(rect->right), ToDouble(rect->bottom), u2, v2);
  *deviceRect = AVDevRect{ToDevice(std::min(u1, u2)), ToDevice(std::min(v1, v2)),
                          ToDevice(std::max(u1, u2)), ToDevice(std::max(v1, v2))};
}

// The page rectangle (left < right, bottom < top) of the device rectangle.
void AVPageViewDeviceRectToPage(AVPageView pageView, const AVDevRect* deviceRect,
                                ASFixedRect* rect) {
  AVPageViewRec& view = CheckedView(pageView, "AVPageViewDeviceRectToPage");
  if (rect == nullptr || deviceRect == nullptr)
    Raise(kASErrBadParameter, "AVPageViewDeviceRectToPage: no rectangle");
  const Layout layout = LayoutOf(view, "AVPageViewDeviceRectToPage");
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  layout.ToPage(deviceRect->left, deviceRect->top, x1, y1);
  layout.ToPage(deviceRect->right, deviceRect->bottom, x2, y2);
  *rect = ASFixedRect{ToFixed(std::min(x1, x2)), ToFixed(std::max(y1, y2)),
                      ToFixed(std::max(x1, x2)), ToFixed(std::min(y1, y2))};
}

void AVPageViewInvalidateRect(AVPageView pageView, const AVDevRect* area) {
  AVPageViewRec& view = CheckedView(pageView, "AVPageViewInvalidateRect");
  Invalidate(view, area != nullptr ? Normalized(*area) : WholeWindow(view));
}

// Asks the front end to draw what is invalid now; the area stays invalid until it says it
// drew it (a host without a screen draws nothing).
void AVPageViewDrawNow(AVPageView pageView) {
  AVPageViewRec& view = CheckedView(pageView, "AVPageViewDrawNow");
  ++view.draws;
  Notify([&](ViewObserver& observer) { observer.PageViewDrawNow(&view); });
}

// Scrolls the least that shows the device rectangle with `margin` pixels around it. When
// it does not fit in a direction, the favoured direction shows its top or left edge and the
// other its middle. The window never leaves the page.
void AVPageViewScrollToRect(AVPageView pageView, const AVDevRect* rect, ASBool favorHorizontal,
                            ASBool favorVertical, AVDevCoord margin) {
  AVPageViewRec& view = CheckedView(pageView, "AVPageViewScrollToRect");
  if (rect == nullptr) Raise(kASErrBadParameter, "AVPageViewScrollToRect: no rectangle");
  const AVDevRect r = Normalized(*rect);
  margin = std::max<AVDevCoord>(0, margin);
  const auto shift = [margin](AVDevCoord low, AVDevCoord high, AVDevCoord window, bool favour) {
    const AVDevCoord a = low - margin;
    const AVDevCoord b = high + margin;
    if (b - a > window) return favour ? a : (low + high) / 2 - window / 2;
    if (a < 0) return a;
    if (b > window) return b - window;
    return 0;
  };
  const AVDevCoord oldX = view.scrollX;
  const AVDevCoord oldY = view.scrollY;
  view.scrollX += shift(r.left, r.right, view.width, favorHorizontal != 0);
  view.scrollY += shift(r.top, r.bottom, view.height, favorVertical != 0);
  ClampScroll(view);
  if (view.scrollX != oldX || view.scrollY != oldY) Moved(view);
}

void AVPageViewBeginOperation(AVPageView pageView) {
  ++CheckedView(pageView, "AVPageViewBeginOperation").operations;
}

void AVPageViewEndOperation(AVPageView pageView) {
  AVPageViewRec& view = CheckedView(pageView, "AVPageViewEndOperation");
  if (view.operations == 0)
    Raise(kASErrBadParameter, "AVPageViewEndOperation: no operation was begun");
  --view.operations;
}

// The rectangle the user drags from the start point: while a press is delivered to this
// view, up to where the pointer is released; otherwise none (the start point alone).
void AVPageViewDragRect(AVPageView pageView, AVDevCoord xStart, AVDevCoord yStart,
                        AVDevRect* result) {
  CheckedView(pageView, "AVPageViewDragRect");
  if (result == nullptr) Raise(kASErrBadParameter, "AVPageViewDragRect: no rectangle");
  const PendingPress& press = CurrentPress();
  AVDevCoord endX = xStart;
  AVDevCoord endY = yStart;
  if (press.pageView == pageView) {
    endX = xStart + (press.endX - press.x);
    endY = yStart + (press.endY - press.y);
  }
  *result = Normalized(AVDevRect{xStart, yStart, endX, endY});
}

AVGrafSelect AVGrafSelectCreate(AVPageView pageView, const ASFixedRect* rect) {
  AVPageViewRec& view = CheckedView(pageView, "AVGrafSelectCreate");
  if (rect == nullptr) Raise(kASErrBadParameter, "AVGrafSelectCreate: no rectangle");
  if (view.pageNum < 0) Raise(kASErrBadParameter, "AVGrafSelectCreate: the view shows no page");
  auto* selection = new AVGrafSelectRec;
  selection->pageView = pageView;
  selection->pageNum = view.pageNum;
  selection->rect =
      ASFixedRect{std::min(rect->left, rect->right), std::max(rect->top, rect->bottom),
                  std::max(rect->left, rect->right), std::min(rect->top, rect->bottom)};
  GrafSelects().Add(selection);
  return selection;
}

// Destroys a selection; the document whose selection it is has none afterwards.
void AVGrafSelectDestroy(AVGrafSelect selection) {
  AVGrafSelectRec& rec = CheckedSelect(selection, "AVGrafSelectDestroy");
  if (rec.ownerDoc != nullptr) {
    DropSelection(*rec.ownerDoc);
    return;
  }
  GrafSelects().Remove(&rec);
  delete &rec;
}

void AVGrafSelectGetBoundingRect(AVGrafSelect selection, ASFixedRect* rect) {
  AVGrafSelectRec& rec = CheckedSelect(selection, "AVGrafSelectGetBoundingRect");
  if (rect == nullptr) Raise(kASErrBadParameter, "AVGrafSelectGetBoundingRect: no rectangle");
  *rect = rec.rect;
}

// The host understands graphics selections (type "Bitmap") and text selections (type
// "Text", a PDTextSelect), which the document takes over; the one it held before is
// destroyed. A highlighted selection invalidates its area.
ASBool AVDocSetSelection(AVDoc doc, ASAtom type, void* data, ASBool highlight) {
  AVDocRec& rec = CheckedDoc(doc, "AVDocSetSelection");
  if (type == ASAtomFromString("Text")) {
    SetTextSelection(rec, data, highlight != 0);
    return true;
  }
  if (type != ASAtomFromString("Bitmap"))
    Raise(kASErrUnsupported,
          "AVDocSetSelection: only graphics (\"Bitmap\") and text (\"Text\") selections");
  AVGrafSelectRec& selection = CheckedSelect(static_cast<AVGrafSelect>(data), "AVDocSetSelection");
  if (selection.ownerDoc != nullptr && selection.ownerDoc != &rec)
    Raise(kASErrBadParameter, "AVDocSetSelection: the selection is another document's");
  if (rec.selection != &selection) DropSelection(rec);
  rec.selection = &selection;
  rec.selectionType = type;
  selection.ownerDoc = &rec;
  if (highlight && rec.pageView != nullptr && selection.pageView == rec.pageView &&
      selection.pageNum == rec.pageView->pageNum) {
    AVDevRect area{};
    AVPageViewRectToDevice(rec.pageView, &selection.rect, &area);
    Invalidate(*rec.pageView, area);
  }
  return true;
}

ASAtom AVDocGetSelectionType(AVDoc doc) {
  return CheckedDoc(doc, "AVDocGetSelectionType").selectionType;
}

void* AVDocGetSelection(AVDoc doc) { return CheckedDoc(doc, "AVDocGetSelection").selection; }

ASBool AVDocClearSelection(AVDoc doc) {
  AVDocRec& rec = CheckedDoc(doc, "AVDocClearSelection");
  const bool had = rec.selection != nullptr;
  DropSelection(rec);
  return had;
}

}  // namespace impl
}  // namespace qs::host
