#pragma once
// The documents of an append job: per document its path, a title, whether all its pages are
// taken, and the page ranges taken from it. These records live in memory only.

#include <cstdint>
#include <vector>

#include <platform/Strings.h>

#include <jobs/PageRanges.h>

class CMergeDocumentInfo {
 public:
  CMergeDocumentInfo() = default;

  CString FilePath;
  CStringW Title;
  bool AllPages = false;
  CGroupOfPageRanges Pages;  // the pages taken from the document
};

class CMergeSettings {
 public:
  CMergeSettings() = default;
  virtual ~CMergeSettings() = default;

  CString Name;
  std::uint32_t Options = 0;  // its most significant byte holds the append options
  std::vector<CMergeDocumentInfo> Documents;
};
