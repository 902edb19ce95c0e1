// Windows: classes, creation and destruction, hierarchy, long values, text, rectangles,
// visibility, enabled state, focus, capture and painting.
#include <platform/Window.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>

#include <platform/Controls.h>
#include <platform/Unicode.h>
#include <platform/WindowView.h>

#include "WindowInternal.h"
#include "controls/ControlInternal.h"

using namespace qs::platform::detail;

namespace qs::platform::detail {

// Counts UTF-16 units up to the terminator, without it. A null pointer counts as an empty string.
std::size_t WideLength(LPCWSTR text) {
  return text == nullptr ? 0 : std::char_traits<char16_t>::length(text);
}

// The size counts the terminator, so "hello" with a size of 4 stores "hel" and a zero and returns
// 3. With no buffer, or a size of zero or less, nothing is written and the result is 0.
int CopyWide(const std::u16string& text, LPWSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  const std::size_t count = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::copy_n(text.data(), count, buffer);
  buffer[count] = 0;
  return static_cast<int>(count);
}

}  // namespace qs::platform::detail

// Classes.
namespace {

// The lock covers both the map and the atom counter. Classes are held as shared pointers to const,
// so a window that holds its class keeps it alive after UnregisterClassW takes it out of the map.
struct ClassTable {
  std::mutex lock;
  std::map<std::u16string, std::shared_ptr<const WindowClass>> byName;  // folded names
  // Registered class atoms start here. The values fit in 16 bits, which is what lets LookupClass
  // tell an atom from a name pointer.
  ATOM nextAtom = 0xC000;
};

// The table is built on the first call, so a class can be registered during static initialisation
// without depending on the order of globals.
ClassTable& Classes() {
  static ClassTable table;
  return table;
}

// Only the letters A to Z are folded: "Button" and "BUTTON" share the key "button", while letters
// outside ASCII must match exactly.
std::u16string Folded(std::u16string_view name) {
  std::u16string folded(name);
  for (char16_t& c : folded)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return folded;
}

// Accepts a name or an atom carried in the pointer. The shared pointer it returns stays usable
// after the lock is gone, even if another thread unregisters the class meanwhile.
std::shared_ptr<const WindowClass> LookupClass(LPCWSTR name) {
  if (name == nullptr) return nullptr;
  // The control classes exist from the start, as the system's own classes do.
  qs::platform::controls::RegisterControlClasses();
  // The lock is taken only after the control classes are registered: a std::mutex cannot be taken
  // twice by one thread, so registering a class under it would hang.
  ClassTable& table = Classes();
  const std::lock_guard<std::mutex> guard(table.lock);
  // An atom must not be read as a string. The map is keyed by name, so finding an atom means
  // walking through it.
  if (IS_INTRESOURCE(name)) {
    const auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
    for (const auto& [key, found] : table.byName)
      if (found->atom == atom) return found;
    return nullptr;
  }
  const auto found = table.byName.find(Folded(name));
  return found == table.byName.end() ? nullptr : found->second;
}

// Returns 0 for an empty name, a null procedure or a name already taken in any ASCII letter case;
// the class registered earlier then stays as it was.
ATOM AddClass(WindowClass windowClass) {
  if (windowClass.name.empty() || windowClass.proc == nullptr) return 0;
  ClassTable& table = Classes();
  const std::lock_guard<std::mutex> guard(table.lock);
  const std::u16string key = Folded(windowClass.name);
  if (table.byName.count(key) != 0) return 0;
  // The atom has to be set before the class moves into its const object, and it is copied out
  // because windowClass is moved from below.
  windowClass.atom = table.nextAtom++;
  const ATOM atom = windowClass.atom;
  table.byName[key] = std::make_shared<const WindowClass>(std::move(windowClass));
  return atom;
}

}  // namespace

ATOM RegisterClassExW(const WNDCLASSEXW* c) {
  // An atom in place of a name is refused here, since building the WindowClass reads the pointer
  // as a string.
  if (c == nullptr || c->lpszClassName == nullptr || IS_INTRESOURCE(c->lpszClassName)) return 0;
  // A negative count of extra window bytes becomes zero, because CreateWindowExW converts it to an
  // unsigned size when it allocates them.
  return AddClass(WindowClass{c->lpszClassName, 0, c->style, c->lpfnWndProc, c->cbClsExtra,
                              std::max(0, c->cbWndExtra), c->hInstance, c->hIcon, c->hCursor,
                              c->hbrBackground});
}

// Widens the older structure, with no small icon, so that both forms go through the same checks.
ATOM RegisterClassW(const WNDCLASSW* c) {
  if (c == nullptr) return 0;
  const WNDCLASSEXW ex{sizeof(WNDCLASSEXW), c->style,        c->lpfnWndProc,   c->cbClsExtra,
                       c->cbWndExtra,       c->hInstance,    c->hIcon,         c->hCursor,
                       c->hbrBackground,    c->lpszMenuName, c->lpszClassName, nullptr};
  return RegisterClassExW(&ex);
}

// The class may be given by atom, so the map entry is erased by the stored name and not by the
// argument. LookupClass has released the lock by the time it is taken again here; if another
// thread removed the class in between, erase finds nothing and the result is false.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  const auto found = LookupClass(className);
  if (found == nullptr) return false;
  ClassTable& table = Classes();
  const std::lock_guard<std::mutex> guard(table.lock);
  return table.byName.erase(Folded(found->name)) != 0;
}

// The name pointer written to the output refers to the stored class's own string, so it is valid
// only while that class lives. Success is reported as the class atom, which is not zero.
BOOL GetClassInfoExW(HINSTANCE, LPCWSTR className, WNDCLASSEXW* out) {
  const auto found = LookupClass(className);
  if (found == nullptr || out == nullptr) return false;
  *out = WNDCLASSEXW{sizeof(WNDCLASSEXW), found->style,    found->proc,         found->classExtra,
                     found->windowExtra,  found->instance, found->icon,         found->cursor,
                     found->background,   nullptr,         found->name.c_str(), nullptr};
  return found->atom;
}

// Gives the name as it was registered, not the folded key. A window without a class, such as a
// message window, yields 0.
int GetClassNameW(HWND window, LPWSTR name, int size) {
  const WindowObject* object = Find(window);
  if (object == nullptr || object->windowClass == nullptr) return 0;
  return CopyWide(object->windowClass->name, name, size);
}

// Focus and capture, per thread.
namespace {

// Each thread has its own focus and capture. These are bare handles, so they must be cleared when
// their window leaves the table.
thread_local HWND tFocus = nullptr;
thread_local HWND tCapture = nullptr;

// A null window never matches, so callers can pass tFocus or tCapture without checking whether one
// is set.
bool IsSelfOrDescendant(HWND ancestor, HWND window) {
  return window != nullptr && (window == ancestor || IsChild(ancestor, window));
}

}  // namespace

// Clears the handles without sending WM_KILLFOCUS or WM_CAPTURECHANGED. It is meant for a window
// on its way out of the table, and it affects the calling thread's values only.
void qs::platform::detail::ForgetWindowInput(HWND window) {
  if (tFocus == window) tFocus = nullptr;
  if (tCapture == window) tCapture = nullptr;
}

