// qshost batch: the command line over the host's batch framework. Parameters come from the
// commands' defaults, a settings file and --set; each file is run in one process (this one,
// or one of --jobs workers) and its summary is printed in the order the files were given.
#include "BatchCli.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <set>
#include <sstream>
#include <stdexcept>

#include <platform/CommonDialogs.h>
#include <platform/GtkModule.h>
#include <platform/MessageBox.h>
#include <platform/Registry.h>

#include "as/Cabinet.h"
#include "as/CabinetFormat.h"
#include "as/Files.h"
#include "batch/Commands.h"
#include "batch/Sequence.h"
#include "runtime/HostImpl.h"
#include "runtime/Interrupt.h"
#include "runtime/PlugInHost.h"
#include "view/Alerts.h"

namespace qs::host::cli {

const char* const kBatchUsage =
    "Usage: qshost batch --list\n"
    "       qshost batch --command NAME [--command NAME ...] [--settings FILE]\n"
    "                    [--set KEY=VALUE ...] [--password-file FILE] [--jobs N]\n"
    "                    (--output OUT.pdf | --output-folder DIR) [--overwrite]\n"
    "                    [--replace-inputs] [--] FILE...\n"
    "       qshost batch --configure NAME --settings FILE\n"
    "\n"
    "Runs the commands in order on each file: the file is opened once, passed through every\n"
    "command and saved once, whole, to its output. A file whose command fails gets no output.\n"
    "\"--\" ends the options: every argument after it is a file, even one that starts with \"-\".\n"
    "Each file's summary counts the marks its commands added apart from the marks taken from\n"
    "the file (annotations it brought, redacted by their type's switch, RedactRectangle,\n"
    "RedactHighlight, RedactCrossout, RedactUnderline); a \"warning: still in: ...\" line names\n"
    "a place of the output (outline, labels, names, scripts, annotations, metadata) that still\n"
    "holds a value removed from a page, and a \"warning: page N: ... cannot be read ...\" line\n"
    "the characters of a font that neither reader can read, which no search saw: the file is\n"
    "written, and counted \"with warnings\".\n"
    "\n"
    "  --list                list the registered commands (name and title)\n"
    "  --command NAME        a command by its name or title, in any case\n"
    "  --configure NAME      show the options dialog of the command NAME on the screen over\n"
    "                        the parameters of the --settings FILE; OK writes them into\n"
    "                        FILE (made when missing: a .cfs name makes a last-used\n"
    "                        settings file, any other a preference file; its other groups\n"
    "                        and keys stay), which --command NAME --settings FILE then\n"
    "                        reads; Cancel writes nothing\n"
    "  --settings FILE       parameters from a preference file (.qsf, group \"Settings\") or\n"
    "                        a last-used settings file (.cfs, group \"LastSettings\")\n"
    "  --set KEY=VALUE       set one parameter by its cabinet path, e.g.\n"
    "                        PatternMatchingSettings/MarkupSSN=true or OverlapMethod=2;\n"
    "                        the value must be of the key's kind (keys beginning with \"_\"\n"
    "                        that the defaults lack are texts: _PathToTemplate=FILE.qmt)\n"
    "  --output OUT.pdf      the output of the one FILE\n"
    "  --output-folder DIR   outputs in DIR, named as their inputs (created when missing)\n"
    "  --overwrite           let an output replace a file already under its name; without\n"
    "                        it that file is kept and the output takes the first free name\n"
    "                        NAME_1.pdf, NAME_2.pdf, ... (the summary names it)\n"
    "  --replace-inputs      let an output replace its input (refused otherwise)\n"
    "  --jobs N              run N files at once in worker processes (default: the number\n"
    "                        of processors qshost may run on, as taskset or a container\n"
    "                        allows); the outputs and summaries are a serial run's. Several\n"
    "                        files are each run in a worker even at --jobs 1, so that a file\n"
    "                        that crashes the process fails alone\n"
    "  --password-file FILE  open encrypted files with the password on the first line of\n"
    "                        FILE, a file or a pipe (\"-\": standard input); --password\n"
    "                        PASSWORD works too, but other users of the machine can see\n"
    "                        it (ps); the HTML log of an encrypted file withholds the texts\n"
    "                        found in it unless --set LogTextOfEncryptedDocuments=true\n"
    "\n"
    "A file larger than the \"Review and Redact\" workflow takes (1024 MB; MaxDocumentMegabytes\n"
    "in the profile section RedactingWorkflow) fails at once with that reason. A file that\n"
    "runs out of memory fails with \"out of memory\", and the run goes on to the next file.\n"
    "\n"
    "SIGINT or SIGTERM stops the run: the file being run stops at its next page and no\n"
    "more output is written; a second one ends qshost at once.\n"
    "\n"
    "Exit status: 0 when every file was written, 1 when a file failed, 2 for a bad command\n"
    "line, settings file or output folder, 130 when interrupted. With --configure: 0 when\n"
    "the options were written, 1 when the dialog was cancelled, 2 for a bad command line,\n"
    "command or settings file, 3 when there is no screen.\n";

namespace {

// The processors this process may run on (its affinity mask, which taskset, cgroups' cpusets
// and container runtimes narrow), not the machine's: workers beyond them only take turns.
// The machine's count when the mask cannot be read.
long ProcessorsToRunOn() {
  for (int size = CPU_SETSIZE; size <= (1 << 20); size *= 2) {
    cpu_set_t* set = CPU_ALLOC(size);
    if (set == nullptr) break;
    const size_t bytes = CPU_ALLOC_SIZE(size);
    const int got = sched_getaffinity(0, bytes, set);
    const int count = got == 0 ? CPU_COUNT_S(bytes, set) : 0;
    const int error = errno;
    CPU_FREE(set);
    if (got == 0 && count > 0) return count;
    if (got != 0 && error == EINVAL) continue;  // more processors than the mask holds
    break;
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? online : 1;
}

// The largest input taken: the "Review and Redact" workflow's limit, from the same profile
// value (MaxDocumentMegabytes in the section RedactingWorkflow), 1024 MB when it is not set.
std::uint64_t MaxDocumentBytes() {
  constexpr int kDefaultMegabytes = 1024;
  int megabytes = kDefaultMegabytes;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Korvane\\Quillshade\\RedactingWorkflow", 0,
                    KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD type = 0;
    std::uint32_t value = 0;
    DWORD size = sizeof value;
    if (RegQueryValueExA(key, "MaxDocumentMegabytes", nullptr, &type,
                         reinterpret_cast<std::uint8_t*>(&value), &size) == ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof value && static_cast<int>(value) > 0)
      megabytes = static_cast<int>(value);
    RegCloseKey(key);
  }
  return static_cast<std::uint64_t>(megabytes) << 20;
}

// ---- Interrupts ----
// The first SIGINT or SIGTERM asks the run to stop: the host's cancel tests answer it, so the
// file being run stops at its next page and writes nothing, the files not begun are not
// run, and the workers are told (SIGTERM). A second one ends the process at once, after
// removing the files it was writing. A worker hears only its parent (SIGTERM): the
// terminal's SIGINT goes to the parent alone, which tells each worker once.

constexpr int kMaxJobs = 1024;
volatile std::sig_atomic_t gSignals = 0;
volatile std::sig_atomic_t gWorkerPids[kMaxJobs];  // 0: a free slot

void OnInterrupt(int) {
  const int saved = errno;
  RequestInterrupt();
  const bool second = gSignals != 0;
  gSignals = 1;
  for (int i = 0; i < kMaxJobs; ++i) {
    const pid_t pid = gWorkerPids[i];
    if (pid > 0) kill(pid, SIGTERM);
  }
  if (second) {
    RemovePendingTemporaries();
    _exit(130);
  }
  errno = saved;
}

void SetHandler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaction(signal, &action, nullptr);
}

// Blocks SIGINT and SIGTERM while it lives (a worker is started and its pid kept).
struct SignalsHeld {
  sigset_t previous{};
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    sigprocmask(SIG_BLOCK, &held, &previous);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous, nullptr); }
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

