// PDF documents: open, create, reference counts, pages, flags and saving.
//
// A save always writes the whole file through qpdf, which writes only the objects the
// document still references: an incremental save is carried out as a full one, so content
// removed from a page never stays behind in the file. The output goes to a temporary file
// beside the target, which is renamed over the target once it was written and flushed; a
// failed save removes the temporary file and leaves the target as it was. After a save the
// open document goes on reading from the file it was opened from (qpdf keeps it open).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <set>
#include <unordered_set>

#include <qpdf/FileInputSource.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFWriter.hh>

#include <host/HostTestHooks.h>
#include <platform/FileNames.h>
#include "as/Files.h"
#include "cos/BoundedSink.h"
#include "cos/CrossReferenceStreams.h"
#include "cos/StreamData.h"
#include "pd/PDImpl.h"
#include "pd/PDSecurity.h"
#include "pd/WriteCopy.h"
#include "runtime/HostImpl.h"
#include "runtime/Interrupt.h"

namespace qs::host {
namespace {

std::unordered_set<const PDDocRec*>& LiveDocs() {
  static std::unordered_set<const PDDocRec*> docs;
  return docs;
}

std::unordered_set<const PDPageRec*>& LivePages() {
  static std::unordered_set<const PDPageRec*> pages;
  return pages;
}

std::string SystemText(const std::string& what, const std::string& path, int error) {
  return what + " \"" + path + "\": " + std::strerror(error);
}

void CheckDocFileSys(ASFileSys fileSys, const char* call) {
  if (fileSys != nullptr && fileSys != impl::ASGetDefaultFileSys())
    cos::BadParameter(call, "unknown file system");
}

// Refuses what is not a PDF file before qpdf tries to rebuild one from it: a PDF file has
// its header within its first 1024 bytes.
void CheckHeader(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    const int error = errno;
    Raise(error == ENOENT ? kASErrFileNotFound : kASErrFileOpen,
          SystemText("cannot open", path, error));
  }
  if (S_ISDIR(info.st_mode)) Raise(kASErrFileOpen, "\"" + path + "\" is a folder");
  std::ifstream in(path, std::ios::binary);
  if (!in) Raise(kASErrFileOpen, SystemText("cannot open", path, errno));
  std::string head(1024, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(in.gcount()));
  if (in.bad()) Raise(kASErrFileRead, SystemText("cannot read", path, errno));
  if (head.find("%PDF-") == std::string::npos) Raise(kPDErrNotPDF, path);
}

[[noreturn]] void RaiseOpenError(const QPDFExc& e, const std::string& path) {
  switch (e.getErrorCode()) {
    case qpdf_e_password:
      Raise(kPDErrNeedPassword, path);
    case qpdf_e_system:
      Raise(kASErrFileRead, path + ": " + e.getMessageDetail());
    case qpdf_e_unsupported:
      Raise(kASErrUnsupported, path + ": " + e.getMessageDetail());
    default:
      Raise(kPDErrDamaged, path + ": " + e.getMessageDetail());
  }
}

PDDocRec* NewDocument(std::unique_ptr<QPDF> qpdf, std::string path) {
  // Streams copied into another document take their data at once, so that the copy does
  // not depend on this document staying open.
  qpdf->setImmediateCopyFrom(true);
  auto doc = std::make_unique<PDDocRec>();
  doc->path = std::move(path);
  doc->cos = cos::NewDoc(std::move(qpdf), doc.get());
  LiveDocs().insert(doc.get());
  return doc.release();
}

void CloseFile(PDDocRec& doc) {
  if (doc.file != nullptr) impl::ASFileClose(doc.file);
  doc.file = nullptr;
}

// The files to remove when a document goes (PDDocRemoveFileWhenClosed).
std::map<const PDDocRec*, std::vector<std::string>>& FilesToRemove() {
  static std::map<const PDDocRec*, std::vector<std::string>> files;
  return files;
}

void RemoveFilesOfClosed(const PDDocRec& doc) {
  const auto found = FilesToRemove().find(&doc);
  if (found == FilesToRemove().end()) return;
  for (const std::string& path : found->second) std::remove(path.c_str());
  FilesToRemove().erase(found);
}

void ReleaseDoc(PDDocRec& doc) {
  if (--doc.refs != 0) return;
  LiveDocs().erase(&doc);
  CloseFile(doc);
  cos::DestroyDoc(doc.cos);
  RemoveFilesOfClosed(doc);
  delete &doc;
}

// The code of a failure while qpdf writes a document (called inside the handler): the class
// of what qpdf raised when the cause lies in the document, else a failure to write the file.
ASErrorCode WriteErrorCode() {
  try {
    throw;
  } catch (const HostError& e) {
    return IsOutOfMemoryOrCancel(e.Code()) ? e.Code() : kASErrFileWrite;
  } catch (const std::bad_alloc&) {
    return kASErrNoMemory;
  } catch (const QPDFExc& e) {
    switch (e.getErrorCode()) {
      case qpdf_e_damaged_pdf:
      case qpdf_e_pages:
      case qpdf_e_object:
        return kPDErrDamaged;
      case qpdf_e_password:
        return kPDErrNeedPassword;
      case qpdf_e_unsupported:
        return kASErrUnsupported;
      default:
        return kASErrFileWrite;
    }
  } catch (...) {
    return kASErrFileWrite;
  }
}

// Writes the document into `target`: a regular file (or a new one) through a temporary
// file beside it; anything else (a device) in place.
// A version set on the document (PDDocSetVersion) is the one the header names.
// Writes the document beside `target` and puts it in place: renamed over the target, or,
// when `placed` asks to keep what is there, under the first free name of the target and its
// numbered names (pd::PlacedCopy). A pipe or a device is written in place.
void WriteDocument(QPDF& qpdf, PDSaveFlags flags, const std::string& target,
                   const std::string& version, bool compact,
                   const PDNewSecurity* security = nullptr, pd::PlacedCopy* placed = nullptr) {
  struct stat info {};
  const bool exists = stat(target.c_str(), &info) == 0;
  if (placed != nullptr) {
    placed->path = target;
    placed->replaced = false;
  }
  if (exists && S_ISDIR(info.st_mode)) Raise(kASErrFileWrite, "\"" + target + "\" is a folder");
  const bool inPlace = exists && !S_ISREG(info.st_mode);

  std::string written = target;
  int fd = -1;
  if (inPlace) {
    fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
  } else {
    fd = CreateTemporaryFor(target, written);
  }
  if (fd < 0) Raise(kASErrFileWrite, SystemText("cannot write", target, errno));
  // A process ended at once (a second interrupt) removes the half-written file.
  PendingTemporary pending(inPlace ? std::string() : written);

  FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    const int error = errno;
    close(fd);
    if (!inPlace) unlink(written.c_str());
    Raise(kASErrFileWrite, SystemText("cannot write", target, error));
  }
  const auto discard = [&] {
    if (file != nullptr) std::fclose(file);
    file = nullptr;
    if (!inPlace) unlink(written.c_str());
  };
  const auto fail = [&](const std::string& detail) {
    discard();
    Raise(kASErrFileWrite, detail);
  };
  try {
    // qpdf writes the trailer's /Size only in place of one it holds: a trailer rebuilt from a
    // damaged file may hold none, and the file written would lack it.
    QPDFObjectHandle trailer = qpdf.getTrailer();
    if (!trailer.hasKey("/Size")) trailer.replaceKey("/Size", QPDFObjectHandle::newInteger(0));
    // A linearized file is written from a copy made for this write (pd/WriteCopy.h).
    std::unique_ptr<QPDF> copy;
    if ((flags & PDSaveLinearized) != 0) copy = pd::CopyForWriting(qpdf, target);
    // The writer would compress an empty stream into no data under /FlateDecode.
    cos::KeepEmptyStreamsUnfiltered(copy ? *copy : qpdf);
    // Nor is a stream decoded past the host's limits: it is written as stored.
    cos::KeepOversizedStreamsAsStored(copy ? *copy : qpdf);
    QPDFWriter writer(copy ? *copy : qpdf, target.c_str(), file, false);
    writer.setLinearization((flags & PDSaveLinearized) != 0);
    if (security != nullptr) {
      pd::ConfigureWriterSecurity(writer, *security);
    } else if (copy) {
      writer.copyEncryptionParameters(qpdf);  // the copy is unencrypted: the file's own
    }
    if (compact) {
      // A document whose file size was reduced: objects packed into object streams, every
      // stream that can be is Flate-compressed, old filters decoded and compressed anew.
      writer.setObjectStreamMode(qpdf_o_generate);
      writer.setCompressStreams(true);
      writer.setDecodeLevel(qpdf_dl_generalized);
      writer.setRecompressFlate(true);
    }
    if (!version.empty()) writer.forcePDFVersion(version);
    writer.write();
  } catch (...) {
    // What qpdf could not read or decode of the document is damaged input (or a password,
    // an unsupported feature); only what the system refused is a failure to write the file.
    discard();
    const ASErrorCode code = WriteErrorCode();
    try {
      throw;
    } catch (const HostError& e) {
      if (e.Code() == code) throw;
      Raise(code, "cannot write \"" + target + "\"");
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& e) {
      Raise(code, "cannot write \"" + target + "\": " + e.what());
    }
  }
  // qpdf's own flush ignores write errors; the stream's error flag keeps them.
  if (std::fflush(file) != 0 || std::ferror(file) != 0 || (!inPlace && fsync(fileno(file)) != 0))
    fail(SystemText("cannot write", target, errno));
  if (!inPlace) {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fileno(file), exists ? (info.st_mode & 07777) : (0666 & ~mask));
  }
  const int closed = std::fclose(file);
  file = nullptr;
  if (closed != 0) fail(SystemText("cannot write", target, errno));
  // The user asked to stop while the document was written: it is not put in place.
  if (!inPlace && InterruptRequested()) {
    discard();
    Raise(kASErrCancelled, "\"" + target + "\" was not written: the run was interrupted");
  }
  if (inPlace) return;
  if (placed == nullptr || !placed->keepExisting) {
    if (rename(written.c_str(), target.c_str()) != 0)
      fail(SystemText("cannot replace", target, errno));
    if (placed != nullptr) placed->replaced = exists;
    return;
  }
  for (int n = 0; n <= pd::kMaxNumberedNames; ++n) {
    const std::string name = n == 0 ? target : platform::WithCounter(target, n);
    const int error = TakeNewName(written, name);
    if (error == 0) {
      placed->path = name;
      return;
    }
    if (error != EEXIST) fail(SystemText("cannot write", name, error));
  }
  fail("cannot write \"" + target + "\": it and the names \"" + platform::WithCounter(target, 1) +
       "\" to \"" + platform::WithCounter(target, pd::kMaxNumberedNames) + "\" are all taken");
}

}  // namespace

