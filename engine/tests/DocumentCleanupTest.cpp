// The clean-up passes (removing annotations and attachments, flattening forms), markup
// templates and the text export, on the fixtures of data/make_cleanup_pdfs.py; saved
// results are checked with qpdf and pdftotext.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/CosStrings.h>
#include <engine/DocumentCleanup.h>
#include <engine/MarkupTemplate.h>
#include <engine/RedactingSettings.h>
#include <engine/TextExport.h>
#include <host/HostTestHooks.h>
#include <platform/Unicode.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace document_cleanup_test {

namespace fs = std::filesystem;
using qs::test::Quote;
using qs::test::RunCommand;

// Converts points to 16.16 fixed point. The cast truncates toward zero, so the added half carries
// the sign of v and values round to nearest on both sides: F(0.3) is 19660.8 + 0.5, cut to 19661.
// F(1) is exactly 65536, which lets the colour test compare with EXPECT_EQ.
ASFixed F(double v) { return static_cast<ASFixed>(v * 65536.0 + (v < 0 ? -0.5 : 0.5)); }
// Arguments come as left, bottom, right, top, but ASFixedRect is filled as left, top, right,
// bottom, so the second and fourth swap places: R(100, 680, 200, 700) gives {100, 700, 200, 680}
// in fixed point.
ASFixedRect R(double l, double b, double r, double t) {
  return ASFixedRect{F(l), F(t), F(r), F(b)};
}

