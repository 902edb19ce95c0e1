// Reading message files (see msgfiles/MSGFile.h).
#include <msgfiles/MSGFile.h>

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>

#include <common/ExtractionLimits.h>
#include <common/TextEncoding.h>
#include <platform/CompoundFile.h>

#include <msgfiles/MSGProperty.h>
#include <msgfiles/MessageTexts.h>

namespace {

using qs::platform::CompoundEntry;
using qs::platform::CompoundEntryKind;
using qs::platform::CompoundStorage;

// Recipients and attachments are matched by prefix, because each has its own number after it; the
// other names are compared whole.
constexpr char kPropertiesStream[] = "__properties_version1.0";
constexpr char kRecipientPrefix[] = "__recip_version1.0_";
constexpr char kAttachmentPrefix[] = "__attach_version1.0_";
constexpr char kNameIdStorage[] = "__nameid_version1.0";
constexpr char kEmbeddedMessage[] = "__substg1.0_3701000D";

// Seconds between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kFileTimeEpoch = 11644473600LL;

bool StartsWith(const CString& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// 0x001E is 8-bit text in some code page, 0x001F is UTF-16 text.
bool IsTextType(std::int32_t type) { return type == 0x001E || type == 0x001F; }

// strftime returns 0 when the result does not fit the buffer; the text is then empty, which the
// callers report as failure.
CStringW FormatLocal(const std::tm& local) {
  char buffer[128];
  const size_t n = std::strftime(buffer, sizeof buffer, "%A, %B %d, %Y %H:%M:%S", &local);
  CStringW text;
  for (size_t i = 0; i < n; ++i)
    text += static_cast<char16_t>(static_cast<unsigned char>(buffer[i]));
  return text;
}

// Little-endian: the highest byte is taken first and shifted up by those below it. There is no
// bounds check, so the caller must keep at + count within the array.
std::uint64_t ReadLe(const CByteArray& bytes, size_t at, size_t count) {
  std::uint64_t value = 0;
  for (size_t i = count; i-- > 0;) value = value << 8 | bytes[at + i];
  return value;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The end of a header date "d[d] Mon yyyy hh:mm:ss zone" that starts at `at`, or 0.
size_t MatchHeaderDate(const CString& text, size_t at) {
  // The rest after the day: " Mon yyyy hh:mm:ss " and at least one zone character.
  const auto rest = [&text](size_t i) -> size_t {
    // In the shape "A" stands for a letter and "D" for a digit; other characters must match
    // themselves. "12 Mar 2020 10:20:30 +0100" passes with 2 units for the day, 19 for the shape
    // and 5 for the zone, so the end is 26.
    const char* shape = " AAA DDDD DD:DD:DD ";
    for (const char* c = shape; *c != '\0'; ++c, ++i) {
      if (i >= text.size()) return 0;
      const char t = text[i];
      const bool ok = *c == 'A' ? IsLetter(t) : *c == 'D' ? IsDigit(t) : t == *c;
      if (!ok) return 0;
    }
    const size_t zone = i;
    while (i < text.size() &&
           (IsLetter(text[i]) || IsDigit(text[i]) || text[i] == '+' || text[i] == '-'))
      ++i;
    return i > zone ? i : 0;
  };
  if (at >= text.size() || !IsDigit(text[at])) return 0;
  if (at + 1 < text.size() && IsDigit(text[at + 1])) {
    if (const size_t end = rest(at + 2)) return end;
  }
  return rest(at + 1);
}

}  // namespace

// A file time counts units of 100 nanoseconds from 1601, so 116444736000000000 becomes second 0 of
// 1970. A time of 0 turns negative and is refused, leaving the text empty. The result is in the
// machine's local time.
bool FormatMessageFileTime(std::uint64_t fileTime, CStringW& text) {
  text.clear();
  const std::int64_t seconds = static_cast<std::int64_t>(fileTime / 10000000ULL) - kFileTimeEpoch;
  // 1970-01-01 to 3000-12-31 (UTC): what the calendar conversion below is trusted with.
  if (seconds < 0 || seconds > 32535215999LL) return false;
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return false;
  text = FormatLocal(local);
  return !text.empty();
}

bool ParseSubmissionIdDate(const CString& id, CStringW& text) {
  text.clear();
  // The first run of twelve digits followed by "Z": yymmddhhmmss.
  size_t at = CString::npos;
  // Each start is tried anew, so in a run of thirteen digits before the "Z" the last twelve are
  // taken.
  for (size_t i = 0; i + 13 <= id.size() && at == CString::npos; ++i) {
    size_t n = 0;
    while (n < 12 && IsDigit(id[i + n])) ++n;
    if (n == 12 && id[i + 12] == 'Z') at = i;
  }
  if (at == CString::npos) return false;
  int v[6];
  for (int i = 0; i < 6; ++i)
    v[i] = (id[at + 2 * static_cast<size_t>(i)] - '0') * 10 +
           (id[at + 2 * static_cast<size_t>(i) + 1] - '0');
  // Two-digit years below 50 belong to 2000. Together with the range check, 72 to 99 and 00 to 30
  // are accepted, while 31 to 71 are refused.
  const int year = v[0] < 50 ? 2000 + v[0] : 1900 + v[0];
  // Hour 24, minute 60 and second 60 pass, as does day 31 in a shorter month; mktime carries them
  // over, so April 31 becomes May 1.
  if (year < 1972 || year > 2030 || v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > 31 || v[3] > 24 ||
      v[4] > 60 || v[5] > 60)
    return false;
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = v[1] - 1;
  local.tm_mday = v[2];
  local.tm_hour = v[3];
  local.tm_min = v[4];
  local.tm_sec = v[5];
  // With -1 mktime itself finds out whether daylight saving time applies. It also fills in the
  // weekday, which FormatLocal prints.
  local.tm_isdst = -1;
  if (std::mktime(&local) == static_cast<std::time_t>(-1)) return false;
  text = FormatLocal(local);
  return !text.empty();
}

bool FindHeaderDates(const CStringW& headers, CStringW& text) {
  text.clear();
  // The search works on bytes. A matched date holds ASCII characters only, so converting it back
  // loses nothing.
  CString utf8;
  WideToAnsi(headers, utf8);
  // Every "d[d] Mon yyyy hh:mm:ss zone" (letters in any case; the zone of letters, digits,
  // "+" and "-"), matched left to right without overlap; the last one counts.
  CString last;
  for (size_t i = 0; i < utf8.size();) {
    const size_t end = MatchHeaderDate(utf8, i);
    if (end == 0) {
      ++i;
      continue;
    }
    last = utf8.substr(i, end - i);
    i = end;
  }
  if (last.empty()) return false;
  Utf8ToWide(last, text);
  return true;
}

// The flag decides how long the header of the properties stream is taken to be (see
// ReadPropertiesStream).
CMSGFile::CMSGFile(bool topLevel) : m_topLevel(topLevel) {}

bool CMSGFile::Open(const CString& path, CString& error) {
  m_path = path;
  if (CompoundStorage::Probe(path) != 0) {
    error = "This is not a valid storage file.";
    return false;
  }
  int code = 0;
  const std::unique_ptr<CompoundStorage> root = CompoundStorage::Open(path, code);
  if (root == nullptr) {
    error = qs::platform::CompoundErrorText(code);
    return false;
  }
  // The parts of a message are read within what the file holds (each byte of a sound file
  // belongs to one part: parts that share their data would take more) and within the
  // extraction limit, each checked before it is read.
  struct stat info {};
  // When stat fails the size counts as 0, and so does the budget made from it.
  const std::uint64_t fileSize =
      stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  const std::uint64_t limit = ExtractionLimits().MaxTotalBytes;
  CMessageReadBudget reading(std::min(fileSize, limit));
  // The code tells only whether the root could be listed; parts that cannot be read are passed
  // over silently. The budget is therefore asked separately afterwards.
  code = ReadStorage(*root, 0);
  if (code != 0) {
    error = qs::platform::CompoundErrorText(code);
    return false;
  }
  if (reading.Exceeded()) {
    // Names the bound that applied: for a file of 1,000 bytes and a limit of 5,000 the budget was
    // the file's size.
    error = fileSize <= limit
                ? CString(
                      "The message's parts would take more than the file holds (parts that "
                      "share their data); it was not read.")
                : "The message's parts would take more than " + std::to_string(limit) +
                      " bytes (the extraction limit); it was not read.";
    return false;
  }
  return true;
}

// Fills this message from one storage: streams become properties, sub-storages become recipients,
// attachments or named properties. For a message within an attachment, ReadSubStorage calls it
// again one level deeper.
int CMSGFile::ReadStorage(const CompoundStorage& storage, int depth) {
  m_storageName = storage.Name();
  std::vector<CompoundEntry> entries;
  int code = 0;
  if (!storage.List(entries, code)) return code;
  // The properties stream first: it names the code page of the 8-bit texts read after it.
  std::stable_partition(entries.begin(), entries.end(), [](const CompoundEntry& entry) {
    return entry.kind == CompoundEntryKind::Stream && entry.name == kPropertiesStream;
  });
  // The other entries keep their listed order, which matters where several ids feed one field: the
  // last one accepted wins.
  for (const CompoundEntry& entry : entries) {
    if (entry.name.empty()) continue;
    if (entry.kind == CompoundEntryKind::Storage) {
      ReadSubStorage(storage, entry.name, depth);
    } else {
      CMSGProperty property;
      CString ignored;
      // The code page is asked for anew with each stream, since the properties stream may just
      // have set it.
      if (ReadStreamProperty(storage, entry.name, property, ignored, GetTextCodePage()))
        SetProperty(property);
    }
  }
  return 0;
}

// 0 means not known. The message's own code page comes first, then its internet code page, then
// that of the enclosing message, and last the default.
std::uint32_t CMSGFile::GetTextCodePage() const {
  for (const std::uint32_t codePage : {m_messageCodePage, m_internetCodePage, m_outerCodePage})
    if (codePage != 0) return codePage;
  return kMessageDefaultCodePage;
}

// A sub-storage that cannot be opened or listed is skipped without an error. A recipient or
// attachment that could be listed is kept even when none of its properties was readable, so the
// lists keep an entry for it.
void CMSGFile::ReadSubStorage(const CompoundStorage& parent, const CString& name, int depth) {
  int code = 0;
  const std::unique_ptr<CompoundStorage> storage = parent.OpenStorage(name, code);
  if (storage == nullptr) return;
  std::vector<CompoundEntry> entries;
  if (!storage->List(entries, code)) return;
  CString ignored;
  const std::uint32_t codePage = GetTextCodePage();
  if (StartsWith(name, kRecipientPrefix)) {
    CMSGFileRecipient recipient;
    for (const CompoundEntry& entry : entries) {
      CMSGProperty property;
      if (entry.kind == CompoundEntryKind::Stream &&
          ReadStreamProperty(*storage, entry.name, property, ignored, codePage))
        recipient.SetProperty(property);
    }
    m_recipients.push_back(std::move(recipient));
  } else if (StartsWith(name, kAttachmentPrefix)) {
    CMSGFileAttachment attachment;
    for (const CompoundEntry& entry : entries) {
      if (entry.kind == CompoundEntryKind::Stream) {
        CMSGProperty property;
        if (ReadStreamProperty(*storage, entry.name, property, ignored, codePage))
          attachment.SetProperty(property);
      } else if (entry.name == kEmbeddedMessage && depth < kMaxNesting &&
                 depth < ExtractionLimits().MaxDepth) {
        // Both nesting limits must lie above the depth. With a MaxDepth of 1 the messages attached
        // to the outermost one are read, but not those attached to them; such an attachment stays,
        // without its message.
        const std::unique_ptr<CompoundStorage> embedded = storage->OpenStorage(entry.name, code);
        if (embedded == nullptr) continue;
        if (attachment.EmbeddedMessage == nullptr)
          attachment.EmbeddedMessage = std::make_unique<CMSGFile>(false);
        // Set before ReadStorage, which decodes texts as it goes. As this is the result of
        // GetTextCodePage, a code page is handed down through several levels.
        attachment.EmbeddedMessage->m_outerCodePage = codePage;
        attachment.EmbeddedMessage->ReadStorage(*embedded, depth + 1);
      }
    }
    m_attachments.push_back(std::move(attachment));
  } else if (name == kNameIdStorage) {
    for (const CompoundEntry& entry : entries) {
      if (entry.kind != CompoundEntryKind::Stream) continue;
      std::int32_t id = 0;
      std::int32_t type = 0;
      ParseStreamName(entry.name, id, type);
      // An id left at 0 lies outside both ranges, so its stream is passed over.
      if (!((id >= 0x0002 && id <= 0x0004) || (id >= 0x1000 && id <= 0x101E))) continue;
      CMSGProperty property;
      if (ReadStreamProperty(*storage, entry.name, property, ignored, codePage))
        SetProperty(property);
    }
  }
}

// Takes properties from streams and from the entries of the properties stream alike; true means
// that the id was recognised and its value accepted.
bool CMSGFile::SetProperty(const CMSGProperty& property) {
  const std::int32_t id = property.Id;
  switch (id) {
    case 0:
      // The properties stream arrives with id 0 and is known by its name. Its entries come back
      // here one by one through ReadPropertiesStream.
      if (property.StreamName == kPropertiesStream && !property.Data.empty()) {
        ReadPropertiesStream(property.Data);
        return true;
      }
      return false;
    case 0x0039:
    case 0x004E:
      SetDateFromFileTime(property.Time);
      return true;
    // Bytes from 128 up become blanks, which keeps the others in place for the digit search. This
    // id comes as a stream of its own, read after the properties stream, so its date replaces one
    // found there.
    case 0x0047: {
      CString id8;
      for (std::uint8_t b : property.Data) id8 += b >= 128 ? ' ' : static_cast<char>(b);
      CStringW date;
      if (ParseSubmissionIdDate(id8, date)) m_dateText = date;
      return true;
    }
    case 0x1009:
      m_compressedRtf = property.Data;
      return true;
    case 0x3FFD:
    case 0x3FDE:
      if (property.Type != 0x0003) return false;
      (id == 0x3FFD ? m_messageCodePage : m_internetCodePage) =
          MessageCodePageFromProperty(property.Integer);
      return true;
    default:
      break;
  }
  // The text properties take text only: a binary stream of the same id (such as the
  // named-property map's streams of ids 0x1000 on) must not blank the text read before.
  if (!IsTextType(property.Type)) return false;
  const CStringW& text = property.Text;
  switch (id) {
    case 0x001A:
      m_messageClass = text;
      return true;
    case 0x0037:
      m_subject = text;
      return true;
    case 0x0C1A:
      m_senderName = text;
      return true;
    case 0x0E04:
      m_displayTo = text;
      return true;
    case 0x1000:
      m_body = text;
      return true;
    case 0x3001:
      m_displayName = text;
      return true;
    case 0x3003:
    case 0x39FE:
      m_senderAddress = text;
      return true;
    // These ids can hold a directory name in place of a mail address, so only a valid SMTP address
    // may replace the one already known.
    case 0x0C1F:
    case 0x403E:
      if (!IsValidSmtpAddress(text)) return false;
      m_senderAddress = text;
      return true;
    case 0x007D:
      m_transportHeaders = text;
      // The headers only fill a gap. A date from a file time or the submission id replaces theirs
      // if it is read later, so the headers come last whatever the order.
      if (m_dateText.empty()) {
        CStringW date;
        if (FindHeaderDates(text, date)) m_dateText = date;
      }
      return true;
    default:
      return false;
  }
}

// A time that cannot be formatted keeps the date found before.
void CMSGFile::SetDateFromFileTime(std::uint64_t fileTime) {
  CStringW date;
  if (FormatMessageFileTime(fileTime, date)) m_dateText = date;
}

// Each entry has 16 bytes: the tag in the first 4 and the value in the last 8. The tag bytes 40 00
// 39 00 read as 0x00390040, which is type 0x0040 and id 0x0039. An incomplete entry at the end is
// ignored.
void CMSGFile::ReadPropertiesStream(const CByteArray& bytes) {
  // The header has 32 bytes in the outermost message and 24 in an embedded one; the wrong length
  // would shift all entries by 8 bytes.
  const size_t header = m_topLevel ? 32 : 24;
  for (size_t at = header; at + 16 <= bytes.size(); at += 16) {
    const std::uint32_t tag = static_cast<std::uint32_t>(ReadLe(bytes, at, 4));
    CMSGProperty property;
    property.Type = static_cast<std::int32_t>(tag & 0xFFFF);
    property.Id = static_cast<std::int32_t>(tag >> 16);
    const std::uint64_t value = ReadLe(bytes, at + 8, 8);
    // Id 0 would lead SetProperty to its branch for the properties stream itself.
    if (property.Id == 0) continue;
    // The value field is wider than these integers, so the bytes beyond the type's size are masked
    // off. Types not handled here, texts among them, are skipped; texts are read from their own
    // streams.
    if (property.Type == 0x0002)
      property.Integer = static_cast<std::int64_t>(value & 0xFFFF);
    else if (property.Type == 0x0003)
      property.Integer = static_cast<std::int64_t>(value & 0xFFFFFFFF);
    else if (property.Type == 0x0040)
      property.Time = value;
    else
      continue;
    SetProperty(property);
  }
}
