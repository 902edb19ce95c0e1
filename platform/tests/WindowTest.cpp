// The window layer: the order of creation, destruction, focus and capture messages, sends
// against posts, the queue's priorities, timers on the virtual clock, rectangles, styles and
// text.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include <platform/Controls.h>
#include <platform/Window.h>

namespace window_test {

// Every window of the logging class writes "name:message" for the messages a test watches.
std::vector<std::string> gLog;
// Entries outlive their windows, so that WM_DESTROY and WM_NCDESTROY can still be logged by name;
// SetUp empties the map.
std::map<HWND, std::string> gNames;
std::map<HWND, LRESULT> gCreateAnswer;  // what WM_CREATE answers (default 0)
// Like gCreateAnswer, looked up under the key nullptr: while that entry is there, it answers for
// every window of the class being created.
std::map<HWND, BOOL> gNcCreateAnswer;

// A message missing from this table is handled but not logged, so adding one here changes the
// exact logs the tests compare.
const std::map<UINT, std::string> kWatched = {
    {WM_NCCREATE, "NCCREATE"},
    {WM_CREATE, "CREATE"},
    {WM_SIZE, "SIZE"},
    {WM_MOVE, "MOVE"},
    {WM_SHOWWINDOW, "SHOW"},
    {WM_DESTROY, "DESTROY"},
    {WM_NCDESTROY, "NCDESTROY"},
    {WM_SETFOCUS, "SETFOCUS"},
    {WM_KILLFOCUS, "KILLFOCUS"},
    {WM_ENABLE, "ENABLE"},
    {WM_CAPTURECHANGED, "CAPTURECHANGED"},
    {WM_STYLECHANGING, "STYLECHANGING"},
    {WM_STYLECHANGED, "STYLECHANGED"},
    {WM_PARENTNOTIFY, "PARENTNOTIFY"},
    {WM_PAINT, "PAINT"},
    {WM_TIMER, "TIMER"},
    {WM_USER, "USER"},
    {WM_USER + 1, "USER1"},
    {WM_USER + 2, "USER2"},
};

std::string Name(HWND window) {
  const auto found = gNames.find(window);
  return found != gNames.end() ? found->second : "?";
}

// WM_NCCREATE arrives before CreateWindowExW has returned a handle, so Make leaves the new
// window's name here for LoggingProc to pick up.
std::string gPendingName;

// Logs first and acts afterwards, so a nested send appears in the log after the message that
// caused it. Messages without an answer of their own go on to DefWindowProcW, which also does the
// default work such as validating a painted window.
LRESULT LoggingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE && gNames.count(window) == 0) gNames[window] = gPendingName;
  const auto watched = kWatched.find(message);
  if (watched != kWatched.end()) gLog.push_back(Name(window) + ":" + watched->second);
  switch (message) {
    case WM_NCCREATE:
      if (gNcCreateAnswer.count(nullptr) != 0) return gNcCreateAnswer[nullptr];
      break;
    case WM_CREATE:
      if (gCreateAnswer.count(nullptr) != 0) return gCreateAnswer[nullptr];
      return 0;
    case WM_USER:  // sends on to the window named in wParam, which sends back
      // The window's own handle travels in wParam, so that the receiver knows where to send
      // WM_USER + 2.
      return 10 + SendMessageW(reinterpret_cast<HWND>(wParam), WM_USER + 1,
                               reinterpret_cast<WPARAM>(window), 0);
    case WM_USER + 1:
      return 20 + SendMessageW(reinterpret_cast<HWND>(wParam), WM_USER + 2, 0, 0);
    case WM_USER + 2:
      return 3;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

constexpr LPCWSTR kClass = u"QsLoggingWindow";

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &LoggingProc;
    // Room for two 8-byte values, at offsets 0 and 8; the test of long values relies on offset 16
    // being the first one outside.
    windowClass.cbWndExtra = 16;
    windowClass.lpszClassName = kClass;
    RegisterClassExW(&windowClass);
  }
  void SetUp() override {
    // Windows left over are destroyed before the maps and the log are cleared, because their
    // destruction writes to the log too.
    qs::platform::DestroyThreadWindows();
    gLog.clear();
    gNames.clear();
    gCreateAnswer.clear();
    gNcCreateAnswer.clear();
    qs::platform::SetClock(&clock);
  }
  void TearDown() override {
    qs::platform::DestroyThreadWindows();
    // The clock is a member of the fixture, so the layer must let go of it before the fixture is
    // destroyed.
    qs::platform::SetClock(nullptr);
    qs::platform::ResetKeyState();
  }
  // Creates a window of the logging class, or returns null when creation is refused. The rectangle
  // holds edges, not a size: {10, 20, 40, 60} becomes position 10, 20 and size 30 by 40. The id
  // goes through the menu argument, which is where a child window takes its control id from.
  HWND Make(const std::string& name, HWND parent = nullptr, DWORD style = 0, int id = 0,
            RECT r = {0, 0, 50, 20}) {
    gPendingName = name;
    // With a parent, WS_CHILD is added unless WS_POPUP is asked for; a popup takes the parent
    // argument as its owner instead.
    const DWORD childStyle = parent != nullptr && (style & WS_POPUP) == 0 ? WS_CHILD : 0;
    HWND window = CreateWindowExW(
        0, kClass, u"", style | childStyle, r.left, r.top, r.right - r.left, r.bottom - r.top,
        parent, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
    if (window != nullptr) gNames[window] = name;
    return window;
  }
  // Starts at 5000, so the tick counts expected in the timer test are 5000 plus the time advanced.
  qs::platform::VirtualClock clock{5000};
};

