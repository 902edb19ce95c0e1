#include <engine/RedactingLog.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

#include <common/StringTable.h>
#include <common/StringUtils.h>
#include <docmodel/AcrobatDoc.h>
#include <engine/RedactingSettings.h>
#include <host/HostCalls.h>
#include <platform/FileNames.h>

namespace {

// A page index of the settings as the page number a person reads. The settings come from
// files and may hold any 32-bit value, so the number is counted in 64 bits.
CString PageNumberText(int index) { return std::to_string(static_cast<std::int64_t>(index) + 1); }

std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

// The span's hours within the day, minutes and seconds put into a format with %H, %M, %S.
CString FormatSpanWith(const CString& format, std::int64_t span) {
  if (span < 0) span = 0;
  const int hours = static_cast<int>((span / 3600) % 24);
  const int minutes = static_cast<int>((span / 60) % 60);
  const int seconds = static_cast<int>(span % 60);
  CString out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size()) {
      const char kind = format[i + 1];
      const int value = kind == 'H' ? hours : kind == 'M' ? minutes : kind == 'S' ? seconds : -1;
      if (value >= 0) {
        out += FormatText("%02d", value);
        ++i;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}

CString LocalTimeText(std::int64_t value) {
  const std::time_t time = static_cast<std::time_t>(value);
  std::tm local{};
  localtime_r(&time, &local);
  char buffer[128];
  const size_t n = std::strftime(buffer, sizeof buffer, "%A, %B %d, %Y at %H:%M:%S", &local);
  return CString(buffer, n);
}

// "&", "<", ">" and the double quote as character references.
CString Escaped(const CString& text) {
  CString out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

CString UserName() {
  std::vector<char> buffer(4096);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_name != nullptr) {
    return CString(found->pw_name).substr(0, 255);
  }
  const char* user = std::getenv("USER");
  return user != nullptr ? CString(user).substr(0, 255) : CString();
}

// The first bytes of a file: enough to tell one of our logs by its title and heading.
bool ReadHead(const CString& path, CString& head) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  head.assign(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(in.gcount()));
  return !in.bad();
}

// A file that starts as one of our logs does: its title line, then the heading.
bool IsOwnLog(const CString& content) {
  const CString title = kLogHeaderTitle;
  const CString titleStart = title.substr(0, title.find("%s"));
  if (content.compare(0, titleStart.size(), titleStart) != 0) return false;
  const size_t body = content.find("</title><body>");
  return body != CString::npos &&
         content.compare(body + 14, CString(kLogHeaderHeading).size(), kLogHeaderHeading) == 0;
}

// The path a report goes to: the given one when it is free or ours, else the first
// "NAME (n).EXT" that is. `existing` is whether it holds an own log already, which the
// report is added to. False, with errno set (EEXIST: every name is taken), when there is none.
bool ChooseLogPath(const CString& path, CString& chosen, bool& existing) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  const bool hasExtension = dot != CString::npos && (slash == CString::npos || dot > slash);
  const CString stem = hasExtension ? path.substr(0, dot) : path;
  const CString extension = hasExtension ? path.substr(dot) : CString();
  for (int n = 1; n < 10000; ++n) {
    chosen = n == 1 ? path : stem + " (" + std::to_string(n) + ")" + extension;
    struct stat info {};
    if (lstat(chosen.c_str(), &info) != 0) {
      if (errno != ENOENT) return false;
      existing = false;
      return true;
    }
    if (!S_ISREG(info.st_mode)) continue;
    CString head;
    if (ReadHead(chosen, head) && IsOwnLog(head)) {
      existing = true;
      return true;
    }
  }
  errno = EEXIST;
  return false;
}

// Writes all of `size` bytes to `fd`: 0, or the system's error number.
int WriteAll(int fd, const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// Copies what `path` holds to `fd` in pieces (a long log is never read whole): 0, or the
// system's error number.
int CopyFileTo(const CString& path, int fd) {
  const int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  std::vector<char> buffer(1 << 16);
  int error = 0;
  for (;;) {
    const ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    if ((error = WriteAll(fd, buffer.data(), static_cast<size_t>(n))) != 0) break;
  }
  close(in);
  return error;
}

// Fills `fd`: the target's present content (when `keep`), then `content`, flushed to the disk.
// 0, or the system's error number.
int FillLog(int fd, const CString& path, bool keep, const CString& content) {
  int error = fchmod(fd, S_IRUSR | S_IWUSR) == 0 ? 0 : errno;
  if (error == 0 && keep) error = CopyFileTo(path, fd);
  if (error == 0) error = WriteAll(fd, content.data(), content.size());
  if (fsync(fd) != 0 && error == 0) error = errno;
  return error;
}

// The folder of `path`, for open(): "." for a bare name.
CString FolderOf(const CString& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == CString::npos) return ".";
  return slash == 0 ? CString("/") : path.substr(0, slash);
}

