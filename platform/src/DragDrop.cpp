// Drag and drop inside the process (see platform/DragDrop.h): the registered drop targets,
// the window under a point, and the modal drag loop.
#include <platform/DragDrop.h>

#include <map>

#include <platform/WindowView.h>

#include "WindowInternal.h"

using qs::platform::detail::Find;
using qs::platform::detail::WindowObject;

namespace {

// The drop targets by window, used on the windows' thread only.
std::map<HWND, IDropTarget*>& Targets() {
  static std::map<HWND, IDropTarget*> targets;
  return targets;
}

// Windows can be destroyed without being revoked, so their entries are cleared at the next
// registration. erase() returns the following iterator, which keeps the loop valid.
void ForgetGoneWindows() {
  auto& targets = Targets();
  for (auto it = targets.begin(); it != targets.end();)
    it = IsWindow(it->first) ? std::next(it) : targets.erase(it);
}

bool Shown(const WindowObject* object) {
  return object != nullptr && (object->style & WS_VISIBLE) != 0 && !object->minimized;
}

// The right and bottom edges lie outside, so windows side by side do not both claim a point.
bool Contains(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
         point.y < rect.bottom;
}

// The deepest shown child of `window` under `point` (the window's client coordinates).
HWND Deepest(HWND window, POINT point) {
  // Goes down one level per round and moves the point into the child's coordinates: (50, 40) over
  // a child at (30, 30) becomes (20, 10). The first shown child in the list that contains the
  // point wins.
  for (;;) {
    const WindowObject* object = Find(window);
    if (object == nullptr) return window;
    HWND found = nullptr;
    for (HWND child : object->children) {
      const WindowObject* c = Find(child);
      if (Shown(c) && Contains(c->rect, point)) {
        found = child;
        point.x -= c->rect.left;
        point.y -= c->rect.top;
        break;
      }
    }
    if (found == nullptr) return window;
    window = found;
  }
}

// One drag on the calling thread.
struct Drag {
  // Borrowed from the caller of DoDragDrop, which does not return before the drag is over.
  const DataObject* data = nullptr;
  DWORD allowed = DROPEFFECT_NONE;
  HWND captureWindow = nullptr;
  HWND targetWindow = nullptr;  // the registered window the pointer is over
  // The target's last answer, already limited to the allowed effects.
  DWORD effect = DROPEFFECT_NONE;
  DWORD keys = 0;
  POINT screen{};
  bool done = false;
  // Cancelled until a drop has really been made.
  HRESULT result = DRAGDROP_S_CANCEL;
  DWORD dropped = DROPEFFECT_NONE;
};
// Points at the drag on the stack of DoDragDrop while its loop runs, and is null otherwise. This
// is how the capture window and RevokeDragDrop reach it.
thread_local Drag* tDrag = nullptr;

// The registered window at or above the window under the point.
HWND TargetWindowAt(POINT screen) {
  // A control that is not registered hands the drag to the nearest registered parent. The climb
  // ends at the first window that is not a child.
  for (HWND window = WindowFromPoint(screen); window != nullptr; window = GetParent(window)) {
    const WindowObject* object = Find(window);
    if (object == nullptr) return nullptr;
    if (Targets().count(window) != 0) return window;
    if ((object->style & WS_CHILD) == 0) return nullptr;  // not into the owner
  }
  return nullptr;
}

POINT ClientPoint(HWND window, POINT screen) {
  ScreenToClient(window, &screen);
  return screen;
}

void Leave(Drag& drag) {
  const HWND window = drag.targetWindow;
  // Cleared before the target is called, so a cancel arriving from within DragLeave does not send
  // it a second time.
  drag.targetWindow = nullptr;
  drag.effect = DROPEFFECT_NONE;
  if (IDropTarget* target = qs::platform::DropTargetOf(window)) target->DragLeave(window);
}

void Cancel(Drag& drag) {
  if (drag.done) return;
  // Set first, because DragLeave may run code that cancels again.
  drag.done = true;
  Leave(drag);
  drag.result = DRAGDROP_S_CANCEL;
  drag.dropped = DROPEFFECT_NONE;
}

// The pointer is at `screen` with the key state `keys`.
void Track(Drag& drag, POINT screen, DWORD keys) {
  drag.screen = screen;
  drag.keys = keys;
  const HWND now = TargetWindowAt(screen);
  // Over a new target the old one is left before the new one is entered; over the same target
  // there is only DragOver. The position and keys are stored even when no target is there.
  if (now != drag.targetWindow) {
    Leave(drag);
    // The old target's DragLeave may have ended the drag, and a new target must not be entered
    // then.
    if (drag.done) return;
    drag.targetWindow = now;
    if (IDropTarget* target = qs::platform::DropTargetOf(now))
      drag.effect =
          target->DragEnter(now, *drag.data, keys, ClientPoint(now, screen)) & drag.allowed;
  } else if (IDropTarget* target = qs::platform::DropTargetOf(now)) {
    drag.effect = target->DragOver(now, *drag.data, keys, ClientPoint(now, screen)) & drag.allowed;
  }
}

void Release(Drag& drag, POINT screen, DWORD keys) {
  // One more step at the release point, so the effect fits the final position and keys even if no
  // move came before.
  Track(drag, screen, keys);
  if (drag.done) return;
  drag.done = true;
  const HWND window = drag.targetWindow;
  IDropTarget* target = qs::platform::DropTargetOf(window);
  // Without a target or an effect the release is a cancel. A target that was entered gets either
  // DragLeave or Drop to finish, not both.
  if (target == nullptr || drag.effect == DROPEFFECT_NONE) {
    Leave(drag);
    drag.result = DRAGDROP_S_CANCEL;
    drag.dropped = DROPEFFECT_NONE;
    return;
  }
  // The target is forgotten before Drop, so nothing that happens inside it can lead to a
  // DragLeave.
  drag.targetWindow = nullptr;
  drag.dropped =
      target->Drop(window, *drag.data, drag.effect, ClientPoint(window, screen)) & drag.allowed;
  drag.result = DRAGDROP_S_DROP;
}

DWORD KeysNow() {
  DWORD keys = 0;
  if (GetKeyState(VK_LBUTTON) < 0) keys |= MK_LBUTTON;
  if (GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
  if (GetKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
  return keys;
}

bool IsMouse(UINT message) { return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST; }
bool IsKey(UINT message) { return message >= WM_KEYDOWN && message <= WM_SYSKEYUP; }

// Input during the drag, for whichever window it names; true when it was the drag's.
bool Input(Drag& drag, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Input still arriving after the end is swallowed, so it does not act on the windows below.
  if (drag.done) return IsMouse(message) || IsKey(message);
  POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  // Wheel messages already carry screen coordinates; the other mouse messages are relative to
  // their window.
  if (IsMouse(message) && message != WM_MOUSEWHEEL && message != WM_MOUSEHWHEEL &&
      window != nullptr)
    ClientToScreen(window, &screen);
  switch (message) {
    case WM_MOUSEMOVE:
      Track(drag, screen, static_cast<DWORD>(wParam));
      return true;
    case WM_LBUTTONUP:
      Release(drag, screen, static_cast<DWORD>(wParam));
      return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (wParam == VK_ESCAPE) {
        Cancel(drag);
        return true;
      }
      [[fallthrough]];
    // The modifiers are read afresh for the key change, while the left button stays as the last
    // pointer message gave it.
    case WM_KEYUP:
    case WM_SYSKEYUP:
      // Control and Shift change the effect the target offers where the pointer is.
      if (wParam == VK_CONTROL || wParam == VK_SHIFT)
        Track(drag, drag.screen, (KeysNow() & ~MK_LBUTTON) | (drag.keys & MK_LBUTTON));
      return true;
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_IME_CHAR:
      return true;
    default:
      // Other buttons and the wheel are taken too and do nothing during a drag.
      return IsMouse(message);
  }
}

// The capture window of a drag: what a view sends it while the user drags.
LRESULT CaptureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Ignores what arrives while the window is being created or torn down, when it is not the
  // capture window of a running drag.
  if (tDrag == nullptr || tDrag->captureWindow != window) return 0;
  switch (message) {
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      // Losing the capture ends the drag, since further pointer input would go elsewhere.
      Cancel(*tDrag);
      return 0;
    default:
      Input(*tDrag, window, message, wParam, lParam);
      return 0;
  }
}

}  // namespace

HRESULT RegisterDragDrop(HWND window, IDropTarget* target) {
  ForgetGoneWindows();
  if (!IsWindow(window)) return DRAGDROP_E_INVALIDHWND;
  if (target == nullptr) return E_INVALIDARG;
  // A second target for the same window is refused and the first stays. Only the pointer is kept,
  // so the target must exist until it is revoked.
  if (!Targets().emplace(window, target).second) return DRAGDROP_E_ALREADYREGISTERED;
  return S_OK;
}

HRESULT RevokeDragDrop(HWND window) {
  auto& targets = Targets();
  const auto found = targets.find(window);
  if (found == targets.end()) return DRAGDROP_E_NOTREGISTERED;
  // Revoking the window under the pointer makes the drag forget it, so the target gets no further
  // calls.
  if (tDrag != nullptr && tDrag->targetWindow == window) tDrag->targetWindow = nullptr;
  targets.erase(found);
  return S_OK;
}

HWND WindowFromPoint(POINT point) {
  const std::vector<HWND> windows = qs::platform::detail::ThreadWindows();
  // Top-most windows first, then the others; later ones above earlier ones.
  for (const bool topmost : {true, false}) {
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
      const WindowObject* object = Find(*it);
      if (object == nullptr || object->windowClass == nullptr || object->parent != nullptr ||
          (object->style & WS_CHILD) != 0 || !Shown(object) ||
          ((object->exStyle & WS_EX_TOPMOST) != 0) != topmost || !Contains(object->rect, point))
        continue;
      // The search starts in the coordinates of the top-level window that was hit, and windows
      // below it are not considered.
      return Deepest(*it, POINT{point.x - object->rect.left, point.y - object->rect.top});
    }
  }
  return nullptr;
}

