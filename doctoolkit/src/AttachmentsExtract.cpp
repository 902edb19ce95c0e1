// Writing a document's attached files out to a folder (see doctoolkit/Attachments.h).
#include <common/HostValues.h>
#include <doctoolkit/Attachments.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include <common/ExtractionLimits.h>
#include <common/FileOps.h>
#include <common/Filename.h>
#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/HostPaths.h>
#include <common/NorrMD5.h>
#include <common/Progress.h>
#include <common/ReplacementFile.h>
#include <common/TextDigest.h>
#include <common/UniqueNames.h>
#include <docmodel/CosStrings.h>
#include <doctoolkit/Portfolio.h>
#include <host/HostCalls.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

bool IsNull(CosObj obj) { return CosObjGetType(obj) == CosNull; }

bool IsDict(CosObj obj) { return CosObjGetType(obj) == CosDict; }

CosObj Get(CosObj dict, const char* key) {
  if (!IsDict(dict)) return CosNewNull();
  return CosDictGet(dict, Atom(key));
}

CosObj EmbeddedStream(CosObj filespec) {
  const CosObj ef = Get(filespec, "EF");
  if (!IsDict(ef)) return CosNewNull();
  const CosObj stream = CosDictGet(ef, Atom("F"));
  return CosObjGetType(stream) == CosStream ? stream : CosNewNull();
}

// The first entry of the keys that is not null.
CosObj FirstPresent(CosObj dict, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    const CosObj value = Get(dict, key);
    if (!IsNull(value)) return value;
  }
  return CosNewNull();
}

void ReadCollectionItem(CosObj dict, CEmbeddedFileInfo& info) {
  const CosObj ci = Get(dict, "CI");
  if (IsDict(ci)) CosObjEnum(ci, AddCosEntryToFileInfoProc, &info);
}