// Creation and destruction.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
  // The checks down to the parent lookup come before anything is made, so a failure there leaves
  // nothing to undo and sends no message.
  const auto windowClass = LookupClass(className);
  if (windowClass == nullptr) return nullptr;
  const bool child = (style & WS_CHILD) != 0;
  if (child && parent == nullptr) return nullptr;
  if (parent != nullptr && Find(parent) == nullptr) return nullptr;
  // Default placement applies to windows that are not children. A default x also sets y to 0
  // whatever y was, and a default width does the same to the height.
  if (!child) {
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
  }
  width = std::max(width, 0);
  height = std::max(height, 0);

  auto made = std::make_unique<WindowObject>();
  made->windowClass = windowClass;
  made->proc = windowClass->proc;
  // The window starts hidden even if asked to be visible. ShowWindow at the end does the showing;
  // it would return early, without WM_SHOWWINDOW or a repaint, if the bit were already set.
  made->style = style & ~WS_VISIBLE;
  made->exStyle = exStyle;
  made->instance = instance;
  // The extra bytes start at zero, so GetWindowLongPtrW reads 0 from them until something is
  // stored.
  made->extra.assign(static_cast<std::size_t>(windowClass->windowExtra), 0);
  made->rect = RECT{x, y, x + width, y + height};
  if (child) {
    // For a child the menu argument carries the control id that GetDlgItem later searches for.
    made->parent = parent;
    made->id = reinterpret_cast<LONG_PTR>(menu);
  } else if (parent != nullptr) {
    // An owner is a top-level window: when a control is passed as the parent, the window at the
    // root of its tree becomes the owner.
    made->owner = GetAncestor(parent, GA_ROOT);
  }
  // The window must be in the table before the first message, because SendMessageW and
  // DefWindowProcW look it up by handle.
  WindowObject* object = AddWindow(std::move(made));
  const HWND window = object->handle;
  // The front of a child list is the top of the z-order, so a new child starts at the bottom,
  // below its older siblings.
  if (child) Find(parent)->children.push_back(window);

  // The fields follow the order of CREATESTRUCTW, with height before width and y before x. The
  // style passed on has no WS_VISIBLE, like the stored one.
  CREATESTRUCTW create{param,
                       instance,
                       menu,
                       parent,
                       height,
                       width,
                       y,
                       x,
                       static_cast<LONG>(style & ~WS_VISIBLE),
                       windowName,
                       IS_INTRESOURCE(className) ? nullptr : className,
                       exStyle};
  // A zero result refuses the window. A procedure that handles WM_NCCREATE itself must return
  // nonzero, and the title is stored only if the message reaches DefWindowProcW.
  if (SendMessageW(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) == 0) {
    // Refused before it was created: it only hears that it goes.
    SendMessageW(window, WM_NCDESTROY, 0, 0);
    // The handler may already have removed the window, so it is looked up again before it is
    // unlinked from its parent.
    if (WindowObject* gone = Find(window)) {
      if (gone->parent != nullptr)
        if (WindowObject* up = Find(gone->parent)) std::erase(up->children, window);
      RemoveWindow(window);
    }
    return nullptr;
  }
  // By now the window counts as created, so a refusal goes through the full DestroyWindow path,
  // WM_DESTROY included.
  if (SendMessageW(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(window);
    return nullptr;
  }
  // A WM_CREATE handler can destroy its own window and still return success.
  if (Find(window) == nullptr) return nullptr;
  // The first size and position are announced even when they are zero. Coordinates are packed as
  // 16-bit words, so an x of -5 travels as 0xFFFB.
  SendMessageW(window, WM_SIZE, SIZE_RESTORED,
               MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
  SendMessageW(window, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
  // The parent hears of the child only after the child has handled its own creation messages.
  if (child && (exStyle & WS_EX_NOPARENTNOTIFY) == 0)
    SendMessageW(parent, WM_PARENTNOTIFY,
                 MAKEWPARAM(WM_CREATE, static_cast<WORD>(reinterpret_cast<ULONG_PTR>(menu))),
                 reinterpret_cast<LPARAM>(window));
  // SendMessageW has already passed the creation messages to the view through Changed; Created
  // comes after them and before the window is shown.
  if (qs::platform::WindowView* view = qs::platform::CurrentWindowView();
      view != nullptr && Find(window) != nullptr)
    view->Created(window);
  if ((style & WS_VISIBLE) != 0 && Find(window) != nullptr) ShowWindow(window, SW_SHOW);
  // Handlers run by the steps above can destroy the window, and then the caller gets null instead
  // of a dead handle.
  return Find(window) != nullptr ? window : nullptr;
}

namespace {

// WM_DESTROY to the window, then to its children, each marked as going first.
void SendDestroy(HWND window) {
  WindowObject* object = Find(window);
  if (object == nullptr) return;
  // Set before the message goes out, so a WM_DESTROY handler that calls DestroyWindow on the same
  // window gets false and does not start the teardown again.
  object->destroying = true;
  SendMessageW(window, WM_DESTROY, 0, 0);
  // The handler may have removed the window, so the earlier pointer cannot be used after the
  // message.
  object = Find(window);
  if (object == nullptr) return;
  // Handlers can change the child list while it is being walked, so the loop works on a copy.
  // SendDestroy ignores handles that have gone.
  const std::vector<HWND> children = object->children;
  for (HWND child : children) SendDestroy(child);
}

// WM_NCDESTROY to the children, then to the window, which then leaves the table.
void FreeWindow(HWND window) {
  WindowObject* object = Find(window);
  if (object == nullptr) return;
  // A copy is needed here because every child freed erases itself from this list.
  const std::vector<HWND> children = object->children;
  for (HWND child : children) FreeWindow(child);
  KillWindowTimers(window);
  // The view is told while the window is still in the table, so it can still look the window up.
  if (qs::platform::WindowView* view = qs::platform::CurrentWindowView()) view->Destroyed(window);
  SendMessageW(window, WM_NCDESTROY, 0, 0);
  // Done after WM_NCDESTROY, so focus or capture that the handler took during that last message is
  // cleared too.
  ForgetWindowInput(window);
  object = Find(window);
  if (object == nullptr) return;
  if (object->parent != nullptr)
    if (WindowObject* parent = Find(object->parent)) std::erase(parent->children, window);
  RemoveWindow(window);
}

}  // namespace

// A window can be destroyed only by the thread that made it, and only once: a second call during
// teardown returns false.
BOOL DestroyWindow(HWND window) {
  WindowObject* object = Find(window);
  if (object == nullptr || object->thread != GetCurrentThreadId() || object->destroying)
    return false;
  if (object->windowClass == nullptr) {
    // A message window was made without messages and goes without them.
    KillWindowTimers(window);
    ForgetWindowInput(window);
    RemoveWindow(window);
    return true;
  }
  // The windows it owns go first.
  for (HWND other : ThreadWindows()) {
    // Destroying one owned window can take others with it, so each handle from the list is looked
    // up again. The call recurses, so chains of owned windows go from the far end inwards.
    const WindowObject* owned = Find(other);
    if (owned != nullptr && owned->owner == window && !owned->destroying) DestroyWindow(other);
  }
  // The handlers of the owned windows may have destroyed this one as well, which still counts as
  // success.
  object = Find(window);
  if (object == nullptr) return true;
  // The window is hidden without WM_SHOWWINDOW. From here on IsWindowVisible is false for it and
  // its children, so neither TakePaint nor UpdateNow paints them.
  object->style &= ~WS_VISIBLE;
  const bool child = (object->style & WS_CHILD) != 0;
  // These values are copied out because the messages below can run handlers that invalidate the
  // object pointer.
  const HWND parent = object->parent;
  const LONG_PTR id = object->id;
  const bool notify = child && (object->exStyle & WS_EX_NOPARENTNOTIFY) == 0;
  // Capture and focus are given up while the window still exists, so it can receive
  // WM_CAPTURECHANGED and WM_KILLFOCUS.
  if (IsSelfOrDescendant(window, tCapture)) ReleaseCapture();
  if (IsSelfOrDescendant(window, tFocus)) {
    const WindowObject* up = Find(parent);
    // Focus goes back to the parent of a child. It goes to no window when this one is top-level or
    // the parent is itself being destroyed.
    SetFocus(child && up != nullptr && !up->destroying ? parent : nullptr);
  }
  if (notify)
    SendMessageW(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<WORD>(id)),
                 reinterpret_cast<LPARAM>(window));
  // Two passes give the order programs rely on. For a dialog with one button, WM_DESTROY goes to
  // the dialog and then the button, and WM_NCDESTROY goes to the button and then the dialog. A
  // parent can therefore still reach its children in WM_DESTROY.
  SendDestroy(window);
  FreeWindow(window);
  return true;
}

// Procedures and messages.
LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A window without a procedure answers 0 to everything.
  return proc != nullptr ? proc(window, message, wParam, lParam) : 0;
}

