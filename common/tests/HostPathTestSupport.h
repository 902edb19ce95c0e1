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

#include <common/HostOwners.h>
#include <host/HostCalls.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace qs::test {

// The fixture files of the common tests.
inline std::string CommonFixture(const std::string& name) {
  return std::string(QS_COMMON_TEST_DATA) + "/" + name;
}

class HostPathTest : public PlugInTest {
 protected:
  std::string Path(const std::string& relative = "") const {
    return relative.empty() ? folder_.Path() : folder_ / relative;
  }
  void Write(const std::string& relative, const std::string& bytes) const {
    folder_.Write(relative, bytes);
  }
  std::string Read(const std::string& relative) const { return folder_.Read(relative); }

 private:
  TempFolder folder_;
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
  const PathNameOwner name(
      ASFileSysCreatePathName(nullptr, ASAtomFromString("Cstring"), path.c_str(), nullptr));
  return PDDocOpen(name.get(), nullptr, nullptr, false);
}

// Saves a document to a new file (a full save).
inline void SavePdf(PDDoc doc, const std::string& path) {
  const PathNameOwner name(
      ASFileSysCreatePathName(nullptr, ASAtomFromString("Cstring"), path.c_str(), nullptr));
  PDDocSave(doc, PDSaveFull, name.get(), nullptr);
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
