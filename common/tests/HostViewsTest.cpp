// Host menus and views through the real host tables: running and naming menu items, redrawing
// document views, showing a page area, the host product and tool-button labels.
#include <gtest/gtest.h>

#include <string>

#include <common/HostOwners.h>
#include <common/HostViews.h>
#include <common/PageRangeSelection.h>
#include <host/HostCalls.h>
#include <host/HostTestHooks.h>
#include <testsupport/PlugInFixture.h>

#include "HostPathTestSupport.h"

namespace host_views_test {

// A host callback of the procedure, typed as the procedure.
template <typename Proc>
Proc Callback(Proc proc) {
  // The cast gives the callback the type of the procedure passed in, so the setters below still
  // have its signature checked at compile time.
  return reinterpret_cast<Proc>(ASCallbackCreateProto(gExtensionID, proc));
}

// Passed by address as the client data of menu callbacks, so CountRun and IsEnabled on one item
// read and write the same object. It has to outlive the item that points at it.
struct Counter {
  int runs = 0;
  bool enabled = true;
};
void CountRun(void* data) { ++static_cast<Counter*>(data)->runs; }
ASBool IsEnabled(void* data) { return static_cast<Counter*>(data)->enabled; }

// Items appended to the host's "Extensions" menu for one test, taken out at its end:
// "T&op" runs `top`; "S&ub Item" opens the menu "&Sub" holding "&Inner Item".
class HostMenusTest : public qs::test::PlugInTest {
 protected:
  // Builds the submenu from the inside out: the inner item goes into `sub` first, then `subItem`
  // is created around `sub`, and only then do the two outer items join the host's menu.
  void SetUp() override {
    PlugInTest::SetUp();
    // This takes a reference to the host's own menu, which TearDown gives back.
    extensions = AVMenubarAcquireMenuByName(AVAppGetMenubar(), "Extensions");
    ASSERT_NE(extensions, nullptr);
    AVMenu sub = AVMenuNew("&Sub", "Test:Sub", gExtensionID);
    AVMenuItem inner =
        AVMenuItemNew("&Inner Item", "Test:Inner", nullptr, false, 0, 0, nullptr, gExtensionID);
    AVMenuItemSetExecuteProc(inner, Callback(&CountRun), &innerRuns);
    // Only the inner item gets an enabled procedure. Clearing `innerRuns.enabled` therefore
    // disables that item, while `topRuns.enabled` is read by nothing.
    AVMenuItemSetComputeEnabledProc(inner, Callback(&IsEnabled), &innerRuns);
    AVMenuAddMenuItem(sub, inner, kAVMenuAppend);
    AVMenuItem top = AVMenuItemNew("T&op", "Test:Top", nullptr, false, 0, 0, nullptr, gExtensionID);
    AVMenuItemSetExecuteProc(top, Callback(&CountRun), &topRuns);
    AVMenuItem subItem =
        AVMenuItemNew("S&ub Item", "Test:SubItem", sub, false, 0, 0, nullptr, gExtensionID);
    AVMenuAddMenuItem(extensions, top, kAVMenuAppend);
    AVMenuAddMenuItem(extensions, subItem, kAVMenuAppend);
    // The creation references are given back once the items sit in their menus. From here on the
    // menus keep the items alive, so taking an item out and dropping the last acquired reference
    // is enough to destroy it.
    for (AVMenuItem item : {inner, top, subItem}) AVMenuItemRelease(item);
    AVMenuRelease(sub);
  }
  void TearDown() override {
    // An item that a test never added, or has already taken out, is not found by name and is
    // skipped. "Test:Inner" is not listed because it hangs below "Test:SubItem". The lookup
    // acquires a reference of its own, so each item found needs both the removal and the release.
    for (const char* name : {"Test:Top", "Test:SubItem", "BatchEdit"}) {
      if (AVMenuItem item = AVMenubarAcquireMenuItemByName(AVAppGetMenubar(), name)) {
        AVMenuItemRemove(item);
        AVMenuItemRelease(item);
      }
    }
    AVMenuRelease(extensions);
  }