namespace pd {

bool RemovedWhenClosed(const PDDocRec& doc, const std::string& path) {
  const auto found = FilesToRemove().find(&doc);
  return !path.empty() && found != FilesToRemove().end() &&
         std::find(found->second.begin(), found->second.end(), path) != found->second.end();
}

PDDocRec& Doc(PDDoc doc, const char* call) {
  if (doc == nullptr) cos::BadParameter(call, "no document");
  if (LiveDocs().count(doc) == 0) cos::BadParameter(call, "the document is closed");
  return *doc;
}

PDPageRec& Page(PDPage page, const char* call) {
  if (page == nullptr) cos::BadParameter(call, "no page");
  if (LivePages().count(page) == 0) cos::BadParameter(call, "the page was released");
  return *page;
}

namespace {

// Records the objects that make up the page tree (the catalog, the nodes reached from it
// and their /Kids arrays) so that an edit of one of them is seen (cos::MarkEdited). A
// node is what qpdf takes for one: a kid with /Kids.
void NotePageTree(CosDocRec& cos) {
  cos.pageTree.clear();
  QPDFObjectHandle root = cos.qpdf->getRoot();
  cos.pageTree.insert(root.getObjectPtr());
  std::vector<QPDFObjectHandle> nodes{root.getKey("/Pages")};
  while (!nodes.empty()) {
    QPDFObjectHandle node = nodes.back();
    nodes.pop_back();
    if (!node.isDictionary() || !cos.pageTree.insert(node.getObjectPtr()).second) continue;
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (!kids.isArray()) continue;
    cos.pageTree.insert(kids.getObjectPtr());
    for (QPDFObjectHandle kid : kids.aitems())
      if (kid.isDictionary() && kid.hasKey("/Kids")) nodes.push_back(kid);
  }
}

}  // namespace

const std::vector<QPDFObjectHandle>& Pages(PDDocRec& doc) {
  CosDocRec& cos = *doc.cos;
  QPDF& qpdf = *cos.qpdf;
  try {
    if (doc.pagesTaken && doc.pagesStamp == cos.pageTreeChanges) return qpdf.getAllPages();
    doc.pagesTaken = false;
    if (qpdf.everCalledGetAllPages()) qpdf.updateAllPagesCache();
    const std::vector<QPDFObjectHandle>& pages = qpdf.getAllPages();
    NotePageTree(cos);
    doc.pageNumbers.clear();
    for (size_t i = 0; i < pages.size(); ++i)
      doc.pageNumbers.emplace(pages[i].getObjGen(), static_cast<ASInt32>(i));
    doc.pagesStamp = cos.pageTreeChanges;
    doc.pagesTaken = true;
    return pages;
  } catch (const QPDFExc& e) {
    Raise(kPDErrDamaged, "the page tree is damaged: " + e.getMessageDetail());
  }
}

ASInt32 PageNumber(PDDocRec& doc, const QPDFObjectHandle& page) {
  Pages(doc);
  const auto found = doc.pageNumbers.find(page.getObjGen());
  return found != doc.pageNumbers.end() ? found->second : -1;
}

namespace {
std::vector<BeforeWriteHook>& BeforeWriteHooks() {
  static std::vector<BeforeWriteHook> hooks;
  return hooks;
}
}  // namespace

void AddBeforeWriteHook(BeforeWriteHook hook) { BeforeWriteHooks().push_back(hook); }

std::vector<PageReleaseHook>& PageReleaseHooks() {
  static std::vector<PageReleaseHook> hooks;
  return hooks;
}

void AddPageReleaseHook(PageReleaseHook hook) { PageReleaseHooks().push_back(hook); }

void RunBeforeWriteHooks(PDDocRec& doc) {
  for (BeforeWriteHook hook : BeforeWriteHooks()) hook(doc);
}

void SaveCopy(PDDoc doc, const std::string& target, PlacedCopy& placed) {
  PDDocRec& d = Doc(doc, "PDDocSave");
  if (target.empty()) cos::BadParameter("PDDocSave", "no file to save to");
  RunBeforeWriteHooks(d);
  WriteDocument(*d.cos->qpdf, PDSaveFull | PDSaveCopy, target, d.version, d.compact,
                d.newSecurity.get(), &placed);
}

QPDFObjectHandle Root(PDDocRec& doc) {
  QPDFObjectHandle root = doc.cos->qpdf->getRoot();
  if (!root.isDictionary()) Raise(kPDErrDamaged, "the document has no catalog");
  return root;
}

namespace {

// The file as qpdf reads it, each read first asking whether the open is to stop (while it
// is being opened).
class StoppableFileSource final : public FileInputSource {
 public:
  StoppableFileSource(const char* path, std::shared_ptr<OpenStop> stop)
      : FileInputSource(path), stop_(std::move(stop)) {}
  qpdf_offset_t findAndSkipNextEOL() override {
    Check();
    return FileInputSource::findAndSkipNextEOL();
  }
  void seek(qpdf_offset_t offset, int whence) override {
    Check();
    FileInputSource::seek(offset, whence);
  }
  size_t read(char* buffer, size_t length) override {
    Check();
    return FileInputSource::read(buffer, length);
  }

