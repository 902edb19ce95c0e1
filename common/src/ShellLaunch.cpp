/*
 * Starts programs, opens documents and addresses, and runs PowerShell scripts. Start offers a path
 * to the desktop first; if that declines, CommandFor turns the path into a program array and Run
 * starts it. RunProgramAndWait goes straight to CommandFor and judges the exit status as well.
 * Each launch ends in Succeed or Fail, which clear or set the text that LastLaunchFailure returns
 * to the same thread.
 */
#include <common/ShellLaunch.h>
#include <common/SystemFolders.h>
#include <common/TextFileWrite.h>
#include <common/UniqueNames.h>

#include <platform/Desktop.h>
#include <platform/Unicode.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>

namespace {

// Guards g_runner, which one thread may exchange while another is starting a program.
std::mutex g_runnerLock;
ProgramRunner g_runner;  // empty: the platform's
// Kept per thread, so that a launch on one thread does not replace the reason another is about to
// read.
thread_local CString t_lastFailure;

qs::platform::ProgramOutcome Run(const std::vector<CString>& argv, unsigned timeoutMs) {
  ProgramRunner runner;
  {
    std::lock_guard<std::mutex> guard(g_runnerLock);
    // The runner is copied under the lock and called after its release. A long wait then holds up
    // no other launch, and a runner may itself call SetProgramRunner without a deadlock.
    runner = g_runner;
  }
  return runner ? runner(argv, timeoutMs) : qs::platform::RunProgram(argv, timeoutMs);
}

bool Fail(const CString& why) {
  t_lastFailure = why;
  return false;
}

bool Succeed() {
  t_lastFailure.clear();
  return true;
}

CString Lower(CString text) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, which bytes of UTF-8 text can be.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool IsUrl(const CString& path) {
  const size_t colon = path.find(':');
  if (colon == CString::npos || colon < 2) return false;  // "C:" is a drive, not a scheme
  for (size_t i = 0; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return std::isalpha(static_cast<unsigned char>(path[0])) != 0;
}

CString PowerShell() {
  CString program = qs::platform::FindProgram("pwsh");
  if (program.empty()) program = qs::platform::FindProgram("powershell");
  return program;
}

const char* const kNoPowerShell =
    "PowerShell (pwsh) is not installed: no program pwsh or powershell was found in the "
    "folders of PATH";

// The program array that starts the path with the verb; false with the reason when there is
// none.
bool CommandFor(const CString& path, const CString& verb, const CString& parameters,
                std::vector<CString>& argv) {
  argv.clear();
  if (path.empty()) return Fail("no file or folder was named");
  const CString how = Lower(verb);
  if (!how.empty() && how != "open" && how != "explore")
    return Fail("the action \"" + verb + "\" is not supported; only \"open\" is");
  const CString opener = qs::platform::FindProgram("xdg-open");
  if (IsUrl(path) && how != "explore") {
    argv = {opener, path};
  } else {
    // With "./" in front, a relative name that begins with a dash cannot be taken for an option by
    // the program that receives it.
    const CString target = path[0] == '/' ? path : "./" + path;
    struct stat st;
    if (stat(target.c_str(), &st) != 0) return Fail("the file " + path + " does not exist");
    if (how == "explore" && !S_ISDIR(st.st_mode))
      return Fail("the action \"explore\" needs a folder; " + path + " is not one");
    // An executable file is the program itself and gets the split parameters. The check for a
    // regular file matters because folders usually carry the execute permission too.
    if (S_ISREG(st.st_mode) && access(target.c_str(), X_OK) == 0) {
      argv.push_back(target);
      for (CString& arg : SplitArguments(parameters)) argv.push_back(std::move(arg));
      return true;
    }
    // The opener gets the path alone; the parameters are for executables.
    argv = {opener, target};
  }
  // Checked last, because an executable file starts without the opener.
  if (opener.empty()) return Fail("the desktop's opener (xdg-open) is not installed");
  return true;
}

// A document or an address opened while a screen lends its desktop: the desktop's launcher
// (or a window of its own) opens it, xdg-open only when it cannot.
bool OpenedOnDesktop(const CString& path, const CString& verb) {
  const CString how = Lower(verb);
  // "explore" is left to CommandFor, which checks that the path is a folder.
  if (path.empty() || (!how.empty() && how != "open")) return false;
  CString target = path;
  if (!IsUrl(path)) {
    if (path[0] != '/') {
      // Given a null buffer and size 0, getcwd allocates the result itself, hence the free below.
      char* here = getcwd(nullptr, 0);
      if (here == nullptr) return false;
      target = CString(here) + "/" + path;
      std::free(here);
    }
    struct stat st;
    // A missing path and an executable are both declined here, so that CommandFor can report the
    // one and run the other.
    if (stat(target.c_str(), &st) != 0 ||
        (S_ISREG(st.st_mode) && access(target.c_str(), X_OK) == 0))
      return false;
  }
  // The reason is dropped, because a refusal by the desktop leads on to CommandFor and is not yet
  // a failure.
  std::string failure;
  return qs::platform::OpenOnDesktop(target, failure);
}

bool Start(const CString& path, const CString& verb, const CString& parameters) {
  if (OpenedOnDesktop(path, verb)) return Succeed();
  std::vector<CString> argv;
  if (!CommandFor(path, verb, parameters, argv)) return false;
  const auto outcome = Run(argv, 0);
  // Success means that the program was started; how it ends is not looked at.
  return outcome.started ? Succeed() : Fail(outcome.failure);
}

}  // namespace

ProgramRunner SetProgramRunner(ProgramRunner runner) {
  std::lock_guard<std::mutex> guard(g_runnerLock);
  // The previous runner is handed back, so a caller can restore it later. An empty one brings back
  // the platform's.
  return std::exchange(g_runner, std::move(runner));
}

CString LastLaunchFailure() { return t_lastFailure; }

// Splits at spaces and tabs outside double quotes. The input a "b c" "" gives three arguments: a,
// then b c, then an empty one. A quote that is never closed runs to the end of the text.
std::vector<CString> SplitArguments(const CString& parameters) {
  std::vector<CString> args;
  CString current;
  // inArgument is kept apart from the text in `current`, since a pair of quotes with nothing
  // between them is still an argument.
  bool inArgument = false, quoted = false;
  for (size_t i = 0; i < parameters.size(); ++i) {
    const char c = parameters[i];
    // A backslash is special only before a double quote, which it makes literal. Elsewhere it is
    // copied, so C:\dir stays whole.
    if (c == '\\' && i + 1 < parameters.size() && parameters[i + 1] == '"') {
      current += '"';
      inArgument = true;
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
      inArgument = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inArgument) args.push_back(current);
      current.clear();
      inArgument = false;
    } else {
      current += c;
      inArgument = true;
    }
  }
  if (inArgument) args.push_back(current);
  return args;
}