TEST_F(WindowTest, CreationAndDestructionComeInOrderChildrenLastIn) {
  HWND parent = Make("P");
  HWND first = Make("C1", parent, 0, 1);
  HWND grandchild = Make("G", first, 0, 3);
  HWND second = Make("C2", parent, WS_VISIBLE, 2);
  // Each window finishes its own four messages before its direct parent is notified, so G's notice
  // goes to C1 and not to P. C2 is the one window made with WS_VISIBLE, and its SHOW comes last,
  // after the notice.
  EXPECT_EQ((std::vector<std::string>{
                "P:NCCREATE", "P:CREATE", "P:SIZE",  "P:MOVE",          "C1:NCCREATE",
                "C1:CREATE",  "C1:SIZE",  "C1:MOVE", "P:PARENTNOTIFY",  "G:NCCREATE",
                "G:CREATE",   "G:SIZE",   "G:MOVE",  "C1:PARENTNOTIFY", "C2:NCCREATE",
                "C2:CREATE",  "C2:SIZE",  "C2:MOVE", "P:PARENTNOTIFY",  "C2:SHOW"}),
            gLog);
  // Creation order is sibling order.
  EXPECT_EQ(GetWindow(parent, GW_CHILD), first);
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
  EXPECT_EQ(GetWindow(second, GW_HWNDPREV), first);
  EXPECT_EQ(GetDlgItem(parent, 2), second);
  EXPECT_EQ(GetDlgItem(parent, 3), nullptr);  // only direct children
  EXPECT_EQ(GetDlgCtrlID(grandchild), 3);
  EXPECT_EQ(GetParent(grandchild), first);
  EXPECT_EQ(GetAncestor(grandchild, GA_ROOT), parent);

  gLog.clear();
  ASSERT_TRUE(DestroyWindow(parent));
  // DESTROY runs from the parent down, while the children still exist; NCDESTROY runs from the
  // leaves up, so P's is the last message. The children send no PARENTNOTIFY when they go with
  // their parent.
  EXPECT_EQ(
      (std::vector<std::string>{"P:DESTROY", "C1:DESTROY", "G:DESTROY", "C2:DESTROY", "G:NCDESTROY",
                                "C1:NCDESTROY", "C2:NCDESTROY", "P:NCDESTROY"}),
      gLog);
  for (HWND gone : {parent, first, grandchild, second}) EXPECT_FALSE(IsWindow(gone));
  EXPECT_FALSE(DestroyWindow(parent));
  // Handles are never reused.
  HWND next = Make("N");
  for (HWND gone : {parent, first, grandchild, second}) EXPECT_NE(next, gone);
}