// Runs the procedure directly on the calling thread, without the message queue. An unknown handle
// gives 0, which callers cannot tell from a handler that returned 0.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const WindowObject* object = Find(window);
  if (object == nullptr) return 0;
  const LRESULT result = CallWindowProcW(object->proc, window, message, wParam, lParam);
  // The view is told after the procedure has run, so it sees the new state. The window is looked
  // up again because the message may have destroyed it.
  if (qs::platform::WindowView* view = qs::platform::CurrentWindowView();
      view != nullptr && Find(window) != nullptr)
    view->Changed(window, message, wParam, lParam);
  return result;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowObject* object = Find(window);
  if (object == nullptr) return 0;
  switch (message) {
    // Keeps the title and returns true so that creation goes on. A resource number in place of a
    // title is not a string and is not read.
    case WM_NCCREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      if (create != nullptr && create->lpszName != nullptr && !IS_INTRESOURCE(create->lpszName))
        object->text = create->lpszName;
      return true;
    }
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<LPCWSTR>(lParam);
      object->text.assign(text != nullptr ? text : u"");
      return true;
    }
    case WM_GETTEXT:
      // Here wParam is the buffer size in characters with the terminator, as CopyWide expects it.
      return CopyWide(object->text, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(object->text.size());
    case WM_SETFONT:
      object->font = wParam;
      return 0;
    case WM_GETFONT:
      return static_cast<LRESULT>(object->font);
    // Even with nothing to draw, BeginPaint has to run: it clears the invalid state, without which
    // TakePaint would hand out WM_PAINT for this window again and again.
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return object->windowClass != nullptr && object->windowClass->background != nullptr;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SETCURSOR:
      // The parent is asked first, and so on up the chain. If one of them answers nonzero, this
      // window's class cursor is not used.
      if ((object->style & WS_CHILD) != 0 && object->parent != nullptr &&
          SendMessageW(object->parent, WM_SETCURSOR, wParam, lParam) != 0)
        return true;
      if (object->windowClass != nullptr && object->windowClass->cursor != nullptr) {
        SetCursor(object->windowClass->cursor);
        return true;
      }
      return false;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
      // Passed up to the parent, as the original system does.
      if ((object->style & WS_CHILD) != 0 && object->parent != nullptr)
        return SendMessageW(object->parent, message, wParam, lParam);
      return 0;
    default:
      return 0;
  }
}

// Hierarchy.
HWND GetParent(HWND window) {
  // A child answers with its parent and other windows with their owner, so a top-level window can
  // have a non-null result here.
  const WindowObject* object = Find(window);
  if (object == nullptr) return nullptr;
  return (object->style & WS_CHILD) != 0 ? object->parent : object->owner;
}

// The window goes to the top of the new parent's children. Its rectangle and WS_CHILD bit are left
// alone, so a child's position is now measured from the new parent. Null means failure, but also
// that there was no parent before.
HWND SetParent(HWND window, HWND newParent) {
  WindowObject* object = Find(window);
  if (object == nullptr || (newParent != nullptr && Find(newParent) == nullptr)) return nullptr;
  // Putting a window under itself or its own descendant would make a loop, and the walks up the
  // parent chain, as in IsChild, would not end.
  if (newParent != nullptr && IsSelfOrDescendant(window, newParent)) return nullptr;
  const HWND old = object->parent;
  if (old != nullptr)
    if (WindowObject* up = Find(old)) std::erase(up->children, window);
  object->parent = newParent;
  if (newParent != nullptr) {
    auto& siblings = Find(newParent)->children;
    siblings.insert(siblings.begin(), window);
  }
  return old;
}

namespace {

// Returns a copy, in z-order for children. Windows without WS_CHILD or without a parent are
// siblings of one another, taken from ThreadWindows.
std::vector<HWND> Siblings(const WindowObject& object) {
  if ((object.style & WS_CHILD) != 0 && object.parent != nullptr) {
    const WindowObject* parent = Find(object.parent);
    return parent != nullptr ? parent->children : std::vector<HWND>{};
  }
  std::vector<HWND> topLevel;
  for (HWND other : ThreadWindows()) {
    const WindowObject* o = Find(other);
    if (o != nullptr && ((o->style & WS_CHILD) == 0 || o->parent == nullptr))
      topLevel.push_back(other);
  }
  return topLevel;
}

}  // namespace

// The owner and first child are answered without the sibling list. For siblings A, B, C, the next
// of B is C and the previous is A; the next of C is null, as there is no wrapping.
HWND GetWindow(HWND window, UINT relation) {
  const WindowObject* object = Find(window);
  if (object == nullptr) return nullptr;
  if (relation == GW_OWNER) return (object->style & WS_CHILD) != 0 ? nullptr : object->owner;
  if (relation == GW_CHILD) return object->children.empty() ? nullptr : object->children.front();
  const std::vector<HWND> siblings = Siblings(*object);
  const auto at = std::find(siblings.begin(), siblings.end(), window);
  if (at == siblings.end()) return nullptr;
  switch (relation) {
    case GW_HWNDFIRST:
      return siblings.front();
    case GW_HWNDLAST:
      return siblings.back();
    case GW_HWNDNEXT:
      return at + 1 == siblings.end() ? nullptr : *(at + 1);
    case GW_HWNDPREV:
      return at == siblings.begin() ? nullptr : *(at - 1);
    default:
      return nullptr;
  }
}

