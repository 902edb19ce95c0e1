#pragma once
// What an export wrote: a file (empty until something was written) and what was written
// for its attachments.

#include <vector>

#include <platform/Strings.h>

class CMSGOutputFileEntry {
 public:
  CStringW Path;
  std::vector<CMSGOutputFileEntry> Children;

  void Clear() {
    Path.clear();
    Children.clear();
  }
};
