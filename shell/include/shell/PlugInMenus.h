#pragma once
// The plug-in's place in the host's user interface: the "Redacting" menu under "Extensions"
// with its three submenus, the items in the host's help and about menus, and the toolbar
// "KRVN:RedactingToolbar" with thirteen buttons, with the enable procedures of their items
// and buttons. Built once by init; the host keeps them until it quits.

#include <host/HostCalls.h>

// The "Redacting" menu (when the host has an "Extensions" menu) and the help and about items.
void BuildPlugInMenus();
// The toolbar and its buttons. On a host older than 9 the first button opens a flyout with
// the other twelve; from 10 on every button also shows its help text as a label. A host error
// leaves the toolbar as far as it was built.
void BuildPlugInToolBar();

// The plug-in's bitmap resource of that number, for an icon; null when there is none.
AVIcon LoadButtonBitmap(int resourceId);

// Enable procedures (the client data is not read). A document command is enabled when the
// host is not blocked and has an active document; the marked-page buttons when the active
// document's page view is not on its last (first) page.
ASBool IsDocumentCommandEnabled(void* clientData);
ASBool IsNextMarkedPageEnabled(void* clientData);
ASBool IsPrevMarkedPageEnabled(void* clientData);

// Names the other parts of the plug-in find the menu and toolbar by.
constexpr const char* kRootMenuName = "KRVN:QuillshadeRoot";
constexpr const char* kToolBarName = "KRVN:RedactingToolbar";
