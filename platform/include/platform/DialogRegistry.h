#pragma once
// Dialogs a module offers by template name, so that a front end (qshost dialog) can open
// one without knowing its class: the plug-in registers a maker for each of its dialogs, as
// it registers window classes, in the window layer that exists once per process.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <platform/AfxDialog.h>

namespace qs::platform {

// Makes the dialog object (not its window) over the owner window.
using DialogMaker = std::function<std::unique_ptr<CDialog>(HWND owner)>;
// Registers under the template's name ("IDD_ABOUT"); a second maker replaces the first.
QS_PLATFORM_API void RegisterDialogMaker(const std::string& name, DialogMaker maker);
QS_PLATFORM_API void UnregisterDialogMaker(const std::string& name);
// The maker whose name equals `name` or "IDD_" + `name`, ignoring case; empty when none.
QS_PLATFORM_API DialogMaker FindDialogMaker(const std::string& name);
QS_PLATFORM_API std::vector<std::string> RegisteredDialogNames();

}  // namespace qs::platform
