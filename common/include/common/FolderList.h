#pragma once
// Lists the files of a folder that match an extension or a file mask, optionally with all
// sub-folders, and the sub-folders of a folder. Entries are appended to the caller's list as
// full paths (the folder text, trimmed and ending in "/", followed by the name) unless the
// list holds them already, so several folders or extensions gather into one list.
//
// Hidden entries (names beginning with ".") are never listed or entered; folders match like
// files; masks use "*" and "?" and ignore case. A folder's own entries come before those of
// its sub-folders, each folder's entries in name order ignoring case, so a listing is the
// same on every run. A folder reached twice through links is listed once. A folder that does
// not exist or cannot be read appends nothing.

#include <platform/Containers.h>
#include <platform/Strings.h>

// Entries matching "*." followed by the extension.
void ListFilesWithExtension(const char* folder, const char* extension, CStringArray& list,
                            bool recursive);
void ListFilesWithExtensionW(const char16_t* folder, const char16_t* extension, CStringArrayW& list,
                             bool recursive);
// Entries matching the mask (such as "*.pdf").
void ListFilesMatching(const char* folder, const char* mask, CStringArray& list, bool recursive);
void ListFilesMatchingW(const char16_t* folder, const char16_t* mask, CStringArrayW& list,
                        bool recursive);
// The visible sub-folders, one level, appended without the duplicate test.
void ListSubfolders(const char16_t* folder, CStringArrayW& list);

// True when the name matches the mask: "*" any run, "?" one character, case ignored; a mask
// ending in ".*" also matches names without an extension.
bool MatchesFileMask(const CString& name, const CString& mask);