TEST_F(WindowTest, RefusedCreationLeavesNoWindow) {
  struct Case {
    const char* name;
    // Chooses the message that refuses: true makes WM_NCCREATE answer false, false makes WM_CREATE
    // answer -1.
    bool refuseNc;
    std::vector<std::string> log;
  };
  // A window refused at WM_NCCREATE has not been through WM_CREATE and gets no WM_DESTROY either,
  // just WM_NCDESTROY. One refused at WM_CREATE goes through both.
  const Case cases[] = {
      {"WM_NCCREATE false", true, {"X:NCCREATE", "X:NCDESTROY"}},
      {"WM_CREATE -1", false, {"X:NCCREATE", "X:CREATE", "X:DESTROY", "X:NCDESTROY"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gLog.clear();
    gNcCreateAnswer.clear();
    gCreateAnswer.clear();
    if (c.refuseNc)
      gNcCreateAnswer[nullptr] = false;
    else
      gCreateAnswer[nullptr] = -1;
    HWND parent = Make("P");
    gLog.clear();
    EXPECT_EQ(Make("X", parent, 0, 7), nullptr);
    EXPECT_EQ(gLog, c.log);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
    gNcCreateAnswer.clear();
    gCreateAnswer.clear();
  }
}

TEST_F(WindowTest, OwnedWindowsGoBeforeTheirOwner) {
  HWND owner = Make("O");
  // WS_POPUP keeps Make from adding WS_CHILD, so O becomes the owner and not a parent in the child
  // sense.
  HWND owned = Make("W", owner, WS_POPUP);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
  EXPECT_EQ(GetParent(owned), owner);
  gLog.clear();
  DestroyWindow(owner);
  // The owned window is completely gone before its owner hears WM_DESTROY, whereas a child gets
  // its WM_DESTROY after its parent's.
  EXPECT_EQ((std::vector<std::string>{"W:DESTROY", "W:NCDESTROY", "O:DESTROY", "O:NCDESTROY"}),
            gLog);
}

TEST_F(WindowTest, FocusMovesWithKillBeforeSetAndLeavesDisabledAndDestroyedWindows) {
  HWND parent = Make("P", nullptr, WS_VISIBLE);
  HWND a = Make("A", parent, WS_VISIBLE, 1);
  HWND b = Make("B", parent, WS_VISIBLE, 2);
  gLog.clear();
  // SetFocus answers the window that had the focus before, here none.
  EXPECT_EQ(SetFocus(a), nullptr);
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(SetFocus(b), b);  // no change, no messages
  EXPECT_EQ((std::vector<std::string>{"A:SETFOCUS", "A:KILLFOCUS", "B:SETFOCUS"}), gLog);

  // A disabled window does not take the focus; disabling the focus takes it away.
  gLog.clear();
  EnableWindow(a, false);
  // The null here means refusal, not that nothing had the focus: B still has it, as the next line
  // checks.
  EXPECT_EQ(SetFocus(a), nullptr);
  EXPECT_EQ(GetFocus(), b);
  // EnableWindow answers whether the window was disabled before the call, hence false here and
  // true when B is enabled again.
  EXPECT_FALSE(EnableWindow(b, false));  // it was enabled
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_TRUE(EnableWindow(b, true));
  // B loses the focus before it hears that it is disabled. Enabling it again does not bring the
  // focus back, so no SETFOCUS follows the last ENABLE.
  EXPECT_EQ((std::vector<std::string>{"A:ENABLE", "B:KILLFOCUS", "B:ENABLE", "B:ENABLE"}), gLog);

  // Destroying the focused child gives the focus to its parent; hiding does the same.
  SetFocus(b);
  gLog.clear();
  DestroyWindow(b);
  EXPECT_EQ(GetFocus(), parent);
  // The focus has moved to P before B hears WM_DESTROY. P is notified here, unlike when a child
  // goes along with its parent.
  EXPECT_EQ((std::vector<std::string>{"B:KILLFOCUS", "P:SETFOCUS", "P:PARENTNOTIFY", "B:DESTROY",
                                      "B:NCDESTROY"}),
            gLog);
  // A is still disabled from above and would refuse the focus.
  EnableWindow(a, true);
  SetFocus(a);
  ShowWindow(a, SW_HIDE);
  EXPECT_EQ(GetFocus(), parent);
}

TEST_F(WindowTest, CaptureChangesAreToldToTheWindowLosingIt) {
  HWND a = Make("A");
  HWND b = Make("B");
  gLog.clear();
  EXPECT_EQ(SetCapture(a), nullptr);
  EXPECT_EQ(SetCapture(b), a);
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), nullptr);
  // The window gaining the capture hears nothing: A is told when B takes it, and B when it is
  // released.
  EXPECT_EQ((std::vector<std::string>{"A:CAPTURECHANGED", "B:CAPTURECHANGED"}), gLog);
}

