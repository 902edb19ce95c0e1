#pragma once
// What a front end that shows the host's viewer objects calls beside the AcroView table:
// it subscribes to changes of the menus, toolbars, page views and the active tool, sizes a
// page view's window, delivers the user's clicks, drags, pointer moves and keys to the active
// tool, and runs a menu item by name. qshost (which has no screen) and tests use the same
// entry points. Host user-interface thread only.

#include <functional>
#include <string>
#include <vector>

#include <host/ViewTypes.h>
#include <platform/Gdi.h>

namespace qs::host {

// Told of every change a screen must show. Each procedure has an empty default.
class ViewObserver {
 public:
  virtual ~ViewObserver() = default;
  // A menu or one of its items changed (made, added, removed, retitled, a procedure set):
  // redraw the menu bar from the model. `menu` is null for the menu bar itself.
  virtual void MenusChanged(AVMenu /*menu*/) {}
  // A toolbar or one of its buttons changed (made, added, destroyed, texts, flyout).
  virtual void ToolBarChanged(AVToolBar /*toolBar*/) {}
  // An area of the page view's window needs drawing again (the whole window when the view
  // went to another page, zoomed or scrolled).
  virtual void PageViewInvalidated(AVPageView /*pageView*/, const AVDevRect& /*area*/) {}
  // A plug-in asked that what is invalid be drawn now.
  virtual void PageViewDrawNow(AVPageView /*pageView*/) {}
  // The view document's page view went to another page, zoom or scroll position.
  virtual void PageViewMoved(AVPageView /*pageView*/) {}
  virtual void ActiveToolChanged(AVTool /*tool*/) {}
  // The view document is about to close (its page view with it): both are still alive now
  // and gone once this returns; a screen showing them lets go of them.
  virtual void DocumentClosing(AVDoc /*doc*/) {}
};

// Observers are told in the order they were added; an observer stays the caller's.
void AddViewObserver(ViewObserver* observer);
void RemoveViewObserver(ViewObserver* observer);

// A front end with a person at the screen answers whether a view document may close when a
// plug-in closes it asking for the changes to be saved (AVDocClose with noSave false): it
// asks the person to save, discard or keep changes not saved (and saves when told), and
// answers false when the document stays open (the person kept it, or the save failed); the
// close then answers false. With none (the command line, scripts), such a close goes on
// without saving. An empty procedure removes it.
using CloseQuestion = std::function<bool(AVDoc doc)>;
void SetCloseQuestion(CloseQuestion question);

// Makes the open view document the active one (the user picked it among the open ones);
// the others keep their order. Raises kASErrBadParameter for one that is not open.
void BringDocToFront(AVDoc doc);

// The page view's window size in device units (the visible area, from (0, 0)); a new view
// has 800 x 1000.
void SetPageViewWindowSize(AVPageView pageView, AVDevCoord width, AVDevCoord height);
// The scroll position: the device point of the window's top-left corner, measured from the
// top-left corner of the page as shown (0, 0 shows the page's top-left corner).
void GetPageViewScroll(AVPageView pageView, AVDevCoord& x, AVDevCoord& y);
// Scrolls the window to that position (the user moved a scroll bar or turned the wheel);
// the window stays over the page.
void ScrollPageView(AVPageView pageView, AVDevCoord x, AVDevCoord y);
// A continuous view shows every page one under the other, a gap between them, centred
// across the window (as document viewers scroll): the scroll position is within all the
// pages, the page shown is the one that covers most of the window (or the one gone to or
// pressed on last), and its device space lies where it is in the window. A new view shows
// one page.
void SetPageViewContinuous(AVPageView pageView, bool continuous);
// The screen's pixels a point at 100 per cent (its dots an inch / 72); a new view has 1.
void SetPageViewResolution(AVPageView pageView, double pixelsPerPoint);
// The size of what the window scrolls over (the page, or all pages with their margins).
void GetPageViewExtent(AVPageView pageView, AVDevCoord& width, AVDevCoord& height);
// Makes the page under the window's row `y` the page shown (a continuous view; a press
// delivered to the tool does the same).
void ShowPageAt(AVPageView pageView, AVDevCoord y);
// The zoom that shows the pages across the window (the widest one of a continuous view), or
// the page shown whole.
ASFixed PageViewFitZoom(AVPageView pageView, bool wholePage);
// The invalid area since the last drawing (empty: left == right), and a count of the
// drawings asked for (AVPageViewDrawNow).
AVDevRect PageViewInvalidArea(AVPageView pageView);
int PageViewDrawCount(AVPageView pageView);
// Tells the view that the front end drew it: the invalid area is empty again.
void PageViewDrawn(AVPageView pageView);

// The grey a page view's window shows where it shows no page.
constexpr COLORREF kPageViewBackground = RGB(128, 128, 128);

// Draws the page view's window (its width x height device pixels, at its zoom and scroll)
// on the bitmap selected into `dc`, which is at least that size, with the window's top-left
// corner at the bitmap's (0, 0): kPageViewBackground where the window shows no page, the
// page (its crop box, turned by its rotation) white, its content, then its annotations
// from their normal appearances (/AP /N, or the state /AS picks), as viewers show them:
// hidden ones (the Hidden or NoView flag), pop-ups and those without an appearance are left
// out. All within the context's clip. Then tells the view it was drawn (PageViewDrawn). A
// page that cannot be read raises (kPDErrDamaged) before its content is drawn, and the view
// stays invalid; a view of no page is drawn grey.
void DrawPageView(AVPageView pageView, HDC dc);

// A press of the pointer at (x, y) that is released at (endX, endY) (the same point for a
// click), delivered to the active tool: a tool that asks AVPageViewDragRect while it handles
// the press gets the rectangle between the two points. True when the tool handled it. A tool
// made active for one use only gives way to the default tool after it.
bool DeliverPointerPress(AVPageView pageView, AVDevCoord x, AVDevCoord y, AVDevCoord endX,
                         AVDevCoord endY, ASUns32 modifiers = 0, ASInt32 clickCount = 1);
// The pointer rests at (x, y): the active tool's cursor question; true when it set the cursor.
bool DeliverPointerMove(AVPageView pageView, AVDevCoord x, AVDevCoord y, ASUns32 modifiers = 0);
// A key to the active tool; true when it handled it.
bool DeliverKey(ASUns32 key, ASUns32 modifiers = 0);

// The outcome of running a menu item by name.
enum class MenuRunResult { kRan, kNoSuchItem, kDisabled };
// Runs the menu bar's item of that name when it is enabled; the item's execute procedure
// may raise, and its error goes to the caller.
MenuRunResult RunMenuItemByName(const std::string& name);

// One row of the menu bar as a screen shows it, depth first: depth 0 a menu of the bar, 1
// its items, 2 and more the items of submenus (under the last row one level up). Items
// whose visible procedure answers false are left out.
struct MenuRowView {
  int depth = 0;
  std::string title;          // '&' before the access key; "-" for a separator
  std::string name;           // the menu's or the item's name
  AVMenuItem item = nullptr;  // null for a menu of the bar
  bool submenu = false;
  bool enabled = true;
  int marked = -1;  // -1: the item has no marked procedure; otherwise what it answers
  char shortcut = 0;
  ASUns32 shortcutModifiers = 0;
};
// The rows now; the enabled and marked procedures are asked only `withStates`.
std::vector<MenuRowView> MenuBarRows(bool withStates);
// Runs the item as a click on it does, when it is still alive and enabled.
MenuRunResult RunMenuItem(AVMenuItem item);

// One button of the named toolbars as a screen shows them (the application toolbar first,
// then in making order): depth 0 a button of a toolbar, 1 a button of the flyout of the last
// depth-0 button.
struct ToolRowView {
  int depth = 0;
  std::string toolBar;  // the name of the toolbar it is on (depth 0)
  std::string name;
  std::string helpText;
  std::string labelText;
  std::string iconFile;  // the SVG file of its icon (platform/ImageResources.h); empty: none
  AVToolButton button = nullptr;
  bool separator = false;
  bool flyout = false;
  bool enabled = false;
  bool marked = false;
};
std::vector<ToolRowView> ToolBarRows();
// The named toolbars (not flyouts): the application toolbar first, then in making order.
struct ToolBarView {
  AVToolBar toolBar = nullptr;
  std::string name;
  std::string title;
};
std::vector<ToolBarView> NamedToolBars();
// Runs the button as a click on it does, when it is still alive and enabled; false otherwise.
bool RunToolButton(AVToolButton button);

// Shows the progress of long work on a screen: the document progress monitor
// (AVAppGetDocProgressMonitor) reports to it, and it says when the user asked to stop. Each
// procedure has an empty default.
class ProgressView {
 public:
  virtual ~ProgressView() = default;
  virtual void Begin() {}
  virtual void End() {}
  virtual void SetDuration(ASInt32 /*duration*/) {}
  virtual void SetValue(ASInt32 /*value*/) {}
  virtual void SetText(const std::string& /*utf8*/) {}
  // True once the user asked to stop the work: the monitor's next step raises the host's
  // cancel error (kASErrCancelled), and the host's cancel procedure (AVAppGetCancelProc)
  // answers true.
  virtual bool StopAsked() { return false; }
};
// The view the document progress monitor reports to (null: none); it stays the caller's.
void SetProgressView(ProgressView* view);

// While true, AVAppIsBlocked answers true (the front end shows a modal dialog of its own).
void SetAppBlocked(bool blocked);

}  // namespace qs::host
