// Saving with a version, copying to a file, the conversion handlers (text set on pages,
// PostScript through ps2pdf, text out through pdftotext) and opening a file in a view
// document.
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <host/HostTestHooks.h>

#include "PdfTestSupport.h"

namespace converters_test {

using namespace qs::test::pdf;

// Owns one ASPathName for a scope and releases it in the destructor. Copying is disabled because
// two owners would release the same name twice. The implicit conversion lets an object be passed
// straight to the host's calls.
class PathName {
 public:
  explicit PathName(const std::string& path) : name_(qs::host::NewPathName(path)) {}
  ~PathName() { impl::ASFileSysReleasePath(nullptr, name_); }
  PathName(const PathName&) = delete;
  PathName& operator=(const PathName&) = delete;
  // The handle is only lent: it dies with this object, so records that store it, such as the save
  // and copy parameters, must not be used after the PathName goes out of scope.
  operator ASPathName() const { return name_; }

 private:
  ASPathName name_;
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied into a string before setenv runs, since the pointer from getenv may
    // not survive a change of the variable. had_ tells a variable that was unset from one that was
    // set but empty, so the destructor knows whether to restore or to remove it.
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// md5sum prints 32 hex digits and then the file's name; only the digits are kept, so sums of files
// at different paths can be compared.
std::string Md5(const std::string& path) {
  int status = 0;
  return RunCommand("md5sum " + Quote(path), status, false).substr(0, 32);
}

// The header's version as qpdf reports it.
std::string QpdfVersion(const std::string& path) {
  int status = 0;
  const std::string out = RunCommand("qpdf --check " + Quote(path), status);
  const size_t at = out.find("PDF Version: ");
  // The label is 13 characters long, so the result runs from there to the end of the line: "PDF
  // Version: 1.4" gives "1.4". Output without the label gives an empty string, which matches no
  // expected version.
  return at == std::string::npos ? "" : out.substr(at + 13, out.find('\n', at) - at - 13);
}

// Page numbers count from 1 and both ends are included, unlike the host's page indexes, which
// count from 0. The final "-" sends the text to standard output, where RunCommand collects it.
std::string PdfText(const std::string& path, int first, int last) {
  int status = 0;
  return RunCommand("pdftotext -q -f " + std::to_string(first) + " -l " + std::to_string(last) +
                        " " + Quote(path) + " -",
                    status, false);
}

// Walks the host's list until the callback returns false, which it does at the first exact match;
// null means no match. The comparison is case-sensitive, which the registration test relies on.
// The lambda captures nothing so that it can become a plain function pointer; its state travels
// through the data pointer.
AVConversionToPDFHandler FindToPdf(const char* id) {
  struct Search {
    const char* id;
    AVConversionToPDFHandler found;
  } search{id, nullptr};
  impl::AVConversionEnumToPDFConverters(
      [](AVConversionToPDFHandler handler, void* data) -> ASBool {
        auto* s = static_cast<Search*>(data);
        if (std::string(handler->uniqueID) != s->id) return true;
        s->found = handler;
        return false;
      },
      &search);
  return search.found;
}

// Same search as FindToPdf, over the separate list of handlers that convert out of PDF.
AVConversionFromPDFHandler FindFromPdf(const char* id) {
  struct Search {
    const char* id;
    AVConversionFromPDFHandler found;
  } search{id, nullptr};
  impl::AVConversionEnumFromPDFConverters(
      [](AVConversionFromPDFHandler handler, void* data) -> ASBool {
        auto* s = static_cast<Search*>(data);
        if (std::string(handler->uniqueID) != s->id) return true;
        s->found = handler;
        return false;
      },
      &search);
  return search.found;
}

// Converts the file with the to-PDF handler; the document (owned by the caller) or null.
PDDoc ConvertToPdf(const char* id, const std::string& path, AVConversionStatus& status) {
  AVConversionToPDFHandler handler = FindToPdf(id);
  EXPECT_NE(handler, nullptr) << id;
  PathName name(path);
  PDDoc doc = nullptr;
  // When the conversion raises, this assignment is never reached and status keeps the caller's
  // value. Callers that expect success therefore start it at kAVConversionFailed.
  status =
      impl::AVConversionConvertToPDFWithHandler(handler, nullptr, 0, name, nullptr, &doc, nullptr);
  return doc;
}

TEST(PDDocSaveWithParams, WritesTheVersionAskedForOrKeepsTheDocuments) {
  const struct {
    ASInt16 major;
    ASInt16 minor;
    const char* expected;
  } cases[] = {{1, 4, "1.4"}, {1, 7, "1.7"}, {2, 0, "2.0"}, {0, 0, "1.7"}};
  for (const auto& c : cases) {
    TempFolder folder;
    // pages.pdf says 1.7 in its header; a major of 0 keeps it.
    Doc doc(Fixture("pages.pdf"));
    const std::string path = folder / "out.pdf";
    PathName name(path);
    PDDocSaveParamsRec params{};
    params.size = sizeof params;
    params.saveFlags = PDSaveFull;
    params.newPath = name;
    params.major = c.major;
    params.minor = c.minor;
    impl::PDDocSaveWithParams(doc, &params);
    EXPECT_TRUE(PassesQpdfCheck(path)) << c.expected;
    EXPECT_EQ(QpdfVersion(path), c.expected);
    // Reads the file's first bytes directly as well: "%PDF-" and a version such as "1.4" make
    // exactly 8 characters.
    EXPECT_EQ(Slurp(path).substr(0, 8), std::string("%PDF-") + c.expected);
  }
}

TEST(PDDocSaveWithParams, RefusesBadRecordsAndStopsWhenCancelled) {
  TempFolder folder;
  Doc doc(Fixture("pages.pdf"));
  PathName name(folder / "out.pdf");
  PDDocSaveParamsRec params{};
  EXPECT_EQ(ErrorOf([&] { impl::PDDocSaveWithParams(doc, nullptr); }), kASErrBadParameter);
  // The record is still all zeros here, so its size field is 0.
  EXPECT_EQ(ErrorOf([&] { impl::PDDocSaveWithParams(doc, &params); }), kASErrBadParameter);
  // From here the record is filled in step by step, so that the unsupported major version 3 is
  // what gets refused next.
  params.size = sizeof params;
  params.newPath = name;
  params.major = 3;
  EXPECT_EQ(ErrorOf([&] { impl::PDDocSaveWithParams(doc, &params); }), kASErrBadParameter);
  // 1.5 is an acceptable version, which leaves the cancel procedure as the reason to stop. It
  // answers true the first time it is asked, and no file may remain at the target.
  params.major = 1;
  params.minor = 5;
  params.cancelProc = [](void*) -> ASBool { return true; };
  EXPECT_EQ(ErrorOf([&] { impl::PDDocSaveWithParams(doc, &params); }), kASErrCancelled);
  EXPECT_FALSE(fs::exists(folder / "out.pdf"));
}

TEST(PDDocCopyToFile, CopiesWithOrWithoutChangesAndLeavesTheDocumentAlone) {
  TempFolder folder;
  // Works on a private copy of the fixture, so the checksum taken here can show whether copying
  // wrote to the document's own file.
  const std::string original = folder.Write("original.pdf", Slurp(Fixture("pages.pdf")));
  const std::string before = Md5(original);
  Doc doc(original);
  const ASInt32 pages = impl::PDDocGetNumPages(doc);
  // Removes the first page in memory only. The file keeps all its pages, so the page count of each
  // copy tells which of the two it was made from.
  impl::PDDocDeletePages(doc, 0, 0, nullptr, nullptr);

  for (const bool changes : {true, false}) {
    const std::string path = folder / (changes ? "with.pdf" : "without.pdf");
    PathName name(path);
    PDDocCopyParamsRec params{};
    params.size = sizeof params;
    params.newPath = name;
    params.saveChanges = changes;
    impl::PDDocCopyToFile(doc, &params);
    EXPECT_TRUE(PassesQpdfCheck(path));
    Doc copy(path);
    EXPECT_EQ(impl::PDDocGetNumPages(copy), changes ? pages - 1 : pages);
  }
  EXPECT_EQ(Md5(original), before);
  // Copying is not saving: the deletion is still pending and the document must still say so.
  EXPECT_TRUE(impl::PDDocGetFlags(doc) & PDDocNeedsSave);
  EXPECT_EQ(impl::PDDocGetNumPages(doc), pages - 1);

  // A new document has no file to copy without its changes.
  Doc fresh(impl::PDDocCreate());
  PathName name(folder / "fresh.pdf");
  PDDocCopyParamsRec params{};
  params.size = sizeof params;
  params.newPath = name;
  // saveChanges is false from the zeroed record, so this asks for the file behind the document,
  // and a document just created has none.
  EXPECT_EQ(ErrorOf([&] { impl::PDDocCopyToFile(fresh, &params); }), kASErrBadParameter);
  EXPECT_FALSE(fs::exists(folder / "fresh.pdf"));
}

TEST(Converters, ListTheHostsOwnAndTakeRegistrationsByName) {
  std::vector<std::string> toPdf;
  impl::AVConversionEnumToPDFConverters(
      [](AVConversionToPDFHandler handler, void* data) -> ASBool {
        static_cast<std::vector<std::string>*>(data)->push_back(handler->uniqueID);
        return true;
      },
      &toPdf);
  // Fatal on failure, because the next checks index the first two entries.
  ASSERT_GE(toPdf.size(), 2u);
  EXPECT_EQ(toPdf[0], "com.quillshade.text-to-pdf");
  EXPECT_EQ(toPdf[1], "com.quillshade.postscript-to-pdf");
  ASSERT_NE(FindFromPdf("com.quillshade.pdf-to-text"), nullptr);

  // A handler registered twice under one name, in any letter case, is listed once, as
  // registered last; the host keeps its own copy of the record and of its file kinds.
  static int calls = 0;
  AVFileDescRec kinds[2] = {};
  std::snprintf(kinds[0].extension, sizeof kinds[0].extension, "abc");
  std::snprintf(kinds[1].extension, sizeof kinds[1].extension, "xyz");
  AVConversionToPDFHandlerRec rec{};
  rec.size = sizeof rec;
  rec.convFilter.fileDescs = kinds;
  // The first registration announces one file kind although the array holds two. The second
  // announces both, so a count of 2 further down proves that the later record replaced the earlier
  // one.
  rec.convFilter.numFileDescs = 1;
  std::snprintf(rec.uniqueID, sizeof rec.uniqueID, "test.Replaced");
  rec.canDoSync = true;
  rec.convert = [](ASCab, AVConversionFlags, ASPathName, ASFileSys, PDDoc*, AVStatusMonitorProcs,
                   void*) -> AVConversionStatus {
    ++calls;
    return kAVConversionFailed;
  };
  impl::AVAppRegisterToPDFHandler(&rec);
  std::snprintf(rec.uniqueID, sizeof rec.uniqueID, "TEST.REPLACED");
  rec.convFilter.numFileDescs = 2;
  impl::AVAppRegisterToPDFHandler(&rec);
  // Wipes the caller's array and record. Had the host kept pointers to them, the name, the count
  // and the "xyz" extension checked below would now read as zeros.
  std::memset(kinds, 0, sizeof kinds);
  std::memset(&rec, 0, sizeof rec);
  AVConversionToPDFHandler registered = FindToPdf("TEST.REPLACED");
  ASSERT_NE(registered, nullptr);
  // FindToPdf compares letter case, so not finding the first spelling shows that the old entry is
  // gone and not merely listed beside the new one.
  EXPECT_EQ(FindToPdf("test.Replaced"), nullptr);
  ASSERT_EQ(registered->convFilter.numFileDescs, 2);
  EXPECT_STREQ(registered->convFilter.fileDescs[1].extension, "xyz");

  // A failed conversion hands out no document; a record the host does not know is refused.
  PathName name(Fixture("pages.pdf"));
  // Any non-null value will do: it shows that the host itself clears the result when a conversion
  // fails. The pointer is never followed.
  PDDoc out = reinterpret_cast<PDDoc>(&calls);
  EXPECT_EQ(impl::AVConversionConvertToPDFWithHandler(registered, nullptr, 0, name, nullptr, &out,
                                                      nullptr),
            kAVConversionFailed);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(out, nullptr);
  // The copy has the same contents as the registered record but another address, so matching
  // contents are not enough for the host to accept a handler.
  AVConversionToPDFHandlerRec stranger = *registered;
  EXPECT_EQ(ErrorOf([&] {
              impl::AVConversionConvertToPDFWithHandler(&stranger, nullptr, 0, name, nullptr, &out,
                                                        nullptr);
            }),
            kASErrBadParameter);

  AVConversionToPDFHandlerRec nameless{};
  nameless.size = sizeof nameless;
  nameless.convert = rec.convert;
  EXPECT_EQ(ErrorOf([&] { impl::AVAppRegisterToPDFHandler(&nameless); }), kASErrBadParameter);
}

TEST(Converters, TextFillsLetterPagesOf62LinesOf80Characters) {
  TempFolder folder;
  std::string text;
  // 61 short lines leave exactly one line free on the first page, which holds 62.
  for (int i = 1; i <= 61; ++i) text += "line" + std::to_string(i) + "\n";
  // The 62nd line is cut after 80 characters: its tail is the first line of page 2.
  text += std::string(80, 'a') + "TAIL\r\n\tlast (line)\n";
  const std::string path = folder.Write("long.txt", text);
  AVConversionStatus status = kAVConversionFailed;
  Doc doc(ConvertToPdf("com.quillshade.text-to-pdf", path, status));
  ASSERT_EQ(status, kAVConversionSuccess);
  ASSERT_EQ(impl::PDDocGetNumPages(doc), 2);
  const std::string out = folder / "long.pdf";
  SaveDoc(doc, out);
  ASSERT_TRUE(PassesQpdfCheck(out));
  int st = 0;
  // Letter paper in points: 8.5 x 11 inches at 72 points an inch is 612 x 792.
  EXPECT_NE(RunCommand("pdfinfo " + Quote(out), st).find("612 x 792"), std::string::npos);
  const std::string first = PdfText(out, 1, 1);
  EXPECT_NE(first.find("line61"), std::string::npos);
  EXPECT_NE(first.find(std::string(80, 'a')), std::string::npos);
  EXPECT_EQ(first.find("TAIL"), std::string::npos);
  const std::string second = PdfText(out, 2, 2);
  // rfind with position 0 can match only at the very start, so this checks that page 2 begins with
  // the cut-off tail.
  EXPECT_EQ(second.rfind("TAIL", 0), 0u) << second;
  EXPECT_NE(second.find("last (line)"), std::string::npos);

  // Text with a byte-order mark, and a file that is not there.
  const std::string marked = folder.Write("marked.txt", "\xEF\xBB\xBFna\xC3\xAFve caf\xC3\xA9\n");
  Doc utf8(ConvertToPdf("com.quillshade.text-to-pdf", marked, status));
  SaveDoc(utf8, out);
  EXPECT_NE(PdfText(out, 1, 1).find("na\xC3\xAFve caf\xC3\xA9"), std::string::npos);
  EXPECT_EQ(
      ErrorOf([&] { ConvertToPdf("com.quillshade.text-to-pdf", folder / "gone.txt", status); }),
      kASErrFileNotFound);
}

// A cancel while a converter's program runs ends the program (and what it started) and
// raises the cancel; a cancel procedure that raises does the same with its own error.
TEST(Converters, ACancelEndsTheConvertersProgram) {
  TempFolder folder;
  const std::string ps = folder.Write("page.ps", "%!\nshowpage\n");
  const std::string program = folder.Write("ps2pdf",
                                           "#!/bin/sh\necho $$ > \"$(dirname \"$0\")/started\"\n"
                                           "sleep 30 & sleep 30\n");
  chmod(program.c_str(), 0755);
  // The test's folder comes first so that its ps2pdf is the one found; the system folders stay on
  // the path because the script needs dirname and sleep.
  const ScopedEnv path("PATH", folder.Path() + ":/usr/bin:/bin");
  struct Asked {
    std::string started;
    bool raise = false;
  };
  for (const bool raise : {false, true}) {
    SCOPED_TRACE(raise);
    // Without this the second round would find the first round's file, cancel before its own
    // program had started and check the old process id.
    fs::remove(folder / "started");
    Asked asked{folder / "started", raise};
    AVStatusMonitorProcsRec monitor{};
    monitor.size = sizeof monitor;
    monitor.cancelProc = [](void* data) -> ASBool {
      const auto& a = *static_cast<Asked*>(data);
      // The shell creates the file before echo fills it, so an empty file means the process id is
      // not there yet. Cancelling waits for it, which guarantees that the program is really
      // running and that its id can be read afterwards.
      if (!fs::exists(a.started) || fs::file_size(a.started) == 0) return false;
      if (a.raise) throw HostError(kASErrFileRead, "the cancel could not be asked");
      return true;
    };
    monitor.cancelProcClientData = &asked;
    PathName in(ps);
    PDDoc doc = nullptr;
    const ASErrorCode error = ErrorOf([&] {
      impl::AVConversionConvertToPDFWithHandler(FindToPdf("com.quillshade.postscript-to-pdf"),
                                                nullptr, 0, in, nullptr, &doc, &monitor);
    });
    EXPECT_EQ(error, raise ? kASErrFileRead : kASErrCancelled);
    EXPECT_EQ(doc, nullptr);
    // The program was ended and reaped.
    const int pid = std::atoi(folder.Read("started").c_str());
    // atoi gives 0 for missing text, and kill with process id 0 addresses the test's own process
    // group, so the next check would say nothing about the program.
    ASSERT_GT(pid, 0);
    // Signal 0 delivers nothing and only asks whether the process exists. One that has ended but
    // has not been waited for still counts as existing, so a failure here shows that it was reaped
    // as well.
    EXPECT_NE(kill(pid, 0), 0);
  }
}

// A converter's program that ends without a result fails the conversion with how it ended,
// naming the converter.
TEST(Converters, AProgramThatGivesNoResultSaysHowItEnded) {
  TempFolder folder;
  const std::string ps = folder.Write("page.ps", "%!\nshowpage\n");
  const ScopedEnv path("PATH", folder.Path() + ":/usr/bin:/bin");
  // The first script kills its own shell, so the program ends by a signal; the second ends
  // normally with a non-zero status. Each must be reported in its own words.
  const struct {
    std::string script;
    std::string how;
  } cases[] = {
      {"kill -KILL $$", "\" was ended by signal 9 (Killed)"},
      {"exit 3", "\" failed (exit status 3)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const std::string program = folder.Write("ps2pdf", "#!/bin/sh\n" + c.script + "\n");
    chmod(program.c_str(), 0755);
    AVConversionStatus status = kAVConversionSuccess;
    try {
      ConvertToPdf("com.quillshade.postscript-to-pdf", ps, status);
      ADD_FAILURE() << "converted";
    } catch (const HostError& e) {
      const std::string what = e.what();
      // The message is matched in two pieces because the program's path between them contains the
      // temporary folder, which differs from run to run.
      EXPECT_NE(what.find("the converter \"com.quillshade.postscript-to-pdf\": \""),
                std::string::npos)
          << what;
      EXPECT_NE(what.find("ps2pdf" + c.how), std::string::npos) << what;
    }
  }
}

TEST(Converters, ProgramsRunWhenInstalledAndAreNamedWhenNot) {
  TempFolder folder;
  const std::string ps =
      folder.Write("page.ps",
                   "%!\n/Helvetica findfont 20 scalefont setfont\n72 700 moveto (Converted) show\n"
                   "showpage\n");
  {
    // Without the program on the path the handler says which program it needs.
    ScopedEnv path("PATH", folder.Path());
    AVConversionStatus status = kAVConversionFailed;
    try {
      ConvertToPdf("com.quillshade.postscript-to-pdf", ps, status);
      ADD_FAILURE() << "converted without ps2pdf";
    } catch (const HostError& e) {
      EXPECT_EQ(e.Code(), kASErrUnsupported);
      EXPECT_NE(std::string(e.what()).find("\"ps2pdf\", which is not installed"), std::string::npos)
          << e.what();
    }
    Doc pdf(Fixture("pages.pdf"));
    PathName out(folder / "out.txt");
    EXPECT_EQ(ErrorOf([&] {
                impl::AVConversionConvertFromPDFWithHandler(
                    FindFromPdf("com.quillshade.pdf-to-text"), nullptr, 0, pdf, out, nullptr,
                    nullptr);
              }),
              kASErrUnsupported);
    // The failed conversion must not leave an empty target behind.
    EXPECT_FALSE(fs::exists(folder / "out.txt"));
  }
  int st = 0;
  // Skips only the rest: the checks for missing programs above have already run on every machine.
  if (RunCommand("command -v ps2pdf", st, false).empty()) GTEST_SKIP() << "ps2pdf not installed";
  const std::string scratch = folder / "tmp";
  fs::create_directories(scratch);
  // Sends temporary files to an empty folder of the test's own, so that anything left behind can
  // be seen by checking whether it is still empty.
  const ScopedEnv tmpdir("TMPDIR", scratch);
  AVConversionStatus status = kAVConversionFailed;
  {
    // The inner block matters: the document is released at its end, and only then may the scratch
    // folder be expected to be empty.
    Doc converted(ConvertToPdf("com.quillshade.postscript-to-pdf", ps, status));
    ASSERT_EQ(status, kAVConversionSuccess);
    const std::string out = folder / "ps.pdf";
    SaveDoc(converted, out);
    EXPECT_NE(PdfText(out, 1, 1).find("Converted"), std::string::npos);
  }
  // The program's temporary output goes with the document.
  EXPECT_TRUE(fs::is_empty(scratch));

  // Text out of a document, unsaved changes included; the target is replaced whole.
  Doc pdf(folder.Write("src.pdf", Slurp(Fixture("pages.pdf"))));
  const int pages = impl::PDDocGetNumPages(pdf);
  // The range includes both ends, so everything but the last page goes: with 4 pages, indexes 0 to
  // 2 are deleted. The change is not saved, so the text can reflect it only if the converter works
  // from the document in memory.
  impl::PDDocDeletePages(pdf, 0, pages - 2, nullptr, nullptr);
  const std::string target = folder.Write("out.txt", "old text");
  PathName out(target);
  EXPECT_EQ(impl::AVConversionConvertFromPDFWithHandler(FindFromPdf("com.quillshade.pdf-to-text"),
                                                        nullptr, 0, pdf, out, nullptr, nullptr),
            kAVConversionSuccess);
  const std::string text = Slurp(target);
  EXPECT_EQ(text.find("old text"), std::string::npos);
  // pdftotext ends each page with a form feed, so exactly one means that only the remaining page
  // was converted.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 1) << text;
  EXPECT_TRUE(fs::is_empty(scratch));
}

TEST(AVDocOpenFromFile, OpensTheFileInAViewDocumentThatHoldsIt) {
  PathName name(Fixture("pages.pdf"));
  AVDoc view = impl::AVDocOpenFromFile(name, nullptr, nullptr);
  ASSERT_NE(view, nullptr);
  PDDoc doc = impl::AVDocGetPDDoc(view);
  // The view holds the only reference, so closing it lets the document go; the test must neither
  // release doc itself nor use it afterwards.
  EXPECT_EQ(qs::host::HostDocReferenceCount(doc), 1u);
  impl::AVDocClose(view, true);
  PathName missing(Fixture("no-such-file.pdf"));
  EXPECT_EQ(ErrorOf([&] { impl::AVDocOpenFromFile(missing, nullptr, nullptr); }),
            kASErrFileNotFound);
}

}  // namespace converters_test
