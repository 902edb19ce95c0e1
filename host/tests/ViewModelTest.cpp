// The viewer's objects: page views (page <-> device conversions under every rotation and
// zoom, going to pages, scrolling, invalid areas), menus and toolbars (lookups by name,
// enable procedures, running, references), tools (activation, presses and drags in device
// coordinates) and the errors of unknown names and handles that are gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <host/HostTestHooks.h>

#include "runtime/HostImpl.h"

#include "PdfTestSupport.h"

namespace view_model_test {

using namespace qs::test::pdf;
using qs::host::MenuRunResult;

// Converts to 16.16 fixed point, rounding to the nearest step instead of cutting off: 0.33 * 65536
// = 21626.88 becomes 21627. Sixteen bits are left for the whole part, so values must stay within
// about ±32768.
ASFixed Fixed(double value) { return static_cast<ASFixed>(std::lround(value * 65536.0)); }

// Records what the viewer tells a front end.
struct Recorder : qs::host::ViewObserver {
  // Kept in order of arrival. Tests clear it just before the step they look at; comparing the
  // whole vector then proves content, order and that nothing else was told, while Saw proves
  // presence only.
  std::vector<std::string> events;
  void MenusChanged(AVMenu) override { events.push_back("menus"); }
  void ToolBarChanged(AVToolBar) override { events.push_back("toolbar"); }
  // The text holds the corners as left, top, right, bottom, exactly as received. Expected strings
  // therefore also check that the host normalised the area before telling anyone.
  void PageViewInvalidated(AVPageView, const AVDevRect& area) override {
    events.push_back("invalid " + std::to_string(area.left) + "," + std::to_string(area.top) + "," +
                     std::to_string(area.right) + "," + std::to_string(area.bottom));
  }
  void PageViewDrawNow(AVPageView) override { events.push_back("draw"); }
  void PageViewMoved(AVPageView) override { events.push_back("moved"); }
  void ActiveToolChanged(AVTool) override { events.push_back("tool"); }
  void DocumentClosing(AVDoc doc) override {
    // Still alive when told: its page view is still there.
    events.push_back(impl::AVDocGetPageView(doc) != nullptr ? "closing" : "closing without view");
  }
  bool Saw(const std::string& event) const {
    return std::find(events.begin(), events.end(), event) != events.end();
  }
};

// A view of pages.pdf whose first page gets the crop box [10 20 610 820] (600 x 800) and no
// rotation (it inherits 90 degrees).
class PageViewTest : public ::testing::Test {
 protected:
  // The page is edited before the view opens, and the observer joins last, so the events of
  // opening never reach the recorder.
  void SetUp() override {
    {
      Page page(doc, 0);
      // The members run left, top, right, bottom. Page y grows upward, so top (820) is greater
      // than bottom (20), giving 610 - 10 = 600 wide and 820 - 20 = 800 high.
      impl::PDPageSetCropBox(page, ASFixedRect{Int16ToFixed(10), Int16ToFixed(820),
                                               Int16ToFixed(610), Int16ToFixed(20)});
      impl::PDPageSetRotate(page, 0);
    }
    view = impl::AVDocOpenFromPDDoc(doc, nullptr);
    pageView = impl::AVDocGetPageView(view);
    qs::host::AddViewObserver(&recorder);
  }
  // The observer leaves before the close, since the host holds a plain pointer to a member of this
  // fixture. A test that closed the view itself must have set `view` to null, or it would be
  // closed twice here.
  void TearDown() override {
    qs::host::RemoveViewObserver(&recorder);
    if (view != nullptr) impl::AVDocClose(view, true);
  }
  // Turns the page that the view shows at the moment, through the document and not through the
  // view. Degrees are passed on unreduced, so -90 and 450 reach the host as they are.
  void Rotate(int degrees) {
    Page page(doc, impl::AVPageViewGetPageNum(pageView));
    impl::PDPageSetRotate(page, degrees);
  }

