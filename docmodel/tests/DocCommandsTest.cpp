// The document's host commands and script calls: statuses, flattening through a script, the
// narrow script from the string table, failures reported as messages, file size reduction
// and the inputs a command is given.
#include <gtest/gtest.h>

#include <filesystem>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/DocCommands.h>
#include <host/HostCalls.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace doc_commands_test {

// Runs the host's script, summary and size commands through CAcrobatDoc on a form fixture,
// checking the returned status as well as the effect on the open document or on disk. Tests that
// alter the form or write beside it copy it into a TempFolder first, because the tests share the
// fixture. State builds up within a test: once a script has flattened the document, later calls
// see it without a form.
const std::string kForm = std::string(QS_SOURCE_DIR) + "/host/tests/data/scripts/form.pdf";

class DocCommandsTest : public qs::test::PlugInTest {};

TEST_F(DocCommandsTest, StatusesAndFlattening) {
  qs::test::TempFolder folder;
  const std::string copy = folder / "form.pdf";
  std::filesystem::copy_file(kForm, copy);
  CAcrobatDoc doc{false};
  ASSERT_TRUE(doc.Open(CString(copy)));
  EXPECT_TRUE(doc.IsFormDocument());

  CStringW result;
  // The result is what the script prints to the console, line end included. This comes before the
  // flattening, while the form still has its field.
  EXPECT_TRUE(doc.ExecuteScriptW(u"console.println(this.getField('name').value)", result));
  EXPECT_EQ(result, u"Alice Example\n");
  // The closing parenthesis is missing, so the script does not parse: the status is 4 and the
  // error text is the last entry of Messages.
  EXPECT_EQ(doc.RunJavaScriptCommand(u"this.flattenPages(0, 1"), 4);
  ASSERT_FALSE(doc.Messages.empty());
  EXPECT_NE(doc.Messages.back().find(u"SyntaxError"), CStringW::npos);
  // The cast selects the const char* form; a null script is answered as done, not as a failure.
  EXPECT_EQ(doc.RunJavaScriptCommand(static_cast<const char*>(nullptr)), kAVCommandDone);

  EXPECT_TRUE(doc.FlattenAllPagesByScript());
  EXPECT_FALSE(doc.IsFormDocument());
  EXPECT_TRUE(doc.FlattenAllPagesByScript());  // no form left: nothing to do

  // An empty path puts the summary beside the open document, named after it: form.pdf gives
  // form_summary.pdf.
  EXPECT_EQ(doc.SummarizeComments(u"", false, -1, -1), kAVCommandDone);
  EXPECT_TRUE(std::filesystem::exists(folder / "form_summary.pdf"));
  EXPECT_EQ(doc.SummarizeComments(u"/proc/none/summary.pdf", false, -1, -1), 4);

  // Without an open document flattening answers false, unlike the open document without a form
  // above, which answers true.
  CAcrobatDoc none{false};
  EXPECT_EQ(none.RunJavaScriptCommand(u"1"), 4);
  EXPECT_EQ(none.ReduceFileSize(), 4);
  EXPECT_FALSE(none.FlattenAllPagesByScript());
}

TEST_F(DocCommandsTest, ScriptCommandChangesTheDocument) {
  qs::test::TempFolder folder;
  const std::string copy = folder / "form.pdf";
  std::filesystem::copy_file(kForm, copy);
  CAcrobatDoc doc{false};
  ASSERT_TRUE(doc.Open(CString(copy)));
  ASSERT_EQ(doc.RunJavaScriptCommand(u"this.flattenPages();"), kAVCommandDone);
  EXPECT_FALSE(doc.IsFormDocument());
  const std::string summary = folder / "sub/summary.pdf";
  std::filesystem::create_directories(folder / "sub");
  EXPECT_EQ(doc.SummarizeComments(CStringW(summary.begin(), summary.end()), false, 0, 0),
            kAVCommandDone);
  EXPECT_TRUE(std::filesystem::exists(summary));
}

TEST_F(DocCommandsTest, ReducedFileIsSmallerAndSound) {
  qs::test::TempFolder folder;
  const std::string loose = folder / "loose.pdf";
  int status = 0;
  // Writing the streams uncompressed and without object streams leaves the reduction something to
  // gain.
  qs::test::RunCommand("qpdf --stream-data=uncompress --object-streams=disable " +
                           qs::test::Quote(kForm) + " " + qs::test::Quote(loose),
                       status);
  ASSERT_EQ(status, 0);
  CAcrobatDoc doc{false};
  ASSERT_TRUE(doc.Open(CString(loose)));
  ASSERT_EQ(doc.ReduceFileSize(), kAVCommandDone);
  const std::string small = folder / "small.pdf";
  ASSERT_TRUE(doc.SaveAs(CString(small)));
  EXPECT_LT(std::filesystem::file_size(small), std::filesystem::file_size(loose));
  EXPECT_TRUE(qs::test::PassesQpdfCheck(small));
  // Equal extracted text shows that the smaller size was not bought by losing text.
  const std::string before =
      qs::test::RunCommand("pdftotext " + qs::test::Quote(loose) + " -", status);
  EXPECT_EQ(qs::test::RunCommand("pdftotext " + qs::test::Quote(small) + " -", status), before);
}

// The inputs of a command: the file's base name and extension (only a dot of the file name
// counts), and the document.
TEST_F(DocCommandsTest, CommandFileInputs) {
  CAcrobatDoc doc{false};
  ASSERT_TRUE(doc.Open(CString(kForm)));
  struct Case {
    const char* path;
    const char* base;
    const char* extension;
  } cases[] = {{"/data/cases/report.final.pdf", "report.final", "pdf"},
               {"/data/v1.2/readme", "readme", ""},
               {"", "", ""}};
  // The last dot of the file name splits it: report.final.pdf gives report.final and pdf. The dot
  // in v1.2 belongs to a folder, so readme has an empty extension.
  for (const Case& c : cases) {
    AVCommand cmd = AVCommandNew(ASAtomFromString("QS_NoSuchCommand"));
    ASSERT_EQ(SetCommandFileInputs(cmd, doc.HostDoc, CString(c.path)), kAVCommandReady);
    ASCab inputs = ASCabNew();
    AVCommandGetInputs(cmd, inputs);
    EXPECT_STREQ(ASCabGetString(inputs, "BaseFileName"), c.base) << c.path;
    EXPECT_STREQ(ASCabGetString(inputs, "OrigExtension"), c.extension) << c.path;
    EXPECT_EQ(ASCabGetPointer(inputs, "PDDoc", "PDDoc"), doc.HostDoc);
    // The pointer is kept under its type name; asking for it as another type gives null.
    EXPECT_EQ(ASCabGetPointer(inputs, "PDDoc", "AVDoc"), nullptr);
    ASCabDestroy(inputs);
    // A command nobody handles does nothing and is done.
    EXPECT_EQ(AVCommandExecute(cmd), kAVCommandDone);
    AVCommandDestroy(cmd);
  }
}

}  // namespace doc_commands_test
