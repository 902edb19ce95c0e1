#pragma once
// The desktop the GTK view lends the window layer (platform/Desktop.h): the display's
// clipboard and launcher (GtkDesktop.cpp) and the print dialog (GtkPrint.cpp).
#include <gtk/gtk.h>

#include <string>

#include <platform/CommonDialogs.h>
#include <platform/Desktop.h>

#include "GtkViewInternal.h"

namespace qs::gtkview {

// Registers the desktop with the window layer (once the display is open).
void LendDesktop();

// Runs GLib's loop until `done` is set (or about `seconds` passed); false on the timeout.
bool LoopUntil(const bool& done, int seconds);

bool ChoosePrinter(PRINTDLGW& request, qs::platform::DesktopPrintJob& job);
bool SendPrintJob(qs::platform::DesktopPrintJob& job, std::string& failure);
void DropPrintJob(qs::platform::DesktopPrintJob& job);

}  // namespace qs::gtkview