const char* KindName(ASCabValueType kind) {
  switch (kind) {
    case kASValueBool:
      return "true or false";
    case kASValueInteger:
      return "an integer";
    case kASValueAtom:
      return "a name";
    case kASValueDouble:
      return "a number";
    case kASValueString:
    case kASValueText:
      return "a text";
    case kASValueCabinet:
      return "a group of keys";
    case kASValueNull:
      return "null";
    default:
      return "unknown";
  }
}

// ---- Parameters ----

// Adds to `into` every key of `from` that it lacks, level by level (the union of the
// commands' parameters: what keys a settings file may hold, and of what kind).
void AddKeys(ASCab into, ASConstCab from) { impl::ASCabMunge(into, from, kASMungeCopyMissing); }

// Checks every key of `cab` against the reference: known, and of the same kind.
void CheckKinds(ASConstCab cab, ASConstCab reference, const std::string& where,
                const std::string& prefix) {
  for (const auto& entry : cab->entries) {
    const std::string path = prefix + entry.key;
    const ASCabValueType kind = cab::KindOf(entry.value);
    const ASCabValueType expected = impl::ASCabGetType(reference, entry.key.c_str());
    if (expected == kASValueUnknown) {
      if (!entry.key.empty() && entry.key[0] == '_' && kind == kASValueText) continue;
      throw UsageError(where + ": unknown key " + path);
    }
    const bool textual = (kind == kASValueText || kind == kASValueString) &&
                         (expected == kASValueText || expected == kASValueString);
    if (kind != expected && !textual)
      throw UsageError(where + ": " + path + " must be " + KindName(expected) + ", not " +
                       KindName(kind));
    if (kind == kASValueCabinet)
      CheckKinds(std::get<cab::CabPtr>(entry.value).get(),
                 impl::ASCabGetCab(reference, entry.key.c_str()), where, path + "/");
  }
}

