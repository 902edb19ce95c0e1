#pragma once
// One attachment of a message file: a file's name and bytes, or an embedded message.

#include <memory>

#include <platform/Containers.h>
#include <platform/Strings.h>

class CMSGFile;
class CMSGProperty;

class CMSGFileAttachment {
 public:
  CMSGFileAttachment();
  ~CMSGFileAttachment();
  // Copies the embedded message deeply.
  CMSGFileAttachment(const CMSGFileAttachment& other);
  CMSGFileAttachment& operator=(const CMSGFileAttachment& other);
  CMSGFileAttachment(CMSGFileAttachment&&) noexcept;
  CMSGFileAttachment& operator=(CMSGFileAttachment&&) noexcept;

  CStringW ShortFileName;  // 0x3704
  CStringW LongFileName;   // 0x3707
  CStringW DisplayName;    // 0x3001
  CByteArray Data;         // 0x3701
  std::unique_ptr<CMSGFile> EmbeddedMessage;

  // Stores a property read from the attachment's storage; false for an id it does not keep.
  bool SetProperty(const CMSGProperty& property);

  // Writes the attachment into the folder (`folderPrefix` ends in a separator): an embedded
  // message is exported, a file saved under its own name made unique (made from what the
  // message holds by MakeDocumentFileNameA: one name, shortened in bytes keeping its
  // extension). The paths written are appended to `written`. False, with the reason in
  // `messages`, when a file could not be written.
  bool Save(const CString& folderPrefix, std::vector<CStringW>& written, int depth,
            std::vector<CString>& messages) const;
};
