/*
 * Looks up properties of embedded files, with an empty string for a missing key, and empties maps
 * that own their values.
 */
#include <doctoolkit/ToolkitRecords.h>

CStringW CEmbeddedFileInfo::GetProperty(const CStringW& key) const {
  const auto found = Properties.find(key);
  return found != Properties.end() ? found->second : CStringW();
}

// The values are deleted first, since clear() would drop the raw pointers without freeing them.
void FreeStringMapEntries(COwnedStringMap& map) {
  for (auto& [key, value] : map) delete value;
  map.clear();
}