 private:
  void Check() const {
    if (stop_->asked.load(std::memory_order_relaxed) && !stop_->read.load())
      Raise(kASErrCancelled, "the open was stopped");
  }
  const std::shared_ptr<OpenStop> stop_;
};

// Refuses a document one of whose object streams decodes to more than its limit, before
// anything is read from it: qpdf decodes an object stream whole the first time it reads an
// object held in it, whatever that takes.
void CheckObjectStreams(QPDF& qpdf, const std::string& file) {
  std::set<int> streams;
  for (const auto& [og, entry] : qpdf.getXRefTable())
    if (entry.getType() == 2) streams.insert(entry.getObjStreamNumber());
  for (const int number : streams) {
    QPDFObjectHandle stream = qpdf.getObjectByID(number, 0);
    if (!stream.isStream()) continue;
    if (cos::DecodesPast(stream, cos::kObjectStreamLimit))
      Raise(kPDErrDamaged, file + ": object stream " + std::to_string(number) +
                               " decodes to more than " + cos::LimitText(cos::kObjectStreamLimit));
  }
}

}  // namespace

ParsedFile ParseFile(const std::string& file, const char* password, bool repair,
                     std::shared_ptr<OpenStop> stop) {
  CheckHeader(file);
  ParsedFile parsed;
  parsed.path = file;
  parsed.qpdf = std::make_unique<QPDF>();
  QPDF& qpdf = *parsed.qpdf;
  qpdf.setSuppressWarnings(true);
  qpdf.setAttemptRecovery(repair);
  const auto stopped = [&] { return stop != nullptr && stop->asked.load(); };
  try {
    // qpdf decodes the cross-reference streams whole while it opens the file.
    cos::CheckCrossReferenceStreams(file, file);
    if (stop != nullptr)
      qpdf.processInputSource(std::make_shared<StoppableFileSource>(file.c_str(), stop),
                              password != nullptr ? password : "");
    else
      qpdf.processFile(file.c_str(), password != nullptr ? password : "");
    CheckObjectStreams(qpdf, file);
    // The page tree is read now, so that a document whose pages cannot be found fails here
    // rather than open as a document without pages.
    if (!qpdf.getRoot().getKey("/Pages").isDictionary())
      Raise(kPDErrDamaged, file + ": the page tree is missing");
    qpdf.getAllPages();
  } catch (const HostError&) {
    // qpdf may have taken the stop as damage and gone on: the stop is what is reported.
    if (stopped()) Raise(kASErrCancelled, "the open was stopped");
    throw;
  } catch (const QPDFExc& e) {
    if (stopped()) Raise(kASErrCancelled, "the open was stopped");
    RaiseOpenError(e, file);
  } catch (const std::exception& e) {
    if (stopped()) Raise(kASErrCancelled, "the open was stopped");
    Raise(kPDErrDamaged, file + ": " + e.what());
  }
  if (stopped()) Raise(kASErrCancelled, "the open was stopped");
  if (stop != nullptr) stop->read = true;
  parsed.repaired = qpdf.anyWarnings();
  parsed.encrypted = qpdf.isEncrypted();
  return parsed;
}

PDDoc AdoptParsed(ParsedFile parsed) {
  if (parsed.qpdf == nullptr) cos::BadParameter("PDDocOpen", "no file read");
  PDDocRec* doc = NewDocument(std::move(parsed.qpdf), parsed.path);
  if (parsed.repaired) doc->cos->flags |= PDDocWasRepaired;
  if (parsed.encrypted) doc->cos->flags |= PDDocIsEncrypted;
  return doc;
}

}  // namespace pd