HWND GetAncestor(HWND window, UINT flags) {
  const WindowObject* object = Find(window);
  if (object == nullptr) return nullptr;
  const auto parentOf = [](const WindowObject* o) {
    return (o->style & WS_CHILD) != 0 ? o->parent : nullptr;
  };
  // The parent asked for is a true parent only: an owned top-level window gives null here although
  // GetParent gives its owner.
  if (flags == GA_PARENT) return parentOf(object);
  HWND root = window;
  for (const WindowObject* o = object; parentOf(o) != nullptr; o = Find(parentOf(o)))
    root = parentOf(o);
  if (flags == GA_ROOT) return root;
  if (flags == GA_ROOTOWNER) {
    // From the root, owners are followed until a window has none: a dialog owned by a main window
    // leads to the main window.
    for (HWND owner = GetWindow(root, GW_OWNER); owner != nullptr;
         owner = GetWindow(root, GW_OWNER))
      root = owner;
    return root;
  }
  return nullptr;
}

// A window is not its own child, which is why IsSelfOrDescendant tests equality separately. Only
// WS_CHILD links are climbed, so owned windows do not count.
BOOL IsChild(HWND parent, HWND window) {
  const WindowObject* object = Find(window);
  while (object != nullptr && (object->style & WS_CHILD) != 0 && object->parent != nullptr) {
    if (object->parent == parent) return true;
    object = Find(object->parent);
  }
  return false;
}

namespace {

// Visits children depth first, each before its own children. False means the callback asked to
// stop, and it is passed up through all levels so that no more windows are visited.
bool EnumBelow(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  const WindowObject* object = Find(parent);
  if (object == nullptr) return true;
  const std::vector<HWND> children = object->children;
  for (HWND child : children) {
    // An earlier callback may have destroyed this child after the list was copied.
    if (Find(child) == nullptr) continue;
    if (!proc(child, lParam)) return false;
    if (!EnumBelow(child, proc, lParam)) return false;
  }
  return true;
}

}  // namespace

// Returns true even when the callback stopped early or the parent is unknown; only a missing
// callback gives false.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  if (proc == nullptr) return false;
  EnumBelow(parent, proc, lParam);
  return true;
}

// Searches direct children only, not deeper levels. If two share an id, the one higher in the
// z-order is found.
HWND GetDlgItem(HWND dialog, int id) {
  const WindowObject* object = Find(dialog);
  if (object == nullptr) return nullptr;
  for (HWND child : object->children) {
    const WindowObject* c = Find(child);
    if (c != nullptr && static_cast<int>(c->id) == id) return child;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND window) {
  const WindowObject* object = Find(window);
  return object != nullptr ? static_cast<int>(object->id) : 0;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? SendMessageW(item, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  return SetWindowTextW(GetDlgItem(dialog, id), text);
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int size) {
  const HWND item = GetDlgItem(dialog, id);
  if (item == nullptr) {
    // A missing control leaves an empty string in the buffer, not whatever the caller had there.
    if (text != nullptr && size > 0) text[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowTextW(item, text, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // The value 0xFFFFFFFF becomes "-1" when signed and "4294967295" when not. The digits are plain
  // ASCII, so widening them one by one is enough.
  const std::string digits =
      isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  return SetDlgItemTextW(dialog, id, std::u16string(digits.begin(), digits.end()).c_str());
}

// A result of 0 can be a real zero or a failure, and translated tells them apart. It starts false
// and turns true only once the number has been read and fits.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  if (translated != nullptr) *translated = false;
  const HWND item = GetDlgItem(dialog, id);
  if (item == nullptr) return 0;
  // The extra character leaves room for the terminator. The resize then cuts the string to what
  // was really copied, which may be less than the length announced.
  std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(item)) + 1, u'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(item, text.data(), static_cast<int>(text.size()))));
  std::size_t at = 0;
  while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) {
    // A minus sign makes an unsigned reading fail; a plus sign is accepted in both modes.
    if (text[at] == u'-' && !isSigned) return 0;
    negative = text[at] == u'-';
    ++at;
  }
  // Digits up to the first character that is not one.
  std::int64_t value = 0;
  // Remembering the start shows whether there were digits at all: " 12ab" gives 12, while "ab" or
  // a lone "-" fails.
  const std::size_t first = at;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
    value = value * 10 + (text[at] - u'0');
    // Stopping as soon as the value passes 32 bits keeps the 64-bit sum from overflowing, however
    // long the text is.
    if (value > 0xFFFFFFFFLL) return 0;
  }
  if (at == first) return 0;
  if (negative) value = -value;
  // The loop admits values up to 4294967295, so the narrower signed range is checked here, after
  // the sign: "-2147483648" passes and "2147483648" fails.
  if (isSigned ? (value < INT32_MIN || value > INT32_MAX) : value > 0xFFFFFFFFLL) return 0;
  if (translated != nullptr) *translated = true;
  // A negative result is returned as its 32-bit pattern: -5 comes back as 0xFFFFFFFB, and the
  // caller casts it to int.
  return static_cast<UINT>(static_cast<std::int64_t>(value));
}

// True means that the control exists, not that it handled the message.
BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  const HWND item = GetDlgItem(dialog, id);
  if (item == nullptr) return false;
  SendMessageW(item, BM_SETCHECK, check, 0);
  return true;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  return static_cast<UINT>(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
}

// Goes by id alone: direct children from first to last get BM_SETCHECK, and if check lies outside
// that range they are all cleared.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  const WindowObject* object = Find(dialog);
  if (object == nullptr) return false;
  // The messages below can change the child list, so a copy is walked. GetDlgCtrlID gives 0 for a
  // child that has gone.
  const std::vector<HWND> children = object->children;
  for (HWND child : children) {
    const int id = GetDlgCtrlID(child);
    if (id >= first && id <= last)
      SendMessageW(child, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return true;
}

namespace {

// Looks at the window's own bits only; a hidden or disabled ancestor makes no difference.
bool Usable(HWND window) {
  const WindowObject* object = Find(window);
  return object != nullptr && (object->style & WS_VISIBLE) != 0 &&
         (object->style & WS_DISABLED) == 0;
}

DWORD StyleOf(HWND window) {
  const WindowObject* object = Find(window);
  return object != nullptr ? object->style : 0;
}

}  // namespace

// A group runs from the nearest WS_GROUP child at or before the control to just before the next
// one; the first child starts a group with or without the bit. A null control stands for the first
// child.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  const WindowObject* parent = Find(dialog);
  if (parent == nullptr) return nullptr;
  const std::vector<HWND>& all = parent->children;
  if (all.empty()) return nullptr;
  if (control == nullptr) control = all.front();
  const auto at = std::find(all.begin(), all.end(), control);
  if (at == all.end()) return nullptr;
  const std::ptrdiff_t index = at - all.begin();
  std::ptrdiff_t begin = index;
  while (begin > 0 && (StyleOf(all[static_cast<std::size_t>(begin)]) & WS_GROUP) == 0) --begin;
  // The search starts after the control, because its own WS_GROUP bit begins this group and must
  // not end it.
  std::ptrdiff_t end = index + 1;
  while (end < static_cast<std::ptrdiff_t>(all.size()) &&
         (StyleOf(all[static_cast<std::size_t>(end)]) & WS_GROUP) == 0)
    ++end;
  const std::ptrdiff_t count = end - begin;
  for (std::ptrdiff_t step = 1; step < count; ++step) {
    // Going back by step is going forward by count - step, which keeps the remainder from turning
    // negative. In a group at places 2 to 5 with the control at 3, the first step back has offset
    // 3, and (1 + 3) % 4 is 0, so place 2 is tried.
    const std::ptrdiff_t offset = previous ? count - step : step;
    const HWND candidate = all[static_cast<std::size_t>(begin + (index - begin + offset) % count)];
    if (Usable(candidate)) return candidate;
  }
  // With no other usable member the control itself is returned, so a caller does not lose its
  // place.
  return control;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  const WindowObject* parent = Find(dialog);
  if (parent == nullptr) return nullptr;
  // The current control is listed even if it is hidden, disabled or no tab stop, since its place
  // among the stops decides which one comes next.
  std::vector<HWND> stops;
  for (HWND child : parent->children)
    if (child == control || (Usable(child) && (StyleOf(child) & WS_TABSTOP) != 0))
      stops.push_back(child);
  if (stops.empty()) return nullptr;
  const auto at = std::find(stops.begin(), stops.end(), control);
  // A null control, or one that is not a direct child, starts at the first stop, or at the last
  // when going backwards.
  if (at == stops.end()) return previous ? stops.back() : stops.front();
  const std::size_t index = static_cast<std::size_t>(at - stops.begin());
  const std::size_t count = stops.size();
  // Wraps at both ends. The count is added before subtracting because the index is unsigned: going
  // back from 0 of 3 gives (0 + 3 - 1) % 3, which is 2.
  return stops[previous ? (index + count - 1) % count : (index + 1) % count];
}

// Long values.
LONG_PTR GetWindowLongPtrW(HWND window, int index) {
  const WindowObject* object = Find(window);
  if (object == nullptr) return 0;
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(object->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(object->instance);
    case GWLP_HWNDPARENT:
      // As with GetParent, this is the parent of a child but the owner of any other window.
      return reinterpret_cast<LONG_PTR>(GetParent(window));
    case GWLP_ID:
      return object->id;
    case GWL_STYLE:
      return static_cast<LONG_PTR>(object->style);
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(object->exStyle);
    case GWLP_USERDATA:
      return object->userData;
    default:
      break;
  }
  // Indexes from zero up are byte offsets into the extra bytes, and the whole value must fit: with
  // 16 bytes and an 8-byte LONG_PTR, offset 8 is accepted and 9 is not. The value is copied with
  // memcpy because the offset need not be aligned.
  if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > object->extra.size())
    return 0;
  LONG_PTR value = 0;
  std::memcpy(&value, object->extra.data() + index, sizeof value);
  return value;
}