// Runs the drag in its own message loop and returns when it is dropped or cancelled. The effect is
// DROPEFFECT_NONE unless a target accepted the drop.
HRESULT DoDragDrop(const DataObject& data, DWORD allowedEffects, DWORD* effect) {
  if (effect == nullptr) return E_INVALIDARG;
  *effect = DROPEFFECT_NONE;
  // A thread can have one drag at a time; a target that starts another from its callback is
  // refused.
  if (tDrag != nullptr) return E_UNEXPECTED;
  Drag drag;
  drag.data = &data;
  drag.allowed = allowedEffects & ~DROPEFFECT_SCROLL;
  drag.keys = MK_LBUTTON;
  GetCursorPos(&drag.screen);
  drag.captureWindow = CreateMessageWindow(&CaptureProc);
  // Set before the capture is taken, so that CaptureProc already recognises its drag.
  tDrag = &drag;
  // Taking the capture tells the window that held it (the source) that its own mouse
  // handling is over.
  SetCapture(drag.captureWindow);
  while (!drag.done) {
    MSG msg{};
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        Cancel(drag);
        // The quit message is posted again after the cancel, so the outer message loop receives it
        // as well.
        PostQuitMessage(static_cast<int>(msg.wParam));
      } else if (!Input(drag, msg.hwnd, msg.message, msg.wParam, msg.lParam)) {
        DispatchMessage(&msg);
      }
      continue;
    }
    // With the queue empty the view waits for more input. Without a view, or when it cannot wait,
    // nobody can finish the drag and it is cancelled.
    qs::platform::WindowView* view = qs::platform::CurrentWindowView();
    if (view == nullptr || !view->WaitDuringDrag()) Cancel(drag);
  }
  // Cleared before the capture is released, so the capture change this causes is not taken for a
  // cancel.
  tDrag = nullptr;
  if (GetCapture() == drag.captureWindow) ReleaseCapture();
  DestroyWindow(drag.captureWindow);
  *effect = drag.dropped;
  return drag.result;
}

namespace qs::platform {

bool DragInProgress() { return tDrag != nullptr; }

HWND DragTargetWindow() { return tDrag != nullptr ? tDrag->targetWindow : nullptr; }

IDropTarget* DropTargetOf(HWND window) {
  // The window is tested as well as the map, because the entry of a destroyed window can remain
  // until the next registration.
  if (window == nullptr || !IsWindow(window)) return nullptr;
  const auto found = Targets().find(window);
  return found != Targets().end() ? found->second : nullptr;
}

}  // namespace qs::platform