  AVMenu extensions = nullptr;
  Counter topRuns;
  Counter innerRuns;
};

TEST_F(HostMenusTest, ItemsRunByNameOnlyWhenTheyExistAndAreEnabled) {
  EXPECT_TRUE(ExecuteHostMenuItem("Test:Inner"));
  EXPECT_TRUE(ExecuteHostMenuItem("Test:Top"));
  // The procedure is asked again on each run, so an item that ran a moment ago is now refused.
  // That is why its count stays at 1 below.
  innerRuns.enabled = false;
  EXPECT_FALSE(ExecuteHostMenuItem("Test:Inner"));
  EXPECT_FALSE(ExecuteHostMenuItem("Test:Missing"));
  EXPECT_FALSE(ExecuteHostMenuItem(nullptr));
  EXPECT_EQ(innerRuns.runs, 1);
  EXPECT_EQ(topRuns.runs, 1);
  // The front end's way runs the same items.
  innerRuns.enabled = true;
  // One more run through the host's own entry point takes the count from 1 to 2, which shows that
  // enabling the item again took effect.
  EXPECT_EQ(qs::host::RunMenuItemByName("Test:Inner"), qs::host::MenuRunResult::kRan);
  EXPECT_EQ(innerRuns.runs, 2);

  // The references taken for running are given back: once taken out, the item is gone.
  AVMenuItem top = AVMenubarAcquireMenuItemByName(AVAppGetMenubar(), "Test:Top");
  AVMenuItemRemove(top);
  AVMenuItemRelease(top);
  // A reference left over from ExecuteHostMenuItem would keep the item alive, and asking for its
  // name would then succeed instead of raising.
  EXPECT_THROW(AVMenuItemGetName(top), HostError);
}

// Covers two styles of naming. The item calls return either the raw title with its "&" marks or a
// path without them, while GetMenuPath keeps the marks and also names the submenu itself.
TEST_F(HostMenusTest, TitlesAndPathsNameTheMenusOutermostFirst) {
  CString title = "stale";
  EXPECT_TRUE(GetHostMenuItemRawTitle("Test:Inner", title));
  EXPECT_EQ(title, "&Inner Item");
  EXPECT_TRUE(GetHostMenuItemTitle("Test:Inner", title));
  // The path goes through the item that opens the submenu, "S&ub Item", and the submenu's own
  // title "&Sub" does not appear in it.
  EXPECT_EQ(title, "Extensions>Sub Item>Inner Item");
  EXPECT_TRUE(GetHostMenuItemTitle("Test:Top", title));
  EXPECT_EQ(title, "Extensions>Top");
  EXPECT_FALSE(GetHostMenuItemRawTitle("Test:Missing", title));
  // A failed lookup empties the output, so the "Extensions>Top" left by the call before cannot be
  // mistaken for an answer.
  EXPECT_EQ(title, "");
  EXPECT_FALSE(GetHostMenuItemTitle("Test:Missing", title));

  AVMenu sub = AVMenubarAcquireMenuByName(AVAppGetMenubar(), "Test:Sub");
  CString path;
  EXPECT_TRUE(GetMenuPath(sub, path));
  // Here both the opening item and the menu it opens are named, so one submenu level adds two
  // parts: "S&ub Item" and then "&Sub".
  EXPECT_EQ(path, "&Extensions>S&ub Item>&Sub");
  AVMenuRelease(sub);
  // A null menu or item is answered with false rather than a host error.
  EXPECT_FALSE(GetMenuPath(nullptr, path));
  EXPECT_FALSE(GetMenuItemPath(nullptr, path));

  // The answer depends on whether an item named "BatchEdit" is in the menus: false before it is
  // added and true straight after. TearDown takes the item out again so that other tests start
  // without it.
  EXPECT_FALSE(IsBatchEditAvailable());
  AVMenuItem batch = AVMenuItemNew("Batch", "BatchEdit", nullptr, false, 0, 0, nullptr, nullptr);
  AVMenuAddMenuItem(extensions, batch, kAVMenuAppend);
  AVMenuItemRelease(batch);
  EXPECT_TRUE(IsBatchEditAvailable());
}

// A view of a three-page document, drawn by no one: the test counts what was asked.
class HostViewsTest : public qs::test::PlugInTest {
 protected:
  // Opens one view on the document and fixes its window at 300 by 400, the numbers that the redraw
  // and scrolling tests compute with.
  void SetUp() override {
    PlugInTest::SetUp();
    doc = qs::test::OpenPdf(std::string(QS_COMMON_TEST_DATA) + "/pages3.pdf");
    view = AVDocOpenFromPDDoc(doc, nullptr);
    pageView = AVDocGetPageView(view);
    qs::host::SetPageViewWindowSize(pageView, 300, 400);
  }
  // Closes every open view before the document beneath them, because the views were opened on
  // `doc`. The loop copes with tests that opened a second view as well as those that already
  // closed the only one.
  void TearDown() override {
    while (AVDoc open = AVAppGetActiveDoc()) AVDocClose(open, true);
    PDDocClose(doc);
    qs::host::ResetAppSettings();
  }