// Lists the subtype of each annotation on a page, in the page's own order, pop-ups and links
// included. The index is 0-based. The page is acquired anew on each call, so a test can call this
// before and after a pass and compare; the size of the result serves as the annotation count.
std::vector<std::string> Subtypes(CAcrobatDoc& doc, int pageIndex) {
  std::vector<std::string> out;
  const PageOwner page(PDDocAcquirePage(doc.HostDoc, pageIndex));
  for (ASInt32 i = 0; i < PDPageGetNumAnnots(page.get()); ++i)
    out.push_back(ASAtomGetString(PDAnnotGetSubtype(PDPageGetAnnot(page.get(), i))));
  return out;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Gives each test its own settings and temporary folder. Documents are locals of the tests, so
// they are gone before the folder is.
class Cleanup : public qs::test::PlugInTest {
 protected:
  // The base set-up runs first, before any settings object is made. The defaults are no log file
  // and PageSelection 0, which takes the whole document; tests that need a range or a log switch
  // them on themselves. SaveTemplate checks that the Author set here ends up in the template's
  // info.
  void SetUp() override {
    PlugInTest::SetUp();
    settings_ = std::make_unique<CRedactingSettings>();
    settings_->SaveLogFile = false;
    settings_->PageSelection = 0;
    settings_->Author = "Reviewer";
  }
  // Opens a copy of the fixture in the temporary folder, where the passes' HTML logs go.
  void Open(CAcrobatDoc& doc, const std::string& name) {
    const std::string copy = folder_ / name;
    // The fixture is copied once per test and later calls reuse that copy, so a test must not save
    // over it if it opens the same name again. The loops below rely on this: they change the
    // document in memory only, and each round starts from the untouched file.
    if (!fs::exists(copy)) fs::copy_file(std::string(QS_ENGINE_TEST_DATA "/") + name, copy);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(doc.Open(CString(copy))) << name;
  }
  // Saves the document into the temporary folder; the saved path.
  std::string Save(CAcrobatDoc& doc, const std::string& name) {
    const std::string path = folder_ / name;
    // These are EXPECTs because an ASSERT can't be used in a function that returns a value; the
    // path comes back even when a check fails.
    EXPECT_TRUE(doc.SaveAs(CString(path)));
    EXPECT_TRUE(qs::test::PassesQpdfCheck(path));
    return path;
  }
  // The file rewritten by qpdf with every stream decoded, as text.
  std::string Uncompressed(const std::string& path) {
    int status = 0;
    // Object streams are turned off and the data uncompressed so that a plain text search can see
    // dictionary keys and stream contents that would otherwise be hidden in compressed data.
    return RunCommand(
        "qpdf --qdf --object-streams=disable --stream-data=uncompress " + Quote(path) + " -",
        status, false);
  }

  std::unique_ptr<CRedactingSettings> settings_;
  qs::test::TempFolder folder_;
};

// ---- Removing annotations ----

TEST_F(Cleanup, RemovalKeepsExactlyTheKindsSwitchedOffAndCountsPerPage) {
  // Page 1: the nine kinds with switches, four pop-ups of marks, a note with its pop-up, a
  // link, ink, a stamp and a file attachment (19). Page 2: a highlight, its pop-up, a link.
  using Kept = std::vector<std::string>;
  // Each expected list is in page order. The ten annotations of page 1 without a switch (five
  // pop-ups, the note, link, ink, stamp and file attachment) appear in no list, so they must go in
  // every case, even when all switches are off.
  const struct {
    const char* off;  // the switch turned off ("" for none)
    Kept page1, page2;
  } cases[] = {
      {"", {}, {}},
      {"RemoveHighlight", {"Highlight"}, {"Highlight"}},
      {"RemoveCrossout", {"StrikeOut"}, {}},
      {"RemoveUnderline", {"Underline"}, {}},
      {"RemoveRectangle", {"Square"}, {}},
      {"RemoveAnnotsFreeText", {"FreeText"}, {}},
      {"RemoveAnnotsFormFields", {"Widget"}, {}},
      {"RemoveAnnotsMultimedia", {"Movie", "Sound", "Screen"}, {}},
      {"all",
       {"Highlight", "StrikeOut", "Underline", "Square", "FreeText", "Widget", "Movie", "Sound",
        "Screen"},
       {"Highlight"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.off);
    CRedactingSettings settings;
    settings.SaveLogFile = true;
    settings.PageSelection = 0;
    // With an empty string every switch stays on; "all" turns every one off; any other value turns
    // off just the switch of that name.
    const std::string off = c.off;
    settings.RemoveHighlight = off != "RemoveHighlight" && off != "all";
    settings.RemoveCrossout = off != "RemoveCrossout" && off != "all";
    settings.RemoveUnderline = off != "RemoveUnderline" && off != "all";
    settings.RemoveRectangle = off != "RemoveRectangle" && off != "all";
    settings.RemoveAnnotsFreeText = off != "RemoveAnnotsFreeText" && off != "all";
    settings.RemoveAnnotsFormFields = off != "RemoveAnnotsFormFields" && off != "all";
    settings.RemoveAnnotsMultimedia = off != "RemoveAnnotsMultimedia" && off != "all";
    CAcrobatDoc doc(false);
    Open(doc, "cleanup-annots.pdf");
    // Checks the starting count in each round, as the removed counts below are worked out from 19
    // and 3.
    ASSERT_EQ(Subtypes(doc, 0).size(), 19u);
    ASSERT_TRUE(RemoveAnnotations(settings, doc));
    EXPECT_EQ(Subtypes(doc, 0), c.page1);
    EXPECT_EQ(Subtypes(doc, 1), c.page2);
    // With "RemoveAnnotsMultimedia" off, 19 - 3 = 16 go from page 1 and 3 - 0 = 3 from page 2, 19
    // in all; with "all" it is 10 and 2, so 12.
    const int removed1 = 19 - static_cast<int>(c.page1.size());
    const int removed2 = 3 - static_cast<int>(c.page2.size());
    EXPECT_EQ(settings.Log.AnnotationsDeleted, removed1 + removed2);
    // A page with no annotations still counts as processed, though it writes no line.
    EXPECT_EQ(settings.Log.PagesProcessed, 3);
    // A line per page with annotations; the empty third page writes none.
    std::vector<std::string> lines;
    for (const CString& line : settings.Log.GetLines())
      if (Contains(line, "Annotations removed")) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Page 1, Annotations removed: " + std::to_string(removed1),
                         "Page 2, Annotations removed: " + std::to_string(removed2)}));
  }
}

TEST_F(Cleanup, RemovalFollowsThePageRangeAndSubset) {
  CAcrobatDoc doc(false);
  Open(doc, "cleanup-annots.pdf");
  // PageSelection 2 takes the range from StartPage to LastPage, both 0-based. Here 1 to 99 is cut
  // to the document's end, so page 1 keeps its 19 annotations and page 2 loses all of its own.
  settings_->PageSelection = 2;
  settings_->StartPage = 1;
  settings_->LastPage = 99;
  ASSERT_TRUE(RemoveAnnotations(*settings_, doc));
  EXPECT_EQ(Subtypes(doc, 0).size(), 19u);
  EXPECT_TRUE(Subtypes(doc, 1).empty());

  settings_->StartPage = 3;  // past the last page: nothing to do
  EXPECT_FALSE(RemoveAnnotations(*settings_, doc));
}

