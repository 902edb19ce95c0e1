#include <docmodel/SharedRecords.h>

void CDocInfoRecord::Clear() {
  Title.clear();
  Author.clear();
  Subject.clear();
  Keywords.clear();
}

void DestroyOwnedPtrMap(COwnedStringMap& map) {
  for (auto& [key, value] : map) delete value;
  map.clear();
}
