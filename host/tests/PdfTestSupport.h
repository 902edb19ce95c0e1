#pragma once
// Shared pieces of the document tests: fixture paths, the real-file corpus, a temporary
// folder, running the independent tools (qpdf) and RAII owners of host documents.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <hostimpl/Files.h>
#include <hostimpl/HostImpl.h>
#include <hostimpl/Streams.h>

namespace qs::test::pdf {

namespace impl = qs::host::impl;
namespace fs = std::filesystem;

// host/tests/data/<name>: the fixtures that host/tests/data/make_fixtures.py writes.
inline std::string Fixture(const std::string& name) {
  return (fs::path(__FILE__).parent_path() / "data" / name).string();
}

// The folder of real PDF files beside the checkout (QS_CORPUS_DIR overrides it); empty
// when it is not there.
inline std::string CorpusDir() {
  if (const char* dir = std::getenv("QS_CORPUS_DIR"); dir != nullptr && *dir != '\0')
    return fs::is_directory(dir) ? dir : "";
  const fs::path root = fs::path(__FILE__).parent_path().parent_path().parent_path();
  const fs::path corpus = root / ".." / "shared" / "corpus";
  return fs::is_directory(corpus) ? fs::canonical(corpus).string() : "";
}

inline std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs a shell command; returns its output (with its error output unless told not to)
// and sets its exit status.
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
  const std::string password_arg = password.empty() ? "" : " --password=" + Quote(password);
  const std::string out = RunCommand("qpdf --check" + password_arg + " " + Quote(path), status);
  if (status == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "qpdf --check " << path << " (status " << status << "):\n"
                                       << out;
}

// Every stream of the file decompressed and every object written out (qdf form).
inline std::string Uncompressed(const std::string& path) {
  int status = 0;
  const std::string out =
      RunCommand("qpdf --qdf --object-streams=disable " + Quote(path) + " -", status);
  EXPECT_TRUE(status == 0 || status == 3) << out;
  return out;
}

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A fresh folder for one test, removed at its end.
class TempFolder {
 public:
  TempFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("qs-pdf-") + info->test_suite_name() + "-" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = fs::temp_directory_path() / name;
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() { fs::remove_all(path_); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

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

}  // namespace qs::test::pdf