// Puts KEY=VALUE into `params`, with the kind the reference gives the key.
void ApplySet(ASCab params, ASConstCab reference, const std::string& assignment) {
  const size_t eq = assignment.find('=');
  if (eq == std::string::npos || eq == 0)
    throw UsageError("--set takes KEY=VALUE, not \"" + assignment + "\"");
  const std::string path = assignment.substr(0, eq);
  const std::string value = assignment.substr(eq + 1);
  const std::string where = "--set " + path;

  ASCab target = params;
  ASConstCab ref = reference;
  std::string key;
  std::stringstream parts(path);
  std::vector<std::string> names;
  for (std::string part; std::getline(parts, part, '/');) {
    if (part.empty()) throw UsageError(where + ": an empty key in the path");
    names.push_back(part);
  }
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    if (ref == nullptr || impl::ASCabGetType(ref, names[i].c_str()) != kASValueCabinet)
      throw UsageError(where + ": unknown key " + names[i]);
    ref = impl::ASCabGetCab(ref, names[i].c_str());
    if (impl::ASCabGetType(target, names[i].c_str()) != kASValueCabinet)
      impl::ASCabPutCab(target, names[i].c_str(), impl::ASCabNew());
    target = impl::ASCabGetCab(target, names[i].c_str());
  }
  key = names.back();
  ASCabValueType kind = ref != nullptr ? impl::ASCabGetType(ref, key.c_str()) : kASValueUnknown;
  if (kind == kASValueUnknown) {
    if (key[0] != '_') throw UsageError(where + ": unknown key");
    kind = kASValueText;
  }
  const auto bad = [&]() {
    return UsageError(where + ": \"" + value + "\" is not " + KindName(kind));
  };
  char* end = nullptr;
  switch (kind) {
    case kASValueBool: {
      const std::string v = Lower(value);
      if (v == "true" || v == "1" || v == "yes") {
        impl::ASCabPutBool(target, key.c_str(), true);
      } else if (v == "false" || v == "0" || v == "no") {
        impl::ASCabPutBool(target, key.c_str(), false);
      } else {
        throw bad();
      }
      break;
    }
    case kASValueInteger: {
      errno = 0;
      const long long n = std::strtoll(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || errno != 0 || n < INT32_MIN || n > INT32_MAX)
        throw bad();
      impl::ASCabPutInt(target, key.c_str(), static_cast<ASInt32>(n));
      break;
    }
    case kASValueDouble: {
      const double d = std::strtod(value.c_str(), &end);
      if (value.empty() || *end != '\0') throw bad();
      impl::ASCabPutDouble(target, key.c_str(), d);
      break;
    }
    case kASValueAtom:
      impl::ASCabPutAtom(target, key.c_str(), impl::ASAtomFromString(value.c_str()));
      break;
    case kASValueString: {
      char* copy = static_cast<char*>(impl::ASmalloc(value.size() + 1));
      if (copy == nullptr) Raise(kASErrNoMemory);
      std::memcpy(copy, value.c_str(), value.size() + 1);
      impl::ASCabPutString(target, key.c_str(), copy);
      break;
    }
    case kASValueText: {
      ASText text =
          impl::ASTextFromEncoded(value.c_str(), impl::ASScriptToHostEncoding(kASRomanScript));
      try {
        impl::ASCabPutText(target, key.c_str(), text);
      } catch (...) {
        impl::ASTextDestroy(text);
        throw;
      }
      break;
    }
    default:
      throw UsageError(where + ": " + KindName(kind) + " cannot be set; set its keys");
  }
}

// The whole cabinet of a settings file, owned by the caller. The file is read as the host
// reads every cabinet file: whole, from a regular file of a sane size. `where` begins each
// problem's message.
ASCab LoadCabinetFile(const std::string& path, const std::string& where) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) throw UsageError(where + std::strerror(errno));
  const std::string problem = WholeFileProblem(info);
  if (!problem.empty()) throw UsageError(where + problem);
  cab::CabPtr file;
  ASPathName name = NewPathName(path);
  ASFile opened = nullptr;
  const ASErrorCode code = impl::ASFileSysOpenFile(nullptr, name, kASFileModeRead, &opened);
  impl::ASFileSysReleasePath(nullptr, name);
  if (code != 0) throw UsageError(where + batch::ErrorText(code, {}));
  try {
    ASStm stream = impl::ASFileStmRdOpen(opened, 0);
    try {
      file.reset(impl::ASCabReadFromStream(stream));
    } catch (...) {
      impl::ASStmClose(stream);
      throw;
    }
    impl::ASStmClose(stream);
    impl::ASFileClose(opened);
  } catch (const HostError& e) {
    impl::ASFileClose(opened);
    if (IsOutOfMemoryOrCancel(e.Code())) throw;
    throw UsageError(where + (e.Code() == kASErrBadCabinet ? "not a settings file: " : "") +
                     batch::ErrorText(e.Code(), e.Detail()));
  }
  return file.release();
}

// The groups a settings file keeps its parameters in: a preference file's, then a last-used
// settings file's.
constexpr const char* kSettingsGroups[] = {"Settings", "LastSettings"};

// The name of the settings group `file` holds; null when it holds neither.
const char* SettingsGroupOf(ASConstCab file) {
  for (const char* group : kSettingsGroups) {
    if (impl::ASCabGetType(file, group) == kASValueCabinet) return group;
  }
  return nullptr;
}

// The settings group of a preference or last-used settings file, owned by the caller.
ASCab LoadSettingsFile(const std::string& path) {
  cab::CabPtr file(LoadCabinetFile(path, "--settings " + path + ": "));
  if (const char* group = SettingsGroupOf(file.get()))
    return impl::ASCabDup(impl::ASCabGetCab(file.get(), group));
  throw UsageError("--settings " + path + ": holds no \"Settings\" or \"LastSettings\" group");
}

// What keys parameters may hold, and of what kind: the union of every command's parameters
// as the commands make them.
ASCab ParameterReference() {
  cab::CabPtr reference(impl::ASCabNew());
  for (const batch::RegisteredHandler& handler : batch::Handlers()) {
    batch::CommandPtr probe(impl::AVCommandNew(handler.name));
    cab::CabPtr made(impl::ASCabNew());
    impl::AVCommandGetParams(probe.get(), made.get());
    AddKeys(reference.get(), made.get());
  }
  return reference.release();
}

// ---- Commands ----

struct CommandInfo {
  std::string name;
  std::string title;
  std::string generic;
};

CommandInfo Describe(AVCommand cmd) {
  return {impl::ASAtomGetString(impl::AVCommandGetName(cmd)), batch::CommandTextProp(cmd, "Title"),
          batch::CommandTextProp(cmd, "GenericTitle")};
}

int ListCommands() {
  for (const batch::RegisteredHandler& handler : batch::Handlers()) {
    batch::CommandPtr cmd(impl::AVCommandNew(handler.name));
    const CommandInfo info = Describe(cmd.get());
    std::printf("%-44s %s\n", info.name.c_str(), info.title.c_str());
  }
  return 0;
}

