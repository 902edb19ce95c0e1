#pragma once
// Running PowerShell scripts and programs, and opening files and folders with the desktop's
// opener. Nothing here goes through a shell: a program and its arguments are an array handed
// to the system as it is (platform/Processes.h), so no path or argument can become a
// command. Parameters given as one text are split into arguments as a command line is on
// the original system (blanks separate, double quotes group, \" is a quote), and nothing else
// is done to them: no variables, globbing, redirection or command separators.
//
// How a path is started ("open", the default verb, also "explore" for a folder):
//   - an executable file runs as the program itself, with the parameters;
//   - any other existing file or folder, and a URL, is handed to the desktop's opener
//     (xdg-open), which takes no parameters;
//   - other verbs ("edit", "print", "runas", ...) are not supported and fail.
// A relative path counts from the working folder and is passed as "./path", so that it is
// never taken for an option. Show commands (hidden, shown) have no meaning for programs
// started here and are ignored.
//
// Each launcher reports failure through its result; why the last call of the thread failed
// is in LastLaunchFailure().

#include <functional>
#include <vector>

#include <platform/Processes.h>
#include <platform/Strings.h>

// Runs argv, waiting up to the time-out as qs::platform::RunProgram does.
using ProgramRunner = std::function<qs::platform::ProgramOutcome(const std::vector<CString>& argv,
                                                                 unsigned timeoutMs)>;
// Replaces the runner every launcher here uses (for tests); an empty runner restores
// qs::platform::RunProgram. Gives back the previous one.
ProgramRunner SetProgramRunner(ProgramRunner runner);

// Why the calling thread's last launch failed; empty after a success.
CString LastLaunchFailure();

// The arguments of a parameter text, split as described above.
std::vector<CString> SplitArguments(const CString& parameters);

// Writes the script (UTF-8 with its byte-order mark) into a new file "Script.ps1" (or
// "Script_n.ps1") in the application-data folder, runs it with PowerShell (pwsh), waits for it
// to end, and removes the file. True only when PowerShell ran it and exited with status 0.
// Without PowerShell, false and nothing is written.
bool RunPowerShellScript(const CStringW& script);
// Starts PowerShell with "-ExecutionPolicy Bypass -File PATH" and the arguments, without
// waiting; true when it started. False when PowerShell (pwsh) is not installed.
bool RunPowerShellFile(const CStringW& scriptPath, const CStringW& arguments);

// Opens the path (verb "open"); false for an empty path.
bool ShellOpenHidden(const CString& path, const CString& parameters);
// Starts the path with the verb (empty: "open"); true when the program or opener started.
bool ShellExecuteFile(const CString& path, const CString& verb, const CString& parameters);
bool ShellExecuteFileW(const CStringW& path, const CStringW& verb, const CStringW& parameters,
                       int showCommand);

// Starts the file as "open" does and waits up to `timeoutMs` milliseconds (0xFFFFFFFF:
// without end). When it ends in time, true only for exit status 0; when the wait ends first
// (a time-out of 0 returns at once), true: it was started and goes on running. False when
// it could not be started.
bool RunProgramAndWait(const CStringW& file, const CStringW& parameters, unsigned timeoutMs);
