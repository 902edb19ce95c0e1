#pragma once
// What the fuzzing targets share: a private temporary folder for the files an input becomes,
// the checkout's data files, and the check that ends the process when a promise is broken.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <host/HostError.h>

namespace qs::fuzz {

// The process's temporary folder, made on first use and removed when the process ends. The
// per-user folders (XDG_DATA_HOME, XDG_CONFIG_HOME, HOME) point below it, so that nothing a
// target runs touches the user's own settings.
const std::string& TempFolder();

// Writes the bytes to the named file of the temporary folder; its path.
std::string WriteTempFile(const std::string& name, std::string_view bytes);
std::string ReadWholeFile(const std::string& path);
// Removes every file and folder of the temporary folder but the per-user folders.
void ClearTempFolder();

// A file of the checkout ("resources/shipped/Patterns.txt").
std::string SourcePath(const std::string& relative);

// The input as text.
inline std::string_view AsText(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// A host error as "0x02000701 (detail)".
std::string Describe(const HostError& error);
// A host error that refuses bad input as the host means to: anything but running out of
// memory (which an input of a few kilobytes must never cause) and the internal errors.
bool IsRefusal(const HostError& error);
// Ends the process unless the error is a refusal.
void ExpectRefusal(const HostError& error, const std::string& during);

// A promise the code under test broke: prints what and aborts, so that the fuzzer keeps the
// input as a crash.
[[noreturn]] void Broken(const std::string& what);
inline void Expect(bool holds, const std::string& what) {
  if (!holds) Broken(what);
}

}  // namespace qs::fuzz
