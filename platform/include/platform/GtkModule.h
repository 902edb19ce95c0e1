#pragma once
// The GTK 4 view of the window layer lives in a module of its own, libqsgtk.so, beside
// libqsplatform (or in its "../lib"), loaded only when a front end asks for the screen:
// nothing else maps GTK. Once started it mirrors every dialog the window layer makes (and
// the controls in it) to native widgets, turns the widgets' signals into the model's changes
// and messages, and runs modal dialogs in a nested GLib loop (platform/WindowView.h).

#include <cstddef>
#include <cstdint>
#include <string>

#include <platform/Export.h>
#include <platform/Window.h>

namespace qs::platform {

struct GtkAppTable;
struct GtkChooserTable;

struct GtkViewTable {
  std::uint32_t size;  // sizeof(GtkViewTable) of the module's build

  // Opens the display and makes the module the window layer's view; dialogs made from then
  // on are shown. Non-zero on success; otherwise `error` (of `errorSize` bytes) says why.
  std::int32_t (*start)(char* error, std::size_t errorSize);
  // The GtkWidget that shows the window's state (for a list box or a text view the list or
  // the text view, not the scrolled window around it); null when the window is not shown.
  void* (*widgetOf)(HWND window);
  // Presses the control as a user would: emits the signal of its widget (a button's
  // "clicked", a check box's "activate"). Non-zero when the control has such a widget.
  std::int32_t (*press)(HWND control);
  // Writes a PNG of the top-level window `window` (a dialog) as drawn in its next frame;
  // waits for that frame (at most a few seconds). Non-zero on success.
  std::int32_t (*screenshot)(HWND window, const char* path);
  // Runs GLib's main context until nothing is pending (at most `milliseconds`).
  void (*settle)(std::int32_t milliseconds);
  // Writes into `out` (of `outSize` bytes) one line for each control of the dialog whose
  // text needs more room than its rectangle gives ("IDC_x: needs W x H, has w x h", by
  // control id); gives the count.
  std::int32_t (*crampedControls)(HWND dialog, char* out, std::size_t outSize);
  // The application window of a window host (below).
  const GtkAppTable* app;
  // Where the window's client origin is on the X screen, for real input (xdotool); zero
  // when the window is not shown or the display is not X11.
  std::int32_t (*screenOrigin)(HWND window, std::int32_t* x, std::int32_t* y);
  // The desktop's own choosers and prompts (below).
  const GtkChooserTable* choosers;
};

// ---- The application window of a window host ------------------------------------------
// One GtkWindow with a menu bar, a toolbar, a page area and a status line. The host keeps the
// models: it hands the window flat descriptions of its menus and toolbar and is called back
// when the user works them; it paints the page area on request into pixels the window owns.

// One row of the menu bar, depth first: depth 0 a menu on the bar, 1 its items, 2 and more
// the items of submenus (under the last row one level up, which has `submenu`).
struct GtkAppMenuRow {
  std::int32_t depth;
  const char* title;  // UTF-8, '&' before the access key ("&&" a plain '&'); null: a separator
  std::int32_t id;    // what menuActivated reports
  bool submenu;       // the rows that follow one level deeper are its items
  bool enabled;
  std::int32_t marked;  // -1: no check mark ever; 0 or 1: shown unmarked or marked
  const char* accel;    // the shortcut shown beside the title, as "<Control>s"; may be null
};

// One button of the toolbar: depth 0 on the bar, 1 in the flyout of the last depth-0 button
// (which then has `flyout`).
struct GtkAppToolRow {
  std::int32_t depth;
  const char* label;  // shown on the button (UTF-8)
  const char* tip;    // its tooltip; may be null
  std::int32_t id;    // what buttonClicked reports
  bool separator;
  bool flyout;
  bool enabled;
  bool marked;  // shown pressed in
  // The SVG file of its icon; null or "": none. A button with an icon shows the icon, and
  // beside it the label only when `showLabel`; one without shows its label.
  const char* icon;
  bool showLabel;
};

struct GtkAppCallbacks {
  void* data;
  void (*menuActivated)(void* data, std::int32_t id);
  // Before a menu of the bar opens: the host may update the rows' states (setMenuState).
  void (*menuOpening)(void* data);
  void (*buttonClicked)(void* data, std::int32_t id);
  // The page area's size in pixels, when it changes (and once when it is first shown).
  void (*pageResized)(void* data, std::int32_t width, std::int32_t height);
  // Paints the page area: `pixels` is a premultiplied ARGB32 image (cairo's) of the area's
  // size, `stride` bytes a row.
  void (*pagePaint)(void* data, unsigned char* pixels, std::int32_t width, std::int32_t height,
                    std::int32_t stride);
  // The pointer was pressed at (x, y) and released at (endX, endY) in the page area.
  void (*pagePress)(void* data, std::int32_t x, std::int32_t y, std::int32_t endX,
                    std::int32_t endY, std::uint32_t modifiers);
  void (*pageMove)(void* data, std::int32_t x, std::int32_t y, std::uint32_t modifiers);
  // The wheel turned over the page area (steps, positive down / right).
  void (*pageScroll)(void* data, double dx, double dy);
  // A key; non-zero when the host used it. `key` is the key's X11 key symbol (GDK's key
  // value), `character` the character it types (0: none).
  std::int32_t (*key)(void* data, std::uint32_t key, std::uint32_t character,
                      std::uint32_t modifiers);
  // The user closed the window.
  void (*closeRequested)(void* data);
  // The user moved a scroll bar of the page area: the scroll position wanted, in pixels.
  void (*pageScrollTo)(void* data, std::int32_t x, std::int32_t y);
  // The wheel turned over the page area with the control key held (steps, positive down).
  void (*pageZoom)(void* data, double steps);
  // The user picked the row `index` of the side panel of marks.
  void (*markPicked)(void* data, std::int32_t index);
  // The tooltip at (x, y) in the page area, into `out` (of `outSize` bytes, cut short when too
  // small); gives the length of the whole text, 0 for none.
  std::int32_t (*pageTooltip)(void* data, std::int32_t x, std::int32_t y, char* out,
                              std::size_t outSize);
  // A drag in the page area from (x, y) has reached (endX, endY): non-zero when the host shows
  // what it does in its own painting (pagePaint, asked for now); otherwise the window outlines
  // the dragged rectangle itself.
  std::int32_t (*pageDrag)(void* data, std::int32_t x, std::int32_t y, std::int32_t endX,
                           std::int32_t endY);
  // The user typed `text` (UTF-8) in the page box and pressed Enter: non-zero when the host
  // went to that page (the keys go back to the page); otherwise the box shows the page shown
  // again, selected, for another try.
  std::int32_t (*pageEntered)(void* data, const char* text);
};

// Modifier bits of pagePress, pageMove and key.
constexpr std::uint32_t kGtkAppShift = 1;
constexpr std::uint32_t kGtkAppControl = 2;
constexpr std::uint32_t kGtkAppAlt = 4;

struct GtkAppTable {
  std::uint32_t size;  // sizeof(GtkAppTable) of the module's build
  // Makes and shows the window for `frame` (a top-level window of the window layer, the
  // host's main window: dialogs it owns stay over the application window). The callbacks
  // stay the caller's; null when the screen was not started.
  void* (*open)(HWND frame, const char* title, std::int32_t width, std::int32_t height,
                const GtkAppCallbacks* callbacks);
  void (*close)(void* window);
  void (*setTitle)(void* window, const char* title);
  void (*setMenus)(void* window, const GtkAppMenuRow* rows, std::int32_t count);
  void (*setMenuState)(void* window, std::int32_t id, bool enabled, std::int32_t marked);
  void (*setToolBar)(void* window, const GtkAppToolRow* rows, std::int32_t count);
  void (*setStatus)(void* window, const char* text);
  // Asks for the page area to be painted again (pagePaint in its next frame).
  void (*invalidatePage)(void* window);
  // What a user does, through the same paths as the user: opens the menu of the row `id` (a
  // menu of the bar, or a submenu as it shows once picked; -1 closes every menu), activates
  // a menu row, clicks a button, presses and releases the pointer in the page area. Non-zero
  // when there was such a thing.
  std::int32_t (*openMenu)(void* window, std::int32_t id);
  std::int32_t (*activateMenu)(void* window, std::int32_t id);
  std::int32_t (*clickButton)(void* window, std::int32_t id);
  std::int32_t (*press)(void* window, std::int32_t x, std::int32_t y, std::int32_t endX,
                        std::int32_t endY, std::uint32_t modifiers);
  // Writes a PNG of what the screen shows over the window (its menus and dialogs included),
  // once its next frame was drawn. Non-zero on success.
  std::int32_t (*screenshot)(void* window, const char* path);
  // Where the page area's top-left corner is on the screen (for real input).
  void (*pageOrigin)(void* window, std::int32_t* x, std::int32_t* y);
  // Where it is in the window's screenshots.
  void (*pageOriginInScreenshot)(void* window, std::int32_t* x, std::int32_t* y);
  // Runs GLib's main loop until `stop` becomes non-zero.
  void (*runUntil)(const volatile std::int32_t* stop);