TEST_F(WindowTest, SendsNestAndReturnAtOncePostsWaitInTheQueue) {
  HWND a = Make("A");
  HWND b = Make("B");
  gLog.clear();
  // A sends to B, which sends back to A: 10 + (20 + 3).
  EXPECT_EQ(SendMessageW(a, WM_USER, reinterpret_cast<WPARAM>(b), 0), 33);
  EXPECT_EQ((std::vector<std::string>{"A:USER", "B:USER1", "A:USER2"}), gLog);
  gLog.clear();
  PostMessageW(a, WM_USER + 2, 0, 0);
  EXPECT_TRUE(gLog.empty());
  // The send runs at once, overtaking the message already waiting for A.
  EXPECT_EQ(SendMessageW(b, WM_USER + 2, 0, 0), 3);
  EXPECT_EQ(gLog, std::vector<std::string>{"B:USER2"});
  // The pump answers how many messages it took.
  EXPECT_EQ(qs::platform::PumpWaitingMessages(), 1u);
  EXPECT_EQ((std::vector<std::string>{"B:USER2", "A:USER2"}), gLog);
}

TEST_F(WindowTest, QueueGivesPostedThenQuitThenPaintThenTimers) {
  HWND parent = Make("P", nullptr, WS_VISIBLE);
  HWND child = Make("C", parent, WS_VISIBLE, 1);
  // Without this the paint messages from creation would still be pending and would mix with the
  // ones set up below.
  qs::platform::PumpWaitingMessages();  // the paints of showing them
  gLog.clear();
  // The timer and the paint are made ready first and yet come out last, which shows that the order
  // below follows the kind of message and not its age.
  SetTimer(child, 1, 100, nullptr);
  clock.Advance(100);
  InvalidateRect(child, nullptr, true);
  PostMessageW(child, WM_USER + 2, 0, 0);
  PostMessageW(parent, WM_USER + 2, 0, 0);
  // A thread message has no window, so the -1 filter below finds it and a window filter does not.
  PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
  PostQuitMessage(7);

  MSG msg{};
  // A window filter passes the window and its descendants; (HWND)-1 only the thread's own.
  ASSERT_TRUE(PeekMessageW(&msg, parent, 0, 0, PM_NOREMOVE));
  // Both posts match the filter for the parent; the child's was posted first.
  EXPECT_EQ(msg.hwnd, child);
  ASSERT_TRUE(PeekMessageW(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_APP);
  // The range from WM_PAINT to WM_TIMER leaves out the WM_USER posts, so the paint is found
  // although posts are waiting. PM_NOREMOVE leaves everything in place for the pump below.
  ASSERT_TRUE(PeekMessageW(&msg, child, WM_PAINT, WM_TIMER, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_PAINT);

  std::vector<UINT> order;
  // Answering false lets the pump go on to dispatch the message, without which the paint would not
  // validate the window.
  const auto record = [&](MSG& m) {
    order.push_back(m.message);
    return false;
  };
  EXPECT_EQ(qs::platform::PumpWaitingMessages(record), 3u);  // stops before WM_QUIT
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 2, WM_USER + 2, WM_APP}));
  // GetMessageW returns 0 for WM_QUIT, with the exit code in wParam. Taking it here lets the
  // second pump reach the paint and the timer.
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), 0);
  EXPECT_EQ(msg.wParam, 7u);
  order.clear();
  qs::platform::PumpWaitingMessages(record);
  EXPECT_EQ(order, (std::vector<UINT>{WM_PAINT, WM_TIMER}));
  EXPECT_FALSE(GetUpdateRect(child, nullptr, false));  // DefWindowProcW validated it
}

// Timers on the virtual clock.
std::vector<std::string> gTicks;
// Writes "T@" and the tick count handed to the callback, while TickProc writes the timer's id and
// reads the clock itself.
void TimerProc(HWND, UINT, UINT_PTR, DWORD tick) { gTicks.push_back("T@" + std::to_string(tick)); }
LRESULT TickProc(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_TIMER)
    gTicks.push_back(std::to_string(wParam) + "@" + std::to_string(GetTickCount()));
  return 0;
}

