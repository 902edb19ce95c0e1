#include <shell/WorkflowInput.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include <common/FileOps.h>
#include <common/FolderList.h>
#include <platform/FileNames.h>
#include <platform/Unicode.h>

namespace {

constexpr int kMaxCandidates = 10000;
constexpr const char* kLinkProblem = "it is a symbolic link, not followed";
constexpr const char* kNotRegular = "it is not a regular file";

CString TooLarge(std::uint64_t maxBytes) {
  return "it is larger than " + std::to_string(maxBytes >> 20) + " MB";
}

struct Descriptor {
  explicit Descriptor(int value) : fd(value) {}
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd;
};

CString Reason(int error) { return std::strerror(error); }

CString Lower(const CString& text) {
  CString lower = text;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

bool IsValidUtf8(const CString& name) {
  return qs::platform::Utf16ToUtf8(qs::platform::Utf8ToUtf16(name)) == name;
}

struct Entry {
  CString name;
  struct stat info;
};

// The visible entries of the open folder, in name order ignoring case (then by bytes), each
// with its own status (a link is a link).
std::vector<Entry> Entries(int folder) {
  std::vector<Entry> entries;
  const int copy = dup(folder);
  if (copy < 0) return entries;
  DIR* dir = fdopendir(copy);
  if (dir == nullptr) {
    close(copy);
    return entries;
  }
  while (dirent* d = readdir(dir)) {
    const CString name = d->d_name;
    if (name.empty() || name[0] == '.' || !IsValidUtf8(name)) continue;
    Entry entry{name, {}};
    if (fstatat(folder, name.c_str(), &entry.info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    entries.push_back(std::move(entry));
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    const CString la = Lower(a.name), lb = Lower(b.name);
    return la != lb ? la < lb : a.name < b.name;
  });
  return entries;
}

class InputWalk {
 public:
  InputWalk(WorkflowInputScan& scan, std::uint64_t maxBytes) : scan_(scan), maxBytes_(maxBytes) {}

  void Run(int folder, const CString& path) {
    struct stat info;
    if (fstat(folder, &info) != 0 || !visited_.insert({info.st_dev, info.st_ino}).second) return;
    const std::vector<Entry> entries = Entries(folder);
    for (const Entry& e : entries) {
      const CString item = path + e.name;
      const bool document = MatchesFileMask(e.name, "*.pdf");
      if (S_ISLNK(e.info.st_mode)) {
        scan_.passedOver.push_back(item + " (" + kLinkProblem + ")");
      } else if (S_ISREG(e.info.st_mode)) {
        if (document && static_cast<std::uint64_t>(e.info.st_size) > maxBytes_)
          scan_.passedOver.push_back(item + " (" + TooLarge(maxBytes_) + ")");
        else if (document)
          scan_.documents.push_back(item);
        if (MatchesFileMask(e.name, "*.lck")) scan_.locks.push_back(item);
      } else if (document && !S_ISDIR(e.info.st_mode)) {
        scan_.passedOver.push_back(item + " (" + kNotRegular + ")");
      }
    }
    for (const Entry& e : entries) {
      if (!S_ISDIR(e.info.st_mode)) continue;
      // Opened without following a link: a folder swapped for a link since the listing is
      // passed over too.
      Descriptor sub(
          openat(folder, e.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (sub.fd >= 0) Run(sub.fd, path + e.name + "/");
    }
  }

 private:
  WorkflowInputScan& scan_;
  std::uint64_t maxBytes_;
  std::set<std::pair<dev_t, ino_t>> visited_;
};

// The start time of a process (in clock ticks since boot, from /proc); empty when it does not
// run.
CString ProcessStart(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return {};
  // The command name may hold blanks and brackets: the fields follow its last ")".
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  // The state is field 3, the start time field 22.
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    if (i == 22) return field;
  }
  return {};
}

CString HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

std::map<CString, CString> ReadOwner(const CString& lockPath) {
  std::map<CString, CString> values;
  Descriptor fd(open(WorkflowLockOwnerPath(lockPath).c_str(),
                     O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat info;
  if (fd.fd < 0 || fstat(fd.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > 4096)
    return values;
  char buffer[4097];
  const ssize_t got = read(fd.fd, buffer, sizeof buffer - 1);
  if (got <= 0) return values;
  std::istringstream lines(std::string(buffer, static_cast<size_t>(got)));
  std::string line;
  while (std::getline(lines, line)) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

// Makes the folders of `relative` (names separated by "/") below `root`, each a real folder.
bool MakeFoldersBelow(const CString& root, const CString& relative, CString& problem) {
  CString path = root;
  size_t start = 0;
  while (start < relative.size()) {
    size_t end = relative.find('/', start);
    if (end == CString::npos) end = relative.size();
    const CString name = relative.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      problem = "the path " + relative + " leaves the folder " + root;
      return false;
    }
    path += "/" + name;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
      if (errno != ENOENT || (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)) {
        problem = "cannot make the folder " + path + ": " + Reason(errno);
        return false;
      }
      if (lstat(path.c_str(), &info) != 0) {
        problem = "cannot make the folder " + path + ": " + Reason(errno);
        return false;
      }
    }
    if (S_ISLNK(info.st_mode)) {
      problem = path + " is a symbolic link, not followed";
      return false;
    }
    if (!S_ISDIR(info.st_mode)) {
      problem = path + " is not a folder";
      return false;
    }
  }
  return true;
}

}  // namespace

WorkflowInputScan ScanWorkflowInput(const CString& inputFolder, std::uint64_t maxBytes) {
  WorkflowInputScan scan;
  CString path = inputFolder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty()) return scan;
  // The input folder itself is the user's choice: a link to it is followed.
  Descriptor root(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root.fd < 0) return scan;
  InputWalk(scan, maxBytes).Run(root.fd, path == "/" ? path : path + "/");
  return scan;
}

CString WorkflowLockedFileProblem(const CString& lockPath, std::uint64_t maxBytes) {
  // Never blocks on a pipe, never follows a link; the type is that of the open file.
  Descriptor fd(open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.fd < 0)
    return errno == ELOOP ? CString(kLinkProblem) : "it cannot be opened: " + Reason(errno);
  struct stat info;
  if (fstat(fd.fd, &info) != 0) return "it cannot be read: " + Reason(errno);
  if (!S_ISREG(info.st_mode)) return kNotRegular;
  if (static_cast<std::uint64_t>(info.st_size) > maxBytes) return TooLarge(maxBytes);
  return {};
}

CString WorkflowLockOwnerPath(const CString& lockPath) {
  const size_t slash = lockPath.find_last_of('/');
  const size_t nameStart = slash == CString::npos ? 0 : slash + 1;
  return lockPath.substr(0, nameStart) + "." + lockPath.substr(nameStart) + ".owner";
}

namespace {

// Makes the owner record anew with the text (a record of an earlier run, or anything planted
// under its name, goes first: the new one is made, never written through).
bool WriteOwnerRecord(const CString& lockPath, const CString& text) {
  const CString owner = WorkflowLockOwnerPath(lockPath);
  unlink(owner.c_str());
  Descriptor fd(open(owner.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (fd.fd < 0) return false;
  return write(fd.fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

}  // namespace

bool WriteWorkflowLockOwner(const CString& lockPath) {
  // The takeovers of the document's earlier locks go on with it.
  const int takeovers = WorkflowLockTakeovers(lockPath);
  const CString text = "pid=" + std::to_string(getpid()) + "\nstart=" + ProcessStart(getpid()) +
                       "\nhost=" + HostName() + "\ntime=" + std::to_string(std::time(nullptr)) +
                       "\n" +
                       (takeovers > 0 ? "takeovers=" + std::to_string(takeovers) + "\n" : "");
  return WriteOwnerRecord(lockPath, text);
}

int WorkflowLockTakeovers(const CString& lockPath) {
  const std::map<CString, CString> owner = ReadOwner(lockPath);
  const auto found = owner.find("takeovers");
  if (found == owner.end()) return 0;
  char* end = nullptr;
  const long count = std::strtol(found->second.c_str(), &end, 10);
  return end != found->second.c_str() && *end == '\0' && count > 0 && count < 1000
             ? static_cast<int>(count)
             : 0;
}

bool RecordWorkflowLockTakeover(const CString& lockPath, int takeovers) {
  return WriteOwnerRecord(lockPath, "takeovers=" + std::to_string(takeovers) + "\n");
}

void RemoveWorkflowLockOwner(const CString& lockPath) {
  unlink(WorkflowLockOwnerPath(lockPath).c_str());
}

CString WorkflowStaleLockReason(const CString& lockPath, int staleHours) {
  const std::map<CString, CString> owner = ReadOwner(lockPath);
  const auto pid = owner.find("pid");
  const auto host = owner.find("host");
  if (pid != owner.end() && host != owner.end() && host->second == HostName()) {
    char* end = nullptr;
    const long number = std::strtol(pid->second.c_str(), &end, 10);
    if (end != pid->second.c_str() && *end == '\0' && number > 0) {
      const CString start = ProcessStart(static_cast<pid_t>(number));
      const auto recorded = owner.find("start");
      if (start.empty() || (recorded != owner.end() && recorded->second != start))
        return "the process " + pid->second + " that locked it no longer runs";
      return {};
    }
  }
  if (staleHours <= 0) return {};
  // The rename that made the lock set its change time.
  struct stat info;
  if (lstat(lockPath.c_str(), &info) != 0) return {};
  const std::time_t age = std::time(nullptr) - info.st_ctime;
  if (age > static_cast<std::time_t>(staleHours) * 3600)
    return "it is older than " + std::to_string(staleHours) + " hours";
  return {};
}

bool WorkflowMoveInto(const CString& from, const CString& root, CString& target, CString& problem) {
  CString base = root;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (target.size() <= base.size() + 1 || target.compare(0, base.size(), base) != 0 ||
      target[base.size()] != '/') {
    problem = target + " is not inside " + root;
    return false;
  }
  const CString relative = target.substr(base.size() + 1);
  const size_t slash = relative.find_last_of('/');
  if (slash != CString::npos && !MakeFoldersBelow(base, relative.substr(0, slash), problem))
    return false;
  for (int n = 0; n <= kMaxCandidates; ++n) {
    const CString candidate = n == 0 ? target : qs::platform::WithCounter(target, n);
    int error = 0;
    if (MoveFileLongPathA(from, candidate, error)) {
      target = candidate;
      return true;
    }
    if (error != EEXIST) {
      problem = "cannot move " + from + " to " + candidate + ": " + Reason(error);
      return false;
    }
  }
  problem = "no free name for " + target;
  return false;
}
