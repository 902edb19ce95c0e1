#pragma once
// Shared modules loaded on first use (what pulls in large libraries only some commands
// need). A module is looked for beside the binary that loads it, then in "../lib" from
// there, always by an absolute path: never through the search path, the working folder or
// the environment.

#include <string>

#include <platform/Export.h>

namespace qs::platform {

// The absolute path of the binary (executable or shared library) that holds `address`;
// empty when it cannot be told.
QS_PLATFORM_API std::string BinaryPathOf(const void* address);

// dlopen's handle of `fileName` (RTLD_NOW | RTLD_LOCAL) found beside the binary holding
// `loaderAddress` or in its "../lib"; null on failure, with the reason (dlerror's text)
// in `error`.
QS_PLATFORM_API void* LoadModuleBeside(const void* loaderAddress, const char* fileName,
                                       std::string& error);

}  // namespace qs::platform