TEST_F(WindowTest, DueTimersComeInDueOrderOncePerTake) {
  gTicks.clear();
  HWND window = CreateMessageWindow(&TickProc);
  ASSERT_EQ(SetTimer(window, 1, 100, nullptr), 1u);
  ASSERT_EQ(SetTimer(window, 2, 250, nullptr), 2u);
  // A timer without a window gets its id from the layer, so the returned value is needed to kill
  // it later.
  const UINT_PTR thread = SetTimer(nullptr, 0, 150, &TimerProc);
  ASSERT_NE(thread, 0u);
  EXPECT_EQ(GetTickCount(), 5000u);

  struct Step {
    std::uint64_t advance;
    std::vector<std::string> ticks;
  };
  // The steps add up: 99 and 201 bring the clock to 5300. Late timers keep to their original beat
  // instead of starting again when taken: timer 2, due at 5250 and taken at 5300, is next due at
  // 5500 and not at 5550. Beats missed meanwhile, such as timer 1's at 5200, are dropped.
  const Step steps[] = {
      {99, {}},
      // Due at 5100, 5150 and 5250: each once, in due order, though timer 1 missed ticks.
      {201, {"1@5300", "T@5300", "2@5300"}},
      {100, {"1@5400"}},
      {50, {"T@5450"}},
      {50, {"1@5500", "2@5500"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.advance);
    gTicks.clear();
    clock.Advance(step.advance);
    qs::platform::PumpWaitingMessages();
    EXPECT_EQ(gTicks, step.ticks);
  }
  // Setting a timer again starts its period again; a killed one stays quiet.
  SetTimer(window, 2, 250, nullptr);
  EXPECT_TRUE(KillTimer(window, 1));
  EXPECT_FALSE(KillTimer(window, 1));
  EXPECT_TRUE(KillTimer(nullptr, thread));
  gTicks.clear();
  clock.Advance(249);
  qs::platform::PumpWaitingMessages();
  EXPECT_TRUE(gTicks.empty());
  // With nothing else to do, GetMessageW moves the virtual clock to the next due timer.
  MSG msg{};
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(msg.wParam, 2u);
  // The clock stood at 5749 and was moved by the one millisecond still to go.
  EXPECT_EQ(GetTickCount64(), 5750u);
  // A destroyed window's timers die with it.
  DestroyWindow(window);
  EXPECT_FALSE(KillTimer(window, 2));
}

TEST_F(WindowTest, PostsFromAnotherThreadWakeGetMessage) {
  // Takes the fixture's virtual clock away, so that the wait runs in real time beside the other
  // thread.
  qs::platform::SetClock(nullptr);
  HWND window = Make("A");
  // The post may land before GetMessageW is called or while it waits; the test holds in either
  // order.
  std::thread poster([window] { PostMessageW(window, WM_USER + 2, 5, 6); });
  MSG msg{};
  // The filter passes the posted message alone, so anything else queued for the window cannot be
  // taken in its place.
  ASSERT_EQ(GetMessageW(&msg, nullptr, WM_USER + 2, WM_USER + 2), 1);
  poster.join();
  EXPECT_EQ(msg.hwnd, window);
  EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(WindowTest, RectanglesMapThroughParentsAndMovesSayWhatChanged) {
  // The child's position counts from the client origin of this window: 100 + 10 and 50 + 20 give
  // its screen corner 110, 70. Style 0 leaves no border between the window's corner and its client
  // area.
  HWND top = Make("P", nullptr, 0, 0, RECT{100, 50, 400, 300});
  HWND child = Make("C", top, 0, 1, RECT{10, 20, 40, 60});
  RECT rect{};
  ASSERT_TRUE(GetWindowRect(child, &rect));
  EXPECT_EQ((std::vector<LONG>{rect.left, rect.top, rect.right, rect.bottom}),
            (std::vector<LONG>{110, 70, 140, 110}));
  GetClientRect(child, &rect);
  EXPECT_EQ((std::vector<LONG>{rect.left, rect.top, rect.right, rect.bottom}),
            (std::vector<LONG>{0, 0, 30, 40}));
  // Up through the child: 110 + 1 and 70 + 2 give 111, 72. Down into the top window: 111 - 100 and
  // 72 - 50 give 11, 22.
  POINT point{1, 2};
  ClientToScreen(child, &point);
  EXPECT_EQ(point.x, 111);
  EXPECT_EQ(point.y, 72);
  ScreenToClient(top, &point);
  EXPECT_EQ(point.x, 11);
  EXPECT_EQ(point.y, 22);

  struct Move {
    RECT to;
    std::vector<std::string> log;
  };
  // Each move is compared with the rectangle the one before it left. The second shifts the child
  // but keeps it 30 by 40, the third keeps the corner but makes it 35 by 50. When both change,
  // MOVE comes before SIZE, the reverse of their order at creation.
  const Move moves[] = {
      {{10, 20, 40, 60}, {}},
      {{15, 20, 45, 60}, {"C:MOVE"}},
      {{15, 20, 50, 70}, {"C:SIZE"}},
      {{0, 0, 10, 10}, {"C:MOVE", "C:SIZE"}},
  };
  for (const Move& move : moves) {
    gLog.clear();
    MoveWindow(child, move.to.left, move.to.top, move.to.right - move.to.left,
               move.to.bottom - move.to.top, true);
    EXPECT_EQ(gLog, move.log);
  }
}

TEST_F(WindowTest, LongValuesSubclassAndStyleChangesAreTold) {
  HWND window = Make("A");
  // Subclassing: the new procedure sees the message and passes it on.
  static WNDPROC previous = nullptr;
  static int seen = 0;
  previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      window, GWLP_WNDPROC,
      reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_USER + 2) ++seen;
        return CallWindowProcW(previous, w, m, wp, lp);
      })));
  ASSERT_EQ(previous, &LoggingProc);
  // The 3 is LoggingProc's answer, handed back through CallWindowProcW.
  EXPECT_EQ(SendMessageW(window, WM_USER + 2, 0, 0), 3);
  EXPECT_EQ(seen, 1);

  // The set call answers the value held before, which is 0 in a new window.
  EXPECT_EQ(SetWindowLongPtrW(window, GWLP_USERDATA, 42), 0);
  EXPECT_EQ(GetWindowLongPtrW(window, GWLP_USERDATA), 42);
  // Fills bytes 8 to 15, the last of the 16 the class reserves.
  EXPECT_EQ(SetWindowLongPtrW(window, 8, 77), 0);  // extra bytes
  EXPECT_EQ(GetWindowLongPtrW(window, 8), 77);
  EXPECT_EQ(GetWindowLongPtrW(window, 16), 0);  // past them

  gLog.clear();
  const LONG old = GetWindowLongW(window, GWL_STYLE);
  SetWindowLongW(window, GWL_STYLE, old | WS_GROUP);
  SetWindowLongW(window, GWL_STYLE, old | WS_GROUP);  // unchanged: nothing said
  // One pair of messages for two calls: CHANGING is sent before the style is stored, CHANGED after
  // it.
  EXPECT_EQ((std::vector<std::string>{"A:STYLECHANGING", "A:STYLECHANGED"}), gLog);
  EXPECT_NE(GetWindowLongW(window, GWL_STYLE) & WS_GROUP, 0);
}

