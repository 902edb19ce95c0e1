#pragma once
// The Unicode module's table (platform/UnicodeModule.h) for the host's text: named
// encodings, normalisation and character properties. Loaded on first use.

#include <platform/UnicodeModule.h>

namespace qs::host {

// The table, resolved once; raises (kASErrInternal, with the loader's reason) when the
// module cannot be loaded.
const platform::UnicodeTable& Unicode();

}  // namespace qs::host