// A name beside `path` that nothing holds, made of the log's name and six random characters.
CString FreeNameBeside(const CString& path) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  CString name = qs::platform::TemporaryPathBeside(path, "", ".XXXXXX");
  std::random_device random;
  for (size_t k = name.size() - 6; k < name.size(); ++k)
    name[k] = kLetters[random() % (sizeof kLetters - 1)];
  return name;
}

// Writes the log into a file without a name in its folder (O_TMPFILE), which the system
// removes when the process ends before it is named: a process killed while it writes leaves
// nothing behind. The whole file then takes the log's name at once when there is no log yet,
// or a name beside it for the moment of the rename over the log. 0, or the system's error
// number; ENOTSUP when the file system makes no file without a name or cannot name one (no
// hard links, or no /proc, through which it is named).
int WriteUnnamed(const CString& path, bool keep, const CString& content) {
  const int fd = open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) return errno == EISDIR || errno == EOPNOTSUPP || errno == EINVAL ? ENOTSUP : errno;
  const CString self = "/proc/self/fd/" + std::to_string(fd);
  const auto name = [&self](const CString& to) {
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    const int error = errno;
    const bool noProc = error == ENOENT && access("/proc/self/fd", X_OK) != 0;
    return noProc || error == EPERM || error == EOPNOTSUPP || error == EMLINK ? ENOTSUP : error;
  };
  int error = FillLog(fd, path, keep, content);
  if (error == 0 && !keep) {
    error = name(path);
  } else if (error == 0) {
    CString temporary;
    for (int attempt = 0; attempt < 100; ++attempt) {
      temporary = FreeNameBeside(path);
      if ((error = name(temporary)) != EEXIST) break;
    }
    if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) {
      error = errno;
      unlink(temporary.c_str());
    }
  }
  if (close(fd) != 0 && error == 0) error = errno;
  return error;
}

// Writes the target's present content (when `keep`), then `content`, beside the target and
// renames the result over it; the file is readable and writable by its owner only. 0, or
// the system's error number; on an error the target is as it was.
int WriteWhole(const CString& path, bool keep, const CString& content) {
  if (const int error = WriteUnnamed(path, keep, content); error != ENOTSUP) return error;
  // A file system without unnamed files: a named temporary file, which a process killed
  // while it writes leaves behind.
  const CString temporary = qs::platform::TemporaryPathBeside(path, "", ".XXXXXX");
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return errno;
  int error = FillLog(fd, path, keep, content);
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(name.data(), path.c_str()) != 0) error = errno;
  if (error != 0) unlink(name.data());
  return error;
}

}  // namespace

CRedactingLog::CRedactingLog() { Reset(); }

CRedactingLog::~CRedactingLog() = default;

void CRedactingLog::ResetCounters() {
  CharactersRedacted = ImagesRedacted = PagesProcessed = FormFieldsDeleted = 0;
  WordsHighlighted = ImagesHighlighted = RedactingAreasAdded = 0;
  AnnotationsDeleted = AnnotationsAdded = 0;
  MarksTakenFromFile = 0;
}

void CRedactingLog::Reset() {
  ResetCounters();
  m_lines.clear();
  m_withholdText = false;
  m_failures.clear();
  m_warnings.clear();
  m_reportFile.clear();
  m_reportProblem.clear();
  StartTime = StopTime = Now();
}

void CRedactingLog::AddLine(const CString& line) { m_lines.push_back(line); }

void CRedactingLog::AddFailure(const CString& reason) {
  if (std::find(m_failures.begin(), m_failures.end(), reason) == m_failures.end())
    m_failures.push_back(reason);
}

void CRedactingLog::AddWarning(const CString& warning) {
  if (std::find(m_warnings.begin(), m_warnings.end(), warning) == m_warnings.end())
    m_warnings.push_back(warning);
}

