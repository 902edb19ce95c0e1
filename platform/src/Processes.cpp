#include <platform/Processes.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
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

// The program's path and its argument array (null-terminated, pointing into argv); false,
// with the failure in `outcome`, when there is no such program.
static bool Prepare(const std::vector<CString>& argv, ProgramOutcome& outcome, CString& program,
                    std::vector<char*>& args) {
  if (argv.empty() || argv[0].empty()) {
    outcome.failure = "no program was named";
    return false;
  }
  program = FindProgram(argv[0]);
  if (program.empty()) {
    outcome.failure = "the program " + argv[0] + " was not found";
    return false;
  }
  for (const CString& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  return true;
}

// Waits for the program as RunProgram says; with `limits` its group is ended at the end of
// the wait or when the caller cancels.
static ProgramOutcome Wait(ProgramOutcome outcome, pid_t pid, unsigned timeoutMs,
                           const ProgramLimits* limits);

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
  CString program;
  std::vector<char*> args;
  if (!Prepare(argv, outcome, program, args)) return outcome;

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
  outcome.pid = pid;
  return Wait(outcome, pid, timeoutMs, nullptr);
}

ProgramOutcome RunProgram(const std::vector<CString>& argv, unsigned timeoutMs,
                          const ProgramLimits& limits) {
  ProgramOutcome outcome;
  CString program;
  std::vector<char*> args;
  if (!Prepare(argv, outcome, program, args)) return outcome;
  // Everything the child needs is made before the fork: between fork and exec it calls only
  // what is safe in a copy of a process with threads.
  const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (input < 0) {
    outcome.failure = std::string("/dev/null cannot be opened (") + std::strerror(errno) + ")";
    return outcome;
  }
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    outcome.failure = std::string("no pipe (") + std::strerror(errno) + ")";
    close(input);
    return outcome;
  }
  struct rlimit memory {};
  memory.rlim_cur = memory.rlim_max = static_cast<rlim_t>(limits.memoryBytes);
  const pid_t pid = fork();
  if (pid == 0) {
    int failure = 0;
    if (setpgid(0, 0) != 0 || (limits.memoryBytes != 0 && setrlimit(RLIMIT_AS, &memory) != 0) ||
        dup2(input, STDIN_FILENO) < 0) {
      failure = errno;
    } else {
      execve(program.c_str(), args.data(), environ);
      failure = errno;
    }
    [[maybe_unused]] const ssize_t told = write(report[1], &failure, sizeof failure);
    _exit(127);
  }
  close(input);
  close(report[1]);
  if (pid < 0) {
    outcome.failure =
        std::string("the program could not be started (") + std::strerror(errno) + ")";
    close(report[0]);
    return outcome;
  }
  // The group is set from both sides, so that it exists before the parent may end it.
  setpgid(pid, pid);
  int failure = 0;
  ssize_t got = 0;
  do {
    got = read(report[0], &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got == static_cast<ssize_t>(sizeof failure)) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.failure =
        "the program " + program + " could not be started (" + std::strerror(failure) + ")";
    return outcome;
  }
  outcome.started = true;
  outcome.pid = pid;
  return Wait(outcome, pid, timeoutMs, &limits);
}

static ProgramOutcome Wait(ProgramOutcome outcome, pid_t pid, unsigned timeoutMs,
                           const ProgramLimits* limits) {
  const bool endGroup = limits != nullptr;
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
    if (endGroup && limits->cancel != nullptr && limits->cancel(limits->cancelData)) {
      outcome.cancelled = true;
      break;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  if (endGroup) {
    // The program and all it started end now, and are reaped.
    kill(-pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    Record(outcome, status);
    outcome.ended = false;
    return outcome;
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
