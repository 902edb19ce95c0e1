#pragma once
// Shared pieces of the document tests: fixture paths, the real-file corpus and RAII owners
// of host documents (temporary folders and qpdf come from testsupport/TestFiles.h).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <testsupport/TestFiles.h>
#include "as/Files.h"
#include "as/Streams.h"
#include "runtime/HostImpl.h"

namespace qs::test::pdf {

namespace impl = qs::host::impl;
namespace fs = std::filesystem;

using qs::test::PassesQpdfCheck;
using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::Slurp;
using qs::test::TempFolder;
using qs::test::Uncompressed;

// host/tests/data/<name>: the fixtures that host/tests/data/make_fixtures.py writes.
inline std::string Fixture(const std::string& name) {
  return (fs::path(QS_SOURCE_DIR) / "host" / "tests" / "data" / name).string();
}

// The folder of real PDF files beside the checkout (QS_CORPUS_DIR overrides it); empty
// when it is not there.
inline std::string CorpusDir() {
  if (const char* dir = std::getenv("QS_CORPUS_DIR"); dir != nullptr && *dir != '\0')
    return fs::is_directory(dir) ? dir : "";
  const fs::path root = QS_SOURCE_DIR;
  const fs::path corpus = root / ".." / "shared" / "corpus";
  return fs::is_directory(corpus) ? fs::canonical(corpus).string() : "";
}

// Opens a document; the caller owns the reference (see Doc).
inline PDDoc OpenDoc(const std::string& path, const char* password = nullptr, bool repair = true) {
  ASPathName name = qs::host::NewPathName(path);
  try {
    PDDoc doc = impl::PDDocOpen(name, nullptr, password, repair);
    impl::ASFileSysReleasePath(nullptr, name);
    return doc;
  } catch (...) {
    impl::ASFileSysReleasePath(nullptr, name);
    throw;
  }
}

inline void SaveDoc(PDDoc doc, const std::string& path, PDSaveFlags flags = PDSaveFull) {
  ASPathName name = qs::host::NewPathName(path);
  try {
    impl::PDDocSave(doc, flags, name, nullptr);
  } catch (...) {
    impl::ASFileSysReleasePath(nullptr, name);
    throw;
  }
  impl::ASFileSysReleasePath(nullptr, name);
}

// The code of the host error that `action` raises; kASErrNone when it raises none.
template <typename Action>
ASErrorCode ErrorOf(Action action) {
  try {
    action();
  } catch (const HostError& e) {
    return e.Code();
  }
  return kASErrNone;
}

// Owns one reference of a document.
class Doc {
 public:
  explicit Doc(PDDoc doc) : doc_(doc) {}
  explicit Doc(const std::string& path, const char* password = nullptr)
      : doc_(OpenDoc(path, password)) {}
  ~Doc() {
    if (doc_ != nullptr) impl::PDDocRelease(doc_);
  }
  Doc(const Doc&) = delete;
  Doc& operator=(const Doc&) = delete;
  PDDoc get() const { return doc_; }
  operator PDDoc() const { return doc_; }
  CosDoc Cos() const { return impl::PDDocGetCosDoc(doc_); }

 private:
  PDDoc doc_;
};

// Owns one reference of a page.
class Page {
 public:
  Page(PDDoc doc, ASInt32 index) : page_(impl::PDDocAcquirePage(doc, index)) {}
  ~Page() { impl::PDPageRelease(page_); }
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;
  operator PDPage() const { return page_; }

 private:
  PDPage page_;
};

inline ASAtom Atom(const char* name) { return impl::ASAtomFromString(name); }

inline double ToDouble(ASFixed value) { return static_cast<double>(value) / 65536.0; }

// A document script run through the table call: the text it printed, or "error: <message>".
inline std::string RunScript(PDDoc doc, const std::string& source) {
  ASText text = impl::ASTextNew();
  std::string out;
  try {
    impl::AFExecuteThisScript(doc, source.c_str(), text);
    out = impl::ASTextGetEncoded(text, "UTF-8");
  } catch (const HostError& e) {
    out = std::string("error: ") + e.what();
  }
  impl::ASTextDestroy(text);
  return out;
}

}  // namespace qs::test::pdf
