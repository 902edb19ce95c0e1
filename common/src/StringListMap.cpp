/*
 * Keeps a list of strings under each key, with functions to add, look up, copy, replace, remove
 * and step through the entries. Lookup hands out a pointer into the map, while the Get functions
 * copy the values out.
 */
#include <common/StringListMap.h>

void StringListMapInit(CStringListMap& map) { map.clear(); }

bool StringListMapAdd(CStringListMap& map, const CString& key, const CString& value) {
  // A key that is not there yet gets an empty list first. Repeated values are kept, in the order
  // they were added.
  map[key].push_back(value);
  return true;
}

// The pointer refers to the map's own list, so changes through it alter the entry, and it must not
// be used once the key is removed.
CStringArray* StringListMapLookup(CStringListMap& map, const CString& key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

const CStringArray* StringListMapLookup(const CStringListMap& map, const CString& key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

bool StringListMapGet(const CStringListMap& map, const CString& key, CStringArray& values) {
  values.clear();
  if (const CStringArray* list = StringListMapLookup(map, key)) values = *list;
  // A key with an empty list gives false, just like a missing key.
  return !values.empty();
}

bool StringListMapSet(CStringListMap& map, const CString& key, const CStringArray& values) {
  CStringArray copy = values;  // `values` may be the key's own list
  map[key] = std::move(copy);
  return true;
}

void StringListMapRemove(CStringListMap& map, const CString& key) { map.erase(key); }

bool StringListMapGetNext(const CStringListMap& map, StringListMapPosition& position, CString& key,
                          CStringArray& values) {
  values.clear();
  if (position == map.end()) {
    key.clear();
    return false;
  }
  key = position->first;
  values = position->second;
  // Moves on only after the copy, so the entry at the position must still be in the map when the
  // call is made.
  ++position;
  return true;
}

void StringListMapRemoveAll(CStringListMap& map) { map.clear(); }

void StringListMapFree(CStringListMap& map) { StringListMapRemoveAll(map); }
