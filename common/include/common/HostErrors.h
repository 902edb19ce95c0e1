#pragma once
// The one rule for guarded blocks that tolerate a host error. A block may swallow an error
// or turn it into its failure value only after RethrowIfFatal: running out of memory and
// cancelling (the host's cancel class and the plug-in's own "processing has been
// canceled") always reach the caller.

#include <host/HostError.h>

// The code the plug-in raises when the user cancels processing (its string-table text,
// registered with the host; the same text always gets the same code).
ASErrorCode ProcessingCanceledError();

// True for the errors no guarded block may swallow.
bool IsFatalHostError(ASErrorCode code);

// Raises the error again when it is fatal; a tolerant catch calls it first.
void RethrowIfFatal(const HostError& error);

// What a host error says: its detail when it has one, else the host's text for its code.
std::string HostErrorText(const HostError& error);

// Raises the host's "damaged input" error with the detail that says what is wrong (which
// key of which file), for input that is read and found malformed.
[[noreturn]] void RaiseMalformed(const std::string& detail);

// Raises "processing has been canceled" when the host's cancel procedure says the user
// cancelled; for loops whose length the input decides.
void RaiseIfCancelled();

// Runs `body` (answering bool) as one guarded block: its answer, or false after a host error
// that may be turned into a failure (running out of memory and cancelling reach the caller).
template <typename Body>
bool GuardedHostCall(Body&& body) {
  try {
    return body();
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// Runs a pass's guarded block: `body` runs, then `finish`, and the answer is true. A host
// error ends `body`: running out of memory and the host's cancel go on to the caller after
// `finish`; any other error, the plug-in's "processing has been canceled" included (a pass
// reports its own cancel), is given to `failed`, then `finish` runs and the answer is false.
template <typename Body, typename Finish, typename Failed>
bool RunGuardedPass(Body&& body, Finish&& finish, Failed&& failed) {
  try {
    body();
  } catch (const HostError& e) {
    if (IsOutOfMemoryOrCancel(e.Code())) {
      finish();
      throw;
    }
    failed(e);
    finish();
    return false;
  }
  finish();
  return true;
}

template <typename Body, typename Finish>
bool RunGuardedPass(Body&& body, Finish&& finish) {
  return RunGuardedPass(body, finish, [](const HostError&) {});
}
