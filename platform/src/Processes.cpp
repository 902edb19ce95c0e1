#include <platform/Processes.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace qs::platform {
namespace {

bool IsExecutableFile(const CString& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

void Record(ProgramOutcome& outcome, int status) {
  outcome.ended = true;
  if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
}

}  // namespace

CString FindProgram(const CString& name) {
  if (name.empty()) return {};
  if (name.find('/') != CString::npos) return name;
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  const CString folders(path);
  size_t start = 0;
  for (;;) {
    const size_t end = folders.find(':', start);
    const CString folder =
        folders.substr(start, end == CString::npos ? CString::npos : end - start);
    // An empty entry would mean the working folder: never searched.
    if (!folder.empty() && folder[0] == '/') {
      const CString candidate = folder + "/" + name;
      if (IsExecutableFile(candidate)) return candidate;
    }
    if (end == CString::npos) return {};
    start = end + 1;
  }
}

ProgramOutcome RunProgram(const std::vector<CString>& argv, unsigned timeoutMs) {
  ProgramOutcome outcome;
  if (argv.empty() || argv[0].empty()) {
    outcome.failure = "no program was named";
    return outcome;
  }
  const CString program = FindProgram(argv[0]);
  if (program.empty()) {
    outcome.failure = "the program " + argv[0] + " was not found";
    return outcome;
  }
  std::vector<char*> args;
  for (const CString& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    outcome.failure =
        "the program " + program + " could not be started (" + std::strerror(error) + ")";
    return outcome;
  }
  outcome.started = true;

  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  auto pause = std::chrono::milliseconds(1);
  // A wait of 0 does not look at the program at all: the answer does not depend on how fast
  // it happens to be.
  while (timeoutMs != 0) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      Record(outcome, status);
      return outcome;
    }
    if (done < 0 && errno != EINTR) return outcome;  // reaped elsewhere
    if (timeoutMs != kWaitForever && Clock::now() >= deadline) break;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  // Still running: it goes on, and is reaped when it ends so that it leaves no zombie.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return outcome;
}

}  // namespace qs::platform
