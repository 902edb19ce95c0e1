#pragma once
// The string-list map: one narrow key holds a list of narrow values, kept in the order in
// which they were added. The map owns the lists; it iterates in key order.

#include <platform/Containers.h>

using CStringListMap = std::map<CString, CStringArray>;
using StringListMapPosition = CStringListMap::const_iterator;

void StringListMapInit(CStringListMap& map);
// Appends the value to the key's list, creating the list when the key has none; true.
bool StringListMapAdd(CStringListMap& map, const CString& key, const CString& value);
// The key's list, or null.
CStringArray* StringListMapLookup(CStringListMap& map, const CString& key);
const CStringArray* StringListMapLookup(const CStringListMap& map, const CString& key);
// Empties `values` and copies the key's values into it; true when it then holds any.
bool StringListMapGet(const CStringListMap& map, const CString& key, CStringArray& values);
// Replaces the key's list by a copy of the given values; true.
bool StringListMapSet(CStringListMap& map, const CString& key, const CStringArray& values);
void StringListMapRemove(CStringListMap& map, const CString& key);
// The association at `position` (start with map.begin()), copied out, and the position
// advanced; false (outputs emptied) when the position is at the end.
bool StringListMapGetNext(const CStringListMap& map, StringListMapPosition& position, CString& key,
                          CStringArray& values);
void StringListMapRemoveAll(CStringListMap& map);
void StringListMapFree(CStringListMap& map);