// Returns the value from before the change. Zero is also the answer for an unknown window or a bad
// index.
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
  WindowObject* object = Find(window);
  if (object == nullptr) return 0;
  LONG_PTR old = GetWindowLongPtrW(window, index);
  switch (index) {
    case GWLP_WNDPROC:
      object->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWLP_HINSTANCE:
      object->instance = reinterpret_cast<HINSTANCE>(value);
      return old;
    case GWLP_HWNDPARENT:
      // For a child the value is ignored; its parent changes only through SetParent, which also
      // keeps the child lists in step.
      if ((object->style & WS_CHILD) == 0) object->owner = reinterpret_cast<HWND>(value);
      return old;
    case GWLP_ID:
      object->id = value;
      return old;
    case GWLP_USERDATA:
      object->userData = value;
      return old;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      // The structure is passed by pointer, so a WM_STYLECHANGING handler can alter styleNew. That
      // is why change.styleNew is stored below and not value.
      STYLESTRUCT change{static_cast<DWORD>(old), static_cast<DWORD>(value)};
      // An unchanged style sends neither message.
      if (change.styleOld == change.styleNew) return old;
      SendMessageW(window, WM_STYLECHANGING, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(&change));
      // The handler may have destroyed the window, so the pointer is fetched anew before the style
      // is written.
      object = Find(window);
      if (object == nullptr) return old;
      (index == GWL_STYLE ? object->style : object->exStyle) = change.styleNew;
      SendMessageW(window, WM_STYLECHANGED, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(&change));
      return old;
    }
    default:
      break;
  }
  if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > object->extra.size())
    return 0;
  std::memcpy(object->extra.data() + index, &value, sizeof value);
  return old;
}

LONG GetWindowLongW(HWND window, int index) {
  // Extra bytes are read here and not through GetWindowLongPtrW, because only a LONG has to fit:
  // with 8 extra bytes, offset 4 works here, while an 8-byte value at that offset would not.
  if (index >= 0) {
    const WindowObject* object = Find(window);
    if (object == nullptr || static_cast<std::size_t>(index) + sizeof(LONG) > object->extra.size())
      return 0;
    LONG value = 0;
    std::memcpy(&value, object->extra.data() + index, sizeof value);
    return value;
  }
  return static_cast<LONG>(GetWindowLongPtrW(window, index));
}

LONG SetWindowLongW(HWND window, int index, LONG value) {
  // Writes just the four bytes of a LONG, leaving the neighbouring extra bytes alone.
  if (index >= 0) {
    WindowObject* object = Find(window);
    if (object == nullptr || static_cast<std::size_t>(index) + sizeof(LONG) > object->extra.size())
      return 0;
    LONG old = 0;
    std::memcpy(&old, object->extra.data() + index, sizeof old);
    std::memcpy(object->extra.data() + index, &value, sizeof value);
    return old;
  }
  // Styles are unsigned 32-bit values; keep their high bit out of the sign.
  const LONG_PTR wide = (index == GWL_STYLE || index == GWL_EXSTYLE)
                            ? static_cast<LONG_PTR>(static_cast<DWORD>(value))
                            : static_cast<LONG_PTR>(value);
  return static_cast<LONG>(SetWindowLongPtrW(window, index, wide));
}

// Text.
BOOL SetWindowTextW(HWND window, LPCWSTR text) {
  // The text goes through WM_SETTEXT, so a window procedure can act on it or keep it elsewhere.
  // True says that the window exists, not that the text was taken.
  if (Find(window) == nullptr) return false;
  SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : u""));
  return true;
}

