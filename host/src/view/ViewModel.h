#pragma once
// The records behind the viewer's handles (menus, toolbars, tools, view documents and their
// page views), the table of live handles that every call checks, and the observers that a
// front end subscribes. Private to the view family.

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include <host/HostTables.h>
#include <host/ViewFrontEnd.h>

#include "runtime/HostImpl.h"
#include "view/PageStrip.h"

struct AVMenuItemRec;
struct AVToolBarRec;

struct AVMenuRec {
  std::string title;
  ASAtom name = ASAtomNull;
  ExtensionID owner = nullptr;
  int references = 1;
  std::vector<AVMenuItemRec*> items;  // each holds one reference of the menu
  AVMenuItemRec* parentItem = nullptr;
  bool onMenubar = false;  // the menu bar holds one reference
};

struct AVMenuItemRec {
  std::string title;
  ASAtom name = ASAtomNull;
  ExtensionID owner = nullptr;
  int references = 1;
  AVMenuRec* submenu = nullptr;  // holds one reference
  AVMenuRec* parent = nullptr;
  bool longMenusOnly = false;
  char shortcut = 0;
  ASUns32 shortcutModifiers = 0;
  AVIcon icon = nullptr;
  AVExecuteProc execute = nullptr;
  void* executeData = nullptr;
  AVComputeEnabledProc enabled = nullptr;
  void* enabledData = nullptr;
  AVComputeMarkedProc marked = nullptr;
  void* markedData = nullptr;
  AVComputeVisibleProc visible = nullptr;
  void* visibleData = nullptr;
};

struct AVToolButtonRec {
  ASAtom name = ASAtomNull;
  AVIcon icon = nullptr;
  bool longOnly = false;
  bool separator = false;
  std::string helpText;
  std::string labelText;
  ASInt32 labelPriority = 0;
  AVToolBarRec* toolBar = nullptr;  // the toolbar it was added to; it owns the button
  AVToolBarRec* flyout = nullptr;   // owned by the button once attached
  AVExecuteProc execute = nullptr;
  void* executeData = nullptr;
  AVComputeEnabledProc enabled = nullptr;
  void* enabledData = nullptr;
  AVComputeMarkedProc marked = nullptr;
  void* markedData = nullptr;
};

struct AVToolBarRec {
  std::string name;  // empty for a flyout
  std::string title;
  bool isFlyout = false;
  AVToolButtonRec* flyoutOf = nullptr;
  std::vector<AVToolButtonRec*> buttons;
  bool hasPosition = false;
  bool positionExternal = false;
  AVToolBarPosition position{};
  std::string floatingWindowName;
};

struct AVPageViewRec {
  AVDoc doc = nullptr;
  PDPage page = nullptr;  // the page shown, once asked for (AVPageViewGetPage), held
  ASInt32 pageNum = -1;
  ASFixed zoom = fixedOne;
  AVDevCoord width = 800;
  AVDevCoord height = 1000;
  AVDevCoord scrollX = 0;
  AVDevCoord scrollY = 0;
  AVDevRect invalid{0, 0, 0, 0};
  int draws = 0;
  int operations = 0;
  // A continuous view shows every page one under the other (view/PageStrip.h): the scroll
  // position is within the whole strip, and the page shown is the one that covers most of
  // the window (or the one gone to, or pressed on, last).
  bool continuous = false;
  double resolution = 1;  // the screen's pixels a point at 100 per cent
  qs::host::view::PageStrip strip;
};

struct AVGrafSelectRec {
  AVPageView pageView = nullptr;
  ASInt32 pageNum = -1;
  ASFixedRect rect{};
  AVDoc ownerDoc = nullptr;  // the document whose selection it is, once set
};

struct AVDocRec {
  PDDoc pdDoc = nullptr;
  std::u16string title;
  AVPageViewRec* pageView = nullptr;
  PDPageMode viewMode = PDUseNone;  // the panel beside the pages (AVDocSetViewMode)
  ASAtom selectionType = ASAtomNull;
  void* selection = nullptr;
};

namespace qs::host::view {

// The handles of one kind that are alive. A call given one that is not (never made, or
// gone) raises kASErrBadParameter naming the call.
template <typename Rec>
class LiveHandles {
 public:
  void Add(Rec* rec) { live_.insert(rec); }
  void Remove(Rec* rec) { live_.erase(rec); }
  bool Contains(const Rec* rec) const { return live_.count(const_cast<Rec*>(rec)) != 0; }
  Rec& Check(Rec* rec, const char* call, const char* what) const {
    if (rec == nullptr || !Contains(rec))
      Raise(kASErrBadParameter, std::string(call) + ": not a live " + what);
    return *rec;
  }
  const std::unordered_set<Rec*>& All() const { return live_; }

 private:
  std::unordered_set<Rec*> live_;
};

LiveHandles<AVMenuRec>& Menus();
LiveHandles<AVMenuItemRec>& MenuItems();
LiveHandles<AVToolBarRec>& ToolBars();
LiveHandles<AVToolButtonRec>& ToolButtons();
LiveHandles<AVPageViewRec>& PageViews();
LiveHandles<AVGrafSelectRec>& GrafSelects();

// The open view documents, oldest first (ViewDocs.cpp).
const std::vector<AVDocRec*>& OpenViewDocs();
AVDocRec& CheckedDoc(AVDoc doc, const char* call);

// Page views of view documents (PageViews.cpp).
AVPageViewRec* NewPageView(AVDocRec& doc);
void DestroyPageView(AVPageViewRec* view);
// Makes the page under the window's row `y` the page shown, when the view is continuous.
void ShowPageUnder(AVPageViewRec& view, AVDevCoord y);
// Gives up the document's selection (a graphics or text selection is destroyed).
void DropSelection(AVDocRec& doc);

// The page view a press is being delivered to, and where the pointer is released.
struct PendingPress {
  AVPageView pageView = nullptr;
  AVDevCoord x = 0;
  AVDevCoord y = 0;
  AVDevCoord endX = 0;
  AVDevCoord endY = 0;
  ASUns32 modifiers = 0;
};
PendingPress& CurrentPress();

// Tells every observer; an observer's exception is its own business and goes to the caller.
std::vector<ViewObserver*>& Observers();
template <typename Call>
void Notify(Call call) {
  const std::vector<ViewObserver*> observers = Observers();
  for (ViewObserver* observer : observers) call(*observer);
}

// Back to a host without plug-in menus, buttons, tools or notifications (after the plug-ins
// were unloaded: none of their procedures may be called any more).
void ResetMenus();
void ResetToolBars();
void ResetTools();
// Installs, once, the host's hooks that send "AVAppDidInitialize" and reset the viewer's
// objects once the plug-ins are unloaded.
void InstallViewHooks();

}  // namespace qs::host::view