CString CRedactingLog::FormatNotices(size_t shown) const {
  CString out;
  if (MarksTakenFromFile > 0)
    out += FormatText(
        "Number of marks taken from the file: %d (annotations the document "
        "brought with it, redacted as marks)\n",
        MarksTakenFromFile);
  for (size_t i = 0; i < m_warnings.size() && i < shown; ++i)
    out += "Warning: " + m_warnings[i] + "\n";
  if (m_warnings.size() > shown) {
    out += std::to_string(m_warnings.size() - shown) + " more warnings";
    out += m_reportFile.empty() ? CString("\n") : " in the log " + m_reportFile + "\n";
  }
  return out;
}

void CRedactingLog::Begin(const CLogDocumentInfo& document, const CString& title,
                          const CRedactingSettings& settings) {
  Reset();
  DocumentPath = document.Path;
  Title = title;
  m_withholdText = document.Encrypted && !settings.LogTextOfEncryptedDocuments;
  AddLine(LoadStringFilled(3180, {document.PageCount}));
  AddLine(LoadStringFilled(3181, {document.PdfMajor, document.PdfMinor}));
  const std::pair<const char*, std::uint32_t> entries[] = {
      {"Title", 3182}, {"Subject", 3183}, {"Author", 3184}, {"Creator", 3185}, {"Producer", 3186}};
  for (const auto& [key, number] : entries) {
    const auto found = document.Info.find(key);
    if (found != document.Info.end() && !found->second.empty()) {
      AddLine(LoadStringFilled(number, {m_withholdText ? CString(kWithheldText) : found->second}));
    }
  }
  switch (settings.PageSelection) {
    case 0:
      AddLine(LoadStringResource(3187));
      break;
    case 1:
      AddLine(LoadStringResource(3188));
      break;
    case 2:
      AddLine(LoadStringFilled(
          3189, {PageNumberText(settings.StartPage), PageNumberText(settings.LastPage)}));
      break;
    default:
      break;
  }
  switch (settings.PageSubset) {
    case 0:
      AddLine(LoadStringResource(3190));
      break;
    case 1:
      AddLine(LoadStringResource(3191));
      break;
    case 2:
      AddLine(LoadStringResource(3192));
      break;
    default:
      break;
  }
  if (m_withholdText) {
    AddLine(
        "The document is encrypted: the texts found in it and its information entries are "
        "withheld from this log. To have them logged, set LogTextOfEncryptedDocuments to true "
        "(qshost batch --set LogTextOfEncryptedDocuments=true).");
  }
  AddLine("------------------------START------------------------------");
}

CString CRedactingLog::QuotedFoundText(const CString& found) const {
  return m_withholdText ? CString(kWithheldText) : "\"" + found + "\"";
}

void CRedactingLog::Begin(const CAcrobatDoc& document, const CString& title,
                          const CRedactingSettings& settings) {
  CLogDocumentInfo info;
  document.GetFilePath(info.Path);
  info.PageCount = document.GetPageCount();
  // The version is the one the file's header declares.
  CString head;
  if (std::ifstream in(info.Path, std::ios::binary); in) {
    char buffer[1024] = {};
    in.read(buffer, sizeof buffer - 1);
    head.assign(buffer, static_cast<size_t>(in.gcount()));
    const size_t at = head.find("%PDF-");
    if (at != CString::npos)
      std::sscanf(head.c_str() + at + 5, "%d.%d", &info.PdfMajor, &info.PdfMinor);
  }
  for (const char* key : {"Title", "Subject", "Author", "Creator", "Producer"}) {
    CString value;
    if (document.GetInfoString(key, value)) info.Info[key] = value;
  }
  info.Encrypted =
      document.HostDoc != nullptr && (PDDocGetFlags(document.HostDoc) & PDDocIsEncrypted) != 0;
  Begin(info, title, settings);
}

CString CRedactingLog::FormatSpan(std::int64_t span) {
  if (span < 0) span = 0;
  if ((span / 3600) % 24 > 0) return FormatSpanWith(LoadStringResource(3211), span);
  if ((span / 60) % 60 > 0) return FormatSpanWith(LoadStringResource(3212), span);
  if (span % 60 <= 0) return LoadStringResource(3214);
  return FormatSpanWith(LoadStringResource(3213), span);
}

CString& CRedactingLog::FormatProcessingTime(CString& out) {
  StopTime = Now();
  out = FormatSpan(StopTime - StartTime);
  return out;
}

