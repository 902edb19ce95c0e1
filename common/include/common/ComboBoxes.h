#pragma once
// Combo boxes whose items carry an identifier as their item data (CB_SETITEMDATA), and the
// fixed lists of font names the dialogs offer.

#include <platform/Controls.h>
#include <platform/Strings.h>

// Adds the text (narrow text is UTF-8) and sets the new item's data; gives the item's index,
// or CB_ERR when the combo box refused the text.
int AddComboItem(HWND combo, const CString& text, LPARAM data);
// The item data of the selected item, or `defaultData` when none is selected.
LPARAM GetComboSelectedData(HWND combo, LPARAM defaultData);
// Selects the first item whose data equals `data` (true); when none does, selects item 0
// and gives false (false in an empty combo box too).
bool SelectComboItemByData(HWND combo, LPARAM data);
// Adds the 18 font names the text dialogs offer ("Arial" ... "AdobeThai-Regular"), each
// with item data 0, then selects item 0.
void FillFontNameCombo(HWND combo);
