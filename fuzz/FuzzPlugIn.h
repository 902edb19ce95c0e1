#pragma once
// The fuzzing targets of the plug-in's parsers run the plug-in in process, loaded by the
// host's real handshake as the test programs load it.

namespace qs::fuzz {

// Loads the plug-in linked into the program and runs its handshake and init, once.
void EnsurePlugIn();

}  // namespace qs::fuzz
