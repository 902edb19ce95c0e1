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
