#pragma once
// List views and tree views: column and item texts in UTF-16, selecting one list item, and
// suspending a list's or tree's redrawing while it is filled.

#include <platform/Controls.h>
#include <platform/Strings.h>

// Inserts a left-aligned column with its title and width at `column`; gives its index, or
// -1.
int InsertListColumn(HWND list, int column, const CStringW& title, int width);
// Sets the text of an item or one of its sub-items (nothing else of the item).
bool SetListItemText(HWND list, int item, int subItem, const CStringW& text);
// Scrolls the item into view, gives the list the focus, takes the selection from every item,
// selects the item and makes it the selection mark; gives the item.
int SelectListItem(HWND list, int item);
// Stops the control's redrawing and sets the style 0x2000 (a list view's LVS_NOSCROLL, a
// tree view's TVS_NOSCROLL) while it is filled.
void BeginListUpdate(HWND control);
// Clears the style 0x2000, resumes redrawing and repaints the control at once (not its
// children).
void EndListUpdate(HWND control);
// Sets a tree item's text (nothing else of the item).
bool SetTreeItemText(HWND tree, HTREEITEM item, const CStringW& text);
