// The host's tools (AcroView) and what a front end delivers to them: presses, drags, pointer
// moves and keys in device coordinates. The host's own default tool is the hand ("Hand"):
// dragging it scrolls the page view. One tool is active at a time; a tool made active for one
// use only gives way to the default tool after one press. Notifications, the application's
// blocked state and the hooks that tie the viewer to the host's start and quit live here too.
#include <tuple>

#include "runtime/PlugInHost.h"
#include "view/ViewModel.h"

namespace qs::host {
namespace view {
namespace {

ASAtom HandType(AVTool) { return impl::ASAtomFromString("Hand"); }

// The hand drags the page under the pointer: the view scrolls by the pointer's movement.
ASBool HandClick(AVTool, AVPageView pageView, AVDevCoord x, AVDevCoord y, ASUns32, ASInt32) {
  AVDevRect dragged{};
  impl::AVPageViewDragRect(pageView, x, y, &dragged);
  const PendingPress& press = CurrentPress();
  if (press.pageView != pageView) return true;
  AVDevCoord scrollX = 0;
  AVDevCoord scrollY = 0;
  GetPageViewScroll(pageView, scrollX, scrollY);
  AVDevRect window{};
  impl::AVPageViewGetAperture(pageView, &window);
  // Showing the window moved against the pointer's movement.
  const AVDevRect target{window.left - (press.endX - press.x), window.top - (press.endY - press.y),
                         window.right - (press.endX - press.x),
                         window.bottom - (press.endY - press.y)};
  if (target.left != window.left || target.top != window.top)
    impl::AVPageViewScrollToRect(pageView, &target, true, true, 0);
  return true;
}

AVToolRec gHandTool = {sizeof(AVToolRec), nullptr,   nullptr, &HandClick, nullptr,
                       nullptr,           &HandType, nullptr, nullptr};

struct ToolState {
  std::vector<AVTool> tools;  // registered by plug-ins, in order
  AVTool active = &gHandTool;
  bool persistent = true;
  bool blocked = false;
};

ToolState& Tools() {
  static auto* state = new ToolState;  // never destroyed, as the menu bar
  return *state;
}

struct Registration {
  ASAtom notification;
  ExtensionID owner;
  AVNotificationProc proc;
  void* clientData;
  bool operator==(const Registration& other) const {
    return std::tie(notification, owner, proc, clientData) ==
           std::tie(other.notification, other.owner, other.proc, other.clientData);
  }
};

std::vector<Registration>& Notifications() {
  static auto* registrations = new std::vector<Registration>;
  return *registrations;
}

bool IsKnown(AVTool tool) {
  const std::vector<AVTool>& tools = Tools().tools;
  return tool == &gHandTool || std::find(tools.begin(), tools.end(), tool) != tools.end();
}

void Send(const char* notification) {
  if (!impl::ASAtomExistsForString(notification)) return;
  const ASAtom atom = impl::ASAtomFromString(notification);
  const std::vector<Registration> registrations = Notifications();
  for (const Registration& registration : registrations) {
    if (registration.notification != atom) continue;
    // A plug-in's error stays with that plug-in: the others are told all the same.
    try {
      registration.proc(registration.clientData);
    } catch (const HostError&) {
      RethrowIfFatal();
    }
  }
}

void SendDidInitialize() { Send("AVAppDidInitialize"); }

// The plug-ins are unloaded: their procedures must never be called again.
void ForgetPlugInObjects() {
  ResetTools();
  ResetToolBars();
  ResetMenus();
  Notifications().clear();
}

// A tool made active for one use goes back to the default tool after it.
void EndOneUse(AVTool tool) {
  ToolState& state = Tools();
  if (state.active == tool && !state.persistent) impl::AVAppSetActiveTool(&gHandTool, true);
}

}  // namespace

std::vector<ViewObserver*>& Observers() {
  static auto* observers = new std::vector<ViewObserver*>;
  return *observers;
}

PendingPress& CurrentPress() {
  static auto* press = new PendingPress;
  return *press;
}

void ResetTools() {
  ToolState& state = Tools();
  state.tools.clear();
  state.active = &gHandTool;
  state.persistent = true;
  Notify([&](ViewObserver& observer) { observer.ActiveToolChanged(&gHandTool); });
}

void InstallViewHooks() {
  AddInitializedHook(&SendDidInitialize);
  AddUnloadedHook(&ForgetPlugInObjects);
}

}  // namespace view

using namespace view;

void AddViewObserver(ViewObserver* observer) {
  std::vector<ViewObserver*>& observers = Observers();
  if (observer != nullptr &&
      std::find(observers.begin(), observers.end(), observer) == observers.end())
    observers.push_back(observer);
}

void RemoveViewObserver(ViewObserver* observer) {
  std::vector<ViewObserver*>& observers = Observers();
  observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

void SetAppBlocked(bool blocked) { Tools().blocked = blocked; }

bool DeliverPointerPress(AVPageView pageView, AVDevCoord x, AVDevCoord y, AVDevCoord endX,
                         AVDevCoord endY, ASUns32 modifiers, ASInt32 clickCount) {
  // A press on a page of a continuous view makes it the page shown: the tool works on it.
  ShowPageUnder(PageViews().Check(pageView, "DeliverPointerPress", "page view"), y);
  AVTool tool = Tools().active;
  if (tool->DoClick == nullptr) return false;
  PendingPress& press = CurrentPress();
  const PendingPress outer = press;
  press = PendingPress{pageView, x, y, endX, endY, modifiers};
  struct Restore {
    PendingPress& press;
    PendingPress outer;
    ~Restore() { press = outer; }
  } restore{press, outer};
  const bool handled = tool->DoClick(tool, pageView, x, y, modifiers, clickCount) != 0;
  EndOneUse(tool);
  return handled;
}

bool DeliverPointerMove(AVPageView pageView, AVDevCoord x, AVDevCoord y, ASUns32 modifiers) {
  impl::AVPageViewGetPageNum(pageView);
  AVTool tool = Tools().active;
  if (tool->AdjustCursor == nullptr) return false;
  PendingPress& press = CurrentPress();
  const PendingPress outer = press;
  press = PendingPress{nullptr, x, y, x, y, modifiers};
  struct Restore {
    PendingPress& press;
    PendingPress outer;
    ~Restore() { press = outer; }
  } restore{press, outer};
  return tool->AdjustCursor(tool, pageView, x, y) != 0;
}

bool DeliverKey(ASUns32 key, ASUns32 modifiers) {
  AVTool tool = Tools().active;
  return tool->DoKeyDown != nullptr && tool->DoKeyDown(tool, key, modifiers) != 0;
}

namespace impl {

void AVAppRegisterTool(AVTool tool) {
  if (tool == nullptr || tool->size < sizeof(AVToolRec) || tool->GetType == nullptr)
    Raise(kASErrBadParameter, "AVAppRegisterTool: not a tool record with a type");
  InstallViewHooks();
  const ASAtom type = tool->GetType(tool);
  if (IsKnown(tool) || AVAppGetToolByName(type) != nullptr)
    Raise(kASErrBadParameter, std::string("AVAppRegisterTool: a tool of the type ") +
                                  ASAtomGetString(type) + " is registered");
  Tools().tools.push_back(tool);
}

AVTool AVAppGetToolByName(ASAtom type) {
  if (type == HandType(&gHandTool)) return &gHandTool;
  for (AVTool tool : Tools().tools) {
    if (tool->GetType(tool) == type) return tool;
  }
  return nullptr;
}

AVTool AVAppGetActiveTool() { return Tools().active; }
AVTool AVAppGetDefaultTool() { return &gHandTool; }

// Makes the tool the active one: the tool that was active is deactivated first. A tool
// that is active already stays so (only its persistence changes); a disabled tool is not
// made active.
void AVAppSetActiveTool(AVTool tool, ASBool persistent) {
  if (!IsKnown(tool)) Raise(kASErrBadParameter, "AVAppSetActiveTool: not a registered tool");
  ToolState& state = Tools();
  if (tool == state.active) {
    state.persistent = persistent != 0;
    return;
  }
  if (tool->ComputeEnabled != nullptr && !tool->ComputeEnabled(tool->computeEnabledData)) return;
  AVTool previous = state.active;
  state.active = &gHandTool;
  if (previous->Deactivate != nullptr) previous->Deactivate(previous);
  state.active = tool;
  state.persistent = persistent != 0;
  if (tool->Activate != nullptr) tool->Activate(tool, persistent);
  Notify([&](ViewObserver& observer) { observer.ActiveToolChanged(tool); });
}

ASAtom AVToolGetType(AVTool tool) {
  if (!IsKnown(tool)) Raise(kASErrBadParameter, "AVToolGetType: not a registered tool");
  return tool->GetType(tool);
}

ASUns32 AVSysGetModifiers() { return CurrentPress().modifiers; }

void AVAppRegisterNotification(ASAtom notification, ExtensionID owner, AVNotificationProc proc,
                               void* clientData) {
  if (notification == ASAtomNull || proc == nullptr)
    Raise(kASErrBadParameter, "AVAppRegisterNotification: no notification or procedure");
  InstallViewHooks();
  const Registration registration{notification, owner, proc, clientData};
  std::vector<Registration>& registrations = Notifications();
  if (std::find(registrations.begin(), registrations.end(), registration) == registrations.end())
    registrations.push_back(registration);
}

void AVAppUnregisterNotification(ASAtom notification, ExtensionID owner, AVNotificationProc proc,
                                 void* clientData) {
  std::vector<Registration>& registrations = Notifications();
  const Registration registration{notification, owner, proc, clientData};
  registrations.erase(std::remove(registrations.begin(), registrations.end(), registration),
                      registrations.end());
}

ASBool AVAppIsBlocked() { return Tools().blocked; }

}  // namespace impl
}  // namespace qs::host