  PDDoc doc = nullptr;
  AVDoc view = nullptr;
  AVPageView pageView = nullptr;
};

TEST_F(HostViewsTest, RedrawingInvalidatesTheWholeViewAndDrawsItAtOnce) {
  qs::host::PageViewDrawn(pageView);
  // Draws are compared with a count taken beforehand, since opening and sizing the view may
  // already have caused some.
  const int draws = qs::host::PageViewDrawCount(pageView);
  RedrawDocumentView(view);
  const AVDevRect invalid = qs::host::PageViewInvalidArea(pageView);
  EXPECT_EQ(invalid.right - invalid.left, 300);
  EXPECT_EQ(invalid.bottom - invalid.top, 400);
  // The count has gone up by the time the call returns, so the drawing happened inside
  // RedrawDocumentView and was not left for a later paint message.
  EXPECT_EQ(qs::host::PageViewDrawCount(pageView), draws + 1);
  RedrawDocumentView(nullptr);  // nothing

  // A second view of the same document gets its own starting count. RedrawAllDocuments has to draw
  // each view exactly once: the first goes from draws + 1 to draws + 2, the second from
  // secondDraws to secondDraws + 1.
  AVDoc second = AVDocOpenFromPDDoc(doc, nullptr);
  const int secondDraws = qs::host::PageViewDrawCount(AVDocGetPageView(second));
  RedrawAllDocuments();
  EXPECT_EQ(qs::host::PageViewDrawCount(pageView), draws + 2);
  EXPECT_EQ(qs::host::PageViewDrawCount(AVDocGetPageView(second)), secondDraws + 1);
}

TEST_F(HostViewsTest, ShowingAPageAreaGoesThereSelectsItAndScrollsItIntoView) {
  // Near the bottom-right corner of the third page (612 x 792 at 100 per cent).
  const ASFixedRect area{Int16ToFixed(500), Int16ToFixed(100), Int16ToFixed(560), Int16ToFixed(60)};
  // Page numbers count from zero, so 2 is the third page.
  ShowPageArea(2, &area);
  EXPECT_EQ(AVPageViewGetPageNum(pageView), 2);
  // This has to stop the test on failure: the cast below treats the selection as an AVGrafSelect,
  // which holds only for the "Bitmap" type.
  ASSERT_EQ(AVDocGetSelectionType(view), ASAtomFromString("Bitmap"));
  ASFixedRect selected{};
  AVGrafSelectGetBoundingRect(static_cast<AVGrafSelect>(AVDocGetSelection(view)), &selected);
  EXPECT_EQ(selected.left, area.left);
  EXPECT_EQ(selected.bottom, area.bottom);
  AVDevRect device{};
  AVPageViewRectToDevice(pageView, &area, &device);
  // The area must end up at least 40 pixels inside each window edge, so between 40 and 260 across
  // and between 40 and 360 down. At 100 per cent it measures 60 by 40, which fits into that 220 by
  // 320 space.
  EXPECT_GE(device.left, 40);
  EXPECT_GE(device.top, 40);
  EXPECT_LE(device.right, 300 - 40);
  EXPECT_LE(device.bottom, 400 - 40);
  // The operation begun was ended: none is left open.
  EXPECT_THROW(AVPageViewEndOperation(pageView), HostError);
}

// "The current page" is the page a window of the document shows; with no window (a batch
// run) a range of the current page covers every page.
TEST_F(HostViewsTest, TheCurrentPageIsTheOneAWindowOfTheDocumentShows) {
  // Moves off the first page, so that the answer 2 cannot come from a default of 0.
  AVPageViewGoTo(pageView, 2);
  int shown = -1;
  ASSERT_TRUE(GetShownPageIndex(doc, shown));
  EXPECT_EQ(shown, 2);
  CPageRangeSelection current;
  current.PageSelection = CPageRangeSelection::kSelectCurrent;
  int first = -1, last = -1;
  ASSERT_TRUE(current.GetPageBounds(doc, first, last));
  // The bounds are inclusive and count from zero, so a single page has equal first and last
  // values.
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 2);

