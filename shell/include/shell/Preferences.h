#pragma once
// The current settings, kept between runs in the per-user last-used settings file, and the
// preference files a user saves and loads. Both are cabinet files whose root holds the
// settings as one group: "LastSettings" in the last-used file (its other groups survive a
// save), "Settings" in a preference file (written from an empty cabinet).

#include <engine/RedactingSettings.h>
#include <platform/Strings.h>

// The settings every menu command works with. Built at its first use (the settings record
// needs the host's tables, which exist only after the handshake) and kept as long as the
// plug-in.
CRedactingSettings& CurrentSettings();
// Lets the current settings go (the plug-in's unload, after saving them).
void ReleaseCurrentSettings();

// Reads the last-used file into the current settings (the default colours first; a missing
// file leaves the defaults, without a message). A file that is there but cannot be read (a
// bad value, cut short, not a cabinet, empty, not a regular file) leaves the defaults, a note
// names the file and why, and the file is not saved over until the next load that reads it.
// A value of the wrong kind keeps its default, and a note names the file and the keys; a
// group that cannot be read at all leaves the defaults, a note says why, and the file is not
// saved over until the next load.
// The file is the user's own, so a script it switches on is armed. Its "DictionaryPassPhrase"
// (when there) sets the pass phrase of enciphered dictionaries.
void LoadLastSettings();
// Writes the current settings into the last-used file as "LastSettings", keeping its other groups.
// Failures are silent and leave the old file; a file that is there but cannot be read is
// never written over.
void SaveLastSettings();
// The two files, by path (the file dialogs that choose the path are the callers'). Saving
// alerts 3086 when the file cannot be written; loading alerts 3088 for a file that is not
// a cabinet and 3087 for one whose "Settings" group is missing or cannot be read, and in both
// cases leaves the current settings as they were. A loaded preference file travels: its
// scripts are not armed.
bool SavePreferencesFile(const CString& path);
bool LoadPreferencesFile(const CString& path);
// "Reset Preferences": asks, and on yes sets the current settings to its defaults (colours kept).
void OnResetPreferences();

// The group keys of the two files.
constexpr const char* kLastSettingsGroup = "LastSettings";
constexpr const char* kPreferenceFileGroup = "Settings";
// The save dialog's proposal for a preference file: "NewSettings.qsf".
constexpr const char* kPreferenceFileExtension = "qsf";
constexpr const char* kPreferenceFileDefaultName = "NewSettings";
// The installation's pass phrase of enciphered dictionaries, beside the group in the last-used
// file; read at load, never written.
constexpr const char* kDictionaryPassPhraseKey = "DictionaryPassPhrase";
