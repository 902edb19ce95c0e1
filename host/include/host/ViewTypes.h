#pragma once
// The host's viewer objects as plug-ins see them: the menu bar, menus and menu items,
// toolbars and tool buttons, tools, page views and graphics selections, with the procedures
// a plug-in hands to them.
//
// Menus and menu items are counted references: a new or acquired one belongs to the caller,
// who releases it; a menu holds its items and an item its submenu for as long as they are
// joined, so an item appended to a host menu lives on after its maker released it. Toolbars
// live as long as the host; a tool button belongs to the toolbar it was added to, or to its
// maker until then, and is gone once destroyed. A page view belongs to its view document.
// A handle that is gone is refused with kASErrBadParameter, never followed.

#include <host/HostTypes.h>
#include <host/NavTypes.h>
#include <host/PDTypes.h>

using AVMenubar = struct AVMenubarRec*;
using AVMenu = struct AVMenuRec*;
using AVMenuItem = struct AVMenuItemRec*;
using AVToolBar = struct AVToolBarRec*;
using AVToolButton = struct AVToolButtonRec*;
using AVPageView = struct AVPageViewRec*;
using AVGrafSelect = struct AVGrafSelectRec*;
// An icon: an image handle of the platform (a bitmap), or null for none. The host keeps the
// handle; it does not take it over.
using AVIcon = void*;

// A position in a menu: 0 is the first; a position at or past the end appends.
using AVMenuIndex = ASInt32;
constexpr AVMenuIndex kAVMenuAppend = 9999;

// Device space: whole pixels of the page view's window, x to the right and y down from the
// window's top-left corner. At zoom 1.0 one point of the page is one pixel.
using AVDevCoord = ASInt32;
struct AVDevRect {
  AVDevCoord left;
  AVDevCoord top;
  AVDevCoord right;
  AVDevCoord bottom;
};

// The procedures of a menu item or a tool button, with the client data given beside them.
using AVExecuteProc = void (*)(void* clientData);
using AVComputeEnabledProc = ASBool (*)(void* clientData);
using AVComputeMarkedProc = ASBool (*)(void* clientData);
using AVComputeVisibleProc = ASBool (*)(void* clientData);

// Modifier keys of the event being delivered (AVSysGetModifiers, a tool's click).
enum : ASUns32 {
  kAVModifierShift = 0x1,
  kAVModifierControl = 0x2,
  kAVModifierOption = 0x4,  // Alt
};

// The default position of a toolbar (AVAppRegisterToolBarPosition). `size` is the record's
// size. A front end reads it when it first shows the toolbar.
struct AVToolBarPosition {
  ASSize_t size;
  ASBool inDoc;                    // shown inside the document window
  ASInt32 dockPosition;            // 0 top, 1 bottom, 2 left, 3 right, 4 floating
  const char* floatingWindowName;  // copied by the host
  ASInt32 stackNum;                // the row it docks in
  ASInt32 offset;                  // its place in the row, in pixels
  ASInt32 order;                   // its order among toolbars of the same offset
  AVDevRect windowFrame;           // where it floats
  ASInt32 layout;
  ASBool hidden;
  ASBool windowHidden;
};