// ---- Removing attachments ----

TEST_F(Cleanup, NoEmbeddedFileIsLeftInTheSavedFile) {
  CAcrobatDoc doc(false);
  Open(doc, "attachments.pdf");
  // Shows the tree is there to begin with; without this the EXPECT_FALSE after the removal would
  // prove nothing.
  ASSERT_TRUE(HasEmbeddedFilesTree(*settings_, doc));
  settings_->SaveLogFile = true;
  settings_->PageSelection = 2;  // the removal ignores the range: page 2's attachment goes too
  settings_->StartPage = settings_->LastPage = 0;
  ASSERT_TRUE(RemoveFileAttachments(*settings_, doc));
  EXPECT_FALSE(HasEmbeddedFilesTree(*settings_, doc));
  // An incremental PDF save appends to the file and leaves the old objects in it, so the payload
  // would still be readable there. The flag asks for a full rewrite.
  EXPECT_NE(PDDocGetFlags(doc.HostDoc) & PDDocRequiresFullSave, 0);
  EXPECT_EQ(Subtypes(doc, 0), std::vector<std::string>{"Square"});
  EXPECT_TRUE(Subtypes(doc, 1).empty());  // the attachment and its pop-up
  EXPECT_EQ(settings_->Log.GetLines().back(), "Operation completed successfully.");
  const std::string saved = Save(doc, "no-attachments.pdf");

  int status = 0;
  const std::string listed = RunCommand("qpdf --list-attachments " + Quote(saved), status);
  EXPECT_TRUE(Contains(listed, "no embedded files")) << listed;
  const std::string text = Uncompressed(saved);
  // An empty string would pass all the searches below, so a failed qpdf run has to stop the test
  // here.
  ASSERT_FALSE(text.empty());
  // This also matches "/EmbeddedFiles", the key of the name tree, so the streams and the tree are
  // covered by one search.
  EXPECT_FALSE(Contains(text, "/EmbeddedFile")) << text;
  EXPECT_FALSE(Contains(text, "EMBEDDED-PAYLOAD")) << text;
  EXPECT_FALSE(Contains(text, "/Filespec")) << text;

  // A document without attachments succeeds all the same.
  CAcrobatDoc plain(false);
  Open(plain, "words.pdf");
  EXPECT_TRUE(RemoveFileAttachments(*settings_, plain));
}

// ---- Flattening ----

TEST_F(Cleanup, FlatteningLeavesTheValuesVisibleAndNoField) {
  CAcrobatDoc doc(false);
  Open(doc, "form.pdf");
  // The values must still be found as text while no field type key or widget is left in the saved
  // file, so it is no longer a widget that shows them.
  ASSERT_TRUE(FlattenFormFields(*settings_, doc));
  const std::string saved = Save(doc, "flat.pdf");
  int status = 0;
  const std::string text = RunCommand("pdftotext " + Quote(saved) + " -", status);
  EXPECT_TRUE(Contains(text, "Jane Fielding")) << text;
  EXPECT_TRUE(Contains(text, "Ostrava")) << text;
  const std::string objects = Uncompressed(saved);
  EXPECT_FALSE(Contains(objects, "/FT")) << objects;
  EXPECT_FALSE(Contains(objects, "/Widget")) << objects;
  EXPECT_TRUE(Subtypes(doc, 0).empty());
}

// ---- Markup templates ----

