#pragma once
// A batch sequence run on one document: the document is opened once, handed to each command
// of the sequence in order, and saved once, whole, to its output when every command finished;
// when one fails or the run is cancelled nothing is written.

#include <csignal>
#include <string>
#include <vector>

#include <host/BatchTypes.h>

namespace qs::host::batch {

// Where a run's progress goes (the command line's terminal, or nowhere).
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void Begin() {}
  virtual void End() {}
  virtual void SetDuration(ASInt32 /*duration*/) {}
  virtual void SetValue(ASInt32 /*value*/) {}
  virtual void SetText(const std::string& /*text*/) {}
};

struct DocumentRun {
  std::string input;
  std::string output;
  const char* password = nullptr;  // null: none
  // A file already under the output's name is replaced; when false it is kept and the output
  // takes the first free numbered name ("NAME_1.EXT", ...), each name taken atomically.
  bool overwrite = true;
};

struct RunReport {
  bool succeeded = false;
  bool cancelled = false;
  std::string reason;              // why the document failed (empty when it did not)
  std::vector<std::string> notes;  // what the commands reported, in order
  std::string written;             // the output's name once written
  bool replaced = false;           // the output replaced a file of that name
};

// Runs the commands on the document. The user's request to stop (RequestInterrupt), and
// `cancel` when given (non-zero), stop the run: they are polled before each command and
// before the save, answered by the commands' cancel test, and raise the host's cancel error
// from the commands' progress steps; a stopped run writes nothing. Never raises for a failure
// of the document (opening, a command, saving): the report says what went wrong. Out of
// memory propagates, the document closed and the commands given back their ready state.
RunReport RunSequence(const std::vector<AVCommand>& commands, const DocumentRun& run,
                      ProgressSink* progress, const volatile std::sig_atomic_t* cancel);

// The text of a host error: the code's text, and its detail when there is one.
std::string ErrorText(ASErrorCode code, const std::string& detail);

}  // namespace qs::host::batch
