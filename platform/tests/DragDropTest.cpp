// Drag and drop inside the process (platform/DragDrop.h): the modal loop driven by posted
// mouse and key messages, or by a view that waits for input, with recording drop targets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <platform/DragDrop.h>
#include <platform/WindowView.h>

namespace drag_drop_test {

// Drags run to completion inside one blocking DoDragDrop call, so a test queues its input, or
// installs a view that supplies it, before it calls Run. The drag loop turns that input into calls
// on the targets registered in SetUp, and PlainProc and the Recorder targets append what reaches
// them to the vector this pointer names. A test then compares that one ordered log, the result
// code and the effect with what it expects. The pointer is set for the length of a test, and the
// log must be cleared between drags that share a fixture.
std::vector<std::string>* g_heard = nullptr;

LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Windows can receive messages while no test has a log installed, and those go to the default
  // procedure unrecorded.
  if (g_heard != nullptr) {
    if (message == WM_CAPTURECHANGED) g_heard->push_back("capture-changed");
    if (message == WM_APP) g_heard->push_back("app");
    // For WM_KILLFOCUS wParam is the window that gains the focus. Zero means that none does, as on
    // deactivation, and the two cases are logged under different names.
    if (message == WM_KILLFOCUS) g_heard->push_back(wParam == 0 ? "kill-focus" : "kill-focus-to");
    if (message == WM_SETFOCUS) g_heard->push_back("set-focus");
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Records what it hears as "name:event x,y"; answers copy with Control, else move, or
// nothing when it refuses.
class Recorder final : public IDropTarget {
 public:
  Recorder(std::string name, bool refuses = false) : name_(std::move(name)), refuses_(refuses) {}
  DWORD DragEnter(HWND, const DataObject& data, DWORD keys, POINT p) override {
    text = data.GetText();
    return Note("enter", p, keys);
  }
  DWORD DragOver(HWND, const DataObject&, DWORD keys, POINT p) override {
    return Note("over", p, keys);
  }
  void DragLeave(HWND) override { g_heard->push_back(name_ + ":leave"); }
  // The effect comes back unchanged, so the drag's final effect is the one agreed before the drop,
  // such as 2 for a move or 1 for a copy.
  DWORD Drop(HWND, const DataObject& data, DWORD effect, POINT p) override {
    text = data.GetText();
    g_heard->push_back(name_ + ":drop " + std::to_string(p.x) + "," + std::to_string(p.y) +
                       " effect " + std::to_string(effect));
    return effect;
  }
  CStringW text;

 private:
  // The event is logged before the refusal is decided, so a refusing target still shows up in the
  // expected lists.
  DWORD Note(const char* event, POINT p, DWORD keys) {
    g_heard->push_back(name_ + ":" + event + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    if (refuses_) return DROPEFFECT_NONE;
    return (keys & MK_CONTROL) != 0 ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
  }
  std::string name_;
  bool refuses_;
};

// A view whose wait sends the given input to the capture window, as the screen's view does.
class WaitingView final : public qs::platform::WindowView {
 public:
  void Created(HWND) override {}
  void Destroyed(HWND) override {}
  void Changed(HWND, UINT, WPARAM, LPARAM) override {}
  bool RunModal(HWND, const qs::platform::PreTranslateHook&) override { return false; }
  void Posted() override {}
  // Input depends on the count of waits: the first sends a move, the second the release, the third
  // nothing. From the fourth on the answer is false, which keeps a drag that misses its release
  // from waiting forever.
  bool WaitDuringDrag() override {
    ++waits;
    if (waits > 3) return false;
    // Deactivation takes the place of mouse input here, so the drag has to end without a button or
    // key message.
    if (deactivate) {
      qs::platform::UserDeactivateApp();
      return true;
    }
    const HWND capture = GetCapture();
    // The frame's left target is at (100, 50) on the screen.
    if (waits == 1) SendMessageW(capture, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(120, 80));
    if (waits == 2) SendMessageW(capture, WM_LBUTTONUP, 0, MAKELPARAM(122, 80));
    return true;
  }
  int waits = 0;
  bool deactivate = false;
};

class DragDrop : public ::testing::Test {
 protected:
  void SetUp() override {
    g_heard = &heard;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &PlainProc;
    wc.lpszClassName = u"DragDropTestWindow";
    WNDCLASSEXW existing{};
    // A window class stays registered after a test's windows are gone, and registering the name
    // again would fail, so later tests in the process reuse it.
    if (!GetClassInfoExW(nullptr, wc.lpszClassName, &existing)) RegisterClassExW(&wc);
    // A frame at (100, 50) with two targets side by side and a plain child at the right.
    frame = Make(nullptr, 100, 50, 300, 100, WS_POPUP);
    left = Make(frame, 0, 0, 100, 100, WS_CHILD);
    right = Make(frame, 100, 0, 100, 100, WS_CHILD);
    plain = Make(frame, 200, 0, 100, 100, WS_CHILD);
    inner = Make(right, 10, 10, 20, 20, WS_CHILD);  // no target: its parent's takes it
    ASSERT_EQ(S_OK, RegisterDragDrop(left, &leftTarget));
    ASSERT_EQ(S_OK, RegisterDragDrop(right, &rightTarget));
  }
  // The view goes first because a test's view is a local of its body and no longer exists here.
  // The log pointer goes last, since destroying windows can still send messages to PlainProc.
  void TearDown() override {
    qs::platform::SetWindowView(nullptr);
    qs::platform::ResetKeyState();
    qs::platform::DestroyThreadWindows();
    g_heard = nullptr;
  }
  HWND Make(HWND parent, int x, int y, int w, int h, DWORD style) {
    return CreateWindowExW(0, u"DragDropTestWindow", nullptr, style | WS_VISIBLE, x, y, w, h,
                           parent, nullptr, nullptr, nullptr);
  }
  // Posts a mouse message to the frame at a point of its client area.
  void Post(UINT message, int x, int y, WPARAM keys = MK_LBUTTON) {
    PostMessageW(frame, message, keys, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
  }
  HRESULT Run(DWORD allowed, DWORD* effect) {
    return DoDragDrop(DataObject(u"текст 漢字", frame), allowed, effect);
  }

  std::vector<std::string> heard;
  HWND frame = nullptr, left = nullptr, right = nullptr, plain = nullptr, inner = nullptr;
  // The left target accepts and the right one refuses. As fixture members they outlive the
  // windows, which TearDown destroys.
  Recorder leftTarget{"left"}, rightTarget{"right", true};
};

TEST_F(DragDrop, PostedInputDrivesTheDrag) {
  const DWORD both = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  struct Case {
    const char* what;
    std::vector<MSG> input;  // mouse messages to the frame, keys to the thread
    DWORD allowed;
    HRESULT result;
    DWORD effect;
    std::vector<std::string> heard;
  };
  // The casts keep the low 16 bits of a negative coordinate: -50 travels as 0xFFCE and must be
  // read back as a signed value.
  const auto at = [](int x, int y) {
    return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
  };
  const auto move = [&](int x, int y, WPARAM keys = MK_LBUTTON) {
    return MSG{nullptr, WM_MOUSEMOVE, keys, at(x, y)};
  };
  const auto up = [&](int x, int y, WPARAM keys = 0) {
    return MSG{nullptr, WM_LBUTTONUP, keys, at(x, y)};
  };
  const MSG escape{nullptr, WM_KEYDOWN, VK_ESCAPE, 0};
  // Points are in the frame's client area, while targets hear points relative to their own window.
  // Frame point (115, 15) lies over inner, but is reported as right:enter 15,15 because right
  // starts at x 100. With copy alone allowed, the target's move (2) shares no bit with copy (1),
  // so the release ends in a leave instead of a drop.
  const Case cases[] = {
      {"a move dropped",
       {move(10, 20), move(30, 40), up(31, 40)},
       both,
       DRAGDROP_S_DROP,
       DROPEFFECT_MOVE,
       {"left:enter 10,20", "left:over 30,40", "left:over 31,40", "left:drop 31,40 effect 2"}},
      {"Control copies",
       {move(10, 20, MK_LBUTTON | MK_CONTROL), up(10, 20, MK_CONTROL)},
       both,
       DRAGDROP_S_DROP,
       DROPEFFECT_COPY,
       {"left:enter 10,20", "left:over 10,20", "left:drop 10,20 effect 1"}},
      {"an effect the source does not allow is none",
       {move(10, 20), up(10, 20)},
       DROPEFFECT_COPY,
       DRAGDROP_S_CANCEL,
       DROPEFFECT_NONE,
       {"left:enter 10,20", "left:over 10,20", "left:leave"}},
      {"Escape cancels",
       {move(10, 20), escape, up(10, 20)},
       both,
       DRAGDROP_S_CANCEL,
       DROPEFFECT_NONE,
       {"left:enter 10,20", "left:leave"}},
      {"the queue runs dry",
       {move(10, 20)},
       both,
       DRAGDROP_S_CANCEL,
       DROPEFFECT_NONE,
       {"left:enter 10,20", "left:leave"}},
      {"from one target to the next, whose child is its own, which refuses",
       {move(90, 5), move(115, 15), up(116, 15)},
       both,
       DRAGDROP_S_CANCEL,
       DROPEFFECT_NONE,
       {"left:enter 90,5", "left:leave", "right:enter 15,15", "right:over 16,15", "right:leave"}},
      {"released over a window without a target",
       {move(90, 5), move(250, 5), up(250, 5)},
       both,
       DRAGDROP_S_CANCEL,
       DROPEFFECT_NONE,
       {"left:enter 90,5", "left:leave"}},
      {"outside every window",
       {move(10, 20), move(-50, 20), up(-50, 20)},
       both,
       DRAGDROP_S_CANCEL,
       DROPEFFECT_NONE,
       {"left:enter 10,20", "left:leave"}},
  };
  for (const Case& c : cases) {
    heard.clear();
    for (const MSG& m : c.input) {
      if (m.message == WM_KEYDOWN)
        PostThreadMessageW(GetCurrentThreadId(), m.message, m.wParam, m.lParam);
      else
        PostMessageW(frame, m.message, m.wParam, m.lParam);
    }
    // 99 is no effect the cases expect, so a cancelled drag passes only if DoDragDrop itself
    // writes DROPEFFECT_NONE.
    DWORD effect = 99;
    EXPECT_EQ(c.result, Run(c.allowed, &effect)) << c.what;
    EXPECT_EQ(c.effect, effect) << c.what;
    EXPECT_EQ(c.heard, heard) << c.what;
    EXPECT_EQ(nullptr, GetCapture()) << c.what;
    EXPECT_FALSE(qs::platform::DragInProgress()) << c.what;
    // After Escape the release at (10, 20) is still queued, and the next case would read it ahead
    // of its own move.
    qs::platform::ClearMessageQueue();  // what came after the drag's end
  }
  EXPECT_EQ(u"текст 漢字", leftTarget.text);
}

// The release is the first mouse input, so the target is entered and dropped on at the same point
// with no over between. The frame loses its capture when the drag starts and does not get it back
// afterwards.
TEST_F(DragDrop, TakesTheCaptureAndDispatchesWhatIsNotInput) {
  SetCapture(frame);
  PostMessageW(plain, WM_APP, 0, 0);
  Post(WM_LBUTTONUP, 10, 20, 0);
  DWORD effect = 0;
  EXPECT_EQ(DRAGDROP_S_DROP, Run(DROPEFFECT_MOVE, &effect));
  EXPECT_EQ(DROPEFFECT_MOVE, effect);
  const std::vector<std::string> expected = {"capture-changed", "app", "left:enter 10,20",
                                             "left:drop 10,20 effect 2"};
  EXPECT_EQ(expected, heard);
  EXPECT_EQ(nullptr, GetCapture());
}

TEST_F(DragDrop, AViewThatWaitsSendsTheInputToTheCaptureWindow) {
  WaitingView view;
  qs::platform::SetWindowView(&view);
  DWORD effect = 0;
  // Nothing is posted, so the drag must ask the view for input. The move to screen point (120, 80)
  // less left's origin (100, 50) gives the target (20, 30).
  EXPECT_EQ(DRAGDROP_S_DROP, Run(DROPEFFECT_MOVE | DROPEFFECT_COPY, &effect));
  EXPECT_EQ(DROPEFFECT_MOVE, effect);
  EXPECT_EQ(2, view.waits);
  // The capture window's points are screen points.
  const std::vector<std::string> expected = {"left:enter 20,30", "left:over 22,30",
                                             "left:drop 22,30 effect 2"};
  EXPECT_EQ(expected, heard);

  // The user turning to another application ends the drag.
  heard.clear();
  view.waits = 0;
  view.deactivate = true;
  // This move is handled before the view is asked to wait, so a target has been entered and must
  // hear a leave when deactivation cancels the drag.
  Post(WM_MOUSEMOVE, 10, 20);
  EXPECT_EQ(DRAGDROP_S_CANCEL, Run(DROPEFFECT_MOVE, &effect));
  EXPECT_EQ(DROPEFFECT_NONE, effect);
  const std::vector<std::string> cancelled = {"left:enter 10,20", "left:leave"};
  EXPECT_EQ(cancelled, heard);
}

TEST_F(DragDrop, RegistrationAndRefusals) {
  Recorder other{"other"};
  EXPECT_EQ(DRAGDROP_E_ALREADYREGISTERED, RegisterDragDrop(left, &other));
  EXPECT_EQ(DRAGDROP_E_INVALIDHWND, RegisterDragDrop(nullptr, &other));
  EXPECT_EQ(E_INVALIDARG, RegisterDragDrop(plain, nullptr));
  EXPECT_EQ(DRAGDROP_E_NOTREGISTERED, RevokeDragDrop(plain));
  // Revoking frees the window for another target, which the registration refused above could not
  // get while leftTarget held it.
  EXPECT_EQ(S_OK, RevokeDragDrop(left));
  EXPECT_EQ(nullptr, qs::platform::DropTargetOf(left));
  EXPECT_EQ(S_OK, RegisterDragDrop(left, &other));
  EXPECT_EQ(&other, qs::platform::DropTargetOf(left));
  // A window that goes loses its target.
  DestroyWindow(left);
  EXPECT_EQ(nullptr, qs::platform::DropTargetOf(left));
  EXPECT_EQ(E_INVALIDARG, DoDragDrop(DataObject(u"x"), DROPEFFECT_COPY, nullptr));
  // No drag inside a drag.
  struct Nested final : IDropTarget {
    DWORD DragEnter(HWND, const DataObject&, DWORD, POINT) override {
      DWORD effect = 0;
      // This runs inside the outer drag's loop, from its call to DragEnter. The inner call must
      // fail at once, and the outer drag carries on to its own end.
      answer = DoDragDrop(DataObject(u"y"), DROPEFFECT_COPY, &effect);
      return DROPEFFECT_NONE;
    }
    DWORD DragOver(HWND, const DataObject&, DWORD, POINT) override { return DROPEFFECT_NONE; }
    void DragLeave(HWND) override {}
    DWORD Drop(HWND, const DataObject&, DWORD, POINT) override { return DROPEFFECT_NONE; }
    // Starting at S_OK makes the final check fail if DragEnter is never reached.
    HRESULT answer = S_OK;
  } nested;
  ASSERT_EQ(S_OK, RegisterDragDrop(plain, &nested));
  // x 250 falls in plain, which spans 200 to 300 in the frame, so the nested target is the one
  // entered.
  Post(WM_MOUSEMOVE, 250, 5);
  DWORD effect = 0;
  EXPECT_EQ(DRAGDROP_S_CANCEL, Run(DROPEFFECT_COPY, &effect));
  EXPECT_EQ(E_UNEXPECTED, nested.answer);
}

// Points are on the screen. (215, 65) is (115, 15) in the frame, (15, 15) in right and (5, 5) in
// inner, the deepest. Edges are half open: x 99 is just left of the frame, and y 150 is the first
// row below it.
TEST_F(DragDrop, WindowFromPointFindsTheDeepestShownWindow) {
  const HWND above = Make(nullptr, 350, 0, 100, 100, WS_POPUP);  // over the frame's right end
  struct Case {
    POINT at;
    HWND expected;
  } const cases[] = {
      {{150, 100}, left}, {{215, 65}, inner},  {{205, 55}, right},    {{320, 60}, plain},
      {{360, 60}, above}, {{99, 60}, nullptr}, {{150, 150}, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, WindowFromPoint(c.at)) << c.at.x << "," << c.at.y;
  // A hidden window no longer counts, so the same point falls through to its parent, and below to
  // the window underneath.
  ShowWindow(inner, SW_HIDE);
  EXPECT_EQ(right, WindowFromPoint(POINT{215, 65}));
  ShowWindow(above, SW_HIDE);
  EXPECT_EQ(plain, WindowFromPoint(POINT{360, 60}));
}

TEST_F(DragDrop, DeactivationTakesFocusAndCaptureAndActivationGivesTheFocusBack) {
  SetFocus(plain);
  SetCapture(left);
  // Drops the set-focus entry that SetFocus has just logged, leaving what deactivation causes.
  heard.clear();
  qs::platform::UserDeactivateApp();
  const std::vector<std::string> expected = {"capture-changed", "kill-focus"};
  EXPECT_EQ(expected, heard);
  EXPECT_EQ(nullptr, GetFocus());
  EXPECT_EQ(nullptr, GetCapture());
  qs::platform::UserActivateApp();
  EXPECT_EQ(plain, GetFocus());
  // When that window went meanwhile, its nearest ancestor still there takes the focus.
  qs::platform::UserDeactivateApp();
  // The window that held the focus is destroyed while the application is inactive, so activation
  // has to fall back to its parent, the frame.
  DestroyWindow(plain);
  qs::platform::UserActivateApp();
  EXPECT_EQ(frame, GetFocus());
}

}  // namespace drag_drop_test
