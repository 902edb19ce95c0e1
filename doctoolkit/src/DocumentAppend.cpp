// Appending documents, single files and the files that links and bookmarks point to.
#include <doctoolkit/DocumentAppend.h>

#include <map>

#include <bookmarks/BookmarkActions.h>
#include <bookmarks/BookmarkTree.h>
#include <common/FileOps.h>
#include <common/Filename.h>
#include <common/HostAlerts.h>
#include <common/HostErrors.h>
#include <common/KeyValueFile.h>
#include <common/Progress.h>
#include <common/StringUtils.h>
#include <docmodel/AcrobatPage.h>
#include <doctoolkit/CatalogEntries.h>
#include <doctoolkit/DocumentFiles.h>
#include <doctoolkit/LinkProcessing.h>
#include <doctoolkit/PageCopying.h>
#include <doctoolkit/PageUtilities.h>
#include <host/HostCalls.h>
#include <platform/Unicode.h>

namespace {

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;

// Save flags added when the settings' option word asks for them.
constexpr PDSaveFlags kAppendSaveFlags = 0x25;

// A message text from outside with every "%s" replaced by the value ("%%" is one percent
// sign); any other sequence stays as it stands, so the text reads nothing it was not given.
CString FillText(const CString& text, const CString& value) {
  CString out;
  // "100%% of %s" with "a.pdf" gives "100% of a.pdf". The inserted value is not scanned again, so
  // a path that contains "%s" comes out unchanged, as does a lone percent sign at the end.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 's' || text[i + 1] == '%')) {
      out += text[i + 1] == 's' ? value : CString("%");
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

CStringW Message(const CString& format, const CString& path) {
  return Utf8ToUtf16(FillText(format, path));
}

CStringW Lower(CStringW text) {
  MakeLowerInvariant(text);
  return text;
}

// Copying into a document without pages goes behind a placeholder page at index 0, made
// once for the whole append and removed at its end (also when nothing was appended).
class CPlaceholder {
 public:
  // Keeps a reference, so the document must outlive this object.
  explicit CPlaceholder(CAcrobatDoc& doc) : doc_(doc) {}
  ~CPlaceholder() {
    if (!held_ || doc_.HostDoc == nullptr) return;
    try {
      // Deletes index 0 without looking at the page, which holds as long as nothing is inserted in
      // front of the placeholder.
      PDDocDeletePages(doc_.HostDoc, 0, 0, nullptr, nullptr);
    } catch (const HostError&) {  // a destructor cannot raise: the page stays
    }
  }
  CPlaceholder(const CPlaceholder&) = delete;
  CPlaceholder& operator=(const CPlaceholder&) = delete;

  // True when the document holds no pages but the placeholder.
  bool DocumentEmpty() const { return doc_.GetPageCount() <= (held_ ? 1 : 0); }
  // Makes the placeholder when the document has no pages; false when it cannot be made.
  bool Ensure() {
    // A document with pages of its own needs no placeholder, and repeated calls do not make a
    // second one.
    if (held_ || doc_.GetPageCount() > 0) return true;
    CAcrobatPage page;
    held_ = CreatePage(doc_, page, -1, LetterPageRect());
    return held_;
  }

 private:
  CAcrobatDoc& doc_;
  bool held_ = false;
};

// Copies the ranges of one opened entry; false when a copy failed.
bool AppendRanges(CAcrobatDoc& doc, CAcrobatDoc& source, CMergeDocumentInfo& entry,
                  CPlaceholder& placeholder) {
  // "All pages" replaces the entry's ranges by a single one. This changes the caller's settings,
  // and it can happen only here because the page count is known once the source is open.
  if (entry.AllPages) {
    entry.Pages.Clear();
    entry.Pages.AddRange(0, source.GetPageCount(), 0);
  }
  for (const CRangeOfPages& range : entry.Pages.Ranges) {
    if (range.NumPages <= 0) continue;
    // Properties come from the source that delivers the first pages. Once a range has been copied
    // the document is no longer empty, and one that had pages to begin with keeps its own
    // properties.
    if (placeholder.DocumentEmpty()) CopyDocumentProperties(doc, source);
    if (!placeholder.Ensure()) return false;
    if (!CopyPageRange(source, doc, range.StartPage, range.NumPages, range.Options)) return false;
  }
  return true;
}

}  // namespace

// Sets the options back to their defaults along with the results, so the caller must choose its
// options after this call.
void CMergeLinkedFilesReport::Reset() {
  CreateBookmarks = true;
  AdjustLinks = true;
  SkipNonPdfFiles = false;
  Appended = Failed = LinksAdjusted = BookmarksAdjusted = 0;
  ReportText.clear();
  ExcludedExtensions.clear();
}

// A file that cannot be opened is reported and skipped, while a failed page copy ends the whole
// run with false. Pages copied up to then stay in the document.
bool AppendDocuments(CAcrobatDoc& doc, CMergeSettings& settings) {
  const auto count = static_cast<ASInt32>(settings.Documents.size());
  if (count <= 0) return true;
  CProgressOperation progress;
  const ASProgressMonitor monitor = doc.GetProgressMonitor();
  progress.Begin(monitor, doc.ProgressClientData, count, LookupText("IDS_MERGING_DOCUMENTS_", ""));
  return GuardedHostCall([&] {
    // Lives inside the guarded call, so the placeholder page is removed on each way out, including
    // an early return or a host error.
    CPlaceholder placeholder(doc);
    for (ASInt32 i = 0; i < count; ++i) {
      progress.SetValue(i + 1);
      CMergeDocumentInfo& entry = settings.Documents[static_cast<size_t>(i)];
      CAcrobatDoc source(false);
      if (!source.Open(entry.FilePath)) {
        ShowHostNoteW(Message(LookupText("IDS_CANT_OPEN_INPUT_DOCUMENT", ""), entry.FilePath));
        continue;
      }
      if (!AppendRanges(doc, source, entry, placeholder)) return false;
    }
    // Tests just the bits from 24 up: 0x01000000 adds the flags, 0x00FFFFFF does not.
    if ((settings.Options >> 24) != 0) doc.SaveFlags |= kAppendSaveFlags;
    return true;
  });
}

// Appends one file behind the last page. Each false result leaves a reason in the error text,
// which MergeLinkedFiles collects for its report.
bool AppendDocument(CAcrobatDoc& doc, const CExternalReference& reference,
                    const CStringArray& excluded, bool skipNonPdf, CStringW& error) {
  error.clear();
  if (doc.HostDoc == nullptr) {
    error = u"The destination file is not open.";
    return false;
  }
  const CString path = Utf16ToUtf8(reference.File);
  const bool pdf = Lower(GetFileExtension(reference.File)) == u"pdf";
  CAcrobatDoc source(false);
  try {
    if (!pdf) {
      // Checked before the conversion, so a skipped file is not opened at all.
      if (skipNonPdf) {
        error = Message("Conversion of the non-PDF file is skipped due to settings: %s.", path);
        return false;
      }
      if (!OpenOrConvertFile(source, path, CString(), excluded)) {
        error = Message("Cannot convert %s into PDF format.", path);
        return false;
      }
    } else if (!FileExistsA(path)) {
      // Tested apart from opening, so that a wrong path and an unreadable file get different
      // messages.
      error = Message("The file does not exist at this location: %s. ", path);
      return false;
    } else if (!source.Open(path)) {
      error =
          Message("Error opening the file: %s. It can be corrupted or password protected.", path);
      // A permission result of 0 means granted; any other value refuses the file.
      return false;
    } else if (source.RequestDocPermission(PDPermReqOprModify) != 0) {
      error = Message("Document security settings do not allow appending this document: %s.", path);
      return false;
    }
    // A file without pages appends nothing: that is no success.
    const int pages = source.GetPageCount();
    // Insertion goes after the given page: a document of 10 pages passes 9, and the new pages
    // start at index 10. An empty source, a failed insertion and a nonfatal host error all end at
    // the common message below.
    if (pages > 0 && InsertPages(doc, source, doc.GetPageCount() - 1, 0, pages)) return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
  }
  error = Message("Error inserting pages from %s.", path);
  return false;
}

// Appends each linked file once, then points links and bookmarks at the new pages and writes a
// report. Files that fail are counted and listed without making the result false; that is kept for
// a closed document, denied permission, no linked files, a cancel or a host error.
bool MergeLinkedFiles(CAcrobatDoc& doc, CMergeLinkedFilesReport& report, CStringW& error) {
  // The results start afresh; the options are the caller's (a full Reset would turn the
  // skipping of non-PDF files and the excluded extensions off before they were read).
  report.Appended = report.Failed = report.LinksAdjusted = report.BookmarksAdjusted = 0;
  report.ReportText.clear();
  error.clear();
  if (doc.HostDoc == nullptr) return false;
  CProgressOperation progress;
  try {
    if (doc.RequestDocPermission(PDPermReqOprModify) != 0) {
      error = u"Document security settings do not permit document modifications.";
      return false;
    }
    std::vector<CExternalReference> references;
    CollectExternalReferences(doc, references);
    if (references.empty()) {
      error = u"The current document does not have any linked files.";
      return false;
    }
    const ASProgressMonitor monitor = doc.GetProgressMonitor();
    void* cancelData = nullptr;
    const ASCancelProc cancel = AVAppGetCancelProc(&cancelData);
    progress.Begin(monitor, doc.ProgressClientData, static_cast<ASInt32>(references.size()),
                   "Appending files...");

    CStringW own;
    doc.GetFilePathW(own);
    // Paths are compared in lower case, here so that a link to the document itself does not append
    // it to itself.
    own = Lower(own);
    std::map<CStringW, int> firstPages;  // lower-case path -> first appended page
    std::vector<CStringW> appended;
    std::vector<CStringW> errors;
    for (size_t i = 0; i < references.size(); ++i) {
      progress.SetValue(static_cast<ASInt32>(i));
      // A cancel leaves the files appended so far in place, but links are not adjusted and the
      // report text stays empty.
      if (cancel != nullptr && cancel(cancelData) != 0) {
        error = u"Processing canceled by the user.";
        return false;
      }
      CExternalReference& reference = references[i];
      const CStringW key = Lower(reference.File);
      if (key == own || firstPages.count(key) != 0) continue;
      // Read before appending: the old page count is the index of the file's first new page. It is
      // recorded even if the file then fails, so a second reference to that file is not tried
      // again.
      const int first = doc.GetPageCount();
      firstPages[key] = first;
      CStringW reason;
      if (!AppendDocument(doc, reference, report.ExcludedExtensions, report.SkipNonPdfFiles,
                          reason)) {
        // Marks the reference as having no page in this document before the list goes to the link
        // adjustment.
        reference.TargetPage = -1;
        errors.push_back(reason);
        ++report.Failed;
        continue;
      }
      reference.TargetPage = first;
      ++report.Appended;
      appended.push_back(reference.File);
      // A bookmark that cannot be added does not count against the file, which is already in the
      // document.
      PDBookmark added{0, 0};
      if (report.CreateBookmarks &&
          AddChildBookmarkToPage(doc.GetRootBookmark(), GetFileName(reference.File), first, added))
        SetBookmarkViewToXYZ(added);
    }
    // Runs after the loop, when the first pages of all appended files are known.
    if (report.AdjustLinks && !RetargetLinksToMergedFiles(doc, references, report.LinksAdjusted,
                                                          report.BookmarksAdjusted))
      errors.push_back(u"An error occured while trying to adjust links.");

    CString text = "THE \"MERGE LINKED FILES\" PROCESSING REPORT\n\n";
    text += FormatText(
        "%d file(s) have been appended to the document.\n%d file(s) failed to append to the "
        "document.\n%d link(s) have been adjusted.\n%d bookmarks have been adjusted.\n",
        report.Appended, report.Failed, report.LinksAdjusted, report.BookmarksAdjusted);
    text += "\nFILES APPENDED:\n\n";
    for (size_t j = 0; j < appended.size(); ++j) {
      // Pages are stored from 0 and printed from 1: a file that starts at index 10 is listed at
      // page 11.
      text += FormatText("%d. %s (at page %d)\n", static_cast<int>(j + 1),
                         Utf16ToUtf8(appended[j]).c_str(), firstPages[Lower(appended[j])] + 1);
    }
    if (!errors.empty()) {
      text += "\nERRORS:\n\n";
      for (size_t j = 0; j < errors.size(); ++j)
        text += FormatText("%d. %s\n", static_cast<int>(j + 1), Utf16ToUtf8(errors[j]).c_str());
    }
    report.ReportText = Utf8ToUtf16(text);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    error = Utf8ToUtf16(HostErrorText(e));
    return false;
  }
  progress.End();
  return true;
}