  // Long work: a strip above the status line shows the step's text, a progress bar and a
  // Cancel button; while it shows, the menus, the toolbar and the page take no input (the
  // host keeps the window drawn by settling the main context from its progress calls).
  void (*progressBegin)(void* window, const char* text);
  // `fraction` from 0 to 1, or negative when the length of the work is unknown; `text` null
  // keeps the text shown.
  void (*progressUpdate)(void* window, double fraction, const char* text);
  void (*progressEnd)(void* window);
  // Non-zero once the user pressed Cancel since progressBegin.
  std::int32_t (*progressCancelled)(void* window);
  // Where the middle of the Cancel button is on the screen (for real input); zero when the
  // strip is not shown.
  std::int32_t (*progressCancelPoint)(void* window, std::int32_t* x, std::int32_t* y);
  // A message the user dismisses (a command's outcome), shown under the pages until closed
  // or replaced; null or "" hides it.
  void (*showMessage)(void* window, const char* text);
  // Sets the page area's scroll bars: the scroll position and the size of what it scrolls
  // over, in pixels (a bar is hidden while everything fits).
  void (*setScroll)(void* window, std::int32_t x, std::int32_t y, std::int32_t width,
                    std::int32_t height);
  // The screen's resolution in dots an inch, as text and other viewers take it.
  double (*resolution)(void* window);
  // Where the middle of the toolbar's button `id` is on the screen (for real input); false
  // when it is not shown.
  bool (*buttonCentre)(void* window, std::int32_t id, std::int32_t* x, std::int32_t* y);
  // Shows the side panel of marks beside the page area with its heading and one row a mark
  // (UTF-8), or hides it (`shown` false). Given again for as many marks, only the rows whose
  // text changed are made anew; for another number of marks, none is picked.
  void (*setMarksPanel)(void* window, bool shown, const char* heading, const char* const* rows,
                        std::int32_t count);
  // The toolbar as it shows now, into `out` (of `outSize` bytes, cut short when too small):
  // a line "button\tTOOLTIP\tSHOWS\tPLACE" for each button of the bar in order (SHOWS "icon",
  // "icon+label" or "label", PLACE "row" or "overflow"), then "menu\topen" or "menu\tclosed" for
  // the overflow menu and, while it is open, a line "entry\tTIP" for each button it lists. Gives
  // the length of the whole text.
  std::int32_t (*describeToolBar)(void* window, char* out, std::size_t outSize);
  // Where the middle of the toolbar's overflow button is on the screen (for real input);
  // zero when every button fits and it is not shown.
  std::int32_t (*toolBarOverflowPoint)(void* window, std::int32_t* x, std::int32_t* y);
  // The pointer over the page area: the absolute path of an SVG picture (its middle the hot
  // spot) or a CSS cursor name ("default", "crosshair", "wait"); null or "" the window's.
  void (*setPageCursor)(void* window, const char* cursor);
  // The progress strip for work that goes on beside the window (a document being read): as
  // progressBegin, but the menus, the toolbar and the page keep taking input.
  void (*progressBeginAside)(void* window, const char* text);
  // The page box in the status line: the page shown as `text` (its label, or its number) and
  // `extent` after it ("of 240", or "(3 of 240)" after a label); `text` null hides the box.
  // What the user is typing in it stays until Enter, Escape or the keys leave it.
  void (*setPageBox)(void* window, const char* text, const char* extent);
  // Gives the page box the keys with its text selected, as Ctrl+L does; false when it is
  // hidden.
  bool (*focusPageBox)(void* window);
  // The page box's text as it shows now into `out` (of `outSize` bytes, cut short when too
  // small), then a tab and where the keys go: "focus" (the box), "page" or "other"; gives the
  // length of the whole text, 0 while the box is hidden.
  std::int32_t (*describePageBox)(void* window, char* out, std::size_t outSize);
  // The user's input to another window of the layer that is no modal dialog (a plug-in's
  // modeless wizard or palette) is told to `input`: with `begin` non-zero before the control's
  // notification reaches its window (a zero answer refuses the input, and the control shows
  // its model's state again), and with `begin` zero once an input taken was handled. The host
  // takes it as a command of its own: it may change the documents the window shows. A null
  // `input` stops the calls.
  void (*watchWindowInput)(void* window,
                           std::int32_t (*input)(void* data, HWND control, std::int32_t begin),
                           void* data);
  // Shows the row `index` of the side panel of marks as the one picked and scrolls it into
  // sight (-1: none picked), as when the user picked its mark on the page; markPicked is not
  // called for it. Rows given again by setMarksPanel for the same marks keep it.
  void (*selectMark)(void* window, std::int32_t index);
};

// ---- The desktop's choosers and prompts ---------------------------------------------------
// GTK's own file, folder and colour choosers and a password prompt, each modal to the window
// of its owner (a window of the layer; null: the dialog in front, or the application window).
// Each answers 1 when the person chose, 0 when they cancelled, -1 when nothing could be shown
// (no screen). Texts are UTF-8.

// What a file chooser offers: a filter's name and its patterns ("*.pdf;*.txt").
struct GtkFileFilterRow {
  const char* name;
  const char* patterns;
};
enum : std::int32_t { kGtkChooseOpen = 0, kGtkChooseSave = 1, kGtkChooseFolder = 2 };
struct GtkFileRequest {
  HWND owner;
  std::int32_t action;  // kGtkChooseOpen, kGtkChooseSave or kGtkChooseFolder
  const char* title;    // null: the chooser's own
  const GtkFileFilterRow* filters;
  std::int32_t filterCount;
  const char* folder;  // where the chooser starts; may be null
  const char* name;    // save: the name proposed; may be null
  bool multiple;       // open: several files may be chosen
};
// Receives each path chosen, in order.
using GtkChosenProc = void (*)(void* data, const char* path);

struct GtkChooserTable {
  std::uint32_t size;  // sizeof(GtkChooserTable) of the module's build
  std::int32_t (*chooseFiles)(const GtkFileRequest* request, GtkChosenProc chosen, void* data);
  // `color` in and out: 0x00BBGGRR.
  std::int32_t (*chooseColor)(HWND owner, const char* title, std::uint32_t* color);
  // Asks for a password: `text` says what for, `reason` (may be null) why it is asked again.
  // The password given goes to `given`.
  std::int32_t (*askPassword)(HWND owner, const char* title, const char* text, const char* reason,
                              GtkChosenProc given, void* data);
  // `shown` is called once each chooser or prompt is on the screen (for a screenshot); null:
  // not called.
  void (*whenShown)(void (*shown)(void* data), void* data);
};

// The module's table, loaded on the first call (once for the process); null when it cannot be
// loaded (or was built without GTK), with the reason in `error`. Loading it keeps cairo and
// fontconfig alive at exit (KeepFontconfigAtExit).
QS_PLATFORM_API const GtkViewTable* LoadGtkModule(std::string& error);
// The module's table when it was loaded already (never loads it); otherwise null.
QS_PLATFORM_API const GtkViewTable* LoadedGtkModule();

}  // namespace qs::platform

#define QS_GTK_MODULE_FILE "libqsgtk.so"
#define QS_GTK_MODULE_ENTRY "QsGtkModuleTable"
extern "C" using QsGtkModuleTableProc = const qs::platform::GtkViewTable * (*)();