  // The fixture's own hold on the document: it outlives the view, so a test can close the view and
  // open another one from the same document.
  Doc doc{Fixture("pages.pdf")};
  AVDoc view = nullptr;
  AVPageView pageView = nullptr;
  Recorder recorder;
};

TEST_F(PageViewTest, PagePointsMapToDevicePointsUnderEveryRotationAndZoom) {
  // Worked out by hand: the point (110, 220) lies 100 right of the crop box's left edge, 200
  // above its bottom, 600 below its top and 500 left of its right edge; the corner (10, 820)
  // is the page's top-left as drawn without rotation.
  const struct {
    // Each quarter turn picks other edge distances as device x and y. At 90 degrees x is the
    // distance above the bottom and y the distance from the left, so zoom 2 gives (200 * 2, 100 *
    // 2) = (400, 200). At 270 degrees they are the distances from the top and the right: (600 *
    // 1.5, 500 * 1.5) = (900, 750). -90 must act as 270, and 450 as 90.
    int rotate;
    double zoom;
    double x, y;
    AVDevCoord deviceX, deviceY;
  } cases[] = {
      {0, 1.0, 110, 220, 100, 600},   {90, 2.0, 110, 220, 400, 200}, {180, 0.5, 110, 220, 250, 100},
      {270, 1.5, 110, 220, 900, 750}, {0, 2.0, 10, 820, 0, 0},       {90, 1.0, 10, 820, 800, 0},
      {180, 1.0, 10, 820, 600, 800},  {270, 0.5, 10, 820, 0, 300},   {-90, 1.0, 110, 220, 600, 500},
      {450, 1.0, 110, 220, 200, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("rotate " + std::to_string(c.rotate) + " zoom " + std::to_string(c.zoom));
    Rotate(c.rotate);
    impl::AVPageViewZoomTo(pageView, Fixed(c.zoom));
    const ASFixedPoint point{Fixed(c.x), Fixed(c.y)};
    // No case expects -1, so an output that was left unwritten cannot pass.
    AVDevCoord x = -1;
    AVDevCoord y = -1;
    impl::AVPageViewPointToDevice(pageView, &point, &x, &y);
    EXPECT_EQ(x, c.deviceX);
    EXPECT_EQ(y, c.deviceY);
    ASFixedPoint back{};
    // The expected device points are whole pixels, so nothing is lost on the way and the page
    // point must come back. The tolerance of 1e-4 covers a few steps of 1/65536, the resolution of
    // the fixed-point type.
    impl::AVPageViewDevicePointToPage(pageView, x, y, &back);
    EXPECT_NEAR(ToDouble(back.h), c.x, 1e-4);
    EXPECT_NEAR(ToDouble(back.v), c.y, 1e-4);

    // A rectangle comes back as itself, normalised, whichever corners it was given by.
    const ASFixedRect rect{Fixed(c.x), Fixed(c.y), Fixed(c.x + 50), Fixed(c.y - 30)};
    AVDevRect device{};
    impl::AVPageViewRectToDevice(pageView, &rect, &device);
    EXPECT_LT(device.left, device.right);
    EXPECT_LT(device.top, device.bottom);
    // The rectangle is 50 wide and 30 high on the page, and a quarter turn swaps the sides. At 90
    // degrees and zoom 2 the device width is 30 * 2 = 60; at 180 degrees and zoom 0.5 it is 50 *
    // 0.5 = 25. For -90 the remainder is -90, which is also not zero, so the swap holds for
    // negative angles.
    EXPECT_EQ(device.right - device.left, std::lround((c.rotate % 180 == 0 ? 50 : 30) * c.zoom));
    ASFixedRect page{};
    impl::AVPageViewDeviceRectToPage(pageView, &device, &page);
    EXPECT_NEAR(ToDouble(page.left), c.x, 1e-4);
    EXPECT_NEAR(ToDouble(page.top), c.y, 1e-4);
    EXPECT_NEAR(ToDouble(page.right), c.x + 50, 1e-4);
    EXPECT_NEAR(ToDouble(page.bottom), c.y - 30, 1e-4);
  }
}

// Checks the two conversions against each other, not against worked-out values. Starting from a
// pixel, the trip to the page and back must be exact; starting from a page point between pixels,
// rounding may cost up to half a pixel.
TEST_F(PageViewTest, DevicePointsRoundTripExactlyAndPagePointsWithinAPixel) {
  for (int rotate : {0, 90, 180, 270}) {
    Rotate(rotate);
    for (double zoom : {0.33, 1.0, 1.25, 4.0}) {
      impl::AVPageViewZoomTo(pageView, Fixed(zoom));
      // The grid starts at negative coordinates and, at the small zooms, runs far past the page
      // (at 0.33 it is about 198 pixels wide). Points off the page must be converted like others,
      // not clamped to its edges.
      for (AVDevCoord x = -7; x < 900; x += 97) {
        for (AVDevCoord y = -3; y < 900; y += 89) {
          ASFixedPoint page{};
          impl::AVPageViewDevicePointToPage(pageView, x, y, &page);
          AVDevCoord dx = 0;
          AVDevCoord dy = 0;
          impl::AVPageViewPointToDevice(pageView, &page, &dx, &dy);
          ASSERT_EQ(dx, x) << rotate << " " << zoom;
          ASSERT_EQ(dy, y) << rotate << " " << zoom;
          // Shifts the point off the pixel grid, by different amounts on each axis, so that the
          // next conversion really has to round.
          const ASFixedPoint moved{page.h + Fixed(0.37), page.v - Fixed(0.21)};
          impl::AVPageViewPointToDevice(pageView, &moved, &dx, &dy);
          ASFixedPoint again{};
          impl::AVPageViewDevicePointToPage(pageView, dx, dy, &again);
          // Half a pixel measured in page units is 0.5 / zoom: about 1.52 at zoom 0.33 but only
          // 0.125 at zoom 4. The extra 1e-4 allows for fixed-point rounding.
          ASSERT_LE(std::fabs(ToDouble(again.h) - ToDouble(moved.h)), 0.5 / zoom + 1e-4);
          ASSERT_LE(std::fabs(ToDouble(again.v) - ToDouble(moved.v)), 0.5 / zoom + 1e-4);
        }
      }
    }
  }
}

TEST_F(PageViewTest, GoingToAPageScrollingAndDrawingAreToldToTheFrontEnd) {
  // The window is smaller than the 600 x 800 page, which leaves 400 pixels to scroll across and
  // 500 down. Without that room the scrolls below could not move anything.
  qs::host::SetPageViewWindowSize(pageView, 200, 300);
  recorder.events.clear();
  // Shows (500, 700)-(550, 750) with 40 pixels around it: the least scroll that does.
  const AVDevRect target{500, 700, 550, 750};
  impl::AVPageViewScrollToRect(pageView, &target, true, true, 40);
  AVDevCoord sx = 0;
  AVDevCoord sy = 0;
  qs::host::GetPageViewScroll(pageView, sx, sy);
  // The right edge plus the margin must just fit: 550 + 40 - 200 = 390. Likewise downward: 750 +
  // 40 - 300 = 490.
  EXPECT_EQ(sx, 390);
  EXPECT_EQ(sy, 490);
  EXPECT_TRUE(recorder.Saw("moved"));
  // A scroll makes the whole window stale, and the area is given in window coordinates, not in
  // those of the page.
  EXPECT_TRUE(recorder.Saw("invalid 0,0,200,300"));
  // Device space moved with the window.
  const ASFixedPoint corner{Int16ToFixed(10), Int16ToFixed(820)};
  AVDevCoord x = 0;
  AVDevCoord y = 0;
  impl::AVPageViewPointToDevice(pageView, &corner, &x, &y);
  EXPECT_EQ(x, -390);
  EXPECT_EQ(y, -490);
  // Never past the page's far edges (600 x 800 in a 200 x 300 window).
  const AVDevRect far{5000, 5000, 5010, 5010};
  impl::AVPageViewScrollToRect(pageView, &far, false, false, 0);
  qs::host::GetPageViewScroll(pageView, sx, sy);
  // The limits are page size minus window size: 600 - 200 = 400 and 800 - 300 = 500.
  EXPECT_EQ(sx, 400);
  EXPECT_EQ(sy, 500);

  // The scrolls left the whole window waiting to be drawn. Reporting it drawn empties that area;
  // otherwise the small rectangle below would be merged into it and the checks for 10 and 40 would
  // fail.
  qs::host::PageViewDrawn(pageView);
  recorder.events.clear();
  const AVDevRect area{30, 40, 10, 20};  // corners in any order
  impl::AVPageViewInvalidateRect(pageView, &area);
  // Taken as a starting value because earlier steps may already have counted draws; only the
  // increase by one matters.
  const int draws = qs::host::PageViewDrawCount(pageView);
  impl::AVPageViewDrawNow(pageView);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"invalid 10,20,30,40", "draw"}));
  EXPECT_EQ(qs::host::PageViewDrawCount(pageView), draws + 1);
  // Asking for a draw does not empty the invalid area. It stays pending here, since no
  // PageViewDrawn follows.
  const AVDevRect invalid = qs::host::PageViewInvalidArea(pageView);
  EXPECT_EQ(invalid.left, 10);
  EXPECT_EQ(invalid.bottom, 40);

  recorder.events.clear();
  // Page numbers count from 0. The scroll was at (400, 500) and must return to the origin, so a
  // new page starts at its top left.
  impl::AVPageViewGoTo(pageView, 2);
  EXPECT_EQ(impl::AVPageViewGetPageNum(pageView), 2);
  qs::host::GetPageViewScroll(pageView, sx, sy);
  EXPECT_EQ(sx, 0);
  EXPECT_EQ(sy, 0);
  EXPECT_TRUE(recorder.Saw("moved"));
  // The view's page is the page shown, held while it is shown.
  const ASUns32 held = qs::host::HostPageReferenceCount(impl::AVPageViewGetPage(pageView));
  EXPECT_GE(held, 1u);
  // Numbers past the last page or below zero, a zoom of zero, and ending an operation that this
  // test never began all raise the same error.
  EXPECT_EQ(ErrorOf([&] { impl::AVPageViewGoTo(pageView, 4); }), kASErrBadParameter);
  EXPECT_EQ(ErrorOf([&] { impl::AVPageViewGoTo(pageView, -1); }), kASErrBadParameter);
  EXPECT_EQ(ErrorOf([&] { impl::AVPageViewZoomTo(pageView, 0); }), kASErrBadParameter);
  EXPECT_EQ(ErrorOf([&] { impl::AVPageViewEndOperation(pageView); }), kASErrBadParameter);
}

