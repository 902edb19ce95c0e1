#pragma once
// Runs the built qshost (QS_QSHOST_PATH) with arguments through the shell, as a script would,
// and gives back its exit status and everything it printed.
#include <sys/wait.h>

#include <cstdio>
#include <string>

struct QshostRun {
  int status = -1;
  std::string output;  // standard output and error together
};

inline QshostRun Qshost(const std::string& args) {
  QshostRun run;
  const std::string command = std::string(QS_QSHOST_PATH) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}
