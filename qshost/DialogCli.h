#pragma once
// qshost dialog: opens one of the plug-ins' dialogs without a screen, sets its controls,
// presses a button and prints what the dialog showed and exchanged.

#include <string>
#include <vector>

namespace qs::host::cli {

extern const char* const kDialogUsage;

int RunDialog(const std::string& plugInFolder, const std::vector<std::string>& args);

}  // namespace qs::host::cli