  // Another document active: the document's own window still counts.
  PDDoc other = qs::test::OpenPdf(std::string(QS_COMMON_TEST_DATA) + "/pages3.pdf");
  AVDoc otherView = AVDocOpenFromPDDoc(other, nullptr);
  // The other window is active and shows page 0. An answer taken from the active window would turn
  // `shown` into 0.
  AVPageViewGoTo(AVDocGetPageView(otherView), 0);
  ASSERT_TRUE(GetShownPageIndex(doc, shown));
  EXPECT_EQ(shown, 2);
  AVDocClose(otherView, true);
  PDDocClose(other);

  AVDocClose(view, true);
  EXPECT_FALSE(GetShownPageIndex(doc, shown));
  // Failure resets the output to -1, so the earlier 2 does not survive as a stale page index.
  EXPECT_EQ(shown, -1);
  EXPECT_FALSE(GetShownPageIndex(nullptr, shown));
  ASSERT_TRUE(current.GetPageBounds(doc, first, last));
  // The same selection object now gives 0 to 2 for the three-page file, because the window is
  // looked up on each call and not remembered.
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, PDDocGetNumPages(doc) - 1);
}

TEST_F(HostViewsTest, ShowingANegativePageOrWithoutAViewDoesNothing) {
  // The view opens on page 0, and a negative page leaves it there.
  ShowPageArea(-1, nullptr);
  EXPECT_EQ(AVPageViewGetPageNum(pageView), 0);
  ShowPageArea(1, nullptr);
  EXPECT_EQ(AVPageViewGetPageNum(pageView), 1);
  // A page without an area is still shown, but nothing gets selected on it.
  EXPECT_EQ(AVDocGetSelection(view), nullptr);
  AVDocClose(view, true);
  // Nothing can be read back without a view. The check is that the call returns without raising an
  // error.
  ShowPageArea(2, nullptr);  // no active view
}

// The product name is compared as a whole and without regard to case: "exchange-pro" counts as
// Pro, while "Exchange-Professional", which merely begins the same way, is neither. "Reader" shows
// that both answers can be false together.
TEST(HostProduct, ProOrStandardNeverBoth) {
  qs::test::EnsurePlugInLoaded();
  const struct {
    const char* product;
    bool pro, standard;
  } cases[] = {{"Exchange-Pro", true, false},
               {"exchange-pro", true, false},
               {"EXCHANGE", false, true},
               {"Reader", false, false},
               {"Exchange-Professional", false, false}};
  for (const auto& c : cases) {
    qs::host::SetHostProduct(c.product);
    EXPECT_EQ(IsHostProductPro(), c.pro) << c.product;
    EXPECT_EQ(IsHostProductStandard(), c.standard) << c.product;
  }
  // The product is a host-wide setting and this test has no fixture to restore it, so it is reset
  // here for the tests that follow.
  qs::host::ResetAppSettings();
}

TEST(HostToolButtons, TheLabelIsTheTextGiven) {
  qs::test::EnsurePlugInLoaded();
  AVToolButton button = AVToolButtonNew(ASAtomFromString("Test:Labelled"), nullptr, true, false);
  // The owner keeps the host text alive across the call below and releases it at the end of the
  // test.
  const HostTextOwner text(ASTextFromUnicode(u"R\u00e9dact", kUTF16HostEndian));
  SetToolButtonText(button, text.get(), 0);
  char label[32];
  // Starts at a value other than the expected 0, so the check below proves that the call wrote it.
  ASInt32 priority = -1;
  AVToolButtonGetLabelText(button, label, sizeof label, &priority);
  // The label comes back as UTF-8, with é as the bytes C3 A9. The literal is split because a hex
  // escape takes in every hex digit that follows, and the "da" of "dact" would otherwise become
  // part of \xA9.
  EXPECT_STREQ(label,
               "R\xC3\xA9"
               "dact");
  EXPECT_EQ(priority, 0);
  AVToolButtonDestroy(button);
}

}  // namespace host_views_test
