#pragma once
// Starting programs the Linux way: a program and its arguments as an array, handed to the
// kernel as they are. No shell ever sees them, so no path or argument can become a command.

#include <cstdint>
#include <vector>

#include <platform/Export.h>
#include <platform/Strings.h>

namespace qs::platform {

inline constexpr unsigned kWaitForever = 0xFFFFFFFF;

struct ProgramOutcome {
  int pid = -1;            // the program's process (and, with ProgramLimits, its group)
  bool started = false;    // the program is running or has run
  bool ended = false;      // it ended within the wait
  int exitStatus = -1;     // its exit status when it ended by exiting
  int signal = 0;          // the signal that ended it, when one did
  bool cancelled = false;  // it was ended because the caller cancelled
  CString failure;         // why it did not start
};

// The program a name stands for: a name with a "/" as it is, else the first executable file
// of that name in a folder of $PATH; empty when there is none.
QS_PLATFORM_API CString FindProgram(const CString& name);

// Starts argv[0] (found with FindProgram) with the arguments argv, its standard input from
// /dev/null, and waits up to `timeoutMs` milliseconds (0: not at all, kWaitForever: until
// it ends) for it to end. A program still running when the wait is over goes on and is
// reaped when it ends.
QS_PLATFORM_API ProgramOutcome RunProgram(const std::vector<CString>& argv, unsigned timeoutMs);

// For a program that must not outlive its wait (a converter given a file from outside): it
// runs in a process group of its own, with its address space limited to `memoryBytes` (0:
// no limit), and when the wait is over the whole group is ended (SIGKILL), so that nothing
// it started goes on either. `cancel`, when given, is asked while the program runs (with
// `cancelData`): true ends the group at once, and the outcome says it was cancelled.
struct ProgramLimits {
  std::uint64_t memoryBytes = 0;
  bool (*cancel)(void* cancelData) = nullptr;
  void* cancelData = nullptr;
};
QS_PLATFORM_API ProgramOutcome RunProgram(const std::vector<CString>& argv, unsigned timeoutMs,
                                          const ProgramLimits& limits);

}  // namespace qs::platform
