#pragma once
// Unique names: on disk, by adding a counter until nothing of that name exists; within a name
// set, by adding a counter until the name is not yet in the set; and the writable-folder
// test.
//
// On-disk candidates are "base_n.ext" ("base (n).ext" for the Parens forms), n = 1, 2, ...,
// where ext is the extension of the last name of the path; a name without an extension gets
// "base_n" ("base (n)"), so a point in a folder name is never taken for one. A name made
// unique is not reserved; a caller that creates the file uses CreateUniqueFile, which claims
// the name exclusively.

#include <platform/Containers.h>
#include <platform/Strings.h>

// A name set: lower-cased names mapped to the names handed out for them.
using CNameSet = CMapStringToStringW;

// Leave a free path unchanged, else take the first free candidate. Always true.
bool MakeUniqueFileNameA(CString& path);
bool MakeUniqueFileName(CStringW& path);
bool MakeUniqueFileNameParensA(CString& path);
bool MakeUniqueFileNameParens(CStringW& path);
// Drops one trailing separator; when something exists at the path (narrow: any item; UTF-16:
// a folder only), tries "path_n"; the result ends in a separator. False for an empty path.
bool MakeUniqueFolderNameA(CString& path);
bool MakeUniqueFolderName(CStringW& path);

// Makes the path unique as MakeUniqueFileName does and creates the empty file exclusively:
// a name taken in the meantime moves on to the next candidate. False (path unchanged) when
// the file cannot be created.
bool CreateUniqueFileA(CString& path, bool parens = false);
bool CreateUniqueFile(CStringW& path, bool parens = false);

// The name, or the name with " (n)" appended, whose lower-cased key (cut to 240 characters)
// is not yet in the set; recorded in the set and returned.
CStringW MakeUniqueNameInSet(CNameSet& set, const CStringW& name);
CStringW MakeUniqueNameInSetA(CNameSet& set, const CString& name);
// The file name (first made unique on disk unless `skipDisk`), or with " (n)" before its
// extension, whose lower-cased key is not yet in the set; recorded and returned.
CStringW MakeUniqueFileNameInSet(CNameSet& set, const CStringW& name, bool skipDisk);
CStringW MakeUniqueFileNameInSetA(CNameSet& set, const CString& name, bool skipDisk);
bool IsNameInSet(const CNameSet& set, const CStringW& name);
bool RemoveNameFromSet(CNameSet& set, const CStringW& name);
void CopyNameMap(CNameSet& destination, const CNameSet& source);
// Puts the insert in front of the last "." of the text (anywhere, folders included), or
// appends it when there is none; an empty insert changes nothing.
void InsertBeforeExtension(CStringW& text, const CStringW& insert);

// True when a file "__testfile.txt" (or "__testfile_n.txt" when that exists) can be created
// in the folder and is deleted again; nothing is left behind.
bool IsFolderWritable(const CStringW& folder);
