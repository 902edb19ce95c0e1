#pragma once
// The user's folders, the plug-in's own folder, and the user and computer names.
//
// Folders follow the XDG base directories (platform/UserFolders.h): the roaming
// application-data folder is the config folder ($XDG_CONFIG_HOME), the local one the data
// folder ($XDG_DATA_HOME), documents the user's documents folder. Each is made when missing;
// the text has no trailing "/".

#include <platform/Strings.h>

// On failure (no home folder, or the folder cannot be made) the output is emptied and the
// result is false.
bool GetAppDataFolder(CString& folder);
bool GetLocalAppDataFolder(CString& folder);
bool GetDocumentsFolder(CString& folder);

// The folder of the plug-in's module file followed by "/"; empty when it cannot be told.
CString GetModuleFolder();

// The name the process runs under (its effective user), whole whatever its length; empty
// when the user database has no name for it.
CString GetCurrentUserName();
// The computer's name (its host name), whole; empty when it cannot be read.
CString GetLocalComputerName();
