#pragma once
// One text found or to find by the toolkit's text searches: narrow and UTF-16 forms.

#include <cstdint>

#include <host/HostTypes.h>
#include <platform/Strings.h>

class CFindTextEntry {
 public:
  ASInt32 Page = -1;  // zero-based page index
  CString FoundText;
  CString SearchText;      // the text of the list that produced the match
  ASInt32 TextIndex = -1;  // its position in the list
};

class CFindTextEntryW {
 public:
  ASInt32 Page = -1;
  CStringW FoundText;
  // The searched text; the document's file path in the rule-driven search.
  CStringW Source;
  ASInt32 ItemIndex = -1;
  std::uint64_t UserValue = 0;     // copied from the search item
  ASFixedRect Bounds{0, 0, 0, 0};  // user space; zero where the search does not compute it
  ASInt32 RuleIndex = -1;
};
