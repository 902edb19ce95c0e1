// Attachments of message files (see msgfiles/MSGFileAttachment.h).
#include <msgfiles/MSGFileAttachment.h>

#include <common/Filename.h>
#include <common/TextEncoding.h>

#include <msgfiles/MSGFile.h>
#include <msgfiles/MSGProperty.h>
#include <msgfiles/MessageTexts.h>

namespace {

// Depth first: the entry's path, then its children's.
void CollectPaths(const CMSGOutputFileEntry& entry, std::vector<CStringW>& written) {
  if (!entry.Path.empty()) written.push_back(entry.Path);
  for (const CMSGOutputFileEntry& child : entry.Children) CollectPaths(child, written);
}

// The first `count` units, not cutting a surrogate pair.
CStringW CutUnits(const CStringW& text, size_t count) {
  if (text.size() <= count) return text;
  if (count > 0 && text[count - 1] >= 0xD800 && text[count - 1] <= 0xDBFF) --count;
  return text.substr(0, count);
}

// A name of dots (and blanks) alone would name the folder or its parent.
bool IsDotsOnly(const CStringW& name) { return name.find_first_not_of(u". ") == CStringW::npos; }

}  // namespace

CMSGFileAttachment::CMSGFileAttachment() = default;
CMSGFileAttachment::~CMSGFileAttachment() = default;
CMSGFileAttachment::CMSGFileAttachment(CMSGFileAttachment&&) noexcept = default;
CMSGFileAttachment& CMSGFileAttachment::operator=(CMSGFileAttachment&&) noexcept = default;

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

void CMSGFileAttachment::Save(const CString& folderPrefix, std::vector<CStringW>& written,
                              int depth) const {
  if (EmbeddedMessage != nullptr) {
    CMSGOutputFileEntry entry;
    std::vector<CString> messages;
    if (EmbeddedMessage->ExportAt(folderPrefix, entry, messages, false, depth + 1))
      CollectPaths(entry, written);
    return;
  }
  if ((LongFileName.empty() && ShortFileName.empty()) || Data.empty()) return;
  CStringW name = !LongFileName.empty() ? LongFileName : ShortFileName;
  MakeValidFileName(name);
  if (name.empty() || IsDotsOnly(name)) name = u"Unknown";
  name = CutUnits(name, 239);
  CStringW prefix;
  Utf8ToWide(folderPrefix, prefix);
  CStringW path = prefix + name;
  if (!MakeUniqueFilePath(path)) return;
  if (WriteBytesFile(path, CString(Data.begin(), Data.end()))) written.push_back(path);
}
