#pragma once
// Shared pieces of the host-path, file-specification and cabinet tests: a temporary folder
// per test beside the plug-in fixture, owners of host documents, and qpdf --check.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <host/HostCalls.h>
#include <testsupport/PlugInFixture.h>

namespace qs::test {

// The fixture files of the common tests.
inline std::string CommonFixture(const std::string& name) {
  return std::string(QS_COMMON_TEST_DATA) + "/" + name;
}

class HostPathTest : public PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    char pattern[] = "/tmp/qs-paths-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  std::string Path(const std::string& relative = "") const {
    return relative.empty() ? root_ : root_ + "/" + relative;
  }
  void Write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
    std::ofstream(Path(relative), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string root_;
};

// A host document, closed at the end of its scope.
class HostDoc {
 public:
  explicit HostDoc(PDDoc doc) : doc_(doc) {}
  ~HostDoc() {
    if (doc_ != nullptr) PDDocClose(doc_);
  }
  HostDoc(const HostDoc&) = delete;
  HostDoc& operator=(const HostDoc&) = delete;
  PDDoc Get() const { return doc_; }
  CosDoc Cos() const { return PDDocGetCosDoc(doc_); }

 private:
  PDDoc doc_;
};

// Opens a PDF file through the host.
inline PDDoc OpenPdf(const std::string& path) {
  ASPathName name =
      ASFileSysCreatePathName(nullptr, ASAtomFromString("Cstring"), path.c_str(), nullptr);
  PDDoc doc = nullptr;
  try {
    doc = PDDocOpen(name, nullptr, nullptr, false);
  } catch (...) {
    ASFileSysReleasePath(nullptr, name);
    throw;
  }
  ASFileSysReleasePath(nullptr, name);
  return doc;
}

// Saves a document to a new file (a full save).
inline void SavePdf(PDDoc doc, const std::string& path) {
  ASPathName name =
      ASFileSysCreatePathName(nullptr, ASAtomFromString("Cstring"), path.c_str(), nullptr);
  try {
    PDDocSave(doc, PDSaveFull, name, nullptr);
  } catch (...) {
    ASFileSysReleasePath(nullptr, name);
    throw;
  }
  ASFileSysReleasePath(nullptr, name);
}

// qpdf --check passes without errors or warnings.
inline ::testing::AssertionResult PassesQpdfCheck(const std::string& path) {
  const std::string command = "qpdf --check '" + path + "' 2>&1";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return ::testing::AssertionFailure() << "cannot run qpdf";
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = pclose(pipe);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "qpdf --check " << path << ":\n" << out;
}

// The decoded data of a Cos stream.
inline std::string StreamData(CosObj stream) {
  ASStm stm = CosStreamOpenStm(stream, cosOpenFiltered);
  std::string data;
  char buffer[4096];
  for (;;) {
    const ASInt32 n = ASStmRead(buffer, 1, sizeof buffer, stm);
    data.append(buffer, static_cast<size_t>(n));
    if (n < static_cast<ASInt32>(sizeof buffer)) break;
  }
  ASStmClose(stm);
  return data;
}

}  // namespace qs::test