class Templates : public Cleanup {
 protected:
  // pages-2.pdf with two marks on its first page (one without a colour) and one on its
  // second, saved as a template of `pageCount` pages and `repeat`.
  std::string SaveTemplate(int pageCount, int repeat) {
    // The marks are added to an open document that is never saved, so the copy of pages-2.pdf
    // stays unmarked and can be opened again as a target.
    CAcrobatDoc doc(false);
    Open(doc, "pages-2.pdf");
    {
      CAcrobatPage page;
      EXPECT_TRUE(doc.AcquirePage(page, 0));
      CColorValue blue;
      blue.SetRGB(0, 0, 1);
      // The quad runs top left, top right, bottom left, bottom right of the same rectangle.
      page.AddMarkupAnnot(ASAtomFromString("Highlight"), u"Ann", u"Redacting", u"(b)(6)", blue, 1,
                          R(100, 680, 200, 700),
                          {F(100), F(700), F(200), F(700), F(100), F(680), F(200), F(680)});
      page.AddMarkupAnnot(ASAtomFromString("Square"), u"", u"", u"", blue, 2, R(50, 50, 90, 90),
                          {});
      // Index 1 is the square, since the highlight was added before it. Removing the colour entry
      // sets up the case of a mark without a colour.
      CosDictRemove(PDAnnotGetCosObj(PDPageGetAnnot(page.HostPage, 1)), ASAtomFromString("C"));
      // A link is not a mark: it must not be stored, and BoxCount below leaves it out.
      page.AddMarkupAnnot(ASAtomFromString("Link"), u"", u"", u"", blue, 1, R(1, 1, 5, 5), {});
    }
    {
      CAcrobatPage page;
      EXPECT_TRUE(doc.AcquirePage(page, 1));
      CColorValue red;
      red.SetRGB(1, 0, 0);
      page.AddMarkupAnnot(ASAtomFromString("StrikeOut"), u"Bo", u"", u"X1", red, 1,
                          R(10, 10, 30, 20), {});
    }
    CMarkupTemplateInfo info;
    info.Path = folder_ / ("t" + std::to_string(pageCount) + "-" + std::to_string(repeat) + ".qmt");
    info.PageCount = pageCount;
    info.Repeat = repeat;
    info.Description = "Two-page form";
    EXPECT_TRUE(SaveMarkupTemplate(*settings_, doc, info));
    // The save fills in BoxCount and Author. One page gives 2 boxes, two pages 2 + 1 = 3, and
    // asking for three pages still gives 3 because the document has only two.
    EXPECT_EQ(info.BoxCount, pageCount == 1 ? 2 : 3);
    EXPECT_EQ(info.Author, "Reviewer");
    return info.Path;
  }
};

// A document page takes the template page given by its 0-based index modulo the repeat, and gets
// nothing if the template has no such page. With 2 pages and repeat 3, pages 0, 3 and 6 get two
// marks, 1 and 4 get one, 2 and 5 none.
TEST_F(Templates, ATwoPageTemplateMarksTheSevenPagesItsRepeatGives) {
  // Marks per page of the 7-page document: template page 0 holds 2, page 1 holds 1.
  const struct {
    int pageCount, repeat;
    std::vector<int> marks;
  } cases[] = {
      {2, 1, {2, 1, 2, 1, 2, 1, 2}},  // the repeat is raised to the page count
      {2, 2, {2, 1, 2, 1, 2, 1, 2}}, {2, 3, {2, 1, 0, 2, 1, 0, 2}},
      {3, 1, {2, 1, 0, 2, 1, 0, 2}},  // three pages asked for, two saved
      {1, 3, {2, 0, 0, 2, 0, 0, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pageCount) + " pages, repeat " + std::to_string(c.repeat));
    const std::string path = SaveTemplate(c.pageCount, c.repeat);
    CMarkupTemplateInfo info;
    ASSERT_TRUE(ReadMarkupTemplateInfo(info, path));
    EXPECT_EQ(info.PageCount, c.pageCount);
    // The repeat is read back as it was saved, even when it is below the page count; raising it is
    // left to applying the template.
    EXPECT_EQ(info.Repeat, c.repeat);
    EXPECT_EQ(info.Description, "Two-page form");
    EXPECT_TRUE(Contains(info.SourceDocument, "pages-2.pdf"));
    info.Path = path;
    CAcrobatDoc doc(false);
    Open(doc, "pages-7.pdf");
    int created = 0, pages = 0, templatePages = 0;
    CRedactingSettings settings;
    settings.SaveLogFile = false;
    ASSERT_TRUE(ApplyMarkupTemplate(settings, doc, info, created, pages, templatePages));
    std::vector<int> marks;
    int total = 0, marked = 0;
    for (int i = 0; i < 7; ++i) {
      marks.push_back(static_cast<int>(Subtypes(doc, i).size()));
      total += marks.back();
      // Adds one for each page with any mark. For {2, 1, 0, 2, 1, 0, 2} that is 8 marks created on
      // 5 pages.
      marked += marks.back() > 0;
    }
    EXPECT_EQ(marks, c.marks);
    EXPECT_EQ(created, total);
    EXPECT_EQ(pages, marked);
    EXPECT_EQ(templatePages, c.pageCount);
  }
}

