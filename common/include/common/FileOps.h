#pragma once
// Direct operations on the file system: existence tests, deleting, copying, moving and
// renaming files, the shell-style operations (with undo: a deleted item goes to the user's
// trash), a readability test, creating an empty file and the read-only attribute.
//
// The extended-length ("\\?\") and short forms of a path are text functions kept for the
// Windows-style path texts that stored files carry. The operations that touch the disk take
// plain Linux paths; an extended-length prefix in front of one is dropped (NativePath). The
// narrow forms (ending in A) take UTF-8 paths. Failures are reported through the result, and
// where a function has an error argument, as the system error number (errno).

#include <platform/Strings.h>

// The path the operating system is given: UTF-8, without a leading "\\?\" ("\\?\UNC\" becomes
// "\\").
CString NativePath(const CStringW& path);
CString NativePathA(const CString& path);

// The extended-length form: "\\?\" in front, a network path as "\\?\UNC\server\share...", a
// path that has the prefix unchanged. Always true.
bool MakeLongPath(const CStringW& path, CStringW& longPath);
bool MakeLongPathA(const CString& path, CStringW& longPath);
// The folder trimmed of white space, ending in a separator, in the extended-length form. An
// empty or blank folder throws std::invalid_argument.
void MakeFolderLongPath(const CStringW& folder, CStringW& longPath);
void MakeFolderLongPathA(const CString& folder, CString& longPath);
// The short form: no short names exist here, so it is the path itself as the extended-length
// form gives it without the prefix (a network path keeps its leading "\\"). True when it is
// not empty.
bool GetShortPath(const CStringW& path, CStringW& shortPath);

// Existence and deletion.
// True when something exists at the path (a file, a folder, a link, even a dangling one).
bool HasFileAttributes(const CStringW& path);
bool FileExists(const CStringW& path);
bool FileExistsA(const CString& path);
// Deletes a file (not a folder); true on success.
bool RemoveFile(const CStringW& path);
bool RemoveFileA(const CString& path);
// Deletes a file or a folder with its content, for good; true on success.
bool ShellDelete(const CStringW& path);
bool ShellDeleteA(const CString& path);

// Shell-style operations. Copy and move put the source into the target when the target is an
// existing folder, and else make the target its new name, creating missing folders; an
// existing file of that name is replaced and an existing folder merged into, unless the
// operation renames on collision (then the item gets the first free name "name (n).ext").
// Rename never replaces. Delete with undo moves the item to the user's trash
// ($XDG_DATA_HOME/Trash), without undo deletes it for good.
enum : unsigned { kShellMove = 1, kShellCopy = 2, kShellDelete = 3, kShellRename = 4 };
// With undo; false at once when source or target is null.
bool ShellFileOperationA(unsigned operation, const char* source, const char* target);
// With undo (and renaming on collision when asked); `result` is 0 or the errno of the failure.
bool ShellFileOperationExA(unsigned operation, const char* source, const char* target,
                           bool renameOnCollision, int& result);
// Without undo; the target may be null; false at once for a null source.
bool ShellFileOperationNoUndoA(unsigned operation, const char* source, const char* target);
bool ShellFileOperation(unsigned operation, const char16_t* source, const char16_t* target);
bool ShellCopyA(const char* source, const char* target);
bool ShellMoveA(const char* source, const char* target);
// A target without a separator is a new name in the source's folder.
bool ShellRename(const char16_t* source, const char16_t* target);

// Copying and moving files.
// Copies a file over the target (an existing target is replaced, never half-written), keeping
// the source's permissions and modification time. `error` is 0, or the errno of the failure.
// The bool is not read.
bool CopyFileLongPath(const CStringW& source, const CStringW& target, bool unused, int& error);
bool CopyFileLongPathA(const CString& source, const CString& target, bool unused, int& error);
// Moves a file or a folder; an existing target is never replaced (EEXIST). A file is moved
// to another file system by a copy. `error` is set on failure only.
bool MoveFileLongPath(const CStringW& source, const CStringW& target, int& error);
bool MoveFileLongPathA(const CString& source, const CString& target, int& error);
// Moves a file over the target, replacing it; across file systems by a copy. `error` is set
// on failure only.
bool MoveFileReplaceLongPath(const CStringW& source, const CStringW& target, int& error);

// Tests and small file operations.
bool IsFileReadable(const CStringW& path);
// True when the path names something that opens for reading and is not a folder.
bool CanOpenForReading(const CStringW& path);
// Creates the file, or cuts an existing one to length 0; false for a null path.
bool CreateEmptyFileA(const char* path);
bool CreateEmptyFile(const char16_t* path);
// Removes every write permission of the file; false when it cannot be read or changed.
bool MakeFileReadOnlyA(const CString& path);
