#pragma once
// The user's own folders after the XDG base directories. Each comes from its environment
// variable when that holds an absolute path, else from the home folder ($HOME, else the
// password database), so that tests run in a temporary home.

#include <platform/Export.h>
#include <platform/Strings.h>

namespace qs::platform {

// The home folder; empty when neither $HOME nor the password database gives one.
QS_PLATFORM_API CString UserHomeFolder();
// $XDG_DATA_HOME, else the home folder followed by "/.local/share" (no trailing "/").
QS_PLATFORM_API CString UserDataFolder();
// $XDG_CONFIG_HOME, else the home folder followed by "/.config" (no trailing "/").
QS_PLATFORM_API CString UserConfigFolder();
// The user's documents folder: $XDG_DOCUMENTS_DIR, else the XDG_DOCUMENTS_DIR line of
// user-dirs.dirs in the config folder (its "$HOME/" put in place), else the home folder
// followed by "/Documents" (no trailing "/"); empty without a home folder.
QS_PLATFORM_API CString UserDocumentsFolder();

}  // namespace qs::platform
