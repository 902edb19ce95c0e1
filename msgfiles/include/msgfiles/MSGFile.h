#pragma once
// A message file (.msg): a compound file whose streams hold the message's properties, with
// storages for its recipients, its attachments (embedded messages among them) and its
// named-property map. What is kept: the header fields, the plain and the compressed RTF
// body, the recipients and the attachments.

#include <cstdint>
#include <vector>

#include <platform/Containers.h>
#include <platform/Strings.h>

#include <msgfiles/MSGFileAttachment.h>
#include <msgfiles/MSGFileRecipient.h>
#include <msgfiles/MSGOutputFileEntry.h>

namespace qs::platform {
class CompoundStorage;
}

class CMSGProperty;

class CMSGFile {
 public:
  // Embedded messages deeper than this are not read, nor saved messages exported deeper.
  static constexpr int kMaxNesting = 16;

  explicit CMSGFile(bool topLevel);

  // Reads the message file. False with the reason in `error`: "This is not a valid storage
  // file." when the file cannot be read, else the text of the failure.
  bool Open(const CString& path, CString& error);

  const CString& GetStorageName() const { return m_storageName; }
  const std::vector<CMSGFileRecipient>& GetRecipients() const { return m_recipients; }
  const std::vector<CMSGFileAttachment>& GetAttachments() const { return m_attachments; }
  const CStringW& GetSubject() const { return m_subject; }
  const CStringW& GetBody() const { return m_body; }
  const CStringW& GetDisplayName() const { return m_displayName; }
  const CStringW& GetSenderAddress() const { return m_senderAddress; }
  const CStringW& GetSenderName() const { return m_senderName; }
  const CStringW& GetMessageClass() const { return m_messageClass; }
  const CStringW& GetDisplayTo() const { return m_displayTo; }
  // Local time, "%A, %B %d, %Y %H:%M:%S"; empty when the message has no readable date.
  const CStringW& GetDateText() const { return m_dateText; }
  const CByteArray& GetCompressedRtf() const { return m_compressedRtf; }
  const CStringW& GetTransportHeaders() const { return m_transportHeaders; }
  bool GetPreferRtf() const { return m_preferRtf; }
  void SetPreferRtf(bool prefer) { m_preferRtf = prefer; }
  bool IsTopLevel() const { return m_topLevel; }
  // The code page its 8-bit texts are read in: the message code page it names, else its
  // internet code page, else the enclosing message's, else Windows-1252.
  std::uint32_t GetTextCodePage() const;
  const CString& GetPath() const { return m_path; }

  // Reads a storage of the message (the root, or an embedded message's), `depth` levels
  // below the file's message. 0, or the error of a failed enumeration.
  int ReadStorage(const qs::platform::CompoundStorage& storage, int depth);
  // Stores a property by its id; false for an id the message does not keep.
  bool SetProperty(const CMSGProperty& property);

  // ---- Texts and export ----

  // "name [address]" of each recipient of the type (0: every one) joined by "; ".
  bool GetRecipientList(CStringW& text, std::int32_t type) const;
  // Puts the header block (plain, or RTF with its fields escaped) in front of the text.
  bool BuildHeader(CStringW& text, bool rtf) const;
  // The body with the plain header block in front.
  void GetHeaderText(CStringW& text) const;
  // "Size: %d MD5: %s" and CR LF for each attachment.
  bool GetAttachmentDigests(CStringW& text) const;
  // Writes the body (RTF when there is one and it is preferred, else text) and the
  // attachments into the folder (`folderPrefix` ends in a separator). `entry` receives the
  // files written; failures go to `messages`. With `recurse`, saved message files are
  // exported in turn. True when the body and every attachment were saved.
  bool Export(const CString& folderPrefix, CMSGOutputFileEntry& entry,
              std::vector<CString>& messages, bool recurse) const;
  // Saves every attachment; appends the paths written. False when one could not be written.
  bool SaveAttachments(const CString& folderPrefix, std::vector<CStringW>& written) const;

 private:
  friend class CMSGFileAttachment;

  void ReadSubStorage(const qs::platform::CompoundStorage& parent, const CString& name, int depth);
  void ReadPropertiesStream(const CByteArray& bytes);
  void SetDateFromFileTime(std::uint64_t fileTime);
  bool ExportAt(const CString& folderPrefix, CMSGOutputFileEntry& entry,
                std::vector<CString>& messages, bool recurse, int depth) const;
  bool SaveAttachmentsAt(const CString& folderPrefix, std::vector<CStringW>& written, int depth,
                         std::vector<CString>& messages) const;

  CString m_storageName;
  std::vector<CMSGFileRecipient> m_recipients;
  std::vector<CMSGFileAttachment> m_attachments;
  CStringW m_subject;
  CStringW m_body;
  CStringW m_displayName;
  CStringW m_senderAddress;
  CStringW m_senderName;
  CStringW m_messageClass;
  CStringW m_displayTo;
  CStringW m_dateText;
  CByteArray m_compressedRtf;
  CStringW m_transportHeaders;
  bool m_preferRtf = true;
  bool m_topLevel;
  std::uint32_t m_messageCodePage = 0;   // 0x3FFD; 0 when none is named
  std::uint32_t m_internetCodePage = 0;  // 0x3FDE; 0 when none is named
  std::uint32_t m_outerCodePage = 0;     // the enclosing message's, for an embedded one
  CString m_path;
};

// The local calendar time of a FILETIME as "%A, %B %d, %Y %H:%M:%S"; false (no text) for a
// time before 1970 or after 3000.
bool FormatMessageFileTime(std::uint64_t fileTime, CStringW& text);
// The date in a submission id ("...yymmddhhmmssZ..."), read as local time, in the form
// above; false when there is none or it is out of range.
bool ParseSubmissionIdDate(const CString& id, CStringW& text);
// The last date of the form "1 Jan 2024 10:00:00 +0100" in the transport headers.
bool FindHeaderDates(const CStringW& headers, CStringW& text);
