#pragma once
// Files for tests: a fresh temporary folder per use, and the independent tools (qpdf) run on
// what the code under test wrote. Header-only, so host, plug-in and qshost tests share it.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace qs::test {

// A fresh, uniquely named folder under the temporary folder, removed with its content when
// the object goes.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qs-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  // The path of a name in the folder.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Writes a file (making its folders); returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string file = *this / name;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(*this / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string path_;
};

// A text quoted for the shell.
inline std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs a shell command; returns its output (with its error output unless told not to) and
// sets its exit status (-1 when it did not exit normally).
inline std::string RunCommand(const std::string& command, int& status, bool withErrors = true) {
  std::string out;
  FILE* pipe = popen((command + (withErrors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return out;
  }
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int raw = pclose(pipe);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

// qpdf --check passes without errors or warnings.
inline ::testing::AssertionResult PassesQpdfCheck(const std::string& path,
                                                  const std::string& password = "") {
  int status = 0;
  const std::string passwordArg = password.empty() ? "" : " --password=" + Quote(password);
  const std::string out = RunCommand("qpdf --check" + passwordArg + " " + Quote(path), status);
  if (status == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "qpdf --check " << path << " (status " << status << "):\n"
                                       << out;
}

// Every stream of the file decompressed and every object written out (qpdf's qdf form).
inline std::string Uncompressed(const std::string& path) {
  int status = 0;
  const std::string out =
      RunCommand("qpdf --qdf --object-streams=disable " + Quote(path) + " -", status);
  EXPECT_TRUE(status == 0 || status == 3) << out;
  return out;
}

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace qs::test
