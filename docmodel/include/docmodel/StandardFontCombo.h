#pragma once
// The combo box of the 14 standard fonts a text stamp can be drawn in.

#include <platform/Messages.h>

// Adds the display names of standard fonts 0 to 13 ("Times New Roman" ... "ZapfDingbats")
// with their numbers as item data, then selects item 0.
void FillStandardFontCombo(HWND combo);