TEST_F(WindowTest, TextVisibilityAndDialogNumbers) {
  HWND parent = Make("P");
  HWND child = Make("C", parent, 0, 5);
  SetWindowTextW(child, u"\u041F\u0440\u0438\u0432\u0435\u0442");
  EXPECT_EQ(GetWindowTextLengthW(child), 6);
  char16_t wide[4];
  // Of the four units one is for the terminator, so three letters fit.
  EXPECT_EQ(GetWindowTextW(child, wide, 4), 3);
  EXPECT_EQ(std::u16string(wide), u"\u041F\u0440\u0438");
  char narrow[6];
  // Six bytes leave five beside the terminator. Each of these letters takes two bytes in UTF-8, so
  // two letters fit and the fifth byte stays unused rather than hold half a letter.
  EXPECT_EQ(GetWindowTextA(child, narrow, 6), 4);  // whole characters only
  EXPECT_EQ(std::string(narrow), "\xD0\x9F\xD1\x80");

  gLog.clear();
  // ShowWindow answers whether the window was visible before the call, so the first call gives
  // false and the second true.
  EXPECT_FALSE(ShowWindow(parent, SW_SHOW));
  EXPECT_TRUE(ShowWindow(parent, SW_SHOW));
  EXPECT_FALSE(IsWindowVisible(child));  // its own WS_VISIBLE is off
  ShowWindow(child, SW_SHOWNA);
  EXPECT_TRUE(IsWindowVisible(child));
  ShowWindow(parent, SW_HIDE);
  // The child keeps its own WS_VISIBLE but counts as hidden while its parent is.
  EXPECT_FALSE(IsWindowVisible(child));
  // Showing P twice logs one SHOW, and hiding it sends none to the child.
  EXPECT_EQ((std::vector<std::string>{"P:SHOW", "C:SHOW", "P:SHOW"}), gLog);

  struct Number {
    std::u16string text;
    BOOL isSigned;
    bool translated;
    UINT value;
  };
  // Leading spaces are skipped and reading stops at the first character that is not a digit, so
  // "12abc" gives 12. A minus sign counts when isSigned is set. A value beyond 32 bits fails with
  // 0 instead of wrapping; 4294967295 is the largest that passes.
  const Number numbers[] = {
      {u"12", false, true, 12},          {u"  -5", true, true, static_cast<UINT>(-5)},
      {u"-5", false, false, 0},          {u"12abc", true, true, 12},
      {u"abc", true, false, 0},          {u"", true, false, 0},
      {u"99999999999", false, false, 0}, {u"4294967295", false, true, 4294967295u},
  };
  for (const Number& number : numbers) {
    SetDlgItemTextW(parent, 5, number.text.c_str());
    // Neither TRUE nor FALSE, and it would read as translated: the cases that must fail pass just
    // when the call writes its answer.
    BOOL translated = -1;
    EXPECT_EQ(GetDlgItemInt(parent, 5, &translated, number.isSigned), number.value);
    EXPECT_EQ(translated != 0, number.translated);
  }
  // The same bits are 4294967284 unsigned; the last argument makes them be written as -12.
  SetDlgItemInt(parent, 5, static_cast<UINT>(-12), true);
  char16_t digits[8];
  GetDlgItemTextW(parent, 5, digits, 8);
  EXPECT_EQ(std::u16string(digits), u"-12");
}

