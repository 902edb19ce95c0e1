// Appending documents: page ranges of listed files, into documents with pages and without,
// single files with their refusals, and the files that links and bookmarks point to. The
// fixtures are made at test time by pikepdf (tests/data/make_append_pdfs.py); results are
// saved, checked with qpdf, and read back with pdftotext, pdfinfo and PyMuPDF (links.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <common/KeyValueFile.h>
#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/DocumentAppend.h>
#include <host/HostCalls.h>
#include <host/HostTestHooks.h>
#include <jobs/MergeSettings.h>
#include <platform/Unicode.h>

#include "PageTestSupport.h"

namespace document_append_test {

using qs::platform::Utf16ToUtf8;
using qs::test::PassesQpdfCheck;
using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::SavedPageTexts;
using qs::test::TempFolder;
using Lines = std::vector<std::string>;

// Fixture for the append tests. GoogleTest builds a new object for each test, so the PDFs are
// generated again every time and one test's saved results are not seen by the next. Saved() must
// run before Links() or Info() is asked about the same name, because those two read the file from
// disk and not the open document.
class DocumentAppendTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    int status = 0;
    const std::string out = RunCommand(
        "/usr/bin/python3 " + Quote(Data("make_append_pdfs.py")) + " " + Quote(folder_ / ""),
        status);
    // A fatal failure in SetUp keeps the test body from running, so a failed generator shows up
    // here with its output and not as a string of missing files later.
    ASSERT_EQ(status, 0) << out;
  }
  void TearDown() override {
    // The cancel procedure and the recorded alerts are held by the host, outside the fixture. Left
    // in place, they would cancel the next test's merge or add to the alerts it counts.
    qs::host::SetHostCancelProc(nullptr, nullptr);
    qs::host::ClearRecordedAlerts();
  }

  // Path of a file in the test data folder, such as the generator script or restricted.pdf; File()
  // gives paths in the temporary folder instead.
  static std::string Data(const std::string& name) {
    return std::string(QS_DOCTOOLKIT_TEST_DATA) + "/" + name;
  }
  // Builds the path without checking it, so it also names files that are meant to be absent, such
  // as missing.pdf.
  std::string File(const std::string& name) const { return folder_ / name; }

  // Saves the document (checked with qpdf) and gives the text of every page.
  Lines Saved(CAcrobatDoc& doc, const std::string& name) {
    return SavedPageTexts(doc, folder_, name);
  }

  // links.py's lines for the saved file: its links, or its outline with `toc`.
  Lines Links(const std::string& name, bool toc = false) {
    return qs::test::LinkLines(File(name), toc);
  }

  // pdfinfo's value of the key ("Title", "Author", "Pages") for the saved file.
  std::string Info(const std::string& name, const std::string& key) {
    // The exit status is not looked at: when pdfinfo fails or has no line for the key, the result
    // is an empty string, the same as for an entry without a value.
    int status = 0;
    std::istringstream in(RunCommand("pdfinfo " + Quote(File(name)), status, false));
    for (std::string line; std::getline(in, line);) {
      // The key must stand at the start of the line with its colon. For "Title" the value is
      // searched from index 6, past "Title:" and the padding spaces.
      if (line.rfind(key + ":", 0) != 0) continue;
      const size_t value = line.find_first_not_of(' ', key.size() + 1);
      return value == std::string::npos ? std::string() : line.substr(value);
    }
    return {};
  }

  TempFolder folder_;
};

// An entry of the merge list. With allPages set the ranges can stay empty, as AppendDocuments
// fills them in itself.
CMergeDocumentInfo Entry(const std::string& path, bool allPages,
                         std::initializer_list<CRangeOfPages> ranges = {}) {
  CMergeDocumentInfo entry;
  entry.FilePath = path;
  entry.AllPages = allPages;
  for (const CRangeOfPages& range : ranges) entry.Pages.Append(range);
  return entry;
}

