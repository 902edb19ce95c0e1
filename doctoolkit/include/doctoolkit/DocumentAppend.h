#pragma once
// Appending files to the end of the held document: the page ranges of a list of files, one
// whole file (converted to PDF first when it is none), and every file that the document's
// links and bookmarks point to, whose links and bookmarks then lead into the document.
//
// A document without pages takes the first appended file's information and catalog
// entries, and holds the appended pages alone afterwards (no blank page stays in front).

#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/ToolkitRecords.h>
#include <jobs/MergeSettings.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

// The options and results of MergeLinkedFiles.
class CMergeLinkedFilesReport {
 public:
  // Bookmarks and link adjustment on, non-PDF files converted; counters at zero, the report
  // text and the excluded extensions empty.
  void Reset();

  bool CreateBookmarks = true;   // a bookmark for every appended file
  bool AdjustLinks = true;       // links and bookmarks to appended files lead into the document
  bool SkipNonPdfFiles = false;  // passed to AppendDocument
  int Appended = 0;
  int Failed = 0;
  int LinksAdjusted = 0;
  int BookmarksAdjusted = 0;
  CStringW ReportText;              // plain text, one line per item
  CStringArray ExcludedExtensions;  // passed to AppendDocument
};

// The page ranges of every listed file in list order (with a file's all-pages flag, its
// ranges become one range of all its pages), each copied with its options
// (CopyPageRange). A file that cannot be opened is named in a host note and skipped. When
// the most significant byte of the settings' option word is set, the document's save flags
// gain 0x25. True for an empty list; false without change to the save flags when a copy
// fails (the pages appended before it stay).
bool AppendDocuments(CAcrobatDoc& doc, CMergeSettings& settings);

// Every page of the reference's file behind the last page of the document. A file whose
// extension is not "pdf" (in any case) is refused with `skipNonPdf`, else converted
// (OpenOrConvertFile, never for the excluded extensions); a PDF file must exist, open and
// allow modifying. False with the reason in `error` when the file was not appended.
bool AppendDocument(CAcrobatDoc& doc, const CExternalReference& reference,
                    const CStringArray& excluded, bool skipNonPdf, CStringW& error);

// Appends, once each, every file that the document's links and bookmarks point to (not the
// document's own file; paths compared without regard to case), adds a bookmark for each
// appended file (CreateBookmarks) and turns the links and bookmarks to the appended files
// into links inside the document (AdjustLinks). The report's options are read as the
// caller set them; it gets the counters (from zero) and its text:
// the files appended with their first pages and the reason of every failure. False with
// the reason in `error` without a document, when it may not be modified, when it has no
// linked files, when the user cancels or on a host error; true once the files were worked
// through, whether they were appended or not.
bool MergeLinkedFiles(CAcrobatDoc& doc, CMergeLinkedFilesReport& report, CStringW& error);