TEST_F(WindowTest, KeyboardStateCursorAndTranslation) {
  HWND window = Make("A");
  struct Key {
    int key;
    bool shift;
    bool caps;
    char16_t typed;  // 0: no character
  };
  const Key keys[] = {
      {'A', false, false, u'a'}, {'A', true, false, u'A'},         {'A', false, true, u'A'},
      {'2', true, false, u'@'},  {VK_RETURN, false, false, u'\r'}, {VK_LEFT, false, false, 0},
  };
  for (const Key& key : keys) {
    qs::platform::SetKeyState(VK_SHIFT, key.shift);
    // Caps Lock is set as toggled but not held down, so it shows in the low bit of GetKeyState,
    // while a held key sets the high bit and makes the result negative.
    qs::platform::SetKeyState(VK_CAPITAL, false, key.caps);
    EXPECT_EQ(GetKeyState(VK_SHIFT) < 0, key.shift);
    EXPECT_EQ((GetKeyState(VK_CAPITAL) & 1) != 0, key.caps);
    const MSG down{window, WM_KEYDOWN, static_cast<WPARAM>(key.key), 0};
    // TranslateMessage answers nonzero here just for keys that produce a character, so VK_LEFT
    // gives 0.
    EXPECT_EQ(TranslateMessage(&down) != 0, key.typed != 0);
    MSG msg{};
    if (key.typed != 0) {
      // The character is a separate message posted to the window. Removing it keeps it from being
      // taken for the next key's.
      ASSERT_TRUE(PeekMessageW(&msg, window, WM_CHAR, WM_CHAR, PM_REMOVE));
      EXPECT_EQ(msg.wParam, key.typed);
    }
  }
  SetCursorPos(12, 34);
  POINT point{};
  GetCursorPos(&point);
  EXPECT_EQ(point.x, 12);
  EXPECT_EQ(point.y, 34);
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  ASSERT_NE(arrow, nullptr);
  EXPECT_NE(arrow, wait);
  SetCursor(arrow);
  // SetCursor answers the cursor it replaces.
  EXPECT_EQ(SetCursor(wait), arrow);
  EXPECT_EQ(GetCursor(), wait);
}

}  // namespace window_test