bool CRedactingLog::WriteReport(const CString& path, CString* written) {
  m_reportFile.clear();
  m_reportProblem.clear();
  CString chosen, content;
  bool existing = false;
  if (!ChooseLogPath(path, chosen, existing)) {
    m_reportProblem =
        path + ": " + (errno == EEXIST ? CString("no free name beside it") : std::strerror(errno));
    return false;
  }
  StopTime = Now();
  const CString startText = LocalTimeText(StartTime);
  const CString stopText = LocalTimeText(StopTime);
  const CString spanText =
      FormatSpanWith("%H hour(s) %M minute(s) %S second(s)", StopTime - StartTime);
  const CString document = Escaped(DocumentPath);
  const CString anchor = Escaped(startText);
  if (!existing) {
    content += FormatText(kLogHeaderTitle, document.c_str());
    content += kLogHeaderHeading;
    content += FormatText("<b>Input document: <i>%s</i><br /></b>", document.c_str());
    content += "<a name=\"Start\"></a><br />\r\n";
  }
  ASInt16 major = 0, minor = 0;
  AVAppGetVersion(&major, &minor);
  content += "<hr><p>";
  content += FormatText("<a name=\"%s\">\r\n", anchor.c_str());
  content += FormatText("Operation performed: <b>%s</b><br></a>\r\n", Escaped(Title).c_str());
  content += FormatText("Processing started: %s<br></a>\r\n", startText.c_str());
  content += FormatText("Processing stopped: %s<br></a>\r\n", stopText.c_str());
  content += FormatText("Processing time: %s<br></a>\r\n", spanText.c_str());
  content += FormatText("Adobe Acrobat Version: %d.%d<br>\r\n", major, minor);
  content +=
      FormatText("Quillshade Plug-in Version: %d.%d, Build Date: %s<br>\r\n", 1, 9, __DATE__);
  content += FormatText("Author: %s<br>\r\n", Escaped(UserName()).c_str());
  content += FormatText("Number of records: %d<br>\r\n", GetLineCount());
  content += FormatText("Number of pages processed: %d<br>\r\n", PagesProcessed);
  content += FormatText("Number of deleted characters: %d<br>\r\n", CharactersRedacted);
  content += FormatText("Number of redacted images: %d<br>\r\n", ImagesRedacted);
  content += FormatText("Number of words marked up: %d<br>\r\n", WordsHighlighted);
  content += FormatText("Number of images marked up: %d<br>\r\n", ImagesHighlighted);
  content += FormatText("Number of annotations deleted: %d<br>\r\n", AnnotationsDeleted);
  if (MarksTakenFromFile > 0)
    content += FormatText("Number of marks taken from the file: %d<br>\r\n", MarksTakenFromFile);
  content += FormatText("<a href=\"#%s End\">To end of the report</a><br>\r\n", anchor.c_str());
  content += "<a href=\"#Start\">To top of the log file</a><br>\r\n";
  content += "</p><ol>\r\n";
  for (const CString& line : m_lines) content += "<li>" + Escaped(line) + "</li>\r\n";
  content += "</ol>\r\n";
  content += FormatText("<a name=\"%s End\"></a>\r\n", anchor.c_str());
  content += FormatText("<a href=\"#%s\">To start of the report</a><br>\r\n", anchor.c_str());
  content += "<a href=\"#Start\">To top of the log file</a><br>\r\n";
  if (const int error = WriteWhole(chosen, existing, content); error != 0) {
    m_reportProblem = chosen + ": " + std::strerror(error);
    return false;
  }
  m_reportFile = chosen;
  if (written != nullptr) *written = chosen;
  return true;
}

CString CRedactingLog::LogPathFor(const CString& documentPath) {
  const size_t keep = documentPath.size() >= 4 ? documentPath.size() - 4 : 0;
  return documentPath.substr(0, keep) + ".htm";
}

bool CRedactingLog::FindLogFor(const CString& documentPath, CString& logPath) {
  if (documentPath.empty()) return false;
  CString chosen;
  bool existing = false;
  if (!ChooseLogPath(LogPathFor(documentPath), chosen, existing) || !existing) return false;
  logPath = chosen;
  return true;
}

bool WriteOperationLog(CRedactingSettings& settings, const CString& documentPath,
                       CString* written) {
  if (!settings.SaveLogFile) return false;
  return settings.Log.WriteReport(CRedactingLog::LogPathFor(documentPath), written);
}

bool WriteOperationLog(CRedactingSettings& settings, const CAcrobatDoc& document) {
  if (!settings.SaveLogFile) return false;
  CString path;
  document.GetFilePath(path);
  return WriteOperationLog(settings, path);
}
