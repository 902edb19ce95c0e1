/*
 * Keeps one numbered text log for the process, held in a single state object that the functions
 * here share. Opening moves an oversized file aside, positions at the end or truncates, and writes
 * a start line; closing writes a stop line and, if details are on, facts about the host
 * application. The field, number and time writers build their text and pass it to WriteLogLine,
 * which adds the number and the line end. Reading and writing share one file position, so after
 * reading back, SeekDebugLogEnd must come before the next write.
 */
#include <common/DebugLog.h>

#include <common/HostErrors.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <common/Filename.h>
#include <common/StringUtils.h>
#include <host/HostCalls.h>
#include <platform/MemoryStatus.h>
#include <platform/Unicode.h>

namespace {

// In bytes, and checked only when a log is opened for appending; a log that is already open may
// grow past it.
constexpr std::int64_t kSizeLimit = 2000000;

// A negative fd means that no log is open. The line number runs on when a log is closed and
// another opened; ClearDebugLog sets it back to 1.
struct LogState {
  int fd = -1;
  CString path;
  int lineNumber = 1;
  int detailed = 1;
  std::time_t (*clock)() = nullptr;
};

LogState& State() {
  static LogState state;
  return state;
}

// Takes the time from the clock set by SetDebugLogClock, or from the system when none is set.
std::tm LocalNow() {
  const LogState& state = State();
  const std::time_t now = state.clock != nullptr ? state.clock() : std::time(nullptr);
  std::tm fields{};
  localtime_r(&now, &fields);
  return fields;
}

// The numbers are not padded: LOG STARTED: 5/3/2024 , TIME: 7:8:9 is 5 March, eight minutes past
// seven.
CString StampLine(const char* label) {
  const std::tm t = LocalNow();
  return CString(label) + FormatText(": %d/%d/%d , TIME: %d:%d:%d", t.tm_mday, t.tm_mon + 1,
                                     t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
}

// A write may take only part of the bytes, so the loop goes on from where it stopped. On failure
// the part already written stays in the file.
bool WriteBytes(const CString& bytes) {
  const LogState& state = State();
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(state.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure too, or the loop could spin without getting further.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void CloseFile() {
  LogState& state = State();
  if (state.fd >= 0) ::close(state.fd);
  state.fd = -1;
}

// Moves the log aside without replacing a file of the rotated name.
bool MoveAside(const CString& from, const CString& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // These two errors mean the flag or the call is not supported; another error, such as an
  // existing target, is final. The fallback keeps the rule because link also fails when the new
  // name exists.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: link the new name, then drop the old one.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  // If this fails, the file keeps both names and the caller sees a failed move.
  return ::unlink(from.c_str()) == 0;
}

CString Indent(int indent) { return CString(indent > 0 ? static_cast<size_t>(indent) : 0, '\t'); }

}  // namespace

bool IsDebugLogOpen() { return State().fd >= 0; }

bool WriteLogLine(const CString& text) {
  LogState& state = State();
  if (state.fd < 0) return false;
  const CString line = std::to_string(state.lineNumber) + ": " + text + "\r\n";
  const bool written = WriteBytes(line);
  // A line that failed does not use up its number, so the next attempt carries the same one.
  if (written) ++state.lineNumber;
  return written;
}

bool WriteLogLineW(const CStringW& text) { return WriteLogLine(qs::platform::Utf16ToUtf8(text)); }

bool WriteLogField(const CString& name, const CString& value, int indent) {
  return WriteLogLine(Indent(indent) + name + " : " + value);
}

bool WriteLogNumber(const CString& name, std::int32_t value, int indent) {
  return WriteLogField(name, std::to_string(value), indent);
}

bool WriteLogTimeField(const CString& name, int indent) {
  const std::tm t = LocalNow();
  return WriteLogField(name,
                       FormatText("%02d/%02d/%d , %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1,
                                  t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec),
                       indent);
}

bool WriteLogTime(const CString& name) { return WriteLogTimeField(name, 0); }

bool WriteLogSeparator() { return WriteLogLine(CString(76, '-')); }

bool WriteLogStartLine() {
  if (!IsDebugLogOpen()) return false;
  const bool written = WriteLogLine(StampLine("LOG STARTED"));
  // Forces the start line to disk at once; ordinary lines are not synced one by one.
  FlushDebugLog();
  return written;
}

void FlushDebugLog() {
  if (IsDebugLogOpen()) ::fdatasync(State().fd);
}

bool OpenDebugLog(const char* path, bool append) {
  if (path == nullptr) return false;
  LogState& state = State();
  // Ends the earlier log with its stop line before the descriptor is replaced. Without a plug-in
  // name, no Plugin line is written.
  if (state.fd >= 0) CloseDebugLog(nullptr);

  struct stat status {};
  // A file that does not exist makes stat fail, so nothing is moved and the open below creates it.
  if (append && ::stat(path, &status) == 0 && status.st_size > kSizeLimit) {
    const std::tm t = LocalNow();
    // The time part runs seconds, minutes, hours: run.log moved on 5 March 2024 at 07:08:09
    // becomes run-5-3-2024-9-8-7.log.
    const CString rotated =
        StripExtensionA(path) + FormatText("-%d-%d-%d-%d-%d-%d.log", t.tm_mday, t.tm_mon + 1,
                                           t.tm_year + 1900, t.tm_sec, t.tm_min, t.tm_hour);
    if (!MoveAside(path, rotated)) return false;
  }
  state.path = path;
  // Opened for reading as well because ReadDebugLog uses the same descriptor. There is no
  // O_APPEND, so writes go to the current position and appending needs the seek below.
  const int flags = O_RDWR | O_CREAT | O_CLOEXEC | (append ? 0 : O_TRUNC);
  state.fd = ::open(path, flags, 0666);
  if (state.fd < 0) return false;
  if (append && ::lseek(state.fd, 0, SEEK_END) < 0) {
    CloseFile();
    return false;
  }
  // A log that cannot take its first line is closed again, so false leaves no log open.
  if (!WriteLogStartLine()) {
    CloseFile();
    return false;
  }
  return true;
}

bool CloseDebugLog(const char* plugInName) {
  LogState& state = State();
  // Closing when nothing is open counts as success.
  if (state.fd < 0) return true;
  WriteLogLine(StampLine("LOG STOPPED"));
  if (state.detailed == 1) {
    if (plugInName != nullptr) WriteLogField("Plugin", plugInName, 0);
    CString hostName;
    char language[16] = {};
    ASInt16 major = 0, minor = 0;
    // The calls run in turn, so an error in one also skips those after it, and their values keep
    // their initial state.
    try {
      const char* name = ASAtomGetString(AVAppGetName());
      if (name != nullptr) hostName = name;
      AVAppGetLanguage(language, sizeof language);
      AVAppGetVersion(&major, &minor);
    } catch (const HostError& e) {
      RethrowIfFatal(e);
      // What the host could not tell stays empty (or 0).
    }
    WriteLogField("Acrobat viewer host application", hostName, 0);
    WriteLogField("Language", language, 0);
    char build[128];
    // __DATE__ is the day this source file was compiled, not the day of the run.
    std::snprintf(build, sizeof build, "Software build date: %s, Adobe Acrobat version: %d.%d ",
                  __DATE__, major, minor);
    WriteLogLine(build);
  }
  CloseFile();
  return true;
}

// With write false the status is still queried but nothing is logged.
void WriteLogMemoryStatus(int indent, bool write) {
  qs::platform::MemoryStatus status;
  if (!qs::platform::GetMemoryStatus(status) || !write) return;
  const auto megabytes = [](std::uint64_t bytes) {
    // Decimal megabytes: 8589934592 bytes are logged as 8589, not 8192.
    return static_cast<std::int32_t>(bytes / 1000000);
  };
  WriteLogField("Global memory usage", "", indent);
  WriteLogNumber("Total physical memory (MB) ", megabytes(status.totalPhysical), indent + 1);
  WriteLogNumber("Total virtual memory (MB) ", megabytes(status.totalVirtual), indent + 1);
  WriteLogNumber("Total page file (MB) ", megabytes(status.totalPageFile), indent + 1);
  WriteLogNumber("Memory load (percents) ", static_cast<std::int32_t>(status.memoryLoad),
                 indent + 1);
  WriteLogNumber("Available physical memory (MB) ", megabytes(status.availablePhysical),
                 indent + 1);
  WriteLogNumber("Available virtual memory (MB) ", megabytes(status.availableVirtual), indent + 1);
  WriteLogNumber("Available page file memory (MB) ", megabytes(status.availablePageFile),
                 indent + 1);
}

bool ClearDebugLog() {
  LogState& state = State();
  if (state.fd < 0) return false;
  FlushDebugLog();
  // Truncating does not move the file position. Without the seek, the next write would land at the
  // old offset and leave a gap of zero bytes before it.
  if (::ftruncate(state.fd, 0) != 0 || ::lseek(state.fd, 0, SEEK_SET) < 0) return false;
  state.lineNumber = 1;
  return WriteLogStartLine();
}

// Reads at most count bytes from the current position, so SeekDebugLogStart comes first to read
// from the top. At the end of the file or on an error the text is empty and the return is false.
bool ReadDebugLog(int count, CString& text) {
  text.clear();
  if (!IsDebugLogOpen() || count <= 0) return false;
  text.resize(static_cast<size_t>(count));
  ssize_t n;
  do {
    n = ::read(State().fd, text.data(), text.size());
  } while (n < 0 && errno == EINTR);
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return n > 0;
}

bool SeekDebugLogStart() { return IsDebugLogOpen() && ::lseek(State().fd, 0, SEEK_SET) >= 0; }

bool SeekDebugLogEnd() { return IsDebugLogOpen() && ::lseek(State().fd, 0, SEEK_END) >= 0; }

// CloseDebugLog writes the host details for the value 1 alone; other values turn them off.
void SetDetailedDebugLog(int detailed) { State().detailed = detailed; }

// A null pointer brings back the system time.
void SetDebugLogClock(std::time_t (*clock)()) { State().clock = clock; }
