#pragma once
// Records of the toolkit that the document model builds: the four document-information
// strings, and the string maps that own their values with their clean-up. The other shared records
// live with the subsystems that define them: the page-range records and the form field
// (jobs/), the search rule, found texts, highlights, references and embedded files
// (doctoolkit/), the font filter (engine/), the bookmark section (bookmarks/), the bit set
// and the document signature (msgfiles/).

#include <map>

#include <host/HostCalls.h>
#include <platform/Strings.h>

class CDocInfoRecord {
 public:
  void Clear();
  // The cabinet form: text entries "Title", "Author", "Subject", "Keywords" (missing keys read
  // as empty). False for a null cabinet or after a host error; saving empties the cabinet first.
  bool SaveToCab(ASCab cab) const;
  bool LoadFromCab(ASConstCab cab);

  CString Title;
  CString Author;
  CString Subject;
  CString Keywords;
};

// A string-keyed map whose values are heap records holding one string; the map owns them.
struct COwnedStringValue {
  CString Text;
};
using COwnedStringMap = std::map<CString, COwnedStringValue*>;

// Frees every value of a map that owns its values and empties the map.
void DestroyOwnedPtrMap(COwnedStringMap& map);
