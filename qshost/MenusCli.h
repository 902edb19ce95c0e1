#pragma once
// qshost menus: loads the plug-ins and prints the host's menu bar and toolbars as the
// plug-ins left them after init, with each item's and button's state.

#include <string>

#include <host/HostTypes.h>

namespace qs::host::cli {

// Reads MAJOR or MAJOR.MINOR (decimal, major from 1, both up to 32767); false for anything
// else.
bool ParseHostVersion(const std::string& text, int& major, int& minor);

// Loads the plug-ins of the folder offering the handshake version, runs their init and
// prints the menus and toolbars; with a document path the document is opened in a view
// first, so that the items that need one are asked with it active. `password` may be null.
// Exit status: 0, 1 when a plug-in did not load (the menus are printed all the same), 2 on
// an error.
int RunMenus(const std::string& plugInFolder, ASUns32 handshake, const std::string& documentPath,
             const char* password);

}  // namespace qs::host::cli
