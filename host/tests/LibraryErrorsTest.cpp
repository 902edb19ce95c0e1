// Errors of the libraries under the host reach a plug-in as host errors of their own class:
// damaged input, password, unsupported, the file, out of memory; only a misused library is
// an internal error. The documents are reached through the table records a plug-in imports,
// so the errors pass the same boundary as in the shipped plug-in.
#include <unistd.h>

#include <filesystem>
#include <ios>
#include <new>
#include <stdexcept>
#include <system_error>

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFSystemError.hh>

#include "PdfTestSupport.h"
#include "runtime/ExtensionManager.h"

namespace library_errors_test {

using namespace qs::test::pdf;
using qs::host::ExtensionManager;

// What the plug-in sees of one thrown exception: the code of the host error the boundary
// raises, its detail, and the code ASGetExceptionErrorCode gives inside a handler.
struct Seen {
  ASErrorCode raised = kASErrNone;
  std::string detail;
  ASErrorCode handled = kASErrNone;
};

template <typename Exception>
Seen AtTheBoundary(const Exception& thrown) {
  Seen seen;
  try {
    try {
      throw thrown;
    } catch (...) {
      seen.handled = impl::ASGetExceptionErrorCode();
      qs::host::RaiseCurrentException();
    }
  } catch (const HostError& e) {
    seen.raised = e.Code();
    seen.detail = e.Detail();
  }
  return seen;
}

QPDFExc Qpdf(qpdf_error_code_e code) {
  return QPDFExc(code, "input.pdf", "object 4 0", 12, "qpdf's own words");
}

TEST(LibraryErrors, TakeTheClassOfTheirCauseAtTheBoundary) {
  const struct {
    const char* name;
    Seen seen;
    ASErrorCode code;
    const char* detail;
  } cases[] = {
      {"damaged", AtTheBoundary(Qpdf(qpdf_e_damaged_pdf)), kPDErrDamaged, "qpdf's own words"},
      {"pages", AtTheBoundary(Qpdf(qpdf_e_pages)), kPDErrDamaged, "qpdf's own words"},
      {"object", AtTheBoundary(Qpdf(qpdf_e_object)), kPDErrDamaged, "qpdf's own words"},
      {"json", AtTheBoundary(Qpdf(qpdf_e_json)), kPDErrDamaged, "qpdf's own words"},
      {"password", AtTheBoundary(Qpdf(qpdf_e_password)), kPDErrNeedPassword, "qpdf's own words"},
      {"unsupported", AtTheBoundary(Qpdf(qpdf_e_unsupported)), kASErrUnsupported,
       "qpdf's own words"},
      {"qpdf system", AtTheBoundary(Qpdf(qpdf_e_system)), kASErrFileRead, "qpdf's own words"},
      {"qpdf internal", AtTheBoundary(Qpdf(qpdf_e_internal)), kASErrInternal, "qpdf's own words"},
      {"system error", AtTheBoundary(QPDFSystemError("read input.pdf", EIO)), kASErrFileRead,
       "read input.pdf"},
      {"system error, no file", AtTheBoundary(QPDFSystemError("open input.pdf", ENOENT)),
       kASErrFileNotFound, "open input.pdf"},
      {"std::system_error",
       AtTheBoundary(std::system_error(EIO, std::generic_category(), "reading the cache")),
       kASErrFileRead, "reading the cache"},
      {"std::filesystem",
       AtTheBoundary(std::filesystem::filesystem_error(
           "copying", std::make_error_code(std::errc::no_such_file_or_directory))),
       kASErrFileNotFound, "copying"},
      {"std::ios_base::failure", AtTheBoundary(std::ios_base::failure("stream refused")),
       kASErrFileRead, "stream refused"},
      {"out of memory", AtTheBoundary(std::bad_alloc()), kASErrNoMemory, ""},
      {"library misused", AtTheBoundary(std::logic_error("uninitialized handle")), kASErrInternal,
       "uninitialized handle"},
      // A document whose object numbers reach the library's largest cannot take a new one.
      {"library limit", AtTheBoundary(std::range_error("max object id is too high")),
       kASErrUnsupported, "max object id is too high"},
      {"host error", AtTheBoundary(HostError(kASErrCancelled, "stop")), kASErrCancelled, "stop"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.seen.raised, c.code) << c.name;
    EXPECT_EQ(c.seen.handled, c.code) << c.name;
    EXPECT_NE(c.seen.detail.find(c.detail), std::string::npos) << c.name << ": " << c.seen.detail;
  }
}

// The host calls a plug-in makes, through the records the host registers.
class ThroughTheTables : public ::testing::Test {
 protected:
  void SetUp() override {
    // A record starts with its header: the table is the record the header opens.
    auto& manager = ExtensionManager::Instance();
    pd_ = reinterpret_cast<const PDModelHFT*>(manager.GetTable("PDModel", kPDModelDefaultVersion));
    cos_ = reinterpret_cast<const CosHFT*>(manager.GetTable("Cos", kCosDefaultVersion));
    as_ = reinterpret_cast<const AcroSupportHFT*>(
        manager.GetTable("AcroSupport", kAcroSupportDefaultVersion));
    ASSERT_TRUE(pd_ != nullptr && cos_ != nullptr && as_ != nullptr);
  }
  void TearDown() override {
    if (doc_ != nullptr) pd_->PDDocClose(doc_);
  }