batch::CommandPtr FindCommand(const std::string& wanted) {
  const std::string key = Lower(wanted);
  for (const batch::RegisteredHandler& handler : batch::Handlers()) {
    batch::CommandPtr cmd(impl::AVCommandNew(handler.name));
    const CommandInfo info = Describe(cmd.get());
    if (Lower(info.name) == key || Lower(info.title) == key || Lower(info.generic) == key)
      return cmd;
  }
  throw UsageError("no command \"" + wanted + "\" (see qshost batch --list)");
}

// ---- Files ----

struct FileJob {
  batch::DocumentRun run;
  std::string problem;  // known before running (a missing file); the file then fails
};

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  std::error_code ec;
  return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}

// Makes the folder when missing and checks that a file can be written in it.
void CheckOutputFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder))
    throw UsageError("--output-folder " + folder + ": cannot make the folder" +
                     (ec ? " (" + ec.message() + ")" : ""));
  std::string probe = (std::filesystem::path(folder) / ".qshost-probe.XXXXXX").string();
  const int fd = mkstemp(probe.data());
  if (fd < 0)
    throw UsageError("--output-folder " + folder + ": cannot write in it (" + std::strerror(errno) +
                     ")");
  close(fd);
  unlink(probe.c_str());
}

// ---- Progress and results ----

class TerminalProgress : public batch::ProgressSink {
 public:
  explicit TerminalProgress(std::string label) : label_(std::move(label)) {}
  ~TerminalProgress() override { Clear(); }
  void SetDuration(ASInt32 duration) override {
    duration_ = duration;
    Show();
  }
  void SetValue(ASInt32 value) override {
    value_ = value;
    Show();
  }
  void SetText(const std::string& text) override {
    text_ = text;
    Show();
  }
  void Clear() {
    if (shown_) std::fprintf(stderr, "\r\033[K");
    shown_ = false;
  }

 private:
  void Show() {
    std::fprintf(stderr, "\r\033[K%s: %s %d/%d", label_.c_str(), text_.c_str(), value_, duration_);
    std::fflush(stderr);
    shown_ = true;
  }
  std::string label_;
  std::string text_;
  ASInt32 duration_ = 0;
  ASInt32 value_ = 0;
  bool shown_ = false;
};

constexpr const char* kOutOfMemory = "out of memory";

// One file's run. Running out of memory fails the file alone: the run gave back what it held.
batch::RunReport RunOne(const std::vector<AVCommand>& commands, const FileJob& job,
                        batch::ProgressSink* progress) {
  batch::RunReport report;
  if (!job.problem.empty()) {
    report.reason = job.problem;
    return report;
  }
  try {
    return batch::RunSequence(commands, job.run, progress, nullptr);
  } catch (const std::bad_alloc&) {
    report.reason = kOutOfMemory;
  } catch (const HostError& e) {
    if (e.Code() != kASErrNoMemory) throw;
    report.reason = kOutOfMemory;
  }
  return report;
}

// A report as lines of a pipe between a worker and the main process.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      out += text[++i] == 'n' ? '\n' : text[i];
    } else {
      out += text[i];
    }
  }
  return out;
}

// The report's lines, and "E" when it is whole.
std::string Serialize(const batch::RunReport& report) {
  std::string out = std::string("S") + (report.succeeded ? "1" : "0") + "\nC" +
                    (report.cancelled ? "1" : "0") + "\nR" + Escape(report.reason) + "\n";
  for (const std::string& note : report.notes) out += "N" + Escape(note) + "\n";
  out += "W" + Escape(report.written) + "\nP" + (report.replaced ? "1" : "0") + "\n";
  return out + "E\n";
}

// The report a worker sent; `complete` tells whether all of it came.
batch::RunReport Deserialize(const std::string& data, bool& complete) {
  batch::RunReport report;
  complete = false;
  std::stringstream lines(data);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    const std::string value = Unescape(line.substr(1));
    switch (line[0]) {
      case 'S':
        report.succeeded = value == "1";
        break;
      case 'E':
        complete = true;
        break;
      case 'C':
        report.cancelled = value == "1";
        break;
      case 'R':
        report.reason = value;
        break;
      case 'N':
        report.notes.push_back(value);
        break;
      case 'W':
        report.written = value;
        break;
      case 'P':
        report.replaced = value == "1";
        break;
      default:
        break;
    }
  }
  return report;
}

// Why a worker that gave no result ended, from its wait status.
std::string WorkerEnd(int status) {
  if (WIFSIGNALED(status))
    return "the worker process was killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
           strsignal(WTERMSIG(status)) +
           (WTERMSIG(status) == SIGKILL
                ? "; the system ends a process this way when memory runs out)"
                : ")");
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    return "the worker process ended with status " + std::to_string(WEXITSTATUS(status));
  return "the worker process ended without a result";
}

// The worker's side: it hears its parent only, and stops when the parent goes.
void BecomeWorker(pid_t parent, const SignalsHeld& held) {
  for (int i = 0; i < kMaxJobs; ++i) gWorkerPids[i] = 0;
  signal(SIGINT, SIG_IGN);
  SetHandler(SIGTERM, &OnInterrupt);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) RequestInterrupt();
  sigprocmask(SIG_SETMASK, &held.previous, nullptr);
}