// The start page counts from zero. A count past the end is cut to the pages there are: Range(1, 5)
// on the three-page letters file gives its second and third pages, and a count of 0 gives none.
CRangeOfPages Range(int start, int count, int options = 0) {
  CRangeOfPages range;
  range.StartPage = start;
  range.NumPages = count;
  range.Options = options;
  return range;
}

// Counts the calls of a progress monitor.
struct MonitorCalls {
  // Passed to SetProgressMonitor as the client data, so it has to outlive the calls that report to
  // it.
  int begun = 0;
  int ended = 0;
};

ASProgressMonitorRec CountingMonitor() {
  ASProgressMonitorRec monitor{};
  monitor.size = sizeof monitor;
  // A lambda without captures converts to the plain function pointer the record needs, which is
  // why the counter is reached through the data pointer. The procedures not set here stay null.
  monitor.beginOperation = [](void* data) { ++static_cast<MonitorCalls*>(data)->begun; };
  monitor.endOperation = [](void* data) { ++static_cast<MonitorCalls*>(data)->ended; };
  return monitor;
}

TEST_F(DocumentAppendTest, AppendedRangesFollowInOrderWithTheirNamedDestinations) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(File("main.pdf"))));
  ASProgressMonitorRec monitor = CountingMonitor();
  MonitorCalls calls;
  doc.SetProgressMonitor(&monitor, &calls);
  const PDSaveFlags flags = doc.SaveFlags;

  CMergeSettings none;
  none.Options = 0xFF000000u;
  EXPECT_TRUE(AppendDocuments(doc, none));
  EXPECT_EQ(calls.begun, 0);  // an empty list is done without the monitor
  EXPECT_EQ(doc.SaveFlags, flags);

  // The text mixes the three cases the formatter has to handle: "%s" takes the path, "%%" prints
  // one percent sign, and "%d" has no argument and must come out as written.
  SetMessageText("IDS_CANT_OPEN_INPUT_DOCUMENT", "Cannot open %s (100%%, %d)");
  CMergeSettings settings;
  settings.Options = 0x01000000u;
  // With the three pages of main.pdf in front, Doc.PDF lands on pages 4 to 6 and the letters on 7
  // to 9. Odd pages are counted from one, so the last range picks 1, 3 and 5 and, reversed, puts
  // 5, 3, 1 on pages 10 to 12.
  settings.Documents = {
      Entry(File("Doc.PDF"), true),  // all pages, from an empty range list
      Entry(qs::test::LettersPdf(), false, {Range(1, 5), Range(0, 0), Range(0, 1)}),
      Entry(File("nowhere.pdf"), true),
      Entry(qs::test::NumberedPdf(), false,
            {Range(0, 6, CRangeOfPages::kOddPages | CRangeOfPages::kReverse)}),
  };
  EXPECT_TRUE(AppendDocuments(doc, settings));
  SetMessageText("IDS_CANT_OPEN_INPUT_DOCUMENT", "");
  // One begin and one end cover the whole list of four entries, and the end comes even though one
  // file could not be opened.
  EXPECT_EQ(calls.begun, 1);
  EXPECT_EQ(calls.ended, 1);
  // The bits are added to the flags the document had, and only by a run with entries; the empty
  // list above left them alone.
  EXPECT_EQ(doc.SaveFlags, flags | 0x25);
  // AppendDocuments writes into the settings it is given: the empty range list of an all-pages
  // entry now holds one range over the file's three pages.
  ASSERT_EQ(settings.Documents[0].Pages.Ranges.size(), 1u);
  EXPECT_EQ(settings.Documents[0].Pages.Ranges[0].NumPages, 3);
  // The file that does not open is named in a note; the text's "%d" reads nothing.
  const auto& alerts = qs::host::RecordedAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].text, "Cannot open " + File("nowhere.pdf") + " (100%, %d)");

  EXPECT_EQ(Saved(doc, "ranges.pdf"),
            (Lines{"Main 1", "Main 2", "Main 3", "Doc 1", "Doc 2", "Doc 3", "Sheet B", "Sheet C",
                   "Sheet A", "Page 5", "Page 3", "Page 1"}));
  // The document keeps its title and outline; its own "intro" and the appended file's
  // ("intro" under a new name, "part") each lead to their own page.
  EXPECT_EQ(Info("ranges.pdf", "Title"), "Main Title");
  // Each outline line reads level, title, target. This kind of append leaves the bookmark to
  // doc.pdf pointing at the outside file, although the same pages are now in the document.
  EXPECT_EQ(Links("ranges.pdf", true), (Lines{"1|Start|goto 1", "1|Doc|gotor doc.pdf 1"}));
  const Lines links = Links("ranges.pdf");
  // Only the presence of these lines is checked, since page 1 has further links to other files.
  // Doc.PDF's first page became page 4, so its links to its own second and third pages must lead
  // to 5 and 6.
  const Lines expected = {"1|goto 2", "4|goto 6", "4|goto 5"};
  for (const std::string& line : expected)
    EXPECT_NE(std::find(links.begin(), links.end(), line), links.end()) << line;
}

