/*
 * Turns fuzz inputs into files under one temporary folder and sorts host errors into refusals and
 * failures. The folder is built by the first call that needs it, which also redirects the per-user
 * variables, so that call has to come before any code that reads them. Failures here, of the
 * folder, a write or a check, end in an abort.
 */
#include "FuzzSupport.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qs::fuzz {
namespace {

namespace fs = std::filesystem;

struct Folder {
  std::string path;
  Folder() {
    // Memory rather than a disk where the system has one: every input is written and saved
    // (with its fsync) several times.
    fs::path parent = fs::temp_directory_path();
    std::error_code error;
    // A TMPDIR set by the caller wins over the memory folder.
    if (std::getenv("TMPDIR") == nullptr && fs::is_directory("/dev/shm", error) &&
        access("/dev/shm", W_OK) == 0)
      parent = "/dev/shm";
    std::string pattern = (parent / "qs-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real name only after this call.
    if (mkdtemp(pattern.data()) == nullptr) Broken("cannot make a temporary folder");
    path = pattern;
    for (const char* name : {"data", "config", "home"}) fs::create_directories(path + "/" + name);
    setenv("XDG_DATA_HOME", (path + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (path + "/config").c_str(), 1);
    setenv("HOME", (path + "/home").c_str(), 1);
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

}  // namespace

const std::string& TempFolder() {
  // Destroyed at a normal exit only: an abort or _exit leaves the folder on disk.
  static Folder folder;
  return folder.path;
}

std::string WriteTempFile(const std::string& name, std::string_view bytes) {
  const std::string path = TempFolder() + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Broken("cannot write " + path);
  return path;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty string, not an error.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void ClearTempFolder() {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(TempFolder(), ignored)) {
    const std::string name = entry.path().filename().string();
    // These are made once, by the constructor, and the environment still points at them.
    if (name == "data" || name == "config" || name == "home") continue;
    fs::remove_all(entry.path(), ignored);
  }
}

std::string SourcePath(const std::string& relative) {
  return std::string(QS_SOURCE_DIR) + "/" + relative;
}

std::string Describe(const HostError& error) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(error.Code()));
  return error.Detail().empty() ? code : std::string(code) + " (" + error.Detail() + ")";
}

bool IsRefusal(const HostError& error) {
  return error.Code() != kASErrNoMemory && ASErrorClassOf(error.Code()) != kASErrClassInternal;
}

void ExpectRefusal(const HostError& error, const std::string& during) {
  if (!IsRefusal(error)) Broken(during + " raised " + Describe(error));
}

void Broken(const std::string& what) {
  std::fprintf(stderr, "fuzz target: %s\n", what.c_str());
  std::fflush(stderr);
  // SIGABRT is what lets the driver's crash handler save the input.
  std::abort();
}

}  // namespace qs::fuzz
