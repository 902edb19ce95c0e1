// A window's standard scroll bars: range, page and position kept consistent, the bar shown
// and hidden with the range, the thumb the user drags (its 32-bit track position while the
// window hears SB_THUMBTRACK) and the view told of every change.
#include <gtest/gtest.h>

#include <vector>

#include <platform/Window.h>
#include <platform/WindowView.h>

namespace scroll_bar_test {

// One WM_VSCROLL as the window received it, next to what GetScrollInfo said during that message.
// The two differ once a position no longer fits in 16 bits.
struct Heard {
  UINT code;
  UINT low;      // the position in the message (16 bits)
  int trackPos;  // GetScrollInfo's track position at that moment
  int pos;
};
// The window procedure is a plain function, so it reaches the fixture's list through this pointer.
// It is null outside a test, and Recorder then passes scroll messages on.
std::vector<Heard>* g_heard = nullptr;

// Records the message and does not set a new position. That is why the bar's position stays put
// during a drag in these tests.
LRESULT Recorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_VSCROLL && g_heard != nullptr) {
    // The track position has to be asked for while the message is being handled; after the drag it
    // falls back to the position.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS | SIF_TRACKPOS, 0, 0, 0, 0, 0};
    GetScrollInfo(window, SB_VERT, &info);
    g_heard->push_back({LOWORD(static_cast<DWORD>(wParam)), HIWORD(static_cast<DWORD>(wParam)),
                        info.nTrackPos, info.nPos});
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

struct BarView : qs::platform::WindowView {
  std::vector<WPARAM> bars;
  void Created(HWND) override {}
  void Destroyed(HWND) override {}
  // A change of a scroll bar arrives as SBM_SETSCROLLINFO with the bar (SB_HORZ or SB_VERT) in
  // wParam; other changes are ignored.
  void Changed(HWND, UINT message, WPARAM wParam, LPARAM) override {
    if (message == SBM_SETSCROLLINFO) bars.push_back(wParam);
  }
  bool RunModal(HWND, const qs::platform::PreTranslateHook&) override { return false; }
  void Posted() override {}
};

class ScrollBars : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &Recorder;
    wc.lpszClassName = u"ScrollBarsTest";
    WNDCLASSEXW existing{};
    // The class stays registered for the process, while SetUp runs for each test, so it is
    // registered only the first time.
    if (!GetClassInfoExW(nullptr, wc.lpszClassName, &existing)) RegisterClassExW(&wc);
    window = CreateWindowExW(0, wc.lpszClassName, nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 200, 100,
                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    g_heard = &heard;
  }
  void TearDown() override {
    // The recorder is disconnected first, so nothing sent while the windows are destroyed lands in
    // the list. The view goes next: it is a local of the test body and no longer exists by now.
    g_heard = nullptr;
    qs::platform::SetWindowView(nullptr);
    qs::platform::DestroyThreadWindows();
  }
  SCROLLINFO Read(int bar) {
    // The starting values are unlikely results, so a field that GetScrollInfo leaves unfilled
    // shows up in the comparison.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, -1, -1, 99, -1, -1};
    EXPECT_TRUE(GetScrollInfo(window, bar, &info));
    return info;
  }
  HWND window = nullptr;
  std::vector<Heard> heard;
};

TEST_F(ScrollBars, SetScrollInfoKeepsPageAndPositionInRangeAndShowsTheBar) {
  // The page is limited to the size of the range, max - min + 1: 500 becomes 50 for 0 to 49. The
  // position is limited to max - page + 1: 5000 becomes 999 - 100 + 1 = 900. When the page covers
  // the range there is nothing to scroll and the bar is hidden, unless SIF_DISABLENOSCROLL keeps
  // it shown with both arrows disabled.
  const struct {
    const char* what;
    UINT mask;
    int min, max;
    UINT page;
    int pos;
    UINT wantPage;
    int wantPos;
    bool shown;
    UINT disabled;
  } cases[] = {
      {"a range larger than the page", SIF_RANGE | SIF_PAGE | SIF_POS, 0, 999, 100, 50, 100, 50,
       true, ESB_ENABLE_BOTH},
      {"the position past the last page", SIF_RANGE | SIF_PAGE | SIF_POS, 0, 999, 100, 5000, 100,
       900, true, ESB_ENABLE_BOTH},
      {"a negative position", SIF_RANGE | SIF_PAGE | SIF_POS, 10, 999, 100, -3, 100, 10, true,
       ESB_ENABLE_BOTH},
      {"a page larger than the range", SIF_RANGE | SIF_PAGE | SIF_POS, 0, 49, 500, 20, 50, 0, false,
       ESB_ENABLE_BOTH},
      {"nothing to scroll, kept disabled", SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 0, 49, 50, 0,
       50, 0, true, ESB_DISABLE_BOTH},
      {"beyond 16 bits", SIF_RANGE | SIF_PAGE | SIF_POS, 0, 2'000'000, 300, 1'500'000, 300,
       1'500'000, true, ESB_ENABLE_BOTH},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one window, so the bars are hidden and the arrows enabled again; otherwise
    // the state left by one case could pass for the result of the next.
    ShowScrollBar(window, SB_BOTH, false);
    EnableScrollBar(window, SB_VERT, ESB_ENABLE_BOTH);
    const SCROLLINFO set{sizeof(SCROLLINFO), c.mask, c.min, c.max, c.page, c.pos, 0};
    // The result is the position after limiting, not the one asked for: 900 for a request of 5000.
    EXPECT_EQ(c.wantPos, SetScrollInfo(window, SB_VERT, &set, 1));
    const SCROLLINFO got = Read(SB_VERT);
    EXPECT_EQ(c.min, got.nMin);
    EXPECT_EQ(c.max, got.nMax);
    EXPECT_EQ(c.wantPage, got.nPage);
    EXPECT_EQ(c.wantPos, got.nPos);
    EXPECT_EQ(c.wantPos, got.nTrackPos) << "no drag: the track position is the position";
    EXPECT_EQ(c.shown, qs::platform::ScrollBarShown(window, SB_VERT));
    // The window's style bit must follow the bar, so code that looks at WS_VSCROLL agrees with
    // what is shown.
    EXPECT_EQ(c.shown, (GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL) != 0);
    EXPECT_EQ(c.disabled, qs::platform::ScrollBarDisabledArrows(window, SB_VERT));
    EXPECT_FALSE(qs::platform::ScrollBarShown(window, SB_HORZ)) << "the other bar is untouched";
  }
  // The client area is the whole window whatever the bars.
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(200, client.right);
  EXPECT_EQ(100, client.bottom);
}

