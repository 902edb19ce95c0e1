#pragma once
// The stored forms of compound values in host cabinets, key paths, and whole cabinets
// loaded from and saved to cabinet files and Cos streams.
//
// A compound value is a sub-cabinet under the value's name holding the value's own keys:
//   arrays      "NumItems" (integer n) and the items "0" ... "n-1" as text entries
//               (32-bit numbers as their unsigned decimal text);
//   maps        "NumItems" (2 × entries) and key/value pairs at items 2k and 2k+1;
//   string-list maps  one pair per value, the pairs first, then "NumItems";
//   points      "h", "v"; rectangles "Left", "Right", "Top", "Bottom" (doubles from fixed);
//   Cos scalars one of "I" (integer), "F" (real), "B" (boolean).
// Single strings are text entries under the key itself; raw strings string entries.
// A "NumItems" that is negative or larger than the entries of its cabinet is more than the
// file holds: reading the value raises the host's damaged-input error naming the value.
//
// The form functions catch no host error: an error (a value of an unexpected kind, say)
// reaches the caller's guarded block. The file and stream functions catch every host error
// and report failure by their result, after closing and releasing what they opened; none
// shows a message. A cabinet returned by a loader belongs to the caller (ASCabDestroy);
// no function here destroys the cabinet it is given.

#include <vector>

#include <host/HostCalls.h>
#include <platform/Containers.h>

#include <common/StringListMap.h>

// Arrays of 32-bit numbers.
bool CabPutDWordArray(const char* name, ASCab cab, const CDWordArray& array);
bool CabGetDWordArray(const char* name, ASConstCab cab, CDWordArray& array);
// Arrays of narrow strings; reading skips missing items.
bool CabPutStringArray(const char* name, ASCab cab, const CStringArray& array);
bool CabGetStringArray(const char* name, ASConstCab cab, CStringArray& array);
// Arrays of wide strings; reading gives an empty string for a missing item.
bool CabPutTextArray(const char* name, ASCab cab, const CStringArrayW& array);
bool CabGetTextArray(const char* name, ASConstCab cab, CStringArrayW& array);
// Maps of strings; a missing item reads as an empty string, a repeated key keeps its last
// value.
bool CabPutStringMap(const char* name, ASCab cab, const CMapStringToString& map);
bool CabGetStringMap(const char* name, ASConstCab cab, CMapStringToString& map);
bool CabPutTextMap(const char* name, ASCab cab, const CMapStringToStringW& map);
bool CabGetTextMap(const char* name, ASConstCab cab, CMapStringToStringW& map);
// String-list maps; a key met in several pairs gathers their values in pair order.
bool CabPutStringListMap(const char* name, ASCab cab, const CStringListMap& map);
bool CabGetStringListMap(const char* name, ASConstCab cab, CStringListMap& map);
// Points and rectangles; without the sub-cabinet the value is left as it was.
bool CabPutPoint(const char* name, ASCab cab, const ASFixedPoint& point);
bool CabGetPoint(const char* name, ASConstCab cab, ASFixedPoint& point);
bool CabPutRect(const char* name, ASCab cab, const ASFixedRect& rect);
bool CabGetRect(const char* name, ASConstCab cab, ASFixedRect& rect);
// An integer, real or boolean Cos object; false for the null object. Other types give an
// empty sub-cabinet.
bool CabPutCosScalar(const char* name, ASCab cab, CosObj obj);

// The keys of a cabinet's values that are cabinets, in the cabinet's order.
std::vector<CString> CabCabinetKeys(ASConstCab cab);

// Single strings. A null name or string puts nothing: false.
bool CabPutString(const char* name, ASCab cab, const char* value);
// The entry's text when the key holds a text; else the default (null: empty).
CString& CabGetString(CString& out, const char* name, ASConstCab cab, const char* defaultValue);
bool CabPutText(const char* name, ASCab cab, const CStringW& value);
// The entry read as a text when the key exists; else the default (null: empty).
CStringW& CabGetText(CStringW& out, const char* name, ASConstCab cab, const char16_t* defaultValue);
// A string entry (not a text) holding a host copy of the string.
bool CabPutRawString(ASCab cab, const char* name, const CString& value);

// The cabinet at the end of a "/"-separated key path below `cab` (empty names skipped; an
// empty path gives `cab`). With `create`, missing or null entries on the way become new
// cabinets; a value of another kind in the way, or a missing cabinet without `create`,
// gives null. The result belongs to the cabinet tree.
ASCab CabFindPath(ASCab cab, const char* keyPath, bool create);
// Copies every entry of `source` into the cabinet at the key path (see CabFindPath),
// replacing entries of the same key; false when there is no such cabinet.
bool CabMergeAtPath(ASCab cab, const char* keyPath, ASConstCab source, bool create);

// Cabinet files. A missing or malformed file, and what is not a regular file (a folder, a
// pipe, a device: never opened to wait on it), gives null.
ASCab CabLoadFromFileA(const char* path);
// The same; on failure `problem` says why, as words that follow the file's name: "does not
// exist" (kCabinetFileMissing), "is a folder", "is not a regular file", or "cannot be read: "
// and the format's or the host's own account ("line 3: ...").
ASCab CabLoadFromFileA(const char* path, CString& problem);
inline constexpr const char* kCabinetFileMissing = "does not exist";
ASCab CabLoadFromFile(const CStringW& path);
// True once the file was written completely; an existing file is replaced only then.
bool CabSaveToFileA(const char* path, ASConstCab cab);
bool CabSaveToFile(const CStringW& path, ASConstCab cab);

// Cabinets in Cos streams: read from a stream's decoded data, or written into a new
// indirect stream of the document (the null object on failure).
ASCab CabReadFromCosStream(CosObj stream);
CosObj CabWriteToCosStream(CosDoc doc, ASConstCab cab);
