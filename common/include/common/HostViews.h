#pragma once
// The host's menus and views as the plug-in uses them: running and naming host menu items,
// redrawing document views and showing an area of a page, telling the host product, setting
// a tool button's label. Plain host calls without an exception frame: the host's menu and
// view calls report absence by a null result; a host error raised anyway reaches the
// caller's guarded block.

#include <host/HostCalls.h>
#include <platform/Strings.h>

// The host menu bar's item of that name, executed when it exists and is enabled; false
// otherwise. The acquired item is released in every case.
bool ExecuteHostMenuItem(const char* name);
// True when the host menu bar has an item named "BatchEdit".
bool IsBatchEditAvailable();
// The item's title as the host gives it (at most 255 bytes); false, and empty, when there is
// no such item.
bool GetHostMenuItemRawTitle(const char* name, CString& title);
// The titles of the named item's parent menus and of the item, outermost first, joined by
// ">", with accelerator marks removed ("&File" shows as "File"); false when there is no such
// item or the path is empty.
bool GetHostMenuItemTitle(const char* name, CString& title);
// The menu path of an item or a menu (titles joined by ">", marks kept); false for none or
// an empty path.
bool GetMenuItemPath(AVMenuItem item, CString& path);
bool GetMenuPath(AVMenu menu, CString& path);

// Invalidates the whole page view of the document and has it drawn at once; nothing for
// null.
void RedrawDocumentView(AVDoc doc);
// RedrawDocumentView of every open view document.
void RedrawAllDocuments();
// On the host's active document view: goes to the page (0-based) and, with a rectangle (page
// space), selects it as a graphics selection, highlighted, and scrolls it into view with a
// margin of 40 pixels; then lets windows catch up. Nothing for a negative page index or
// without an active view.
void ShowPageArea(int pageIndex, const ASFixedRect* rect);
// The page (0-based) shown in a window of the document: the active window when it shows the
// document, else the first window that does. False when no window shows it (a batch run).
bool GetShownPageIndex(PDDoc doc, int& pageIndex);

// The host's product is "Exchange-Pro" / "Exchange" (any case).
bool IsHostProductPro();
bool IsHostProductStandard();

// The tool button's label text with a priority (the host's call that takes a text object).
void SetToolButtonText(AVToolButton button, ASConstText text, ASInt32 priority);