// A tool: a record of the plug-in's procedures (any may be null) that receives the clicks,
// cursor questions and keys of page views while it is the active tool. The host keeps the
// pointer; the record must live until the host quits. `size` is sizeof(AVToolRec).
using AVTool = struct AVToolRec*;
struct AVToolRec {
  ASSize_t size;
  void (*Activate)(AVTool tool, ASBool persistent);
  void (*Deactivate)(AVTool tool);
  // A press at a device point of the page view (with the modifier keys and 1 for a single,
  // 2 for a double click); true when the tool handled it. A tool that wants the rectangle the
  // user drags asks AVPageViewDragRect from within.
  ASBool (*DoClick)(AVTool tool, AVPageView pageView, AVDevCoord x, AVDevCoord y, ASUns32 modifiers,
                    ASInt32 clickCount);
  // The pointer rests over a device point: true when the tool set the cursor.
  ASBool (*AdjustCursor)(AVTool tool, AVPageView pageView, AVDevCoord x, AVDevCoord y);
  // A key (a character code, or a platform key code above 0xFFFF) with modifiers; true when
  // handled.
  ASBool (*DoKeyDown)(AVTool tool, ASUns32 key, ASUns32 modifiers);
  // The tool's type, unique among tools: the name it is found by (AVAppGetToolByName).
  ASAtom (*GetType)(AVTool tool);
  // Null: always enabled.
  AVComputeEnabledProc ComputeEnabled;
  void* computeEnabledData;
};

// Each open view document in turn, until the procedure answers false.
using AVDocEnumProc = ASBool (*)(AVDoc doc, void* clientData);

// A notification a plug-in asks for (AVAppRegisterNotification): the procedure is called with
// the client data when it happens. The host sends "AVAppDidInitialize" once, after every
// plug-in's init.
using AVNotificationProc = void (*)(void* clientData);

// ---- The host's dialogs and printing ----
// One file kind of an open dialog's filter: an extension without "*." (narrow, not
// terminated when it fills the field; "*" for any) and the Macintosh type and creator,
// unused here.
struct AVFileDescRec {
  char extension[32];
  ASUns32 macFileType;
  ASUns32 macFileCreator;
};
static_assert(sizeof(AVFileDescRec) == 40);

// One entry of an open dialog's filter list: its description and its file kinds.
struct AVFileFilterRec {
  ASText filterDescription;
  AVFileDescRec* fileDescs;
  ASUns16 numFileDescs;
};
using AVFileFilter = AVFileFilterRec*;

// The flags of an open dialog.
enum : ASUns32 {
  kAVOpenSaveAllowAllFlag = 0x1,   // offer every file as well (the only choice without filters)
  kAVOpenSaveAllowMultiple = 0x2,  // several files may be chosen
  kAVOpenSaveAllowForeignFileSystems = 0x4,
};

// The parameters of the open and choose-folder dialogs: cleared, with `size` set to
// sizeof (160 bytes). The title and the start folder are the caller's; the dialog opens in
// the folder of `initialPathName` (in `initialFileSys`, null for the default one).
struct AVOpenSaveDialogParamsRec {
  ASUns32 size;
  ASUns32 flags;
  void* parentWindow;
  ASText windowTitle;
  ASText actionButtonTitle;
  ASText cancelButtonTitle;
  ASFileSys initialFileSys;
  ASPathName initialPathName;
  const char* initialFileName;
  AVFileFilter* fileFilters;
  ASUns16 numFileFilters;
  char reserved[160 - 8 - 8 * sizeof(void*) - sizeof(ASUns16)];
};
static_assert(sizeof(AVOpenSaveDialogParamsRec) == 160);
using AVOpenSaveDialogParams = AVOpenSaveDialogParamsRec*;

// The parameters of printing a view document: cleared, with `size` set to sizeof (104
// bytes). Pages firstPage..lastPage (0-based; a last page past the end or below 0 is the
// last page). `outputFile` (UTF-8), when given, is the file the printer writes; null: the
// host's printer's own destination.
struct AVDocPrintParamsRec {
  ASUns32 size;
  ASBool interactive;   // ask the user first (the host has no one to ask: printed as is)
  ASBool cancelDialog;  // show a cancel dialog while printing
  ASBool binaryOK;
  ASBool shrinkToFit;
  ASInt32 firstPage;
  ASInt32 lastPage;
  ASInt32 psLevel;
  const char* outputFile;
  char reserved[104 - 24 - sizeof(void*)];
};
static_assert(sizeof(AVDocPrintParamsRec) == 104);
using AVDocPrintParams = AVDocPrintParamsRec*;