TEST_F(ScrollBars, SimpleCallsAndBadArguments) {
  EXPECT_TRUE(SetScrollRange(window, SB_HORZ, 0, 500, 1));
  EXPECT_EQ(0, SetScrollPos(window, SB_HORZ, 120, 1));
  // The result is the old position, 120, while 600 is cut to the range. No page was set, so the
  // position may go right up to the maximum, 500.
  EXPECT_EQ(120, SetScrollPos(window, SB_HORZ, 600, 1)) << "gives the previous position";
  EXPECT_EQ(500, GetScrollPos(window, SB_HORZ));
  int low = -1;
  int high = -1;
  EXPECT_TRUE(GetScrollRange(window, SB_HORZ, &low, &high));
  EXPECT_EQ(0, low);
  EXPECT_EQ(500, high);
  EXPECT_TRUE(ShowScrollBar(window, SB_BOTH, true));
  EXPECT_TRUE(qs::platform::ScrollBarShown(window, SB_HORZ));
  EXPECT_TRUE(qs::platform::ScrollBarShown(window, SB_VERT));
  EXPECT_TRUE(EnableScrollBar(window, SB_BOTH, ESB_DISABLE_BOTH));
  // False here means that the arrows were already in that state, not that the arguments were
  // wrong.
  EXPECT_FALSE(EnableScrollBar(window, SB_BOTH, ESB_DISABLE_BOTH)) << "nothing changed";

  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  EXPECT_FALSE(GetScrollInfo(window, SB_CTL, &info)) << "no scroll-bar control here";
  EXPECT_FALSE(GetScrollInfo(nullptr, SB_VERT, &info));
  EXPECT_FALSE(GetScrollInfo(window, SB_VERT, nullptr));
  // 7 names no scroll bar; this call reports the failure as position 0.
  EXPECT_EQ(0, SetScrollInfo(window, 7, &info, 1));
  EXPECT_FALSE(qs::platform::UserTrackScrollBar(nullptr, SB_VERT, 1));
  EXPECT_FALSE(qs::platform::UserEndScrollTrack(window, SB_VERT)) << "no drag in progress";
}

TEST_F(ScrollBars, DraggingTheThumbGivesTheWholeTrackPosition) {
  BarView view;
  qs::platform::SetWindowView(&view);
  // The furthest position is 200000 - 100 + 1 = 199901, which is where the drag to 999999 ends up.
  // Both track positions exceed 65535, so the message alone cannot carry them: 70000 arrives as
  // 4464 and 199901 as 3293.
  const SCROLLINFO set{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 200'000, 100, 10, 0};
  SetScrollInfo(window, SB_VERT, &set, 1);
  ASSERT_TRUE(qs::platform::UserTrackScrollBar(window, SB_VERT, 70'000));
  ASSERT_TRUE(qs::platform::UserTrackScrollBar(window, SB_VERT, 999'999));
  // One release produces two messages, SB_THUMBPOSITION with the last track position and then
  // SB_ENDSCROLL, by which time the track position is back at 10.
  ASSERT_TRUE(qs::platform::UserEndScrollTrack(window, SB_VERT));
  // The window moves its own position (the recorder does not): the bar's stays at 10.
  const std::vector<std::vector<int>> want = {
      {SB_THUMBTRACK, 70'000 & 0xFFFF, 70'000, 10},
      {SB_THUMBTRACK, 199'901 & 0xFFFF, 199'901, 10},  // kept within the range
      {SB_THUMBPOSITION, 199'901 & 0xFFFF, 199'901, 10},
      {SB_ENDSCROLL, 0, 10, 10},  // the drag is over
  };
  // Must stop the test on a mismatch, as the loop indexes `heard` by the length of `want`.
  ASSERT_EQ(want.size(), heard.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(static_cast<UINT>(want[i][0]), heard[i].code);
    EXPECT_EQ(static_cast<UINT>(want[i][1]), heard[i].low);
    EXPECT_EQ(want[i][2], heard[i].trackPos);
    EXPECT_EQ(want[i][3], heard[i].pos);
  }
  // The view heard the change of the vertical bar.
  ASSERT_FALSE(view.bars.empty());
  EXPECT_EQ(static_cast<WPARAM>(SB_VERT), view.bars.back());
  // Emptied so that the last check sees only what ShowScrollBar reports: one change, of the
  // horizontal bar.
  view.bars.clear();
  ShowScrollBar(window, SB_HORZ, true);
  EXPECT_EQ(std::vector<WPARAM>{SB_HORZ}, view.bars);
}

}  // namespace scroll_bar_test
