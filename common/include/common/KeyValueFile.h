#pragma once
// Key=value text files and the maps that hold them. A file holds one entry per line:
// leading white space is ignored, a line that is then empty or begins with "#" is a comment,
// the key is the text before the first "=" and the value the text after it, each without
// its trailing white space (the value keeps the white space before it). A line without "="
// or beginning with "=" is skipped; a later line with the same key wins. Lines end at LF or
// CR LF and may be of any length.
//
// The message map holds display texts looked up by key, each lookup with its English text
// as the default; it stays empty until LoadMessageFile fills it.

#include <platform/Containers.h>

// Reads every entry of the file into the map. False when the file cannot be opened or read,
// and the map is then unchanged; a file without entries leaves it unchanged too and gives true.
bool LoadKeyValueFile(CMapStringToString& map, const CString& path);
// The same into the message map.
bool LoadMessageFile(const CString& path);

// The one process-wide map of message texts.
CMapStringToString& MessageTextMap();

// Stores the text under the key; a null text is stored as the empty text.
void SetMapText(CMapStringToString& map, const CString& key, const char* text);
void SetMapText(CMapStringToString& map, const CString& key, const CString& text);
void SetMessageText(const CString& key, const char* text);
void SetMessageText(const CString& key, const CString& text);
// The text stored under the key, else the default.
CString LookupMapText(const CMapStringToString& map, const CString& key,
                      const CString& defaultText);
CString LookupText(const CString& key, const CString& defaultText);
bool MapHasText(const CMapStringToString& map, const CString& key);
bool HasMessageText(const CString& key);