TEST_F(DocumentAppendTest, AnEmptyDocumentHoldsTheAppendedPagesAlone) {
  // The information entries come from every file whose range is reached while the document
  // has no pages yet, the last one winning.
  const struct {
    const char* name;
    std::vector<CMergeDocumentInfo> entries;
    Lines pages;
    // In the second case Range(7, 2) lies past Doc.PDF's three pages and inserts nothing, so the
    // document is still empty when main.pdf is reached and "Main Title" replaces "Doc Title". In
    // the third case the numbered pages are in before Doc.PDF is reached, so its title is not
    // taken.
    const char* title;
    const char* author;
  } cases[] = {
      {"a whole file",
       {Entry(File("Doc.PDF"), true)},
       {"Doc 1", "Doc 2", "Doc 3"},
       "Doc Title",
       "Doc Author"},
      {"a range past the end, then a range",
       {Entry(File("Doc.PDF"), false, {Range(7, 2)}),
        Entry(File("main.pdf"), false, {Range(2, 1)})},
       {"Main 3"},
       "Main Title",
       "Main Author"},
      {"odd pages, then all of another",
       {Entry(qs::test::NumberedPdf(), false, {Range(0, 6, CRangeOfPages::kOddPages)}),
        Entry(File("Doc.PDF"), true)},
       {"Page 1", "Page 3", "Page 5", "Doc 1", "Doc 2", "Doc 3"},
       "",
       ""},
      {"nothing to append", {Entry(File("Doc.PDF"), false, {Range(5, 3)})}, {}, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.CreateNew());
    CMergeSettings settings;
    // A copy, because AppendDocuments changes the entries and the table is const.
    settings.Documents = c.entries;
    EXPECT_TRUE(AppendDocuments(doc, settings));
    ASSERT_EQ(doc.GetPageCount(), static_cast<int>(c.pages.size()));
    // Without pages there is no text to compare, so this case ends at the page count.
    if (c.pages.empty()) continue;
    // The case name is also the file name in the shared folder, so it must be unique in the table
    // and hold no slash.
    const std::string name = std::string(c.name) + ".pdf";
    EXPECT_EQ(Saved(doc, name), c.pages);
    EXPECT_EQ(Info(name, "Pages"), std::to_string(c.pages.size()));
    EXPECT_EQ(Info(name, "Title"), c.title);
    EXPECT_EQ(Info(name, "Author"), c.author);
  }
}

