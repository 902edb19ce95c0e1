// Attachments of message files (see msgfiles/MSGFileAttachment.h).
#include <msgfiles/MSGFileAttachment.h>

#include <cerrno>
#include <cstring>

#include <common/Filename.h>
#include <common/TextEncoding.h>

#include <msgfiles/MSGFile.h>
#include <msgfiles/MSGProperty.h>
#include <msgfiles/MessageTexts.h>

namespace {

// Depth first: the entry's path, then its children's.
void CollectPaths(const CMSGOutputFileEntry& entry, std::vector<CStringW>& written) {
  // An entry without a path adds nothing itself, but its children are still collected.
  if (!entry.Path.empty()) written.push_back(entry.Path);
  for (const CMSGOutputFileEntry& child : entry.Children) CollectPaths(child, written);
}

}  // namespace

// Defined here, where CMSGFile is a complete type, which destroying the owned EmbeddedMessage
// requires.
CMSGFileAttachment::CMSGFileAttachment() = default;
CMSGFileAttachment::~CMSGFileAttachment() = default;
CMSGFileAttachment::CMSGFileAttachment(CMSGFileAttachment&&) noexcept = default;
CMSGFileAttachment& CMSGFileAttachment::operator=(CMSGFileAttachment&&) noexcept = default;

// The embedded message is copied too, so that each attachment owns its own.
CMSGFileAttachment::CMSGFileAttachment(const CMSGFileAttachment& other)
    : ShortFileName(other.ShortFileName),
      LongFileName(other.LongFileName),
      DisplayName(other.DisplayName),
      Data(other.Data),
      EmbeddedMessage(other.EmbeddedMessage != nullptr
                          ? std::make_unique<CMSGFile>(*other.EmbeddedMessage)
                          : nullptr) {}

CMSGFileAttachment& CMSGFileAttachment::operator=(const CMSGFileAttachment& other) {
  if (this != &other) {
    // The copy is made first: if it throws, this attachment is unchanged. The move then goes to
    // the move assignment and not back into this operator.
    CMSGFileAttachment copy(other);
    *this = std::move(copy);
  }
  return *this;
}

bool CMSGFileAttachment::SetProperty(const CMSGProperty& property) {
  const bool text = property.Type == 0x001E || property.Type == 0x001F;
  switch (property.Id) {
    case 0x3701:
      Data = property.Data;
      return true;
    // Accepted, but its value is not kept.
    case 0x3709:
      return true;
    case 0x3001:
      if (!text) return false;
      DisplayName = property.Text;
      return true;
    case 0x3704:
      if (!text) return false;
      ShortFileName = property.Text;
      return true;
    case 0x3707:
      if (!text) return false;
      LongFileName = property.Text;
      return true;
    default:
      return false;
  }
}

// An embedded message is exported one level deeper, and the paths it produced are added to
// `written`; other attachments become one file.
bool CMSGFileAttachment::Save(const CString& folderPrefix, std::vector<CStringW>& written,
                              int depth, std::vector<CString>& messages) const {
  if (EmbeddedMessage != nullptr) {
    CMSGOutputFileEntry entry;
    const bool exported =
        EmbeddedMessage->ExportAt(folderPrefix, entry, messages, false, depth + 1);
    CollectPaths(entry, written);
    return exported;
  }
  // Nothing to write is not a failure: an attachment without a file name or without data is
  // skipped, and DisplayName does not stand in for the name.
  if ((LongFileName.empty() && ShortFileName.empty()) || Data.empty()) return true;
  CString narrow;
  WideToAnsi(!LongFileName.empty() ? LongFileName : ShortFileName, narrow);
  narrow = MakeDocumentFileNameA(narrow);
  CStringW name;
  // A name of which nothing is left after the conversion becomes "Unknown".
  Utf8ToWide(narrow.empty() ? CString("Unknown") : narrow, name);
  CStringW prefix;
  Utf8ToWide(folderPrefix, prefix);
  CStringW path = prefix + name;
  // MakeUniqueFilePath may change the path, so the path is recorded only after this call.
  const bool named = MakeUniqueFilePath(path);
  if (named && WriteBytesFile(path, CString(Data.begin(), Data.end()))) {
    written.push_back(path);
    return true;
  }
  // Saved at once, because the conversion and string building below may change errno.
  const int error = errno;
  CString target;
  WideToAnsi(path, target);
  messages.push_back("The attachment " + target + " could not be written: " +
                     (named ? CString(std::strerror(error)) : CString("no free name")) + ".");
  return false;
}
