#pragma once
// The calls of the "AcroView" table, in record order (see host/HostTableList.h).

#include <host/BatchTypes.h>
#include <host/ConversionTypes.h>
#include <host/CosTypes.h>
#include <host/FileSysTypes.h>
#include <host/HostTypes.h>
#include <host/NavTypes.h>
#include <host/PDETypes.h>
#include <host/PDTypes.h>
#include <host/Progress.h>
#include <host/ViewTypes.h>

// ---- AcroView: alerts, the application, view documents ----
// An alert's message is host-encoded text, or big-endian UTF-16 when it begins with FE FF.
// AVDocSummarizeAnnots writes the annotation summary of pages startPage..endPage (0-based,
// -1 for the first or last page) to outputPath (UTF-8), or beside the document when it is
// null or empty; the path written goes to writtenPath (may be null).
#define QS_CALLS_AcroView(X, T)                                                                    \
  X(T, RAISES, void, AVAlertNote, (const char* message), (message))                                \
  X(T, RAISES, ASBool, AVAlertConfirm, (const char* message), (message))                           \
  X(T, NORAISE, ASInt32, AVAppGetPreference, (AVPrefsType preference), (preference))               \
  X(T, RAISES, ASAtom, AVAppGetName, (), ())                                                       \
  X(T, NORAISE, void, AVAppGetLanguage, (char* buffer, ASSize_t bufferSize), (buffer, bufferSize)) \
  X(T, NORAISE, void, AVAppGetVersion, (ASInt16 * major, ASInt16 * minor), (major, minor))         \
  X(T, NORAISE, AVDoc, AVAppGetActiveDoc, (), ())                                                  \
  X(T, RAISES, PDDoc, AVDocGetPDDoc, (AVDoc doc), (doc))                                           \
  X(T, RAISES, AVDoc, AVDocOpenFromPDDoc, (PDDoc doc, ASConstText title), (doc, title))            \
  X(T, RAISES, ASBool, AVDocClose, (AVDoc doc, ASBool noSave), (doc, noSave))                      \
  X(T, NORAISE, ASProgressMonitor, AVAppGetDocProgressMonitor, (void** clientData), (clientData))  \
  X(T, RAISES, void, AVDocSummarizeAnnots,                                                         \
    (PDDoc doc, const char* outputPath, ASInt32 startPage, ASInt32 endPage, ASText writtenPath),   \
    (doc, outputPath, startPage, endPage, writtenPath))                                            \
  X(T, NORAISE, ASCancelProc, AVAppGetCancelProc, (void** cancelProcClientData),                   \
    (cancelProcClientData))                                                                        \
  /* The batch framework: command handlers, commands and their cabinets, cursors. */               \
  X(T, RAISES, void, AVAppRegisterCommandHandler, (ASAtom name, AVCommandHandler handler),         \
    (name, handler))                                                                               \
  X(T, RAISES, AVCommand, AVAppFindGlobalCommandByName, (ASAtom name), (name))                     \
  X(T, RAISES, void, AVAppRegisterGlobalCommand, (AVCommand cmd), (cmd))                           \
  X(T, RAISES, AVCommand, AVCommandNew, (ASAtom name), (name))                                     \
  X(T, NORAISE, void, AVCommandDestroy, (AVCommand cmd), (cmd))                                    \
  X(T, RAISES, ASAtom, AVCommandGetName, (AVCommand cmd), (cmd))                                   \
  X(T, RAISES, AVCommandStatus, AVCommandGetStatus, (AVCommand cmd), (cmd))                        \
  X(T, RAISES, ASCab, AVCommandGetCab, (AVCommand cmd, const char* key, ASBool create),            \
    (cmd, key, create))                                                                            \
  X(T, RAISES, void, AVCommandPutCab, (AVCommand cmd, const char* key, ASCab cab),                 \
    (cmd, key, cab))                                                                               \
  X(T, RAISES, AVCommandStatus, AVCommandSetParams, (AVCommand cmd, ASCab params), (cmd, params))  \
  X(T, RAISES, void, AVCommandGetParams, (AVCommand cmd, ASCab params), (cmd, params))             \
  X(T, RAISES, void, AVCommandGetProps, (AVCommand cmd, ASCab props), (cmd, props))                \
  X(T, RAISES, PDDoc, AVCommandGetPDDoc, (AVCommand cmd), (cmd))                                   \
  X(T, RAISES, AVDoc, AVCommandGetAVDoc, (AVCommand cmd), (cmd))                                   \
  X(T, RAISES, ASProgressMonitor, AVCommandGetProgressMonitor, (AVCommand cmd), (cmd))             \
  X(T, RAISES, ASCancelProc, AVCommandGetCancelProc, (AVCommand cmd, void** clientData),           \
    (cmd, clientData))                                                                             \
  X(T, RAISES, AVCommandReportProc, AVCommandGetReportProc, (AVCommand cmd), (cmd))                \
  X(T, NORAISE, AVCursor, AVSysGetCursor, (), ())                                                  \
  X(T, NORAISE, void, AVSysSetCursor, (AVCursor cursor), (cursor))                                 \
  X(T, NORAISE, AVCursor, AVSysGetStandardCursor, (ASInt32 cursorID), (cursorID))                  \
  /* The menu bar, menus and menu items (host/ViewTypes.h). Titles are UTF-8 with "&" before an    \
   accelerator letter; "-" makes a separator. A title getter copies at most bufferSize - 1         \
   bytes and a zero and answers the title's whole length. */                                       \
  X(T, NORAISE, AVMenubar, AVAppGetMenubar, (), ())                                                \
  X(T, RAISES, AVMenu, AVMenubarAcquireMenuByName, (AVMenubar menubar, const char* name),          \
    (menubar, name))                                                                               \
  X(T, RAISES, AVMenuItem, AVMenubarAcquireMenuItemByName, (AVMenubar menubar, const char* name),  \
    (menubar, name))                                                                               \
  X(T, RAISES, ASInt32, AVMenubarGetNumMenus, (AVMenubar menubar), (menubar))                      \
  X(T, RAISES, AVMenu, AVMenubarAcquireMenuByIndex, (AVMenubar menubar, AVMenuIndex index),        \
    (menubar, index))                                                                              \
  X(T, RAISES, void, AVMenubarAddMenu, (AVMenubar menubar, AVMenu menu, AVMenuIndex position),     \
    (menubar, menu, position))                                                                     \
  X(T, RAISES, AVMenu, AVMenuNew, (const char* title, const char* name, ExtensionID owner),        \
    (title, name, owner))                                                                          \
  X(T, RAISES, AVMenu, AVMenuAcquire, (AVMenu menu), (menu))                                       \
  X(T, RAISES, void, AVMenuRelease, (AVMenu menu), (menu))                                         \
  X(T, RAISES, ASAtom, AVMenuGetName, (AVMenu menu), (menu))                                       \
  X(T, RAISES, ASInt32, AVMenuGetTitle, (AVMenu menu, char* buffer, ASInt32 bufferSize),           \
    (menu, buffer, bufferSize))                                                                    \
  X(T, RAISES, AVMenuItem, AVMenuGetParentMenuItem, (AVMenu menu), (menu))                         \
  X(T, RAISES, ASInt32, AVMenuGetNumMenuItems, (AVMenu menu), (menu))                              \
  X(T, RAISES, AVMenuItem, AVMenuAcquireMenuItemByIndex, (AVMenu menu, AVMenuIndex index),         \
    (menu, index))                                                                                 \
  X(T, RAISES, AVMenuIndex, AVMenuGetMenuItemIndex, (AVMenu menu, AVMenuItem item), (menu, item))  \
  X(T, RAISES, void, AVMenuAddMenuItem, (AVMenu menu, AVMenuItem item, AVMenuIndex position),      \
    (menu, item, position))                                                                        \
  X(T, RAISES, AVMenuItem, AVMenuItemNew,                                                          \
    (const char* title, const char* name, AVMenu submenu, ASBool longMenusOnly, char shortcut,     \
     ASUns32 shortcutModifiers, AVIcon icon, ExtensionID owner),                                   \
    (title, name, submenu, longMenusOnly, shortcut, shortcutModifiers, icon, owner))               \
  X(T, RAISES, AVMenuItem, AVMenuItemAcquire, (AVMenuItem item), (item))                           \
  X(T, RAISES, void, AVMenuItemRelease, (AVMenuItem item), (item))                                 \
  X(T, RAISES, void, AVMenuItemRemove, (AVMenuItem item), (item))                                  \
  X(T, RAISES, ASAtom, AVMenuItemGetName, (AVMenuItem item), (item))                               \
  X(T, RAISES, ASInt32, AVMenuItemGetTitle, (AVMenuItem item, char* buffer, ASInt32 bufferSize),   \
    (item, buffer, bufferSize))                                                                    \
  X(T, RAISES, void, AVMenuItemSetTitle, (AVMenuItem item, const char* title), (item, title))      \
  X(T, RAISES, char, AVMenuItemGetShortcut, (AVMenuItem item, ASUns32 * modifiers),                \
    (item, modifiers))                                                                             \
  X(T, RAISES, AVIcon, AVMenuItemGetIcon, (AVMenuItem item), (item))                               \
  X(T, RAISES, AVMenu, AVMenuItemGetParentMenu, (AVMenuItem item), (item))                         \
  X(T, RAISES, AVMenu, AVMenuItemAcquireSubmenu, (AVMenuItem item), (item))                        \
  X(T, RAISES, void, AVMenuItemSetExecuteProc,                                                     \
    (AVMenuItem item, AVExecuteProc proc, void* clientData), (item, proc, clientData))             \
  X(T, RAISES, void, AVMenuItemSetComputeEnabledProc,                                              \
    (AVMenuItem item, AVComputeEnabledProc proc, void* clientData), (item, proc, clientData))      \
  X(T, RAISES, void, AVMenuItemSetComputeMarkedProc,                                               \
    (AVMenuItem item, AVComputeMarkedProc proc, void* clientData), (item, proc, clientData))       \
  X(T, RAISES, void, AVMenuItemSetComputeVisibleProc,                                              \
    (AVMenuItem item, AVComputeVisibleProc proc, void* clientData), (item, proc, clientData))      \
  X(T, RAISES, ASBool, AVMenuItemIsEnabled, (AVMenuItem item), (item))                             \
  X(T, RAISES, ASBool, AVMenuItemIsMarked, (AVMenuItem item), (item))                              \
  X(T, RAISES, ASBool, AVMenuItemIsVisible, (AVMenuItem item), (item))                             \
  X(T, RAISES, void, AVMenuItemExecute, (AVMenuItem item), (item))                                 \
  /* Toolbars and tool buttons. Help and label texts are UTF-8 (a label's host text is copied). */ \
  X(T, NORAISE, AVToolBar, AVAppGetToolBar, (), ())                                                \
  X(T, RAISES, AVToolBar, AVAppGetToolBarByName, (const char* name), (name))                       \
  X(T, RAISES, AVToolBar, AVToolBarNew, (const char* name, const char* title), (name, title))      \
  X(T, RAISES, AVToolBar, AVToolBarNewFlyout, (), ())                                              \
  X(T, RAISES, void, AVAppRegisterToolBarPosition,                                                 \
    (const char* toolBarName, ASBool external, const AVToolBarPosition* position),                 \
    (toolBarName, external, position))                                                             \
  X(T, RAISES, ASInt32, AVToolBarGetNumButtons, (AVToolBar toolBar), (toolBar))                    \
  X(T, RAISES, AVToolButton, AVToolBarGetButtonByIndex, (AVToolBar toolBar, ASInt32 index),        \
    (toolBar, index))                                                                              \
  X(T, RAISES, AVToolButton, AVToolBarGetButtonByName, (AVToolBar toolBar, ASAtom name),           \
    (toolBar, name))                                                                               \
  X(T, RAISES, void, AVToolBarAddButton,                                                           \
    (AVToolBar toolBar, AVToolButton button, ASBool before, AVToolButton other),                   \
    (toolBar, button, before, other))                                                              \
  X(T, RAISES, AVToolButton, AVToolButtonNew,                                                      \
    (ASAtom name, AVIcon icon, ASBool longOnly, ASBool isSeparator),                               \
    (name, icon, longOnly, isSeparator))                                                           \
  X(T, RAISES, void, AVToolButtonDestroy, (AVToolButton button), (button))                         \
  X(T, RAISES, ASAtom, AVToolButtonGetName, (AVToolButton button), (button))                       \
  X(T, RAISES, AVIcon, AVToolButtonGetIcon, (AVToolButton button), (button))                       \
  X(T, RAISES, ASBool, AVToolButtonIsSeparator, (AVToolButton button), (button))                   \
  X(T, RAISES, void, AVToolButtonSetHelpText, (AVToolButton button, const char* text),             \
    (button, text))                                                                                \
  X(T, RAISES, ASInt32, AVToolButtonGetHelpText,                                                   \
    (AVToolButton button, char* buffer, ASInt32 bufferSize), (button, buffer, bufferSize))         \
  X(T, RAISES, void, AVToolButtonSetLabelText,                                                     \
    (AVToolButton button, ASConstText text, ASInt32 priority), (button, text, priority))           \
  X(T, RAISES, ASInt32, AVToolButtonGetLabelText,                                                  \
    (AVToolButton button, char* buffer, ASInt32 bufferSize, ASInt32* priority),                    \
    (button, buffer, bufferSize, priority))                                                        \
  X(T, RAISES, void, AVToolButtonSetFlyout, (AVToolButton button, AVToolBar flyout),               \
    (button, flyout))                                                                              \
  X(T, RAISES, AVToolBar, AVToolButtonGetFlyout, (AVToolButton button), (button))                  \
  X(T, RAISES, void, AVToolButtonSetExecuteProc,                                                   \
    (AVToolButton button, AVExecuteProc proc, void* clientData), (button, proc, clientData))       \
  X(T, RAISES, void, AVToolButtonSetComputeEnabledProc,                                            \
    (AVToolButton button, AVComputeEnabledProc proc, void* clientData),                            \
    (button, proc, clientData))                                                                    \
  X(T, RAISES, void, AVToolButtonSetComputeMarkedProc,                                             \
    (AVToolButton button, AVComputeMarkedProc proc, void* clientData), (button, proc, clientData)) \
  X(T, RAISES, ASBool, AVToolButtonIsEnabled, (AVToolButton button), (button))                     \
  X(T, RAISES, ASBool, AVToolButtonIsMarked, (AVToolButton button), (button))                      \
  X(T, RAISES, void, AVToolButtonExecute, (AVToolButton button), (button))                         \
  /* Tools, the modifier keys, notifications, the application's state. AVAppIsBlocked answers      \
   true while the host is in a state in which plug-in commands must not run (one of its own        \
   modal dialogs is open): the first test of every enable procedure. */                            \
  X(T, RAISES, void, AVAppRegisterTool, (AVTool tool), (tool))                                     \
  X(T, RAISES, AVTool, AVAppGetToolByName, (ASAtom type), (type))                                  \
  X(T, NORAISE, AVTool, AVAppGetActiveTool, (), ())                                                \
  X(T, NORAISE, AVTool, AVAppGetDefaultTool, (), ())                                               \
  X(T, RAISES, void, AVAppSetActiveTool, (AVTool tool, ASBool persistent), (tool, persistent))     \
  X(T, RAISES, ASAtom, AVToolGetType, (AVTool tool), (tool))                                       \
  X(T, NORAISE, ASUns32, AVSysGetModifiers, (), ())                                                \
  X(T, RAISES, void, AVAppRegisterNotification,                                                    \
    (ASAtom notification, ExtensionID owner, AVNotificationProc proc, void* clientData),           \
    (notification, owner, proc, clientData))                                                       \
  X(T, RAISES, void, AVAppUnregisterNotification,                                                  \
    (ASAtom notification, ExtensionID owner, AVNotificationProc proc, void* clientData),           \
    (notification, owner, proc, clientData))                                                       \
  X(T, NORAISE, ASBool, AVAppIsBlocked, (), ())                                                    \
  X(T, RAISES, void, AVAppEnumDocs, (AVDocEnumProc proc, void* clientData), (proc, clientData))    \
  /* Page views. Page space is the page's default user space (points); device space is in          \
   host/ViewTypes.h. Zooms are fixed-point (fixedOne is 100 per cent). AVPageViewGetPage's page    \
   stays the view's (valid until the view changes pages). A null area invalidates the whole        \
   window. */                                                                                      \
  X(T, RAISES, AVPageView, AVDocGetPageView, (AVDoc doc), (doc))                                   \
  X(T, RAISES, AVDoc, AVPageViewGetAVDoc, (AVPageView pageView), (pageView))                       \
  X(T, RAISES, PDPage, AVPageViewGetPage, (AVPageView pageView), (pageView))                       \
  X(T, RAISES, ASInt32, AVPageViewGetPageNum, (AVPageView pageView), (pageView))                   \
  X(T, RAISES, void, AVPageViewGoTo, (AVPageView pageView, ASInt32 pageNum), (pageView, pageNum))  \
  X(T, RAISES, ASFixed, AVPageViewGetZoom, (AVPageView pageView), (pageView))                      \
  X(T, RAISES, void, AVPageViewZoomTo, (AVPageView pageView, ASFixed zoom), (pageView, zoom))      \
  X(T, RAISES, void, AVPageViewGetAperture, (AVPageView pageView, AVDevRect * rect),               \
    (pageView, rect))                                                                              \
  X(T, RAISES, void, AVPageViewPointToDevice,                                                      \
    (AVPageView pageView, const ASFixedPoint* point, AVDevCoord* x, AVDevCoord* y),                \
    (pageView, point, x, y))                                                                       \
  X(T, RAISES, void, AVPageViewDevicePointToPage,                                                  \
    (AVPageView pageView, AVDevCoord x, AVDevCoord y, ASFixedPoint * point),                       \
    (pageView, x, y, point))                                                                       \
  X(T, RAISES, void, AVPageViewRectToDevice,                                                       \
    (AVPageView pageView, const ASFixedRect* rect, AVDevRect* deviceRect),                         \
    (pageView, rect, deviceRect))                                                                  \
  X(T, RAISES, void, AVPageViewDeviceRectToPage,                                                   \
    (AVPageView pageView, const AVDevRect* deviceRect, ASFixedRect* rect),                         \
    (pageView, deviceRect, rect))                                                                  \
  X(T, RAISES, void, AVPageViewInvalidateRect, (AVPageView pageView, const AVDevRect* area),       \
    (pageView, area))                                                                              \
  X(T, RAISES, void, AVPageViewDrawNow, (AVPageView pageView), (pageView))                         \
  X(T, RAISES, void, AVPageViewScrollToRect,                                                       \
    (AVPageView pageView, const AVDevRect* rect, ASBool favorHorizontal, ASBool favorVertical,     \
     AVDevCoord margin),                                                                           \
    (pageView, rect, favorHorizontal, favorVertical, margin))                                      \
  X(T, RAISES, void, AVPageViewBeginOperation, (AVPageView pageView), (pageView))                  \
  X(T, RAISES, void, AVPageViewEndOperation, (AVPageView pageView), (pageView))                    \
  X(T, RAISES, void, AVPageViewDragRect,                                                           \
    (AVPageView pageView, AVDevCoord xStart, AVDevCoord yStart, AVDevRect * result),               \
    (pageView, xStart, yStart, result))                                                            \
  /* Graphics selections and the document's selection; a selection of the type "Bitmap" is a       \
   graphics selection, which the document takes over. */                                           \
  X(T, RAISES, AVGrafSelect, AVGrafSelectCreate, (AVPageView pageView, const ASFixedRect* rect),   \
    (pageView, rect))                                                                              \
  X(T, RAISES, void, AVGrafSelectDestroy, (AVGrafSelect selection), (selection))                   \
  X(T, RAISES, void, AVGrafSelectGetBoundingRect, (AVGrafSelect selection, ASFixedRect * rect),    \
    (selection, rect))                                                                             \
  X(T, RAISES, ASBool, AVDocSetSelection, (AVDoc doc, ASAtom type, void* data, ASBool highlight),  \
    (doc, type, data, highlight))                                                                  \
  X(T, RAISES, ASAtom, AVDocGetSelectionType, (AVDoc doc), (doc))                                  \
  X(T, RAISES, void*, AVDocGetSelection, (AVDoc doc), (doc))                                       \
  X(T, RAISES, ASBool, AVDocClearSelection, (AVDoc doc), (doc))                                    \
  /* The open and choose-folder dialogs (host/ViewTypes.h), answered by the platform's common      \
   dialogs: true when the user chose; the paths are the caller's to release (and the list, made    \
   with ASmalloc, to ASfree). Printing a view document's pages. */                                 \
  X(T, RAISES, ASBool, AVAppOpenDialog,                                                            \
    (AVOpenSaveDialogParams params, ASFileSys * outFileSys, ASPathName * *outPaths,                \
     ASUns16 * numPaths, ASInt16 * ioChosenFilter),                                                \
    (params, outFileSys, outPaths, numPaths, ioChosenFilter))                                      \
  X(T, RAISES, ASBool, AVAppChooseFolderDialog,                                                    \
    (AVOpenSaveDialogParams params, ASFileSys * outFileSys, ASPathName * outPath),                 \
    (params, outFileSys, outPath))                                                                 \
  X(T, RAISES, void, AVDocPrintPagesWithParams, (AVDoc doc, AVDocPrintParams params),              \
    (doc, params))                                                                                 \
  /* Running one command on one document outside a sequence: its configuration ("UIPolicy"),       \
   its inputs ("PDDoc", a pointer of the type "PDDoc"), its dialog, and the run itself, which      \
   answers the command's status (kAVCommandDone when it worked). */                                \
  X(T, RAISES, AVCommandStatus, AVCommandSetConfig, (AVCommand cmd, ASCab config), (cmd, config))  \
  X(T, RAISES, void, AVCommandGetConfig, (AVCommand cmd, ASCab config), (cmd, config))             \
  X(T, RAISES, AVCommandStatus, AVCommandSetInputs, (AVCommand cmd, ASCab inputs), (cmd, inputs))  \
  X(T, RAISES, void, AVCommandGetInputs, (AVCommand cmd, ASCab inputs), (cmd, inputs))             \
  X(T, RAISES, AVCommandStatus, AVCommandShowDialog, (AVCommand cmd), (cmd))                       \
  X(T, RAISES, AVCommandStatus, AVCommandExecute, (AVCommand cmd), (cmd))                          \
  /* A view document's mode: the panel it shows beside its pages (PDUseNone, PDUseThumbs,          \
   PDUseBookmarks, PDUseAttachments, ...); a new view shows none (PDUseNone). PDDontCare leaves    \
   the mode as it is; an unknown mode is refused. */                                               \
  X(T, RAISES, void, AVDocSetViewMode, (AVDoc doc, PDPageMode mode), (doc, mode))                  \
  X(T, RAISES, PDPageMode, AVDocGetViewMode, (AVDoc doc), (doc))                                   \
  /* Conversion handlers to and from PDF (host/ConversionTypes.h), registered by their unique      \
   identifier and enumerated in the order registered, the host's own first; opening a file in a    \
   view document. */                                                                               \
  X(T, RAISES, void, AVAppRegisterToPDFHandler, (AVConversionToPDFHandler handler), (handler))     \
  X(T, RAISES, void, AVAppRegisterFromPDFHandler, (AVConversionFromPDFHandler handler), (handler)) \
  X(T, RAISES, void, AVConversionEnumToPDFConverters,                                              \
    (AVConversionToPDFEnumProc proc, void* data), (proc, data))                                    \
  X(T, RAISES, void, AVConversionEnumFromPDFConverters,                                            \
    (AVConversionFromPDFEnumProc proc, void* data), (proc, data))                                  \
  X(T, RAISES, AVConversionStatus, AVConversionConvertToPDFWithHandler,                            \
    (AVConversionToPDFHandler handler, ASCab settings, AVConversionFlags flags, ASPathName inPath, \
     ASFileSys inFileSys, PDDoc * outDoc, AVStatusMonitorProcs monitor),                           \
    (handler, settings, flags, inPath, inFileSys, outDoc, monitor))                                \
  X(T, RAISES, AVConversionStatus, AVConversionConvertFromPDFWithHandler,                          \
    (AVConversionFromPDFHandler handler, ASCab settings, AVConversionFlags flags, PDDoc inDoc,     \
     ASPathName outPath, ASFileSys outFileSys, AVStatusMonitorProcs monitor),                      \
    (handler, settings, flags, inDoc, outPath, outFileSys, monitor))                               \
  X(T, RAISES, AVDoc, AVDocOpenFromFile, (ASPathName path, ASFileSys fileSys, ASConstText title),  \
    (path, fileSys, title))