int GetWindowTextW(HWND window, LPWSTR text, int size) {
  if (text == nullptr || size <= 0) return 0;
  // The buffer is terminated first, so a procedure that ignores WM_GETTEXT, or an unknown window,
  // leaves an empty string.
  text[0] = 0;
  return static_cast<int>(
      SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthW(HWND window) {
  return static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
  // The converted string is a temporary that lives until the call returns, so a handler that wants
  // to keep the text must copy it.
  return SetWindowTextW(window, qs::platform::Utf8ToUtf16(text != nullptr ? text : "").c_str());
}

int GetWindowTextA(HWND window, LPSTR text, int size) {
  if (text == nullptr || size <= 0) return 0;
  // A procedure can answer WM_GETTEXTLENGTH with anything, so a negative length is treated as zero
  // before the buffer is sized.
  std::u16string wide(static_cast<std::size_t>(std::max(GetWindowTextLengthW(window), 0)) + 1,
                      u'\0');
  wide.resize(
      static_cast<std::size_t>(GetWindowTextW(window, wide.data(), static_cast<int>(wide.size()))));
  std::string narrow = qs::platform::Utf16ToUtf8(wide);
  // Never cut a character in two.
  std::size_t count = std::min(narrow.size(), static_cast<std::size_t>(size - 1));
  while (count > 0 && count < narrow.size() &&
         (static_cast<unsigned char>(narrow[count]) & 0xC0) == 0x80)
    --count;
  std::copy_n(narrow.data(), count, text);
  text[count] = 0;
  return static_cast<int>(count);
}

// Rectangles.
namespace {

// A child's rectangle is relative to its parent and a top-level one to the screen, so the corners
// are added up along the chain. A child at (10, 20) in a window at (100, 50) starts at (110, 70)
// on the screen.
POINT ClientOrigin(const WindowObject* object) {
  POINT origin{0, 0};
  while (object != nullptr) {
    origin.x += object->rect.left;
    origin.y += object->rect.top;
    // The walk ends at the first window without WS_CHILD; an owner's position plays no part.
    object = (object->style & WS_CHILD) != 0 ? Find(object->parent) : nullptr;
  }
  return origin;
}

}  // namespace

// Only a mark: creating, moving or sizing a window here neither sets nor clears it.
void SetWindowDefaultPlace(HWND window, bool isDefault) {
  if (WindowObject* object = Find(window)) object->defaultPlace = isDefault;
}

bool IsWindowDefaultPlace(HWND window) {
  const WindowObject* object = Find(window);
  return object != nullptr && object->defaultPlace;
}

// Works out the new rectangle, z-order and visibility first and sends messages last, so that
// handlers see the finished state.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  WindowObject* object = Find(window);
  if (object == nullptr) return false;
  const RECT old = object->rect;
  RECT rect = old;
  if ((flags & SWP_NOMOVE) == 0) {
    // The far edges move by the same distance as the near ones, and must do so before left and top
    // are overwritten. A window from 10 to 50 moved to 30 ends at 50 + 20 = 70.
    rect.right += x - rect.left;
    rect.bottom += y - rect.top;
    rect.left = x;
    rect.top = y;
  }
  if ((flags & SWP_NOSIZE) == 0) {
    // The size is measured from the corner that may just have moved. Negative sizes become zero.
    rect.right = rect.left + std::max(width, 0);
    rect.bottom = rect.top + std::max(height, 0);
  }
  // Only a child with a parent has a z-order here; for other windows insertAfter has no effect.
  if ((flags & SWP_NOZORDER) == 0 && (object->style & WS_CHILD) != 0 && object->parent != nullptr &&
      insertAfter != HWND_TOPMOST && insertAfter != HWND_NOTOPMOST && insertAfter != window) {
    auto& siblings = Find(object->parent)->children;
    // Taking the window out first means that the position found below is already right for the
    // shortened list.
    std::erase(siblings, window);
    if (insertAfter == HWND_TOP)
      siblings.insert(siblings.begin(), window);
    else if (insertAfter == HWND_BOTTOM)
      siblings.push_back(window);
    else {
      // The window goes directly below insertAfter, or to the bottom when that is not a sibling.
      const auto at = std::find(siblings.begin(), siblings.end(), insertAfter);
      siblings.insert(at == siblings.end() ? siblings.end() : at + 1, window);
    }
  }
  object->rect = rect;
  const bool moved = rect.left != old.left || rect.top != old.top;
  const bool sized = rect.right - rect.left != old.right - old.left ||
                     rect.bottom - rect.top != old.bottom - old.top;
  if (sized) {
    // The surface bitmap has the old size, so it is dropped, and Surface makes one of the new size
    // when it is next needed.
    ReleaseSurface(*object);
    if ((flags & SWP_NOREDRAW) == 0) InvalidateRect(window, nullptr, true);
  }
  // Showing by flag sets the bit without WM_SHOWWINDOW, unlike ShowWindow. If both flags are
  // given, hiding is applied last and wins.
  if ((flags & SWP_SHOWWINDOW) != 0 && (object->style & WS_VISIBLE) == 0) {
    object->style |= WS_VISIBLE;
    InvalidateRect(window, nullptr, true);
  }
  if ((flags & SWP_HIDEWINDOW) != 0) object->style &= ~WS_VISIBLE;
  // Messages go out only for what changed. The object pointer is not used from here on, because a
  // handler may destroy the window.
  if (moved)
    SendMessageW(window, WM_MOVE, 0,
                 MAKELPARAM(static_cast<WORD>(rect.left), static_cast<WORD>(rect.top)));
  if (sized)
    SendMessageW(window, WM_SIZE, SIZE_RESTORED,
                 MAKELPARAM(static_cast<WORD>(rect.right - rect.left),
                            static_cast<WORD>(rect.bottom - rect.top)));
  return true;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  // SWP_NOZORDER matters: a null insertAfter equals HWND_TOP and would otherwise raise the window.
  return SetWindowPos(window, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  const WindowObject* object = Find(window);
  if (object == nullptr || rect == nullptr) return false;
  // The stored rectangle of a child is relative to its parent, so the corner is recomputed in
  // screen coordinates.
  const POINT origin = ClientOrigin(object);
  *rect = RECT{origin.x, origin.y, origin.x + object->rect.right - object->rect.left,
               origin.y + object->rect.bottom - object->rect.top};
  return true;
}

// Windows have no frame here: the client area is as large as the window and starts at its corner.
BOOL GetClientRect(HWND window, RECT* rect) {
  const WindowObject* object = Find(window);
  if (object == nullptr || rect == nullptr) return false;
  *rect =
      RECT{0, 0, object->rect.right - object->rect.left, object->rect.bottom - object->rect.top};
  return true;
}

BOOL ScreenToClient(HWND window, POINT* point) {
  const WindowObject* object = Find(window);
  if (object == nullptr || point == nullptr) return false;
  const POINT origin = ClientOrigin(object);
  point->x -= origin.x;
  point->y -= origin.y;
  return true;
}

BOOL ClientToScreen(HWND window, POINT* point) {
  const WindowObject* object = Find(window);
  if (object == nullptr || point == nullptr) return false;
  const POINT origin = ClientOrigin(object);
  point->x += origin.x;
  point->y += origin.y;
  return true;
}

// A null window stands for the screen. From a child at (110, 70) to a window at (100, 50) the
// shift is (10, 20), so the point (1, 2) becomes (11, 22). The shift is also returned, with x in
// the low word and y in the high word.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  const POINT a = from != nullptr ? ClientOrigin(Find(from)) : POINT{0, 0};
  const POINT b = to != nullptr ? ClientOrigin(Find(to)) : POINT{0, 0};
  const int dx = a.x - b.x;
  const int dy = a.y - b.y;
  for (UINT i = 0; points != nullptr && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

// Visibility and enabled state.
BOOL ShowWindow(HWND window, int command) {
  WindowObject* object = Find(window);
  if (object == nullptr) return false;
  const bool wasVisible = (object->style & WS_VISIBLE) != 0;
  // Every command except SW_HIDE shows the window, the minimising ones included.
  const bool show = command != SW_HIDE;
  // Minimising only sets a flag that IsIconic reads; the rectangle and the WS_MINIMIZE bit stay as
  // they are. SW_SHOW leaves the flag alone.
  if ((object->style & WS_CHILD) == 0) {
    if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE)
      object->minimized = true;
    else if (command == SW_RESTORE || command == SW_SHOWNORMAL || command == SW_MAXIMIZE)
      object->minimized = false;
  }
  // With no change in visibility no message is sent, but the minimised flag above has already been
  // updated.
  if (show == wasVisible) return wasVisible;
  SendMessageW(window, WM_SHOWWINDOW, show, 0);
  object = Find(window);
  if (object == nullptr) return wasVisible;
  if (show) {
    object->style |= WS_VISIBLE;
    InvalidateRect(window, nullptr, true);
  } else {
    object->style &= ~WS_VISIBLE;
    // A hidden window must not keep the focus, and neither may a window inside it; it goes to the
    // parent of a child, or to no window.
    if (IsSelfOrDescendant(window, tFocus))
      SetFocus((object->style & WS_CHILD) != 0 ? object->parent : nullptr);
  }
  // WM_SHOWWINDOW went before the change: the view hears of it once more after.
  if (qs::platform::WindowView* view = qs::platform::CurrentWindowView();
      view != nullptr && Find(window) != nullptr)
    view->Changed(window, WM_SHOWWINDOW, 0, 0);
  return wasVisible;
}

BOOL IsIconic(HWND window) {
  const WindowObject* object = Find(window);
  return object != nullptr && object->minimized;
}

// A null class name or title matches any window. Child windows and windows without a class are
// passed over, and the first match in ThreadWindows order is returned.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  for (HWND candidate : ThreadWindows()) {
    const WindowObject* object = Find(candidate);
    if (object == nullptr || object->windowClass == nullptr || (object->style & WS_CHILD) != 0)
      continue;
    if (className != nullptr && object->windowClass->name != std::u16string_view(className))
      continue;
    if (windowName != nullptr && object->text != std::u16string_view(windowName)) continue;
    return candidate;
  }
  return nullptr;
}