TEST_F(PageViewTest, ASelectionBelongsToItsDocumentAndClosedViewsAreRefused) {
  const ASFixedRect rect{Int16ToFixed(110), Int16ToFixed(220), Int16ToFixed(160),
                         Int16ToFixed(190)};
  AVGrafSelect selection = impl::AVGrafSelectCreate(pageView, &rect);
  recorder.events.clear();
  EXPECT_TRUE(impl::AVDocSetSelection(view, Atom("Bitmap"), selection, true));
  // On the unrotated page at zoom 1, x loses the crop's left edge (110 - 10 = 100, 160 - 10 = 150)
  // and y is counted down from its top (820 - 220 = 600, 820 - 190 = 630).
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"invalid 100,600,150,630"}));
  EXPECT_EQ(impl::AVDocGetSelection(view), selection);
  EXPECT_EQ(impl::AVDocGetSelectionType(view), Atom("Bitmap"));
  // A new selection replaces (and destroys) the old one.
  AVGrafSelect second = impl::AVGrafSelectCreate(pageView, &rect);
  impl::AVDocSetSelection(view, Atom("Bitmap"), second, false);
  ASFixedRect out{};
  // The document took over the first selection when it was set, so replacing it ended its life.
  // The stale handle must raise an error and not be followed.
  EXPECT_EQ(ErrorOf([&] { impl::AVGrafSelectGetBoundingRect(selection, &out); }),
            kASErrBadParameter);
  // A selection type nobody handles gives a different error from a known type with the wrong kind
  // of data, which is tried next.
  EXPECT_EQ(ErrorOf([&] { impl::AVDocSetSelection(view, Atom("Movie"), second, false); }),
            kASErrUnsupported);
  // A graphics selection is no text selection.
  EXPECT_EQ(ErrorOf([&] { impl::AVDocSetSelection(view, Atom("Text"), second, false); }),
            kASErrBadParameter);

  impl::AVDocClose(view, true);
  // Keeps the dead handle for the check below, while `view` becomes null at once so that TearDown
  // does not close it again.
  AVDoc closed = view;
  view = nullptr;
  EXPECT_EQ(ErrorOf([&] { impl::AVDocGetPageView(closed); }), kASErrBadParameter);
  // The page view and the current selection belong to the document's view and end with it; nobody
  // has to release them separately.
  EXPECT_EQ(ErrorOf([&] { impl::AVPageViewGetPageNum(pageView); }), kASErrBadParameter);
  EXPECT_EQ(ErrorOf([&] { impl::AVGrafSelectGetBoundingRect(second, &out); }), kASErrBadParameter);
  // Only the fixture's own reference is left, so the closed view gave back the one it held.
  EXPECT_EQ(qs::host::HostDocReferenceCount(doc), 1u);
}