  // Opens a document and gives the content streams of its first page.
  std::vector<CosObj> OpenContents(const std::string& path) {
    ASPathName name = qs::host::NewPathName(path);
    doc_ = pd_->PDDocOpen(name, nullptr, nullptr, true);
    as_->ASFileSysReleasePath(nullptr, name);
    PDPage page = pd_->PDDocAcquirePage(doc_, 0);
    const CosObj contents = cos_->CosDictGet(pd_->PDPageGetCosObj(page), Atom("Contents"));
    pd_->PDPageRelease(page);
    std::vector<CosObj> streams;
    for (ASTArraySize i = 0; i < cos_->CosArrayLength(contents); ++i)
      streams.push_back(cos_->CosArrayGet(contents, i));
    return streams;
  }

  // The code of the error reading a stream raises (kASErrNone: it was read).
  ASErrorCode ReadError(CosObj stream, CosStreamOpenMode mode) {
    return ErrorOf([&] {
      ASStm stm = cos_->CosStreamOpenStm(stream, mode);
      char buffer[256];
      while (as_->ASStmRead(buffer, 1, sizeof buffer, stm) > 0) {
      }
      as_->ASStmClose(stm);
    });
  }

  ASErrorCode SaveError(const std::string& path) {
    ASPathName name = qs::host::NewPathName(path);
    const ASErrorCode code = ErrorOf([&] { pd_->PDDocSave(doc_, PDSaveFull, name, nullptr); });
    as_->ASFileSysReleasePath(nullptr, name);
    return code;
  }

  const PDModelHFT* pd_ = nullptr;
  const CosHFT* cos_ = nullptr;
  const AcroSupportHFT* as_ = nullptr;
  PDDoc doc_ = nullptr;
};

TEST_F(ThroughTheTables, StreamsThatCannotBeReadSayWhy) {
  const std::vector<CosObj> streams = OpenContents(Fixture("broken-streams.pdf"));
  ASSERT_EQ(streams.size(), 3u);
  // Corrupt Flate data is damaged input; a filter nobody knows is unsupported. Their stored
  // bytes read either way.
  EXPECT_EQ(ReadError(streams[0], cosOpenFiltered), kPDErrDamaged);
  EXPECT_EQ(ReadError(streams[1], cosOpenFiltered), kASErrUnsupported);
  for (const CosObj stream : streams) EXPECT_EQ(ReadError(stream, cosOpenRaw), kASErrNone);
  EXPECT_EQ(ReadError(streams[2], cosOpenFiltered), kASErrNone);
}

TEST_F(ThroughTheTables, FileCutShortAfterOpeningIsDamagedInput) {
  TempFolder folder;
  const std::string path = folder / "cut.pdf";
  fs::copy_file(Fixture("broken-streams.pdf"), path);
  const std::vector<CosObj> streams = OpenContents(path);
  ASSERT_EQ(streams.size(), 3u);
  // The long stream's dictionary was read; its data goes from the file before it is read.
  ASSERT_EQ(cos_->CosObjGetType(cos_->CosStreamDict(streams[2])), CosDict);
  ASSERT_EQ(truncate(path.c_str(), 8000), 0);
  EXPECT_EQ(ErrorOf([&] { cos_->CosStreamLength(streams[2]); }), kPDErrDamaged);
  EXPECT_EQ(ReadError(streams[2], cosOpenRaw), kPDErrDamaged);
}

TEST_F(ThroughTheTables, SaveThatCannotWriteIsAFileErrorAndWritesNothing) {
  TempFolder folder;
  OpenContents(Fixture("broken-streams.pdf"));
  const std::string regular = folder.Write("regular", "not a folder");
  EXPECT_EQ(SaveError(regular + "/out.pdf"), kASErrFileWrite);
  EXPECT_EQ(SaveError("/dev/full"), kASErrFileWrite);
  EXPECT_EQ(folder.Read("regular"), "not a folder");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
  // Streams that cannot be decoded are written as stored: the document still saves.
  EXPECT_EQ(SaveError(folder / "saved.pdf"), kASErrNone);
  EXPECT_TRUE(fs::exists(folder / "saved.pdf"));
}

}  // namespace library_errors_test