ASUns32 HostDocReferenceCount(PDDoc doc) { return doc ? doc->refs : 0; }
ASUns32 HostPageReferenceCount(PDPage page) { return page ? page->refs : 0; }

namespace impl {

PDDoc PDDocOpen(ASPathName path, ASFileSys fileSys, const char* password, ASBool doRepair) {
  CheckDocFileSys(fileSys, "PDDocOpen");
  if (path == nullptr) cos::BadParameter("PDDocOpen", "no path");
  return pd::AdoptParsed(pd::ParseFile(path->path, password, doRepair != 0));
}

PDDoc PDDocCreate() {
  auto qpdf = std::make_unique<QPDF>();
  qpdf->setSuppressWarnings(true);
  qpdf->emptyPDF();
  PDDocRec* doc = NewDocument(std::move(qpdf), {});
  doc->cos->flags |= PDDocNeedsSave;
  return doc;
}

// Gives back the reference of the opener; the document goes when its pages are released.
void PDDocClose(PDDoc doc) {
  if (doc == nullptr) return;
  ReleaseDoc(pd::Doc(doc, "PDDocClose"));
}

void PDDocAcquire(PDDoc doc) { ++pd::Doc(doc, "PDDocAcquire").refs; }

// The file (a copy of the document's data, say) is removed when the document goes.
void PDDocRemoveFileWhenClosed(PDDoc doc, ASPathName path) {
  PDDocRec& d = pd::Doc(doc, "PDDocRemoveFileWhenClosed");
  if (path == nullptr || path->path.empty())
    cos::BadParameter("PDDocRemoveFileWhenClosed", "no file named");
  FilesToRemove()[&d].push_back(path->path);
}

void PDDocRelease(PDDoc doc) { ReleaseDoc(pd::Doc(doc, "PDDocRelease")); }

void PDDocSave(PDDoc doc, PDSaveFlags flags, ASPathName path, ASFileSys fileSys) {
  PDDocRec& d = pd::Doc(doc, "PDDocSave");
  CheckDocFileSys(fileSys, "PDDocSave");
  const std::string target = path != nullptr ? path->path : d.path;
  if (target.empty()) cos::BadParameter("PDDocSave", "the document has no file to save to");
  pd::RunBeforeWriteHooks(d);
  WriteDocument(*d.cos->qpdf, flags, target, d.version, d.compact, d.newSecurity.get());
  if ((flags & PDSaveCopy) == 0) {
    if (target != d.path) CloseFile(d);
    d.path = target;
    d.cos->flags &= ~(PDDocNeedsSave | PDDocRequiresFullSave | PDDocIsModified);
  }
}

ASFile PDDocGetFile(PDDoc doc) {
  PDDocRec& d = pd::Doc(doc, "PDDocGetFile");
  if (d.path.empty()) return nullptr;
  if (d.file == nullptr) {
    ASPathName name = NewPathName(d.path);
    const ASErrorCode code = ASFileSysOpenFile(nullptr, name, kASFileModeRead, &d.file);
    ASFileSysReleasePath(nullptr, name);
    if (code != 0) Raise(code, d.path);
  }
  return d.file;
}

CosDoc PDDocGetCosDoc(PDDoc doc) { return pd::Doc(doc, "PDDocGetCosDoc").cos; }

PDDoc PDDocFromCosDoc(CosDoc doc) { return cos::Doc(doc, "PDDocFromCosDoc").pdDoc; }

PDDocFlags PDDocGetFlags(PDDoc doc) { return pd::Doc(doc, "PDDocGetFlags").cos->flags; }

void PDDocSetFlags(PDDoc doc, PDDocFlags flags) {
  pd::Doc(doc, "PDDocSetFlags").cos->flags |= flags;
}

void PDDocClearFlags(PDDoc doc, PDDocFlags flags) {
  pd::Doc(doc, "PDDocClearFlags").cos->flags &= ~flags;
}

ASInt32 PDDocGetNumPages(PDDoc doc) {
  return static_cast<ASInt32>(pd::Pages(pd::Doc(doc, "PDDocGetNumPages")).size());
}

PDPage PDDocAcquirePage(PDDoc doc, ASInt32 pageNum) {
  PDDocRec& d = pd::Doc(doc, "PDDocAcquirePage");
  const std::vector<QPDFObjectHandle>& pages = pd::Pages(d);
  if (pageNum < 0 || static_cast<size_t>(pageNum) >= pages.size()) {
    Raise(kASErrBadParameter, "PDDocAcquirePage: there is no page " + std::to_string(pageNum) +
                                  " (the document has " + std::to_string(pages.size()) + ")");
  }
  const QPDFObjectHandle& dict = pages[static_cast<size_t>(pageNum)];
  const QPDFObjGen og = dict.getObjGen();
  if (const auto found = d.pages.find(og); found != d.pages.end()) {
    ++found->second->refs;
    return found->second;
  }
  auto page = std::make_unique<PDPageRec>();
  page->doc = &d;
  page->dict = dict;
  ++d.refs;
  d.pages.emplace(og, page.get());
  LivePages().insert(page.get());
  return page.release();
}

void PDPageAcquire(PDPage page) { ++pd::Page(page, "PDPageAcquire").refs; }

void PDPageRelease(PDPage page) {
  if (page == nullptr) return;
  PDPageRec& p = pd::Page(page, "PDPageRelease");
  if (--p.refs != 0) return;
  for (pd::PageReleaseHook hook : pd::PageReleaseHooks()) hook(p);
  LivePages().erase(&p);
  PDDocRec& doc = *p.doc;
  doc.pages.erase(p.dict.getObjGen());
  delete &p;
  ReleaseDoc(doc);
}

PDDoc PDPageGetDoc(PDPage page) { return pd::Page(page, "PDPageGetDoc").doc; }

CosObj PDPageGetCosObj(PDPage page) {
  PDPageRec& p = pd::Page(page, "PDPageGetCosObj");
  return cos::Wrap(*p.doc->cos, p.dict);
}

ASInt32 PDPageGetNumber(PDPage page) {
  PDPageRec& p = pd::Page(page, "PDPageGetNumber");
  return pd::PageNumber(*p.doc, p.dict);  // -1: no longer a page of its document
}

}  // namespace impl
}  // namespace qs::host