// A child is visible only if its parents are too, up to the top-level window. A visible button in
// a hidden dialog gives false.
BOOL IsWindowVisible(HWND window) {
  const WindowObject* object = Find(window);
  if (object == nullptr) return false;
  while (object != nullptr) {
    if ((object->style & WS_VISIBLE) == 0) return false;
    object = (object->style & WS_CHILD) != 0 ? Find(object->parent) : nullptr;
  }
  return true;
}

// The result says whether the window was disabled before, not whether the call worked. Messages
// are sent only when the state changes.
BOOL EnableWindow(HWND window, BOOL enable) {
  WindowObject* object = Find(window);
  if (object == nullptr) return false;
  const bool wasDisabled = (object->style & WS_DISABLED) != 0;
  if (enable && wasDisabled) {
    object->style &= ~WS_DISABLED;
    SendMessageW(window, WM_ENABLE, true, 0);
  } else if (!enable && !wasDisabled) {
    // Sent while the window is still enabled, so that it can end a drag or other mode in progress.
    SendMessageW(window, WM_CANCELMODE, 0, 0);
    if ((object = Find(window)) == nullptr) return false;
    object->style |= WS_DISABLED;
    if (tFocus == window) SetFocus(nullptr);  // a disabled window cannot keep the focus
    if (tCapture == window) ReleaseCapture();
    SendMessageW(window, WM_ENABLE, false, 0);
  }
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
  const WindowObject* object = Find(window);
  return object != nullptr && (object->style & WS_DISABLED) == 0;
}

// Focus and capture.
HWND SetFocus(HWND window) {
  // A window that is gone, disabled, minimised by style or made by another thread is refused with
  // null, and the focus stays where it was. A null window takes the focus away.
  if (window != nullptr) {
    const WindowObject* object = Find(window);
    if (object == nullptr || object->thread != GetCurrentThreadId() ||
        (object->style & (WS_DISABLED | WS_MINIMIZE)) != 0)
      return nullptr;
  }
  const HWND old = tFocus;
  if (old == window) return old;
  // Changed before the messages, so GetFocus inside a WM_KILLFOCUS handler already gives the new
  // window.
  tFocus = window;
  if (old != nullptr && Find(old) != nullptr)
    SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  // A WM_KILLFOCUS handler that moved the focus elsewhere wins.
  if (tFocus != window) return old;
  if (window != nullptr) SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() { return tFocus; }

// A null window ends the capture. Capturing the same window again sends no WM_CAPTURECHANGED.
HWND SetCapture(HWND window) {
  if (window != nullptr && Find(window) == nullptr) return nullptr;
  const HWND old = tCapture;
  tCapture = window;
  if (old != nullptr && old != window && Find(old) != nullptr)
    SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
  return old;
}

BOOL ReleaseCapture() {
  const HWND old = tCapture;
  // Cleared before the message, so a WM_CAPTURECHANGED handler that calls ReleaseCapture again
  // finds nothing to release and does not loop.
  tCapture = nullptr;
  if (old != nullptr && Find(old) != nullptr) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
  return true;
}

HWND GetCapture() { return tCapture; }

// Painting.
namespace {

// Right and bottom edges lie outside the area, so rectangles that only touch do not overlap. No
// overlap gives all zeros, never a rectangle with negative size.
RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.right <= r.left || r.bottom <= r.top) r = RECT{0, 0, 0, 0};
  return r;
}

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Makes the window's memory bitmap on first use and keeps it for later paints, until
// ReleaseSurface. The result is null when the drawing objects cannot be made, and nothing is kept
// then.
HDC Surface(WindowObject& object) {
  if (object.surface != nullptr) return object.surface;
  // An empty window still gets a bitmap of one by one, so that it has a surface to draw on.
  const int width = std::max<int>(object.rect.right - object.rect.left, 1);
  const int height = std::max<int>(object.rect.bottom - object.rect.top, 1);
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return nullptr;
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(nullptr, screen);
  if (dc == nullptr || bitmap == nullptr) {
    if (dc != nullptr) DeleteDC(dc);
    if (bitmap != nullptr) DeleteObject(bitmap);
    return nullptr;
  }
  // The bitmap that came with the context is kept, because it must be selected back before ours
  // can be deleted.
  object.surfaceOld = SelectObject(dc, bitmap);
  object.surface = dc;
  object.surfaceBitmap = bitmap;
  return dc;
}

}  // namespace

void qs::platform::detail::ReleaseSurface(WindowObject& object) {
  if (object.surface == nullptr) return;
  // A bitmap cannot be deleted properly while a context has it selected, hence this order. The
  // fields are cleared afterwards, so a second call does nothing and Surface can start afresh.
  SelectObject(object.surface, object.surfaceOld);
  DeleteObject(object.surfaceBitmap);
  DeleteDC(object.surface);
  object.surface = nullptr;
  object.surfaceBitmap = nullptr;
  object.surfaceOld = nullptr;
}