void PrintReport(const FileJob& job, const batch::RunReport& report) {
  if (report.succeeded) {
    const std::string& written = report.written.empty() ? job.run.output : report.written;
    std::string what;
    if (written != job.run.output) {
      what = " (" + job.run.output + " was already there and is kept; --overwrite replaces it)";
    } else if (report.replaced) {
      what = ", replacing the file that was there";
    }
    std::printf("%s: written to %s%s\n", job.run.input.c_str(), written.c_str(), what.c_str());
  } else {
    // A reason that ends a sentence runs on into what follows it; a failure always says why.
    std::string reason = report.reason.empty() ? "the run ended without a reason" : report.reason;
    if (!reason.empty() && reason.back() == '.') reason.pop_back();
    std::printf("%s: FAILED: %s; no output written\n", job.run.input.c_str(), reason.c_str());
    std::fprintf(stderr, "qshost: %s: %s\n", job.run.input.c_str(), reason.c_str());
  }
  for (const std::string& note : report.notes) std::printf("  %s\n", note.c_str());
  std::fflush(stdout);
}

// Runs the files in up to `jobs` worker processes, one file each; prints each file's
// summary in the order of the files as soon as it and those before it are done.
std::vector<batch::RunReport> RunInWorkers(const std::vector<AVCommand>& commands,
                                           const std::vector<FileJob>& files, int jobs) {
  // One worker at a time shows its progress on the terminal, as a run in this process does.
  const bool showProgress = jobs == 1 && isatty(STDERR_FILENO) != 0;
  struct Worker {
    pid_t pid;
    int fd;
    size_t index;
    int slot;  // in gWorkerPids
    std::string data;
  };
  std::vector<batch::RunReport> reports(files.size());
  std::vector<bool> done(files.size(), false);
  std::vector<Worker> running;
  size_t next = 0;
  size_t printed = 0;
  std::fflush(stdout);
  std::fflush(stderr);
  while (next < files.size() || !running.empty()) {
    while (next < files.size() && static_cast<int>(running.size()) < jobs &&
           !InterruptRequested()) {
      int fds[2];
      if (pipe2(fds, O_CLOEXEC) != 0) Raise(kASErrGeneral, "cannot make a pipe");
      int slot = 0;
      while (gWorkerPids[slot] != 0) ++slot;
      const pid_t parent = getpid();
      SignalsHeld held;
      const pid_t pid = fork();
      if (pid < 0) Raise(kASErrGeneral, "cannot start a worker process");
      if (pid == 0) {
        BecomeWorker(parent, held);
        close(fds[0]);
        std::string out;
        try {
          TerminalProgress progress(files[next].run.input);
          out = Serialize(RunOne(commands, files[next], showProgress ? &progress : nullptr));
        } catch (const HostError& e) {
          batch::RunReport failed;
          failed.reason = batch::ErrorText(e.Code(), e.Detail());
          out = Serialize(failed);
        } catch (const std::exception& e) {
          batch::RunReport failed;
          failed.reason = e.what();
          out = Serialize(failed);
        }
        for (size_t at = 0; at < out.size();) {
          const ssize_t n = write(fds[1], out.data() + at, out.size() - at);
          if (n <= 0) break;
          at += static_cast<size_t>(n);
        }
        _exit(0);
      }
      gWorkerPids[slot] = pid;
      close(fds[1]);
      running.push_back({pid, fds[0], next, slot, {}});
      ++next;
    }
    if (running.empty()) break;
    std::vector<pollfd> polls;
    for (const Worker& w : running) polls.push_back({w.fd, POLLIN, 0});
    if (poll(polls.data(), polls.size(), -1) < 0 && errno != EINTR)
      Raise(kASErrGeneral, "cannot wait for the workers");
    for (size_t i = 0; i < running.size();) {
      if ((polls[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
        ++i;
        continue;
      }
      char buffer[4096];
      const ssize_t n = read(running[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        running[i].data.append(buffer, static_cast<size_t>(n));
        ++i;
        continue;
      }
      if (n < 0 && errno == EINTR) {
        ++i;
        continue;
      }
      close(running[i].fd);
      gWorkerPids[running[i].slot] = 0;
      int status = 0;
      while (waitpid(running[i].pid, &status, 0) < 0 && errno == EINTR) {
      }
      bool complete = false;
      batch::RunReport report = Deserialize(running[i].data, complete);
      if (!complete) {
        // A worker that died while it wrote the output left its temporary file there.
        RemoveTemporariesOf(files[running[i].index].run.output, running[i].pid);
        report = batch::RunReport{};
        report.reason = WorkerEnd(status);
      }
      reports[running[i].index] = std::move(report);
      done[running[i].index] = true;
      running.erase(running.begin() + static_cast<long>(i));
      polls.erase(polls.begin() + static_cast<long>(i));
    }
    while (printed < files.size() && done[printed]) {
      PrintReport(files[printed], reports[printed]);
      ++printed;
    }
  }
  for (size_t i = next; i < files.size(); ++i) {
    reports[i].cancelled = true;
    reports[i].reason = "cancelled";
  }
  while (printed < files.size()) {
    PrintReport(files[printed], reports[printed]);
    ++printed;
  }
  return reports;
}

// ---- A command's options, set on the screen ----

// Writes the cabinet as the whole file `path`: beside it first, then renamed over it, so a
// failed write leaves the file as it was.
void WriteCabinetFile(const std::string& path, ASConstCab cab) {
  const std::string where = "cannot write " + path + ": ";
  ASPathName name = NewPathName(path);
  ASFile opened = nullptr;
  const ASErrorCode code =
      impl::ASFileSysOpenFile(nullptr, name, kASFileModeWrite | kASFileModeCreate, &opened);
  impl::ASFileSysReleasePath(nullptr, name);
  if (code != 0) throw UsageError(where + batch::ErrorText(code, {}));
  try {
    ASStm stream = impl::ASFileStmWrOpen(opened, 0);
    try {
      impl::ASCabWriteToStream(cab, stream);
    } catch (...) {
      impl::ASStmClose(stream);
      throw;
    }
    impl::ASStmClose(stream);
  } catch (const HostError& e) {
    // Closed while the error is handled: the file is left as it was.
    impl::ASFileClose(opened);
    if (IsOutOfMemoryOrCancel(e.Code())) throw;
    throw UsageError(where + batch::ErrorText(e.Code(), e.Detail()));
  }
  const ASErrorCode closed = impl::ASFileClose(opened);
  if (closed != 0) throw UsageError(where + batch::ErrorText(closed, {}));
}

bool EndsWithNoCase(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && Lower(text.substr(text.size() - end.size())) == end;
}

// Shows the options dialog of the command `name` on the screen over the parameters of the
// settings file and, when the person accepts it, writes them into the file's settings group;
// the file's other groups and keys stay. A file not there yet is made (a last-used settings
// file when named *.cfs, else a preference file). Nothing is written when the dialog is
// cancelled, nor when the file cannot be read, holds no settings group or holds parameters
// the commands do not take. Answers the exit code.
int ConfigureCommand(const std::string& name, const std::string& settingsFile) {
  const std::string where = "--settings " + settingsFile + ": ";
  cab::CabPtr file;
  const char* group = nullptr;
  std::string target = settingsFile;
  struct stat info {};
  if (stat(settingsFile.c_str(), &info) != 0 && errno == ENOENT) {
    const std::filesystem::path folder = std::filesystem::absolute(settingsFile).parent_path();
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
      throw UsageError(where + "its folder " + folder.string() + " does not exist");
    file.reset(impl::ASCabNew());
    group = EndsWithNoCase(settingsFile, ".cfs") ? "LastSettings" : "Settings";
    impl::ASCabPutCab(file.get(), group, impl::ASCabNew());
  } else {
    file.reset(LoadCabinetFile(settingsFile, where));
    group = SettingsGroupOf(file.get());
    if (group == nullptr)
      throw UsageError(where + "holds no \"Settings\" or \"LastSettings\" group");
    // A symbolic link stays: the file it names is written.
    std::error_code ec;
    const std::filesystem::path resolved = std::filesystem::canonical(settingsFile, ec);
    if (!ec) target = resolved.string();
  }
  cab::CabPtr stored(impl::ASCabDup(impl::ASCabGetCab(file.get(), group)));
  {
    cab::CabPtr reference(ParameterReference());
    CheckKinds(stored.get(), reference.get(), settingsFile, "");
  }

  batch::CommandPtr cmd = FindCommand(name);
  const CommandInfo command = Describe(cmd.get());
  {
    cab::CabPtr props(batch::CommandProps(cmd.get()));
    const AVCommandHandler handler = batch::Command(cmd.get(), "ConfigureCommand").handler;
    if (handler == nullptr || handler->ShowDialog == nullptr ||
        !impl::ASCabGetBool(props.get(), "CanShowDialog", false))
      throw UsageError(command.title + " has no options to set");
  }
  // A command that refuses the parameters as they stand (the template command without its
  // template, which its dialog asks for) still shows them.
  if (impl::AVCommandSetParams(cmd.get(), stored.get()) != kAVCommandReady)
    impl::AVCommandPutCab(cmd.get(), "Params", impl::ASCabDup(stored.get()));

  std::string why;
  const qs::platform::GtkViewTable* gtk = qs::platform::LoadGtkModule(why);
  char error[256] = {};
  if (gtk != nullptr && gtk->start(error, sizeof error) == 0) {
    why = error;
    gtk = nullptr;
  }
  if (gtk == nullptr) {
    std::fprintf(stderr, "qshost batch: no screen: %s\n", why.c_str());
    return 3;
  }
  // A person is at the screen: the choosers, message boxes and alerts the dialog opens are
  // shown to them.
  qs::platform::SetCommonDialogsOnScreen(true);
  qs::platform::SetMessageBoxesOnScreen(true);
  SetAlertHandler([](AlertKind kind, const std::string& text) {
    if (kind == AlertKind::Confirm)
      return MessageBoxA(nullptr, text.c_str(), "Quillshade", MB_YESNO | MB_ICONQUESTION) == IDYES;
    MessageBoxA(nullptr, text.c_str(), "Quillshade", MB_OK | MB_ICONINFORMATION);
    return false;
  });
  struct OffScreen {
    ~OffScreen() {
      SetAlertHandler({});
      qs::platform::SetMessageBoxesOnScreen(false);
      qs::platform::SetCommonDialogsOnScreen(false);
    }
  } offScreen;
  const AVCommandStatus status = impl::AVCommandShowDialog(cmd.get());
  if (status != kAVCommandReady) {
    std::printf("%s: cancelled; %s was not changed\n", command.title.c_str(), settingsFile.c_str());
    return 1;
  }
  // The parameters accepted replace the group's keys of the same names in the file as it is
  // now: what another program wrote into it while the dialog was open stays.
  cab::CabPtr accepted(impl::ASCabNew());
  impl::AVCommandGetParams(cmd.get(), accepted.get());
  if (stat(target.c_str(), &info) == 0) {
    file.reset(LoadCabinetFile(target, "cannot write " + settingsFile + ": "));
    if (impl::ASCabGetType(file.get(), group) == kASValueCabinet)
      stored.reset(impl::ASCabDup(impl::ASCabGetCab(file.get(), group)));
  }
  impl::ASCabMunge(stored.get(), accepted.get(), kASMungeCopy);
  impl::ASCabPutCab(file.get(), group, stored.release());
  WriteCabinetFile(target, file.get());
  std::printf("%s: options written to %s\n", command.title.c_str(), settingsFile.c_str());
  return 0;
}

}  // namespace

// A password file is a regular file or a pipe (bash's <(...) gives /dev/fd/N), read up to
// its first line end, which must come within the limit of files read whole.
bool ReadPasswordFile(const std::string& path, std::string& password, std::string& error) {
  const std::string name = path == "-" ? std::string("standard input") : path;
  std::FILE* file = stdin;
  if (path != "-") {
    struct stat info {};
    std::string problem =
        stat(path.c_str(), &info) != 0 ? std::strerror(errno) : WholeFileProblem(info, true);
    if (problem.empty()) {
      file = std::fopen(path.c_str(), "rb");
      if (file == nullptr) problem = std::strerror(errno);
    }
    if (!problem.empty()) {
      error = "cannot read the password file " + name + ": " + problem;
      return false;
    }
  }
  password.clear();
  int c = std::fgetc(file);
  for (; c != EOF && c != '\n' && password.size() <= kWholeFileLimit; c = std::fgetc(file))
    password.push_back(static_cast<char>(c));
  const bool failed = c == EOF && std::ferror(file);
  const int readError = errno;
  if (file != stdin) std::fclose(file);
  if (failed || password.size() > kWholeFileLimit) {
    error =
        "cannot read the password file " + name + ": " +
        (failed ? std::strerror(readError)
                : "its first line is longer than " + std::to_string(kWholeFileLimit >> 20) + " MB");
    password.clear();
    return false;
  }
  if (!password.empty() && password.back() == '\r') password.pop_back();
  return true;
}

int RunBatch(const std::string& plugInFolder, const std::vector<std::string>& args,
             const std::string* password) {
  bool list = false;
  std::string configure;
  std::string runOption;  // the first option given that only a run takes
  std::vector<std::string> commandNames;
  std::string settingsFile;
  std::vector<std::string> sets;
  std::string output;
  std::string outputFolder;
  bool replaceInputs = false;
  bool overwrite = false;
  std::string passwordText = password != nullptr ? *password : std::string();
  bool passwordGiven = password != nullptr;
  long jobs = std::min<long>(ProcessorsToRunOn(), kMaxJobs);
  std::vector<std::string> inputs;

  const auto fail = [](const std::string& message, int code) {
    std::fprintf(stderr, "qshost batch: %s\n", message.c_str());
    return code;
  };

  try {
    // After "--" every argument is an input file, even one that starts with "-".
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
      const std::string& arg = args[i];
      const auto value = [&]() -> std::string {
        if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
        return args[++i];
      };
      if (optionsEnded) {
        if (runOption.empty()) runOption = arg;
        inputs.push_back(arg);
        continue;
      }
      if (arg == "--") {
        optionsEnded = true;
        continue;
      }
      if (arg == "-h" || arg == "--help") {
        std::fputs(kBatchUsage, stdout);
        std::printf("\n--jobs here: %ld by default\n",
                    std::min<long>(ProcessorsToRunOn(), kMaxJobs));
        return 0;
      } else if (arg == "--configure") {
        configure = value();
        continue;
      }
      if (arg != "--settings" && runOption.empty()) runOption = arg;
      if (arg == "--list") {
        list = true;
      } else if (arg == "--command") {
        commandNames.push_back(value());
      } else if (arg == "--settings") {
        settingsFile = value();
      } else if (arg == "--set") {
        sets.push_back(value());
      } else if (arg == "--output") {
        output = value();
      } else if (arg == "--output-folder") {
        outputFolder = value();
      } else if (arg == "--replace-inputs") {
        replaceInputs = true;
      } else if (arg == "--overwrite") {
        overwrite = true;
      } else if (arg == "--password") {
        passwordText = value();
        passwordGiven = true;
      } else if (arg == "--password-file") {
        std::string error;
        if (!ReadPasswordFile(value(), passwordText, error)) throw UsageError(error);
        passwordGiven = true;
      } else if (arg == "--jobs") {
        const std::string text = value();
        char* end = nullptr;
        jobs = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || jobs < 1 || jobs > 1024)
          throw UsageError("--jobs takes a number from 1 to 1024");
      } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
        throw UsageError("unknown option " + arg + " (see qshost batch --help)");
      } else {
        inputs.push_back(arg);
      }
    }
    if (!configure.empty()) {
      if (!runOption.empty())
        throw UsageError("--configure takes --settings FILE alone, not " +
                         (runOption[0] == '-' ? runOption : "the file " + runOption));
      if (settingsFile.empty())
        throw UsageError("--configure needs --settings FILE, the file to write the options to");
    } else if (!list) {
      if (commandNames.empty()) throw UsageError("give at least one --command NAME");
      if (inputs.empty()) throw UsageError("give the files to run the commands on");
      if (output.empty() == outputFolder.empty())
        throw UsageError("give either --output OUT.pdf or --output-folder DIR");
      if (!output.empty() && inputs.size() != 1)
        throw UsageError("--output takes one input file; use --output-folder for several");
    }
  } catch (const UsageError& e) {
    return fail(e.what(), 2);
  }

  // The plug-ins' alerts go to the error stream, beside the run's messages.
  EchoAlertsTo(stderr);
  PlugInHost host;
  try {
    host.LoadFolder(plugInFolder);
  } catch (const HostError& e) {
    return fail(e.Detail(), 2);
  }
  host.InitPlugIns();
  struct QuitOnExit {
    PlugInHost& host;
    ~QuitOnExit() { host.Quit(); }
  } quitOnExit{host};
  // A plug-in that did not start may lack what its commands need: the run does not begin.
  for (const auto& plugIn : host.PlugIns()) {
    if (!plugIn->initialized)
      return fail("the plug-in " + std::filesystem::path(plugIn->path).filename().string() +
                      " did not start: " + plugIn->error,
                  2);
  }

  if (list) return ListCommands();
  if (!configure.empty()) {
    try {
      return ConfigureCommand(configure, settingsFile);
    } catch (const UsageError& e) {
      return fail(e.what(), 2);
    } catch (const HostError& e) {
      if (IsOutOfMemoryOrCancel(e.Code())) throw;
      return fail(batch::ErrorText(e.Code(), e.Detail()), 2);
    }
  }

  std::vector<batch::CommandPtr> owned;
  std::vector<AVCommand> commands;
  std::vector<FileJob> files;
  try {
    for (const std::string& name : commandNames) {
      owned.push_back(FindCommand(name));
      commands.push_back(owned.back().get());
    }
    // Every command is given its parameters (the defaults when no file or --set adds to
    // them), so that a command whose parameters are incomplete refuses them now.
    cab::CabPtr params(impl::ASCabNew());
    if (!settingsFile.empty() || !sets.empty()) {
      cab::CabPtr reference(ParameterReference());
      if (!settingsFile.empty()) {
        params.reset(LoadSettingsFile(settingsFile));
        CheckKinds(params.get(), reference.get(), settingsFile, "");
      }
      for (const std::string& set : sets) ApplySet(params.get(), reference.get(), set);
    }
    for (AVCommand cmd : commands) {
      if (impl::AVCommandSetParams(cmd, params.get()) != kAVCommandReady) {
        const CommandInfo info = Describe(cmd);
        throw UsageError(info.title + " refuses these parameters" +
                         (info.name.find("Template") != std::string::npos
                              ? " (it needs --set _PathToTemplate=FILE.qmt)"
                              : ""));
      }
    }

    if (!outputFolder.empty()) CheckOutputFolder(outputFolder);
    const std::uint64_t maxBytes = MaxDocumentBytes();
    std::map<std::string, std::string> outputsSeen;
    for (const std::string& input : inputs) {
      FileJob job;
      job.run.input = input;
      job.run.output =
          !output.empty()
              ? output
              : (std::filesystem::path(outputFolder) / std::filesystem::path(input).filename())
                    .string();
      job.run.password = passwordGiven ? passwordText.c_str() : nullptr;
      struct stat info {};
      if (stat(input.c_str(), &info) != 0) {
        job.problem = std::string("cannot open: ") + std::strerror(errno);
      } else if (!S_ISREG(info.st_mode)) {
        job.problem = "cannot open: not a file";
      } else if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        job.problem = "cannot open: it is larger than " + std::to_string(maxBytes >> 20) +
                      " MB (MaxDocumentMegabytes in the profile section RedactingWorkflow "
                      "raises the limit)";
      }
      // An output replaces a file of its name only when asked to; an input it replaces is
      // asked for by --replace-inputs.
      job.run.overwrite = overwrite;
      for (const std::string& other : inputs) {
        if (job.problem.empty() && SameFile(job.run.output, other)) {
          if (!replaceInputs)
            throw UsageError("the output " + job.run.output + " would replace the input " + other +
                             " (give --replace-inputs to allow it)");
          job.run.overwrite = true;
        }
      }
      const std::string key = std::filesystem::weakly_canonical(job.run.output).string();
      if (!outputsSeen.emplace(key, input).second)
        throw UsageError(input + " and " + outputsSeen[key] + " would both be written to " +
                         job.run.output);
      files.push_back(std::move(job));
    }
  } catch (const UsageError& e) {
    return fail(e.what(), 2);
  } catch (const HostError& e) {
    return fail(batch::ErrorText(e.Code(), e.Detail()), 2);
  }

  SetHandler(SIGINT, &OnInterrupt);
  SetHandler(SIGTERM, &OnInterrupt);

  std::vector<batch::RunReport> reports;
  try {
    // Several files run in workers even one at a time: a file that crashes the process, or
    // that the system ends for its memory, fails alone and the others are run.
    if (files.size() > 1) {
      reports = RunInWorkers(commands, files, static_cast<int>(jobs));
    } else {
      const bool terminal = isatty(STDERR_FILENO) != 0;
      for (const FileJob& job : files) {
        batch::RunReport report;
        if (InterruptRequested()) {
          report.cancelled = true;
          report.reason = "cancelled";
        } else {
          TerminalProgress progress(job.run.input);
          report = RunOne(commands, job, terminal ? &progress : nullptr);
        }
        PrintReport(job, report);
        reports.push_back(std::move(report));
      }
    }
  } catch (const HostError& e) {
    return fail(batch::ErrorText(e.Code(), e.Detail()), 2);
  }

  size_t failed = 0, warned = 0;
  bool cancelled = false;
  for (const batch::RunReport& report : reports) {
    failed += report.succeeded ? 0 : 1;
    cancelled = cancelled || report.cancelled;
    // A file written with warnings is written, but its run was not clean.
    if (report.succeeded &&
        std::any_of(report.notes.begin(), report.notes.end(),
                    [](const std::string& note) { return note.rfind("warning: ", 0) == 0; }))
      ++warned;
  }
  std::printf("%zu of %zu files written", reports.size() - failed, reports.size());
  if (warned > 0) std::printf(", %zu with warnings", warned);
  std::printf("\n");
  if (cancelled || InterruptRequested()) return fail("interrupted", 130);
  return failed == 0 ? 0 : 1;
}

}  // namespace qs::host::cli
