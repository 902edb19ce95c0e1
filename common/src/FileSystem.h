#pragma once
// The file-system work shared by the file operations, the folder listing and the unique
// names. Paths are native (UTF-8, "/" separated); results are 0 or an errno value.

#include <platform/Strings.h>

namespace qs::fs {

// The folder part ("." for a bare name, "/" for a root entry) and the last name of a path.
CString Parent(const CString& path);
CString BaseName(const CString& path);
// The path without trailing "/" (the root stays "/").
CString WithoutTrailingSlash(const CString& path);
// True when the path names a folder (links followed).
bool IsFolder(const CString& path);
// True when something, even a dangling link, exists at the path.
bool Exists(const CString& path);
// Creates the folder and its missing ancestors.
int CreateFolders(const CString& folder, unsigned mode = 0777);

// Renames without ever replacing: EEXIST when the target exists. Where the file system lacks
// no-replace renames, a file is linked and unlinked, and a folder is renamed over an empty
// folder made for it.
int RenameNoReplace(const CString& from, const CString& to);
// As RenameNoReplace, moving a file (or a link) to another file system by a copy. A folder
// does not move across file systems (EXDEV).
int MoveNoReplace(const CString& from, const CString& to);
// Moves a file or a folder, replacing a file and merging into a folder of the target's name;
// across file systems by a copy.
int MoveReplace(const CString& from, const CString& to);
// Copies a regular file (links followed) with its permissions and modification time. With
// `replace` an existing target is replaced; without, EEXIST.
int CopyRegularFile(const CString& from, const CString& to, bool replace);
// Copies a file, a link or a folder with its content. With `replace` files are replaced and
// folders merged into; without, an existing target gives EEXIST.
int CopyTree(const CString& from, const CString& to, bool replace);
// Deletes a file, a link or a folder with its content.
int RemoveTree(const CString& path);
// Moves the item to the user's trash ($XDG_DATA_HOME/Trash) with its .trashinfo record.
int MoveToTrash(const CString& path);

// The counter-th unique-name candidate of a path: "base_n.ext" or with `parens` "base (n).ext",
// where ext is the extension of the last name of the path; a name without one gets "base_n"
// or "base (n)".
CString UniqueCandidate(const CString& path, unsigned counter, bool parens);
CStringW UniqueCandidate(const CStringW& path, unsigned counter, bool parens);

}  // namespace qs::fs
