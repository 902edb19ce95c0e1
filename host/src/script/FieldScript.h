#pragma once
// Form fields in document scripts: `getField` and `addField` on the document object, and the
// field objects they answer. docs/document-scripts.md lists their properties.

#include <duktape.h>

namespace qs::host::script {

// Puts getField(name) and addField(name, type, page, rect) on the object on top of the
// stack (the document object). The run's ScriptRun (script/ScriptRun.h) must be the heap's.
void InstallFieldCalls(duk_context* ctx);

}  // namespace qs::host::script