// Writes every byte of the buffer to the descriptor.
bool WriteBytes(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t n = write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

CStringW TrimBlanks(const CStringW& text) {
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  size_t first = 0, last = text.size();
  while (first < last && blank(text[first])) ++first;
  while (last > first && blank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// The text of a file specification's name object: a text string, or a name's atom text.
CStringW NameObjectText(CosObj name) {
  CStringW text;
  if (CosObjGetType(name) == CosString) {
    GetCosStringText(name, text);
  } else if (CosObjGetType(name) == CosName) {
    text = qs::platform::Utf8ToUtf16(ASAtomGetString(CosNameValue(name)));
  }
  return text;
}

// An empty file made to claim a unique name, removed unless the extraction fills it.
class ClaimedName {
 public:
  explicit ClaimedName(CStringW path) : m_path(std::move(path)) {}
  ~ClaimedName() {
    if (!m_path.empty()) RemoveFile(m_path);
  }
  ClaimedName(const ClaimedName&) = delete;
  ClaimedName& operator=(const ClaimedName&) = delete;
  void Keep() { m_path.clear(); }

 private:
  CStringW m_path;
};

// One run of writing out attached files, nested documents included: the objects written
// (by the document they came from and their number), the depth and the bytes so far, and
// what was passed over, for the document the run began with.
struct ExtractionRun {
  std::set<std::pair<int, ASUns32>> written;
  int documents = 0;
  int document = 0;  // the serial number of the document being written out
  int depth = 0;
  std::uint64_t total = 0;
  std::vector<CStringW> notes;
  bool failed = false;  // a file could not be written
};

thread_local ExtractionRun* g_run = nullptr;

// The run in force, made by the outermost scope.
class RunScope {
 public:
  RunScope() {
    if (g_run == nullptr) {
      m_own = std::make_unique<ExtractionRun>();
      g_run = m_own.get();
    }
  }
  ~RunScope() {
    if (m_own) g_run = nullptr;
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;
  ExtractionRun& Run() const { return *g_run; }
  bool Outermost() const { return m_own != nullptr; }

 private:
  std::unique_ptr<ExtractionRun> m_own;
};

// Inside the scope the run writes out the files of a new document, one level deeper.
class DocumentScope {
 public:
  explicit DocumentScope(ExtractionRun& run) : m_run(run), m_document(run.document) {
    run.document = ++run.documents;
  }
  ~DocumentScope() { m_run.document = m_document; }
  DocumentScope(const DocumentScope&) = delete;
  DocumentScope& operator=(const DocumentScope&) = delete;

 private:
  ExtractionRun& m_run;
  int m_document;
};

CStringW Number(std::uint64_t value) { return qs::platform::Utf8ToUtf16(std::to_string(value)); }

}  // namespace

bool SaveEmbeddedStreamToFile(CosObj stream, CosObj nameObject, const CString& folder,
                              bool uniqueNames, const CStringW& description,
                              CEmbeddedFileInfo& info, bool recurse) {
  RunScope scope;
  ExtractionRun& run = scope.Run();
  const CExtractionLimits limits = ExtractionLimits();
  return GuardedHostCall([&] {
    CStringW fileName = qs::platform::Utf8ToUtf16(
        MakeDocumentFileNameA(qs::platform::Utf16ToUtf8(TrimBlanks(NameObjectText(nameObject)))));
    if (fileName.empty()) fileName = u"Doc";
    if (fileName[0] == u'.') fileName = u"Unnamed" + fileName;
    // Checked before anything is read: an object written already in this run, and the size
    // the file declares against what the run may still write.
    if (!run.written.insert({run.document, CosObjGetID(stream)}).second) {
      run.notes.push_back(
          u"The attached file " + fileName +
          u" is the same object as an attached file before it; it was not written again.");
      return false;
    }
    CEmbeddedFileInfo declared;
    ReadEmbeddedFileParams(stream, declared);
    if (declared.Size > limits.MaxTotalBytes - std::min(run.total, limits.MaxTotalBytes)) {
      run.notes.push_back(u"The attached file " + fileName + u" was not written: it would take " +
                          u"the files written past " + Number(limits.MaxTotalBytes) + u" bytes.");
      return false;
    }
    StreamOwner in(CosStreamOpenStm(stream, cosOpenFiltered));
    if (!in) return false;
    CStringW path = qs::platform::Utf8ToUtf16(folder) + fileName;
    CreateParentFolder(path);
    info.WrittenName = fileName;
    // A file that cannot be written fails the run, with its reason.
    const auto failed = [&](int error) {
      run.notes.push_back(u"The attached file " + fileName + u" could not be written to " + path +
                          u": " + qs::platform::Utf8ToUtf16(std::strerror(error)) + u".");
      run.failed = true;
      return false;
    };
    // A unique name is claimed by creating it exclusively (anything there, a link to nothing
    // included, takes the name); the file never writes through a link.
    if (uniqueNames && !CreateUniqueFile(path)) return failed(errno);
    ClaimedName claimed(uniqueNames ? path : CStringW());
    // Written beside the target and renamed over it, so that no file is left half-written.
    CReplacementFile out;
    if (!out.Open(NativePath(path), false, false)) return failed(errno);
    std::uint64_t written = 0;
    char block[4096];
    for (;;) {
      const ASInt32 n = ASStmRead(block, 1, sizeof block, in.get());
      if (n <= 0) break;
      // A stream that decodes to more than it declared stops at the run's limit.
      if (run.total + written + static_cast<std::uint64_t>(n) > limits.MaxTotalBytes) {
        run.notes.push_back(u"The attached file " + fileName +
                            u" was not written: it took the files written past " +
                            Number(limits.MaxTotalBytes) + u" bytes.");
        return false;
      }
      if (!WriteBytes(out.Fd(), block, static_cast<size_t>(n))) return failed(errno);
      written += static_cast<std::uint64_t>(n);
    }
    if (!out.Commit()) return failed(errno);
    claimed.Keep();
    run.total += written;
    info.FileName = path;
    info.Description = description;
    info.Size = written;
    FileDigestMD5(path, info.MD5, false);
    ReadEmbeddedFileParams(stream, info);
    info.Size = written;
    info.Properties[u"Original Filename"] = GetFileBaseName(fileName);
    if (recurse && run.depth >= limits.MaxDepth) {
      run.notes.push_back(u"The files attached to " + fileName +
                          u" were not written: it lies deeper than " + Number(limits.MaxDepth) +
                          u" levels.");
    } else if (recurse) {
      CAcrobatDoc inner(false);
      ++run.depth;
      struct DepthBack {
        int& depth;
        ~DepthBack() { --depth; }
      } back{run.depth};
      try {
        if (inner.Open(path)) {
          info.Properties[u"Number of Pages"] =
              qs::platform::Utf8ToUtf16(std::to_string(inner.GetPageCount()));
          CString id;
          inner.GetDocumentIdHex(id);
          info.DocumentId = id;
          info.Properties[u"Document ID"] = qs::platform::Utf8ToUtf16(id);
          ExtractAllEmbeddedFiles(inner, folder, true, info.Children);
        }
      } catch (const HostError& e) {
        // A file that is no document the host can open leaves what it would have told
        // unset; the file itself is written.
        RethrowIfFatal(e);
      }
    }
    return true;
  });
}

bool ExtractFilespec(CosObj filespec, const CString& folder, bool uniqueNames, bool recurse,
                     CEmbeddedFileInfo& info) {
  return GuardedHostCall([&] {
    const CosObj stream = EmbeddedStream(filespec);
    const CosObj name = FirstPresent(filespec, {"UF", "F", "Dos", "Mac"});
    if (CosObjGetType(name) != CosString) return false;
    ReadCollectionItem(filespec, info);
    CString description;
    const CosObj desc = Get(filespec, "Desc");
    if (CosObjGetType(desc) == CosString) GetCosStringHostText(desc, description);
    if (IsNull(stream)) return false;
    return SaveEmbeddedStreamToFile(stream, name, folder, uniqueNames,
                                    qs::platform::Utf8ToUtf16(description), info, recurse);
  });
}

bool ExtractFileAttachmentAnnot(CosObj annot, const CString& folder, bool uniqueNames, bool recurse,
                                CEmbeddedFileInfo& info) {
  return GuardedHostCall([&] {
    const CosObj fs = Get(annot, "FS");
    const CosObj stream = EmbeddedStream(fs);
    const CosObj name = FirstPresent(fs, {"F", "UF", "Dos", "Mac"});
    ReadCollectionItem(annot, info);
    CString description;
    const CosObj contents = Get(annot, "Contents");
    if (CosObjGetType(contents) == CosString) GetCosStringHostText(contents, description);
    if (IsNull(stream) || IsNull(name)) return false;
    return SaveEmbeddedStreamToFile(stream, name, folder, uniqueNames,
                                    qs::platform::Utf8ToUtf16(description), info, recurse);
  });
}

bool ExtractEmbeddedFileObject(CosObj object, const CString& folder, bool uniqueNames, bool recurse,
                               CEmbeddedFileInfo& info) {
  bool hasFS = false, hasEF = false;
  if (!GuardedHostCall([&] {
        if (!IsDict(object)) return false;
        hasFS = !IsNull(Get(object, "FS"));
        hasEF = !IsNull(Get(object, "EF"));
        return true;
      }))
    return false;
  if (hasFS) return ExtractFileAttachmentAnnot(object, folder, uniqueNames, recurse, info);
  if (hasEF) return ExtractFilespec(object, folder, uniqueNames, recurse, info);
  return false;
}

bool ExtractEmbeddedFileByObjectNumber(CAcrobatDoc& doc, ASInt32 objectNumber,
                                       const CString& folder, bool uniqueNames, bool recurse,
                                       CEmbeddedFileInfo& info) {
  if (doc.HostDoc == nullptr) return false;
  const CosObj object = FindEmbeddedFileObject(doc, objectNumber);
  if (IsCosNull(object)) return false;
  return ExtractEmbeddedFileObject(object, folder, uniqueNames, recurse, info);
}

bool ExtractEmbeddedFiles(CAcrobatDoc& doc, const CString& folder, bool recurse,
                          const std::vector<ASInt32>& objectNumbers,
                          std::vector<CEmbeddedFileInfo>& files) {
  if (doc.HostDoc == nullptr) return false;
  files.clear();
  std::vector<ASInt32> numbers = objectNumbers;
  if (numbers.empty()) {
    std::vector<CEmbeddedFileInfo> attached;
    GetEmbeddedFiles(doc, attached);
    for (const CEmbeddedFileInfo& info : attached) numbers.push_back(info.ObjectNumber);
  }
  RunScope scope;
  DocumentScope document(scope.Run());
  const bool ok = GuardedHostCall([&] {
    CProgressOperation progress;
    progress.Begin(doc.GetProgressMonitor(), doc.ProgressClientData,
                   static_cast<ASInt32>(numbers.size()), CString());
    for (size_t i = 0; i < numbers.size(); ++i) {
      progress.SetValue(static_cast<ASInt32>(i + 1));
      CEmbeddedFileInfo info;
      if (ExtractEmbeddedFileByObjectNumber(doc, numbers[i], folder, true, recurse, info))
        files.push_back(info);
    }
    return true;
  });
  ApplySchemaFieldNames(doc, files);
  if (!scope.Outermost()) return ok;
  for (const CStringW& note : scope.Run().notes) doc.AddMessage(note);
  return ok && !scope.Run().failed;
}

bool ExtractAllEmbeddedFiles(CAcrobatDoc& doc, const CString& folder, bool recurse,
                             std::vector<CEmbeddedFileInfo>& files) {
  std::vector<CEmbeddedFileInfo> attached;
  GetEmbeddedFiles(doc, attached);
  std::vector<ASInt32> numbers;
  for (const CEmbeddedFileInfo& info : attached) numbers.push_back(info.ObjectNumber);
  files.clear();
  if (numbers.empty()) return doc.HostDoc != nullptr;
  return ExtractEmbeddedFiles(doc, folder, recurse, numbers, files);
}
