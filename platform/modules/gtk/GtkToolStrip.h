#pragma once
// One row of tool buttons that never wraps: the buttons that do not fit its width are hidden
// and listed, with their icons and texts, in the popover of an overflow button at its end.

#include <gtk/gtk.h>

#include <string>

namespace qs::gtkview {

GtkWidget* ToolStripNew();
// Adds a child at the end (a button, a menu button or a separator). A button's text in the
// overflow list is its "qs-text" data (a char*), its icon file its "qs-icon" data.
void ToolStripAppend(GtkWidget* strip, GtkWidget* child);
// Removes every child but the overflow button.
void ToolStripClear(GtkWidget* strip);
// The overflow button (a GtkMenuButton; not shown while every button fits).
GtkWidget* ToolStripOverflowButton(GtkWidget* strip);
// The row as it shows now (the lines of GtkAppTable's describeToolBar).
std::string ToolStripDescribe(GtkWidget* strip);

}  // namespace qs::gtkview
