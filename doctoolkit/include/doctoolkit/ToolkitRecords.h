#pragma once
// Records the toolkit's operations pass around: a text to highlight, a reference into
// another file, an embedded file.

#include <cstdint>
#include <map>
#include <vector>

#include <host/HostTypes.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

// One text to highlight.
class CHighlightText {
 public:
  CStringW Text;              // may carry directives
  std::uint32_t Color = 255;  // a Windows colour value
  ASInt32 PageNum = -1;       // zero-based; -1: every page
  CStringW Note;
};

// A link or bookmark that points to another file.
class CExternalReference {
 public:
  CStringW File;
  ASInt32 Page = -1;        // the page holding the link; -1 for a bookmark
  ASInt32 ActionKind = 0;   // 2 "GoToR", 3 "Launch", 7 "URI"
  CStringW ActionText;      // the action's one-line text form
  ASInt32 TargetPage = -1;  // filled by the merge
};

// One embedded file or attachment, with the attachments embedded in it.
class CEmbeddedFileInfo {
 public:
  CEmbeddedFileInfo() = default;
  CEmbeddedFileInfo(const CEmbeddedFileInfo& other) = default;
  // Copies the texts, numbers, flag, properties and children.
  CEmbeddedFileInfo& operator=(const CEmbeddedFileInfo& other) = default;

  // The property's value; empty when absent.
  CStringW GetProperty(const CStringW& key) const {
    const auto found = Properties.find(key);
    return found != Properties.end() ? found->second : CStringW();
  }

  CStringW FileName;     // read from the file specification; after extraction the written path
  CStringW WrittenName;  // the cleaned name the file was written under
  std::uint64_t Size = 0;
  CStringW Description;
  CString ModDate;       // PDF date as stored
  CString CreationDate;  // PDF date as stored
  CString MD5;           // 32 lower-case hexadecimal digits
  CString ExtraText1;
  CString ExtraText2;
  std::vector<CEmbeddedFileInfo> Children;
  ASInt32 ObjectNumber = 0;  // of the file specification or annotation it was read from
  ASInt32 Reserved = 0;
  bool Flag = true;
  CString DocumentId;  // hexadecimal file identifier
  CMapStringToStringW Properties;
};
