#pragma once
// Fontconfig is shut down once per process, at exit, after everything that still holds its
// configurations, caches or patterns has let go: each user registers what it releases, and
// FcFini runs last, in the sanitizer build only (where the leak checker would report its
// caches). Shutting it down twice, or while a configuration is alive, trips fontconfig's own
// cache assertions.

#include <platform/Export.h>

namespace qs::platform {

// Runs `release` at exit before fontconfig is shut down; releases run in the reverse order of
// their registration. Thread-safe.
QS_PLATFORM_API void ReleaseBeforeFontconfigExit(void (*release)());

// Leaves cairo and fontconfig alone at exit: once a toolkit that holds fonts of its own (the
// GTK view) is loaded, their shutdown would trip over what it still holds.
QS_PLATFORM_API void KeepFontconfigAtExit();

// Leaves cairo's static data alone at exit (fontconfig is still shut down): a user that keeps
// cairo font faces for the process (the page renderer's font engine) calls it, so that the
// reset of cairo's caches does not trip over faces still held.
QS_PLATFORM_API void KeepCairoAtExit();
QS_PLATFORM_API bool IsCairoKeptAtExit();

}  // namespace qs::platform
