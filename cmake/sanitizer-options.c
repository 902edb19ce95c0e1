// Linked into each program of the sanitizer build (qs_sanitizer_options in QsTargets.cmake).
// There a failed UBSan check ends in a trap instruction, not in a message: AddressSanitizer
// reports that signal (SIGILL) with the stack of the check, as it reports its own errors.
// ASAN_OPTIONS adds to these defaults, and wins where it names the same option.
__attribute__((no_sanitize_address, used, visibility("default"))) const char*
__asan_default_options(void) {
  return "handle_sigill=1";
}
