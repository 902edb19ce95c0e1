#pragma once
// Relative paths, path parts and device-independent paths, as text (nothing touches the
// disk).
//
// Both "\" and "/" separate the names of a path. A result is joined with the separator its
// base uses (PreferredSeparator of Filename.h: "\" for Windows-style texts such as
// "C:\a" or "\\server\share", "/" for Linux paths). The narrow twins (ending in A) work on
// the bytes of UTF-8 text, the others on UTF-16 units; names are compared exactly, case
// included.

#include <platform/Containers.h>

// `relative` resolved against the folder `base`: each ".." name drops the last name of the
// base (none left: nothing happens), every other name (also ".") is appended. The base's
// root stays in front: a leading "\\" or "//" (a network path), or a leading "\" or "/"
// (a rooted or Linux path). No trailing separator; an empty result without a root is an
// empty text. `result` receives the path and is returned.
CStringW& ResolveRelativePath(const CStringW& relative, CStringW& result, const CStringW& base);
CString& ResolveRelativePathA(const CString& relative, CString& result, const CString& base);

// The path of `target` seen from the folder `base`, by names: one ".." for every name of the
// base after the names both share from the start, then the target's remaining names. A
// target equal to the base gives an empty text; no trailing separator.
CStringW& MakeRelativePathByComponents(const CStringW& target, CStringW& result,
                                       const CStringW& base);
CString& MakeRelativePathByComponentsA(const CString& target, CString& result, const CString& base);

// The path of the file `target` seen from the folder of the file `base` (whose own name is
// not used): the target unchanged when the drives differ (an empty text for an empty
// target); else one ".." for every folder name of the base after the shared ones, each
// remaining folder name of the target with a separator, then the target's file name and
// extension. Always true.
bool MakeRelativePath(const CStringW& target, const CStringW& base, CStringW& result);
bool MakeRelativePathA(const CString& target, const CString& base, CString& result);

// The names of a folder text: pieces ended by "\" or "/", empty pieces skipped, and a last
// piece without a separator after it is not taken (a folder part always ends with one).
// `components` is emptied first; returns how many there are.
int SplitFolderComponents(const CStringW& folder, CStringArrayW& components);
int SplitFolderComponentsA(const CString& folder, CStringArray& components);

// Drive ("C:" or empty), folder (up to and including the last separator), file name and
// extension (from the last "." of the name, the point included). Always true.
bool SplitPath(const CStringW& path, CStringW& drive, CStringW& folder, CStringW& name,
               CStringW& extension);
bool SplitPathA(const CString& path, CString& drive, CString& folder, CString& name,
                CString& extension);

// The text up to and including the last of \ / : ? * " < > |; false (and an empty result)
// when there is none or it is the first character.
bool GetPathHead(const CStringW& path, CStringW& result);
bool GetPathHeadA(const CString& path, CString& result);

// The file name of a path, with its extension when asked. Always true.
bool ExtractFileNameRawA(const CString& path, CString& result, bool withExtension);
bool ExtractFileNameA(const CString& path, CString& result, bool withExtension);

// A device-independent PDF path as a Windows path text: "/C/data/test.pdf" gives
// "C:\data\test.pdf", "data/x.pdf" gives "data\x.pdf"; doubled backslashes are removed.
// False (and an empty result) for an empty path.
bool DIPathToWindowsPath(const CStringW& path, CStringW& result);