TEST_F(DocumentAppendTest, AppendDocumentNamesWhyAFileWasNotAppended) {
  TempFolder local;
  const std::string bad = local.Write("bad.pdf", "not a PDF file at all\n");
  const struct {
    const char* name;
    bool open;
    std::string file;
    bool skipNonPdf;
    // Doubles as the expected outcome: an empty text means the append succeeds, any other is the
    // exact message of the refusal.
    std::string error;
  } cases[] = {
      {"no document", false, File("Doc.PDF"), false, "The destination file is not open."},
      {"missing", true, File("missing.pdf"), false,
       "The file does not exist at this location: " + File("missing.pdf") + ". "},
      {"not a PDF file", true, bad, false,
       "Error opening the file: " + bad + ". It can be corrupted or password protected."},
      {"no modifying", true, Data("restricted.pdf"), false,
       "Document security settings do not allow appending this document: " +
           Data("restricted.pdf") + "."},
      {"skipped", true, File("notes.docx"), true,
       "Conversion of the non-PDF file is skipped due to settings: " + File("notes.docx") + "."},
      {"no pages", true, File("empty.pdf"), false,
       "Error inserting pages from " + File("empty.pdf") + "."},
      {"appended", true, File("Doc.PDF"), false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CAcrobatDoc doc(false);
    if (c.open) {
      ASSERT_TRUE(doc.Open(CString(File("main.pdf"))));
    }
    CExternalReference reference;
    reference.File = qs::platform::Utf8ToUtf16(c.file);
    // Filled beforehand, so that a successful call has to clear it to pass.
    CStringW error = u"old";
    EXPECT_EQ(AppendDocument(doc, reference, {}, c.skipNonPdf, error), c.error.empty());
    EXPECT_EQ(Utf16ToUtf8(error), c.error);
    if (c.open) {
      // Three pages of main.pdf plus three of Doc.PDF; a refused file leaves the document at
      // three.
      EXPECT_EQ(doc.GetPageCount(), c.error.empty() ? 6 : 3);
    }
  }
}

TEST_F(DocumentAppendTest, LinkedFilesAreAppendedOnceAndTheirLinksLeadIntoTheDocument) {
  const std::string path = File("main.pdf");
  const std::string head = "THE \"MERGE LINKED FILES\" PROCESSING REPORT\n\n";
  // The page number is where the copy starts in the merged document: main.pdf has three pages, so
  // the first new one is 4.
  const std::string appended = "\nFILES APPENDED:\n\n1. " + File("Doc.PDF") + " (at page 4)\n";
  // Errors are numbered separately from the appended files, in the order of the links on page 1.
  // The second error depends on skipNonPdf, so each case writes it out between these two.
  const std::string missing =
      "1. The file does not exist at this location: " + File("missing.pdf") + ". \n";
  const std::string empty = "3. Error inserting pages from " + File("empty.pdf") + ".\n";
  const struct {
    const char* name;
    // The three switches act independently of the counts of files: skipNonPdf changes only the
    // message for notes.docx, bookmarks adds an entry for the appended file, and adjust redirects
    // existing links and bookmarks. For example, a link to Doc.PDF's page 2 becomes "goto 5", its
    // copy starting at page 4.
    bool skipNonPdf, bookmarks, adjust;
    std::string report;
    Lines firstPageLinks, toc;
  } cases[] = {
      {"every option",
       true,
       true,
       true,
       head +
           "1 file(s) have been appended to the document.\n3 file(s) failed to append to the "
           "document.\n2 link(s) have been adjusted.\n1 bookmarks have been adjusted.\n" +
           appended + "\nERRORS:\n\n" + missing +
           "2. Conversion of the non-PDF file is skipped due to settings: " + File("notes.docx") +
           ".\n" + empty,
       // The link to Doc.PDF's second page leads to its copy, the one to the file itself to
       // its first page; the failed files keep their links.
       {"1|goto 2", "1|goto 5", "1|goto 1", "1|gotor missing.pdf 1", "1|launch notes.docx",
        "1|gotor empty.pdf 1"},
       // The bookmark to doc.pdf names the same file: it leads to its copy too.
       {"1|Start|goto 1", "1|Doc|goto 4", "1|Doc.PDF|goto 4"}},
      {"no bookmarks, links kept, non-PDF files converted",
       false,
       false,
       false,
       head +
           "1 file(s) have been appended to the document.\n3 file(s) failed to append to the "
           "document.\n0 link(s) have been adjusted.\n0 bookmarks have been adjusted.\n" +
           appended + "\nERRORS:\n\n" + missing + "2. Cannot convert " + File("notes.docx") +
           " into PDF format.\n" + empty,
       {"1|goto 2", "1|gotor Doc.PDF 2", "1|launch main.pdf", "1|gotor missing.pdf 1",
        "1|launch notes.docx", "1|gotor empty.pdf 1"},
       {"1|Start|goto 1", "1|Doc|gotor doc.pdf 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(path)));
    CMergeLinkedFilesReport report;
    report.SkipNonPdfFiles = c.skipNonPdf;
    report.CreateBookmarks = c.bookmarks;
    report.AdjustLinks = c.adjust;
    report.Appended = 9;  // results of an earlier run start again from zero
    CStringW error = u"old";
    // Returns true with no error text although three files fail; failures of single files are told
    // only in the report.
    ASSERT_TRUE(MergeLinkedFiles(doc, report, error));
    EXPECT_TRUE(error.empty());
    // Doc.PDF is named by a link and by a bookmark but is appended once. The link to main.pdf
    // itself counts neither as appended nor as failed.
    EXPECT_EQ(report.Appended, 1);
    EXPECT_EQ(report.Failed, 3);
    EXPECT_EQ(Utf16ToUtf8(report.ReportText), c.report);

    const std::string name = std::string(c.name) + ".pdf";
    EXPECT_EQ(Saved(doc, name), (Lines{"Main 1", "Main 2", "Main 3", "Doc 1", "Doc 2", "Doc 3"}));
    Lines links = Links(name);
    // The listing starts with page 1, so the expected count splits it into the document's own
    // links and those of the appended pages. The tail is copied before the resize below drops it.
    const Lines appendedLinks(links.begin() + static_cast<long>(c.firstPageLinks.size()),
                              links.end());
    links.resize(c.firstPageLinks.size());
    EXPECT_EQ(links, c.firstPageLinks);
    // Doc.PDF's "intro" and "part" still lead to its own pages.
    EXPECT_EQ(appendedLinks, (Lines{"4|goto 6", "4|goto 5"}));
    EXPECT_EQ(Links(name, true), c.toc);
  }
}

// Asks the host to cancel at its first poll.
ASBool CancelAlways(void*) { return true; }

TEST_F(DocumentAppendTest, MergeLinkedFilesRefusals) {
  const struct {
    const char* name;
    std::string file;  // empty: no document
    bool cancel;
    // Without a document the call fails with an empty text, so a caller has to test the return
    // value and not the message.
    std::string error;
  } cases[] = {
      {"no document", "", false, ""},
      {"no modifying", Data("restricted.pdf"), false,
       "Document security settings do not permit document modifications."},
      {"no linked files", File("Doc.PDF"), false,
       "The current document does not have any linked files."},
      {"cancelled", File("main.pdf"), true, "Processing canceled by the user."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CAcrobatDoc doc(false);
    if (!c.file.empty()) {
      ASSERT_TRUE(doc.Open(CString(c.file)));
    }
    // Counted before the run, to show that a refusal or a cancel leaves no pages behind. The case
    // without a document has no host document to ask.
    const int pages = doc.HostDoc != nullptr ? doc.GetPageCount() : 0;
    // Installed after the document is open and removed right after the merge, so that only the
    // merge can be cancelled by it.
    qs::host::SetHostCancelProc(c.cancel ? CancelAlways : nullptr, nullptr);
    CMergeLinkedFilesReport report;
    CStringW error;
    EXPECT_FALSE(MergeLinkedFiles(doc, report, error));
    qs::host::SetHostCancelProc(nullptr, nullptr);
    EXPECT_EQ(Utf16ToUtf8(error), c.error);
    EXPECT_EQ(report.Appended, 0);
    EXPECT_TRUE(report.ReportText.empty());
    if (doc.HostDoc != nullptr) {
      EXPECT_EQ(doc.GetPageCount(), pages);
    }
  }
}

}  // namespace document_append_test