// ---- Menus and toolbars ----

struct Counter {
  int runs = 0;
  bool enabled = true;
};
// The host hands `data` back untouched, so whoever installs this procedure must pass a Counter
// that outlives the item or button. The same holds for Enabled.
void CountRun(void* data) { ++static_cast<Counter*>(data)->runs; }
ASBool Enabled(void* data) { return static_cast<Counter*>(data)->enabled; }

std::string Title(AVMenuItem item) {
  char buffer[256];
  impl::AVMenuItemGetTitle(item, buffer, sizeof buffer);
  return buffer;
}

// A close that asks for changes to be saved (noSave false) goes through the front end's
// question: kept, the view stays open and nobody is told; one that does not ask (noSave) or
// a host without a question closes at once. The observers hear of each close first.
TEST_F(PageViewTest, AClosingDocumentGoesThroughTheQuestionAndIsToldFirst) {
  // The first row leaves the view open and the next row uses that same view; the rows that close
  // it make the loop open a new one.
  const struct {
    const char* name;
    bool question;  // a front end answers
    bool answer;
    ASBool noSave;
    bool closed;
  } cases[] = {
      {"kept by the person", true, false, false, false},
      {"let go by the person", true, true, false, true},
      {"closed without asking", true, false, true, true},
      {"no person at the screen", false, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (view == nullptr) view = impl::AVDocOpenFromPDDoc(doc, nullptr);
    recorder.events.clear();
    int asked = 0;
    if (c.question)
      qs::host::SetCloseQuestion([&](AVDoc closing) {
        ++asked;
        EXPECT_EQ(closing, view);
        return c.answer;
      });
    const ASBool result = impl::AVDocClose(view, c.noSave);
    // The question captures `asked` and `c` by reference, and both end with this turn of the loop.
    // It must be taken out before then, and also so that the last row really runs without a
    // question.
    qs::host::SetCloseQuestion({});
    EXPECT_EQ(result != 0, c.closed);
    // Asked exactly once, and only when a question is set and the close does not skip saving.
    EXPECT_EQ(asked, c.question && !c.noSave ? 1 : 0);
    // The recorder writes "closing" only if the page view can still be reached, so this also
    // proves that observers hear of the close before anything is torn down. A refused close must
    // leave no event.
    EXPECT_EQ(recorder.events,
              c.closed ? std::vector<std::string>{"closing"} : std::vector<std::string>{});
    EXPECT_EQ(impl::AVAppGetActiveDoc() == view, !c.closed);
    // Comes last because the check above still compares the old handle; null tells the next turn,
    // and TearDown, that no view is open.
    if (c.closed) view = nullptr;
  }
}

// Builds a small tree in the shared menu bar, with a top item, a separator and an item that opens
// a submenu holding one more item. It then finds and runs them by name and takes them out again.
TEST(ViewMenus, ItemsAreFoundByNameAndRunOnlyWhenEnabled) {
  AVMenubar bar = impl::AVAppGetMenubar();
  AVMenu extensions = impl::AVMenubarAcquireMenuByName(bar, "Extensions");
  ASSERT_NE(extensions, nullptr);
  for (const char* name : {"UsingExtensions", "AboutExtensions", "File"}) {
    AVMenu menu = impl::AVMenubarAcquireMenuByName(bar, name);
    EXPECT_NE(menu, nullptr) << name;
    impl::AVMenuRelease(menu);
  }
  // An unknown name is an ordinary answer, null, and not an error.
  EXPECT_EQ(impl::AVMenubarAcquireMenuByName(bar, "NoSuchMenuAnywhere"), nullptr);

  Recorder recorder;
  qs::host::AddViewObserver(&recorder);
  Counter top;
  Counter inner;
  AVMenu submenu = impl::AVMenuNew("&Sub", "Test:Sub", nullptr);
  AVMenuItem innerItem = impl::AVMenuItemNew("&Inner Item", "Test:Inner", nullptr, false, 'I',
                                             kAVModifierControl, nullptr, nullptr);
  impl::AVMenuItemSetExecuteProc(innerItem, &CountRun, &inner);
  impl::AVMenuItemSetComputeEnabledProc(innerItem, &Enabled, &inner);
  impl::AVMenuAddMenuItem(submenu, innerItem, kAVMenuAppend);
  AVMenuItem topItem =
      impl::AVMenuItemNew("Top", "Test:Top", nullptr, false, 0, 0, nullptr, nullptr);
  impl::AVMenuItemSetExecuteProc(topItem, &CountRun, &top);
  AVMenuItem subItem =
      impl::AVMenuItemNew("Sub", "Test:SubItem", submenu, false, 0, 0, nullptr, nullptr);
  AVMenuItem separator =
      impl::AVMenuItemNew("-", "Test:Sep", nullptr, false, 0, 0, nullptr, nullptr);
  impl::AVMenuAddMenuItem(extensions, topItem, kAVMenuAppend);
  impl::AVMenuAddMenuItem(extensions, subItem, kAVMenuAppend);
  // Index 0 puts the separator in front of everything already in the menu, while kAVMenuAppend
  // adds at the end.
  impl::AVMenuAddMenuItem(extensions, separator, 0);
  EXPECT_TRUE(recorder.Saw("menus"));
  // The recorder is a local, so it must be off the host's list before the test ends.
  qs::host::RemoveViewObserver(&recorder);
  // The maker's references go; the menus hold theirs.
  for (AVMenuItem item : {innerItem, topItem, subItem, separator}) impl::AVMenuItemRelease(item);
  impl::AVMenuRelease(submenu);

  // The search goes down into submenus: this item hangs below "Test:SubItem" and not directly in a
  // menu of the bar.
  AVMenuItem found = impl::AVMenubarAcquireMenuItemByName(bar, "Test:Inner");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(Title(found), "&Inner Item");
  char small[4];
  // The result is the full length, 11 for "&Inner Item", even when the buffer is too small. Four
  // bytes hold three characters and the terminator, hence "&In".
  EXPECT_EQ(impl::AVMenuItemGetTitle(found, small, sizeof small), 11);
  EXPECT_STREQ(small, "&In");
  ASUns32 modifiers = 0;
  EXPECT_EQ(impl::AVMenuItemGetShortcut(found, &modifiers), 'I');
  EXPECT_EQ(modifiers, kAVModifierControl);
  AVMenu parent = impl::AVMenuItemGetParentMenu(found);
  EXPECT_EQ(impl::AVMenuGetName(parent), Atom("Test:Sub"));
  EXPECT_EQ(impl::AVMenuGetParentMenuItem(parent),
            impl::AVMenubarAcquireMenuItemByName(bar, "Test:SubItem"));
  // Gives back the reference that the acquire inside the comparison above took.
  impl::AVMenuItemRelease(impl::AVMenuGetParentMenuItem(parent));
  impl::AVMenuItemRelease(found);

  EXPECT_EQ(qs::host::RunMenuItemByName("Test:Inner"), MenuRunResult::kRan);
  EXPECT_EQ(qs::host::RunMenuItemByName("Test:Top"), MenuRunResult::kRan);
  inner.enabled = false;
  EXPECT_EQ(qs::host::RunMenuItemByName("Test:Inner"), MenuRunResult::kDisabled);
  // The separator has no execute procedure and so counts as disabled, whereas "Test:Top" ran
  // without an enable procedure: having something to run is enough.
  EXPECT_EQ(qs::host::RunMenuItemByName("Test:Sep"), MenuRunResult::kDisabled);
  EXPECT_EQ(qs::host::RunMenuItemByName("Test:Nowhere"), MenuRunResult::kNoSuchItem);
  // The refused second run must not have reached the procedure, so the count is still one.
  EXPECT_EQ(inner.runs, 1);
  EXPECT_EQ(top.runs, 1);
  EXPECT_EQ(
      impl::AVMenuGetMenuItemIndex(extensions, impl::AVMenuAcquireMenuItemByIndex(extensions, 0)),
      0);
  impl::AVMenuItemRelease(impl::AVMenuAcquireMenuItemByIndex(extensions, 0));

  // Taken out, the items are gone with their submenu: nothing finds or runs them.
  AVMenuItem sub = impl::AVMenubarAcquireMenuItemByName(bar, "Test:SubItem");
  // Removing drops the menu's reference and the release drops ours, which was the last. The item
  // then takes its submenu and the inner item with it.
  impl::AVMenuItemRemove(sub);
  impl::AVMenuItemRelease(sub);
  EXPECT_EQ(qs::host::RunMenuItemByName("Test:Inner"), MenuRunResult::kNoSuchItem);
  EXPECT_EQ(ErrorOf([&] { impl::AVMenuItemExecute(sub); }), kASErrBadParameter);
  EXPECT_EQ(ErrorOf([&] { impl::AVMenuGetTitle(submenu, small, 4); }), kASErrBadParameter);
  // The menu bar is shared by the whole process, and the top item points to a local Counter. Left
  // in place, it could be run later with a dead pointer.
  for (const char* name : {"Test:Top", "Test:Sep"}) {
    AVMenuItem item = impl::AVMenubarAcquireMenuItemByName(bar, name);
    impl::AVMenuItemRemove(item);
    impl::AVMenuItemRelease(item);
  }
  impl::AVMenuRelease(extensions);
}

TEST(ViewMenus, MisusesAreRefused) {
  AVMenu menu = impl::AVMenuNew("Loose", "Test:Loose", nullptr);
  AVMenuItem item = impl::AVMenuItemNew("Holds", "Test:Holds", menu, false, 0, 0, nullptr, nullptr);
  // An item may not join the menu it opens, nor join two menus.
  EXPECT_EQ(ErrorOf([&] { impl::AVMenuAddMenuItem(menu, item, kAVMenuAppend); }),
            kASErrBadParameter);
  // A menu may go without a name, but not without a title, as the null title further down shows.
  AVMenu other = impl::AVMenuNew("Other", nullptr, nullptr);
  impl::AVMenuAddMenuItem(other, item, kAVMenuAppend);
  EXPECT_EQ(ErrorOf([&] { impl::AVMenuAddMenuItem(other, item, kAVMenuAppend); }),
            kASErrBadParameter);
  // `menu` is already opened by `item`. A second opener would give it two parents, so creating one
  // is refused.
  EXPECT_EQ(
      ErrorOf([&] { impl::AVMenuItemNew("Twice", nullptr, menu, false, 0, 0, nullptr, nullptr); }),
      kASErrBadParameter);
  EXPECT_EQ(ErrorOf([&] { impl::AVMenuNew(nullptr, "x", nullptr); }), kASErrBadParameter);
  EXPECT_EQ(ErrorOf([&] { impl::AVMenubarAcquireMenuByName(nullptr, "File"); }),
            kASErrBadParameter);
  impl::AVMenuItemRelease(item);
  impl::AVMenuRelease(menu);
  // `other` holds the item, the item holds `menu`: all three go with `other`.
  impl::AVMenuRelease(other);
  EXPECT_EQ(ErrorOf([&] { impl::AVMenuItemGetName(item); }), kASErrBadParameter);
  // Releasing a handle that is gone is an error and not a silent no-op, so reference mistakes show
  // up at once.
  EXPECT_EQ(ErrorOf([&] { impl::AVMenuRelease(menu); }), kASErrBadParameter);
  EXPECT_EQ(ErrorOf([&] { impl::AVMenuRelease(other); }), kASErrBadParameter);
}

TEST(ViewToolBars, ButtonsArePlacedFoundAndRunAsTheirProceduresSay) {
  EXPECT_NE(impl::AVToolBarGetButtonByName(impl::AVAppGetToolBar(), Atom("Hand")), nullptr);
  AVToolBar bar = impl::AVToolBarNew("Test:Bar", "Test");
  EXPECT_EQ(impl::AVAppGetToolBarByName("Test:Bar"), bar);
  EXPECT_EQ(impl::AVAppGetToolBarByName("Test:NoBar"), nullptr);
  // Toolbar names are unique: the second bar is refused, unlike the lookup of an unknown name,
  // which just gives null.
  EXPECT_EQ(ErrorOf([&] { impl::AVToolBarNew("Test:Bar", "Again"); }), kASErrBadParameter);

  Counter a;
  Counter b;
  // Four buttons for the placing rules: the bar grows from A to B, A and then C, B, A. The fourth
  // goes into a flyout that hangs from A.
  AVToolButton first = impl::AVToolButtonNew(Atom("Test:A"), nullptr, true, false);
  AVToolButton second = impl::AVToolButtonNew(Atom("Test:B"), nullptr, true, false);
  AVToolButton third = impl::AVToolButtonNew(Atom("Test:C"), nullptr, true, false);
  AVToolButton inFlyout = impl::AVToolButtonNew(Atom("Test:D"), nullptr, true, false);
  impl::AVToolButtonSetExecuteProc(first, &CountRun, &a);
  impl::AVToolButtonSetExecuteProc(second, &CountRun, &b);
  impl::AVToolButtonSetComputeEnabledProc(second, &Enabled, &b);
  impl::AVToolBarAddButton(bar, first, false, nullptr);  // appended
  impl::AVToolBarAddButton(bar, second, true, first);    // before A
  impl::AVToolBarAddButton(bar, third, true, nullptr);   // first
  AVToolBar flyout = impl::AVToolBarNewFlyout();
  impl::AVToolBarAddButton(flyout, inFlyout, false, nullptr);
  impl::AVToolButtonSetFlyout(first, flyout);
  std::vector<ASAtom> order;
  for (ASInt32 i = 0; i < impl::AVToolBarGetNumButtons(bar); ++i)
    order.push_back(impl::AVToolButtonGetName(impl::AVToolBarGetButtonByIndex(bar, i)));
  EXPECT_EQ(order, (std::vector<ASAtom>{Atom("Test:C"), Atom("Test:B"), Atom("Test:A")}));
  // Lookup by name also searches flyouts, although the index walk above listed only the bar's own
  // three buttons.
  EXPECT_EQ(impl::AVToolBarGetButtonByName(bar, Atom("Test:D")), inFlyout);
  EXPECT_EQ(impl::AVToolBarGetButtonByName(bar, Atom("Test:E")), nullptr);
  EXPECT_EQ(ErrorOf([&] { impl::AVToolBarAddButton(bar, third, false, nullptr); }),
            kASErrBadParameter);

  impl::AVToolButtonSetHelpText(second, "Help me");
  ASText label = impl::ASTextFromUnicode(u"Caf\u00e9", kUTF16HostEndian);
  impl::AVToolButtonSetLabelText(second, label, 2);
  // Destroyed before the label is read back, so the button must have kept the text for itself.
  impl::ASTextDestroy(label);
  char text[64];
  ASInt32 priority = 0;
  impl::AVToolButtonGetLabelText(second, text, sizeof text, &priority);
  // The label went in as UTF-16 and comes out as UTF-8, where U+00E9 takes the two bytes C3 A9.
  EXPECT_STREQ(text, "Caf\xC3\xA9");
  EXPECT_EQ(priority, 2);

  impl::AVToolButtonExecute(second);
  b.enabled = false;
  EXPECT_FALSE(impl::AVToolButtonIsEnabled(second));
  impl::AVToolButtonExecute(second);  // disabled: nothing
  impl::AVToolButtonExecute(first);
  EXPECT_EQ(b.runs, 1);
  EXPECT_EQ(a.runs, 1);
  // No execute procedure was set on this button, so it is disabled, by the same rule as a menu
  // item with nothing to run.
  EXPECT_FALSE(impl::AVToolButtonIsEnabled(third));  // does nothing

  // A destroyed button is gone with its flyout.
  impl::AVToolButtonDestroy(first);
  EXPECT_EQ(impl::AVToolBarGetNumButtons(bar), 2);
  EXPECT_EQ(ErrorOf([&] { impl::AVToolButtonExecute(first); }), kASErrBadParameter);
  EXPECT_EQ(ErrorOf([&] { impl::AVToolButtonGetName(inFlyout); }), kASErrBadParameter);
  EXPECT_EQ(ErrorOf([&] { impl::AVToolBarGetNumButtons(flyout); }), kASErrBadParameter);
}

// ---- Tools ----

struct TestTool : AVToolRec {
  std::vector<std::string> calls;
  bool enabled = true;
  AVDevRect dragged{};
  ASUns32 modifiers = 0;
};

// Works because TestTool derives from the record that AVTool points to. It may be used only on
// tools made here; any other record would be read past its end.
TestTool& Of(AVTool tool) { return *static_cast<TestTool*>(tool); }

// The record starts zeroed, so callbacks not set here stay null and the host has to cope with
// their absence. The lambdas capture nothing, as they must become plain function pointers; they
// reach their state through the tool they are given.
TestTool MakeTool() {
  TestTool tool{};
  // The size of the base record, which is all the host knows of, and not that of TestTool with its
  // extra members.
  tool.size = sizeof(AVToolRec);
  tool.Activate = [](AVTool t, ASBool persistent) {
    Of(t).calls.push_back(persistent ? "activate persistent" : "activate once");
  };
  tool.Deactivate = [](AVTool t) { Of(t).calls.push_back("deactivate"); };
  tool.DoClick = [](AVTool t, AVPageView view, AVDevCoord x, AVDevCoord y, ASUns32, ASInt32) {
    // Read inside the callback because the modifiers hold only for the press being delivered;
    // afterwards they are zero again.
    Of(t).modifiers = impl::AVSysGetModifiers();
    // Takes the end of the drag from the press being delivered, so it returns the finished
    // rectangle at once.
    impl::AVPageViewDragRect(view, x, y, &Of(t).dragged);
    Of(t).calls.push_back("click");
    return ASBool(true);
  };
  tool.GetType = [](AVTool) { return impl::ASAtomFromString("Test:Tool"); };
  tool.ComputeEnabled = [](void* data) { return ASBool(static_cast<TestTool*>(data)->enabled); };
  return tool;
}

TEST_F(PageViewTest, ToolsTakeTurnsAndGetPressesAndDragsInDeviceCoordinates) {
  // Static because the application keeps the registered pointer after this test ends. Its recorded
  // state therefore also survives a repeated run in the same process.
  static TestTool tool = MakeTool();
  // Set here and not in MakeTool, which returns by value: only now does the tool have its final
  // address.
  tool.computeEnabledData = &tool;
  // Registers once per process, as a second registration is refused. A repeated run finds the tool
  // already there.
  if (impl::AVAppGetToolByName(Atom("Test:Tool")) == nullptr) impl::AVAppRegisterTool(&tool);
  EXPECT_EQ(impl::AVAppGetToolByName(Atom("Test:Tool")), &tool);
  EXPECT_EQ(ErrorOf([&] { impl::AVAppRegisterTool(&tool); }), kASErrBadParameter);
  AVTool hand = impl::AVAppGetDefaultTool();
  EXPECT_EQ(impl::AVToolGetType(hand), Atom("Hand"));
  EXPECT_EQ(impl::AVAppGetActiveTool(), hand);

  tool.enabled = false;
  // Taking up a disabled tool raises nothing; the request is ignored and the hand stays active.
  impl::AVAppSetActiveTool(&tool, true);
  EXPECT_EQ(impl::AVAppGetActiveTool(), hand);  // a disabled tool is not taken up
  tool.enabled = true;
  recorder.events.clear();
  impl::AVAppSetActiveTool(&tool, true);
  EXPECT_TRUE(recorder.Saw("tool"));
  EXPECT_EQ(impl::AVAppGetActiveTool(), &tool);

  // A drag from (100, 600) to (40, 650) gives the tool the rectangle between them, and the
  // modifier keys of the press.
  EXPECT_TRUE(qs::host::DeliverPointerPress(pageView, 100, 600, 40, 650, kAVModifierShift));
  // The drag went left and down, so the corners must be sorted: left is the smaller x, 40, and top
  // the smaller y, 600.
  EXPECT_EQ(tool.dragged.left, 40);
  EXPECT_EQ(tool.dragged.top, 600);
  EXPECT_EQ(tool.dragged.right, 100);
  EXPECT_EQ(tool.dragged.bottom, 650);
  EXPECT_EQ(tool.modifiers, kAVModifierShift);
  // A click drags nothing; outside a press no drag is pending and no key is held.
  EXPECT_TRUE(qs::host::DeliverPointerPress(pageView, 7, 9, 7, 9));
  EXPECT_EQ(tool.dragged.right - tool.dragged.left, 0);
  EXPECT_EQ(impl::AVSysGetModifiers(), 0u);
  EXPECT_FALSE(qs::host::DeliverPointerMove(pageView, 7, 9));  // no cursor procedure
  EXPECT_FALSE(qs::host::DeliverKey('a'));

  // The hand's drag scrolls the view against the pointer.
  impl::AVAppSetActiveTool(hand, true);
  qs::host::SetPageViewWindowSize(pageView, 200, 300);
  EXPECT_TRUE(qs::host::DeliverPointerPress(pageView, 150, 250, 100, 180));
  AVDevCoord sx = 0;
  AVDevCoord sy = 0;
  qs::host::GetPageViewScroll(pageView, sx, sy);
  // The pointer moved by (-50, -70), so the scroll grows by (50, 70), well inside the limits of
  // 400 and 500.
  EXPECT_EQ(sx, 50);
  EXPECT_EQ(sy, 70);

  // Made active for one use, the tool gives way to the hand after one press.
  tool.calls.clear();
  // False means one use: the press is delivered in full and only then is the tool deactivated,
  // which the order of the recorded calls proves.
  impl::AVAppSetActiveTool(&tool, false);
  qs::host::DeliverPointerPress(pageView, 1, 1, 1, 1);
  EXPECT_EQ(impl::AVAppGetActiveTool(), hand);
  EXPECT_EQ(tool.calls, (std::vector<std::string>{"activate once", "click", "deactivate"}));

  // Copies just the base record, with the same callbacks and type name but another address. Tools
  // are known by the registered pointer, so the copy is refused.
  AVToolRec stranger = tool;
  EXPECT_EQ(ErrorOf([&] { impl::AVAppSetActiveTool(&stranger, true); }), kASErrBadParameter);
  EXPECT_EQ(ErrorOf([&] { qs::host::DeliverPointerPress(nullptr, 0, 0, 0, 0); }),
            kASErrBadParameter);
}

}  // namespace view_model_test