TEST_F(Templates, AppliedMarksKeepTheStoredKindTextsAndColours) {
  CMarkupTemplateInfo info;
  info.Path = SaveTemplate(2, 2);
  info.Repeat = 2;
  CAcrobatDoc doc(false);
  Open(doc, "pages-2.pdf");
  int created = 0, pages = 0, templatePages = 0;
  ASSERT_TRUE(ApplyMarkupTemplate(*settings_, doc, info, created, pages, templatePages));
  ASSERT_EQ(Subtypes(doc, 0), (std::vector<std::string>{"Highlight", "Square"}));
  const PageOwner page(PDDocAcquirePage(doc.HostDoc, 0));
  const CosObj highlight = PDAnnotGetCosObj(PDPageGetAnnot(page.get(), 0));
  const CosObj subject = CosDictGet(highlight, ASAtomFromString("Subj"));
  // The subject is stored as a name object, not a text string, so it is read with CosNameValue
  // while the contents and title go through GetCosTextW.
  ASSERT_EQ(CosObjGetType(subject), CosName);
  EXPECT_STREQ(ASAtomGetString(CosNameValue(subject)), "Redacting");
  CStringW text;
  GetCosTextW(CosDictGet(highlight, ASAtomFromString("Contents")), text, false);
  EXPECT_EQ(qs::platform::Utf16ToUtf8(text), "(b)(6)");
  GetCosTextW(CosDictGet(highlight, ASAtomFromString("T")), text, false);
  EXPECT_EQ(qs::platform::Utf16ToUtf8(text), "Ann");
  // Eight numbers are the four corners of one quad.
  EXPECT_EQ(CosArrayLength(CosDictGet(highlight, ASAtomFromString("QuadPoints"))), 8);
  // The square had no colour: it was stored, and comes back, as red.
  PDColorValueRec color{};
  ASSERT_TRUE(PDAnnotGetColor(PDPageGetAnnot(page.get(), 1), &color));
  EXPECT_EQ(color.space, PDDeviceRGB);
  EXPECT_EQ(color.value[0], F(1));
  EXPECT_EQ(color.value[1], 0);
  EXPECT_EQ(color.value[2], 0);
}

TEST_F(Templates, AnUnknownVersionIsRefusedAndOnlyTheHeaderReaderSaysSo) {
  const std::string path = SaveTemplate(2, 2);
  {
    // Rewrites the version in a good template, so that the version alone is what makes it
    // unreadable. The block ends the cabinet's life before the file is read again.
    CabinetOwner cab(CabLoadFromFileA(path.c_str()));
    ASSERT_TRUE(cab);
    ASCabPutInt(cab.get(), "RedactingFileVersion", 99990);
    ASSERT_TRUE(CabSaveToFileA(path.c_str(), cab.get()));
  }
  qs::host::ClearRecordedAlerts();
  CMarkupTemplateInfo info;
  EXPECT_FALSE(ReadMarkupTemplateInfo(info, path));
  ASSERT_EQ(qs::host::RecordedAlerts().size(), 1u);
  EXPECT_EQ(qs::host::RecordedAlerts()[0].text, "Invalid file format.");

  // Cleared so that the check after applying sees only alerts raised by ApplyMarkupTemplate.
  qs::host::ClearRecordedAlerts();
  info.Path = path;
  CAcrobatDoc doc(false);
  Open(doc, "pages-7.pdf");
  int created = 0, pages = 0, templatePages = 0;
  EXPECT_FALSE(ApplyMarkupTemplate(*settings_, doc, info, created, pages, templatePages));
  EXPECT_TRUE(qs::host::RecordedAlerts().empty());
  // The refusal comes before any mark is added.
  EXPECT_TRUE(Subtypes(doc, 0).empty());

  // A missing file is refused quietly by both.
  EXPECT_FALSE(ReadMarkupTemplateInfo(info, CString(folder_ / "none.qmt")));
  EXPECT_TRUE(qs::host::RecordedAlerts().empty());
}

TEST_F(Templates, AFileThatCannotBeWrittenIsAFailedSave) {
  CAcrobatDoc doc(false);
  Open(doc, "pages-2.pdf");
  {
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, 0));
    page.AddMarkupAnnot(ASAtomFromString("Square"), u"", u"", u"", CColorValue(), 1,
                        R(50, 50, 90, 90), {});
  }
  CMarkupTemplateInfo info;
  info.Path = folder_ / "no-such-folder/t.qmt";
  info.PageCount = 2;
  EXPECT_FALSE(SaveMarkupTemplate(*settings_, doc, info));
  EXPECT_FALSE(fs::exists(std::string(info.Path)));
}

