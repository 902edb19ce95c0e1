#pragma once
// Memory that a library keeps for the process on purpose, told apart from leaks. Under the
// leak checker (the sanitizer build) what the current thread allocates while a
// LeakCheckPause lives is never reported, nor what it alone points at; elsewhere it does
// nothing. For library code that keeps memory it no longer points at (GLib's quark table
// drops its old block when it grows, the file chooser's list of recent files), where a
// suppression would need the slow unwinding of every allocation to see the caller's frames
// below the library's.

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace qs::platform {

class LeakCheckPause {
 public:
#if defined(__SANITIZE_ADDRESS__)
  LeakCheckPause() { __lsan_disable(); }
  ~LeakCheckPause() { __lsan_enable(); }
#else
  // Not trivial, so that a pause is never taken for an unused variable.
  LeakCheckPause() {}
  ~LeakCheckPause() {}
#endif
  LeakCheckPause(const LeakCheckPause&) = delete;
  LeakCheckPause& operator=(const LeakCheckPause&) = delete;
};

}  // namespace qs::platform
