#pragma once
// Starting programs the Linux way: a program and its arguments as an array, handed to the
// kernel as they are. No shell ever sees them, so no path or argument can become a command.

#include <vector>

#include <platform/Export.h>
#include <platform/Strings.h>

namespace qs::platform {

inline constexpr unsigned kWaitForever = 0xFFFFFFFF;

struct ProgramOutcome {
  bool started = false;  // the program is running or has run
  bool ended = false;    // it ended within the wait
  int exitStatus = -1;   // its exit status when it ended by exiting
  int signal = 0;        // the signal that ended it, when one did
  CString failure;       // why it did not start
};

// The program a name stands for: a name with a "/" as it is, else the first executable file
// of that name in a folder of $PATH; empty when there is none.
QS_PLATFORM_API CString FindProgram(const CString& name);

// Starts argv[0] (found with FindProgram) with the arguments argv, its standard input from
// /dev/null, and waits up to `timeoutMs` milliseconds (0: not at all, kWaitForever: until
// it ends) for it to end. A program still running when the wait is over goes on and is
// reaped when it ends.
QS_PLATFORM_API ProgramOutcome RunProgram(const std::vector<CString>& argv, unsigned timeoutMs);

}  // namespace qs::platform