// ---- Text export ----

TEST_F(Cleanup, TheDefaultExportNameNeverIsTheDocumentItself) {
  // The ending is dropped whatever its case, and only at the very end of the path: ".pdf" inside a
  // folder's name stays, as does one followed by a slash.
  const struct {
    const char* document;
    const char* exported;
  } cases[] = {
      {"/data/Docs/Report.PDF", "/data/Docs/Report_Export.txt"},
      {"/data/docs/report.pdf", "/data/docs/report_Export.txt"},
      {"/data/a.pdf.d/Report", "/data/a.pdf.d/Report_Export.txt"},
      {"/data/scan", "/data/scan_Export.txt"},
      {"/data/x.pdf/", "/data/x.pdf/_Export.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(DefaultExportFileName(c.document), c.exported);

  // A document whose name has no ".pdf": its file is left alone.
  const std::string copy = folder_ / "words";
  fs::copy_file(QS_ENGINE_TEST_DATA "/words.pdf", copy);
  const auto size = fs::file_size(copy);
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(copy)));
  ASSERT_TRUE(ExportTextToFile(*settings_, doc));
  // The name was empty, so the export worked out the default and left it in the settings.
  EXPECT_EQ(settings_->ExportToTextFilename, copy + "_Export.txt");
  EXPECT_EQ(fs::file_size(copy), size);
  EXPECT_TRUE(Contains(folder_.Read("words_Export.txt"), "PAGE 2"));

  // Nor when it is named outright.
  settings_->ExportToTextFilename = copy;
  EXPECT_FALSE(ExportTextToFile(*settings_, doc));
  EXPECT_EQ(fs::file_size(copy), size);

  // A link planted under the export's name (to another file of the user's) is never written
  // through: the export is refused and the file keeps its content.
  const std::string victim = folder_.Write("victim.txt", "the user's own file");
  // The first export left a real file under this name, and a link can't be created over it.
  fs::remove(copy + "_Export.txt");
  fs::create_symlink(victim, copy + "_Export.txt");
  // Emptied so that the export goes back to the default name, where the link now is.
  settings_->ExportToTextFilename.clear();
  EXPECT_FALSE(ExportTextToFile(*settings_, doc));
  EXPECT_EQ(folder_.Read("victim.txt"), "the user's own file");
  EXPECT_TRUE(fs::is_symlink(copy + "_Export.txt"));
}

TEST_F(Cleanup, TheExportHasEveryPageWithItsWordsAndCount) {
  CAcrobatDoc doc(false);
  Open(doc, "words.pdf");
  settings_->ExportToTextFilename = folder_ / "out.txt";
  settings_->SaveLogFile = true;
  ASSERT_TRUE(ExportTextToFile(*settings_, doc));
  // Lines end in CR LF, and each page has a heading before its words and a count after them. Page
  // 1 has three words on two lines, which the log lines below repeat.
  EXPECT_EQ(folder_.Read("out.txt"),
            "\r\n------------------------ PAGE 1------------------------\r\n"
            "Alpha Beta\r\nGamma\r\n"
            "\r\n---------- NUMBER OF WORDS ON PAGE 1 :  3 ------------\r\n"
            "\r\n------------------------ PAGE 2------------------------\r\n"
            "Delta Epsilon Zeta\r\n"
            "\r\n---------- NUMBER OF WORDS ON PAGE 2 :  3 ------------\r\n");
  std::vector<std::string> pageLines;
  for (const CString& line : settings_->Log.GetLines())
    if (Contains(line, "Number of text lines")) pageLines.push_back(line);
  EXPECT_EQ(pageLines,
            (std::vector<std::string>{"Page 1: Number of text lines: 2, Number of words: 3",
                                      "Page 2: Number of text lines: 1, Number of words: 3"}));

  // The even pages only.
  settings_->PageSubset = 2;
  // Writes to the same file name again: page 1 must be gone, so the second export replaces the
  // earlier text and does not append to it.
  ASSERT_TRUE(ExportTextToFile(*settings_, doc));
  const std::string even = folder_.Read("out.txt");
  EXPECT_FALSE(Contains(even, "PAGE 1")) << even;
  EXPECT_TRUE(Contains(even, "Delta Epsilon Zeta")) << even;
}

}  // namespace document_cleanup_test
