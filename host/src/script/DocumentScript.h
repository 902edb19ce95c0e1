#pragma once
// Document scripts: JavaScript run against a small document object, the host's stand-in
// for a viewer's script engine. docs/document-scripts.md lists what a script can use.
//
// A script runs in a fresh interpreter of its own, bounded in time and memory, with no
// access to files, the network or other processes: it sees the document object and the
// language's own built-ins, nothing else.

#include <chrono>
#include <cstddef>
#include <string>

#include "pd/PDImpl.h"

namespace qs::host::script {

struct ScriptLimits {
  std::chrono::milliseconds time{10000};
  size_t memory = size_t{256} << 20;
};

// Runs the script (UTF-8) with `this` the document's object; answers what the script
// printed (console.println, app.alert), one line each. A syntax error, an error the
// script raises or leaves uncaught, an unsupported call and a script stopped at a limit
// raise a host error whose detail is the script's message.
std::string RunDocumentScript(PDDocRec& doc, const std::string& source,
                              const ScriptLimits& limits = {});

}  // namespace qs::host::script
