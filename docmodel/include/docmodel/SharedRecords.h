#pragma once
// Records of the toolkit that the document model builds: the four document-information
// strings, and the clean-up of string maps that own their values. The other shared records
// live with the subsystems that define them: the page-range records and the form field
// (jobs/), the search rule, found texts, highlights, references and embedded files
// (doctoolkit/), the font filter (engine/), the bookmark section (bookmarks/), the bit set
// and the document signature (msgfiles/).

#include <platform/Strings.h>

#include <doctoolkit/ToolkitRecords.h>

class CDocInfoRecord {
 public:
  void Clear();

  CString Title;
  CString Author;
  CString Subject;
  CString Keywords;
};

// Frees every value of a map that owns its values and empties the map.
void DestroyOwnedPtrMap(COwnedStringMap& map);