bool RunPowerShellFile(const CStringW& scriptPath, const CStringW& arguments) {
  const CString program = PowerShell();
  if (program.empty()) return Fail(kNoPowerShell);
  // Each argument is an element of its own, so a script path with spaces needs no quoting.
  std::vector<CString> argv = {program, "-ExecutionPolicy", "Bypass", "-File",
                               qs::platform::Utf16ToUtf8(scriptPath)};
  for (CString& arg : SplitArguments(qs::platform::Utf16ToUtf8(arguments)))
    argv.push_back(std::move(arg));
  const auto outcome = Run(argv, 0);
  return outcome.started ? Succeed() : Fail(outcome.failure);
}

bool RunPowerShellScript(const CStringW& script) {
  const CString program = PowerShell();
  if (program.empty()) return Fail(kNoPowerShell);
  CString folder;
  if (!GetAppDataFolder(folder)) return Fail("the application-data folder is not known");
  if (folder.back() != '/' && folder.back() != '\\') folder += '/';
  CString path = folder + "Script.ps1";
  // From here on the file exists, and it is removed after a failed write as well as after the run.
  if (!CreateUniqueFileA(path)) return Fail("the script file " + path + " cannot be made");
  bool written = false;
  try {
    CTextFileWrite file;
    if (file.Open(path, CTextFileWrite::kEncodingUtf8, false)) {
      file.WriteTextW(script);
      file.Close();
      // Set only once Close has returned, so an exception from writing or closing counts as a
      // failure.
      written = true;
    }
  } catch (const CTextFileException&) {
    written = false;
  }
  if (!written) {
    unlink(path.c_str());
    return Fail("the script file " + path + " cannot be written");
  }
  // PowerShell has the file to itself until it ends; the file goes once it has.
  const auto outcome =
      Run({program, "-ExecutionPolicy", "Bypass", "-File", path}, qs::platform::kWaitForever);
  unlink(path.c_str());
  if (!outcome.started) return Fail(outcome.failure);
  // Both conditions are needed: the exit status counts only for a program that has ended.
  if (outcome.ended && outcome.exitStatus == 0) return Succeed();
  // A signal is reported ahead of the exit status, because a program that was killed did not
  // choose one.
  if (outcome.signal != 0)
    return Fail("PowerShell was ended by signal " + std::to_string(outcome.signal));
  return Fail("PowerShell ended with exit status " + std::to_string(outcome.exitStatus));
}

bool ShellOpenHidden(const CString& path, const CString& parameters) {
  if (path.empty()) return Fail("no file or folder was named");
  return Start(path, "open", parameters);
}

bool ShellExecuteFile(const CString& path, const CString& verb, const CString& parameters) {
  return Start(path, verb, parameters);
}

// Converts the texts to UTF-8 and goes the same way as ShellExecuteFile; the last argument is
// ignored.
bool ShellExecuteFileW(const CStringW& path, const CStringW& verb, const CStringW& parameters,
                       int) {
  return Start(qs::platform::Utf16ToUtf8(path), qs::platform::Utf16ToUtf8(verb),
               qs::platform::Utf16ToUtf8(parameters));
}

// Passes over the desktop, whose answer says only whether it opened the path and gives no exit
// status to wait for.
bool RunProgramAndWait(const CStringW& file, const CStringW& parameters, unsigned timeoutMs) {
  std::vector<CString> argv;
  if (!CommandFor(qs::platform::Utf16ToUtf8(file), "open", qs::platform::Utf16ToUtf8(parameters),
                  argv))
    return false;
  const auto outcome = Run(argv, timeoutMs);
  if (!outcome.started) return Fail(outcome.failure);
  if (!outcome.ended) return Succeed();  // still running when the wait was over
  if (outcome.exitStatus == 0) return Succeed();
  if (outcome.signal != 0)
    return Fail(argv[0] + " was ended by signal " + std::to_string(outcome.signal));
  return Fail(argv[0] + " ended with exit status " + std::to_string(outcome.exitStatus));
}