// Only marks the area; painting follows through TakePaint or UpdateNow. A null rectangle means the
// whole client area, and an area wholly outside it succeeds without marking anything.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  WindowObject* object = Find(window);
  if (object == nullptr) return false;
  RECT client{};
  GetClientRect(window, &client);
  const RECT area = rect != nullptr ? Intersect(*rect, client) : client;
  if (Empty(area)) return true;
  if (!object->invalid) {
    object->update = area;
  } else {
    // One bounding rectangle is kept, not a region: (0, 0, 10, 10) and (50, 50, 60, 60) become (0,
    // 0, 60, 60), including the space between them.
    object->update = RECT{
        std::min(object->update.left, area.left), std::min(object->update.top, area.top),
        std::max(object->update.right, area.right), std::max(object->update.bottom, area.bottom)};
  }
  object->invalid = true;
  // Once an erase is asked for, it stays due until painting or validation, even if later calls do
  // not ask for it.
  object->erase = object->erase || erase;
  return true;
}

// All or nothing: a rectangle that covers only part of the update area leaves it unchanged, so too
// much may be repainted but never too little.
BOOL ValidateRect(HWND window, const RECT* rect) {
  WindowObject* object = Find(window);
  if (object == nullptr) return false;
  const bool covers =
      rect == nullptr ||
      (rect->left <= object->update.left && rect->top <= object->update.top &&
       rect->right >= object->update.right && rect->bottom >= object->update.bottom);
  if (covers) {
    object->invalid = false;
    object->erase = false;
    object->update = RECT{0, 0, 0, 0};
  }
  return true;
}

BOOL GetUpdateRect(HWND window, RECT* rect, BOOL) {
  const WindowObject* object = Find(window);
  if (object == nullptr) return false;
  if (rect != nullptr) *rect = object->invalid ? object->update : RECT{0, 0, 0, 0};
  return object->invalid;
}

namespace {

// Sends WM_PAINT directly to invalid, visible windows, a parent before its children.
void UpdateNow(HWND window, bool children) {
  const WindowObject* object = Find(window);
  if (object == nullptr) return;
  if (object->invalid && IsWindowVisible(window)) SendMessageW(window, WM_PAINT, 0, 0);
  // The paint handler may have destroyed the window or changed its children, so both are read
  // again after the message.
  if (!children || (object = Find(window)) == nullptr) return;
  const std::vector<HWND> below = object->children;
  for (HWND child : below) UpdateNow(child, true);
}

void InvalidateTree(HWND window, const RECT* rect, bool erase, bool children) {
  InvalidateRect(window, rect, erase);
  if (!children) return;
  const WindowObject* object = Find(window);
  if (object == nullptr) return;
  // The rectangle is in the coordinates of the window named by the caller, so children are
  // invalidated whole. No message is sent here, so the list cannot change during the loop.
  for (HWND child : object->children) InvalidateTree(child, nullptr, erase, true);
}

}  // namespace

BOOL UpdateWindow(HWND window) {
  if (Find(window) == nullptr) return false;
  UpdateNow(window, true);
  return true;
}

BOOL RedrawWindow(HWND window, const RECT* rect, HRGN, UINT flags) {
  if (Find(window) == nullptr) return false;
  const bool children = (flags & RDW_ALLCHILDREN) != 0;
  // The flags take effect in this order: invalidate, validate, update. An area marked by this call
  // can therefore be painted by it at once.
  if ((flags & RDW_INVALIDATE) != 0)
    InvalidateTree(window, rect, (flags & RDW_ERASE) != 0, children);
  if ((flags & RDW_VALIDATE) != 0) ValidateRect(window, rect);
  if ((flags & RDW_UPDATENOW) != 0) UpdateNow(window, children);
  return true;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  WindowObject* object = Find(window);
  if (object == nullptr || paint == nullptr) return nullptr;
  HDC dc = Surface(*object);
  paint->hdc = dc;
  // The update area is copied out and cleared before WM_ERASEBKGND is sent, so anything a handler
  // invalidates from then on stays marked for the next paint.
  paint->rcPaint = object->invalid ? object->update : RECT{0, 0, 0, 0};
  paint->fErase = object->erase;
  object->invalid = false;
  object->erase = false;
  object->update = RECT{0, 0, 0, 0};
  // A nonzero answer means that the background is done. fErase stays true only if the handler
  // returned 0, which leaves the erasing to the caller.
  if (paint->fErase && dc != nullptr)
    paint->fErase = SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
  // With an empty update area no clip is set, so painting outside WM_PAINT can reach the whole
  // surface.
  if (dc != nullptr && !Empty(paint->rcPaint))
    IntersectClipRect(dc, paint->rcPaint.left, paint->rcPaint.top, paint->rcPaint.right,
                      paint->rcPaint.bottom);
  return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
  // The context lives on with the surface, so the clip must be lifted; otherwise the next
  // BeginPaint would intersect with this one and the drawable area would keep shrinking.
  if (paint != nullptr && paint->hdc != nullptr) SelectClipRgn(paint->hdc, nullptr);
  return true;
}

// WM_PAINT is not queued but made up from the invalid marks. Taking it does not clear the mark, so
// the same window is offered again until BeginPaint or ValidateRect does.
bool qs::platform::detail::TakePaint(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
  if (!PassesRangeFilter(WM_PAINT, filterMin, filterMax)) return false;
  for (HWND candidate : ThreadWindows()) {
    const WindowObject* object = Find(candidate);
    if (object == nullptr || !object->invalid || !IsWindowVisible(candidate)) continue;
    if (!PassesWindowFilter(candidate, window)) continue;
    *msg = MSG{candidate, WM_PAINT, 0, 0};
    msg->time = GetTickCount();
    GetCursorPos(&msg->pt);
    return true;
  }
  return false;
}

namespace qs::platform {

// The context belongs to the window and is dropped on a change of size, so callers should ask for
// it each time and not keep or delete it.
HDC WindowSurface(HWND window) {
  WindowObject* object = Find(window);
  return object != nullptr ? Surface(*object) : nullptr;
}

void DestroyThreadWindows() {
  for (HWND window : ThreadWindows()) {
    const WindowObject* object = Find(window);
    // Children are left out because they go with their parents. Windows destroyed earlier in the
    // loop, such as owned ones, are no longer found.
    if (object != nullptr && ((object->style & WS_CHILD) == 0 || object->parent == nullptr))
      DestroyWindow(window);
  }
  // This comes after the windows are gone, so timers set and messages posted by their last
  // handlers are cleared as well.
  KillThreadTimers();
  tFocus = nullptr;
  tCapture = nullptr;
  ClearMessageQueue();
}

}  // namespace qs::platform

namespace {

// Atomic, so one thread can set the size while others read it. Width and height are separate
// values, so a reader may briefly see a new width with an old height.
std::atomic<int> gScreenWidth{1920};
std::atomic<int> gScreenHeight{1080};

}  // namespace

// Only the screen size is known; any other index gives 0.
int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
      return gScreenWidth.load();
    case SM_CYSCREEN:
      return gScreenHeight.load();
    default:
      return 0;
  }
}

namespace qs::platform {

// Affects later GetSystemMetrics calls only; no window is resized or told.
void SetScreenSize(int width, int height) {
  gScreenWidth = width;
  gScreenHeight = height;
}

}  // namespace qs::platform
