// Portfolios: a new portfolio's collection and schema as written and as read back, items
// attached to it under "Doc", "Doc1" with their real names (checked with pdfdetach) and their
// fields shown under the schema's names, and a borrowed document whose schema is not read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/Attachments.h>
#include <doctoolkit/Portfolio.h>
#include <host/HostCalls.h>
#include <platform/Unicode.h>
#include <testsupport/TestFiles.h>

#include "DocTestSupport.h"

namespace portfolio_test {

using qs::platform::Utf8ToUtf16;
using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::TempFolder;

// Builds portfolios with CreatePortfolio and AttachItemFromPath, reads them back through the
// toolkit, then has outside programs read the saved file, so that a mistake made alike in writing
// and reading still shows. Shell runs such a program and records a failure when it ends with a
// status other than 0, but returns its output all the same. Catalog goes through Shell to print
// parts of the saved catalog. Both see only the file, so a test has to save before it uses them.
std::string Shell(const std::string& command) {
  int status = 0;
  std::string out = RunCommand(command, status);
  EXPECT_EQ(status, 0) << command << "\n" << out;
  return out;
}

// A Python expression evaluated on the saved file's catalog `r`.
std::string Catalog(const std::string& path, const std::string& expression) {
  // The expression becomes the arguments of Python's print, so several joined by commas come out
  // with blanks between them and a line end after, as in "0 0\n". The path travels as sys.argv[1]
  // and is never parsed as Python.
  return Shell(
      "/usr/bin/python3 -c " +
      Quote("import pikepdf,sys\nr=pikepdf.open(sys.argv[1]).Root\nprint(" + expression + ")") +
      " " + Quote(path));
}

class PortfolioTest : public qs::test::PlugInTest {
 protected:
  TempFolder folder;
};

TEST_F(PortfolioTest, ANewPortfolioHoldsItsSchemaAndItems) {
  CAcrobatDoc doc(false);
  // The order of the names gives the fields their Order, counted from 1, and the first name is
  // also the one the saved collection sorts by.
  ASSERT_TRUE(CreatePortfolio(doc, {u"Author", u"Date"}));
  EXPECT_EQ(doc.GetPageCount(), 1);
  CPortfolioSchema schema;
  ASSERT_TRUE(GetPortfolioSchema(doc, schema));
  ASSERT_EQ(schema.size(), 2u);
  CPortfolioSchemaField field;
  ASSERT_TRUE(LookupSchemaField(schema, "Author", field));
  EXPECT_EQ(field.DisplayName, u"Author");
  EXPECT_TRUE(field.Visible);
  EXPECT_EQ(field.Order, 1);
  ASSERT_TRUE(LookupSchemaField(schema, "Date", field));
  EXPECT_EQ(field.Order, 2);
  EXPECT_FALSE(LookupSchemaField(schema, "Title", field));

  const std::string first = folder.Write("first name.txt", "first item\n");
  const std::string second = folder.Write("second.pdf", "second item\n");
  CMapStringToStringW fields{{u"Author", u"Ann"}, {u"Date", u"2024"}};
  ASSERT_TRUE(AttachItemFromPath(doc, Utf8ToUtf16(first), u"The first", fields));
  ASSERT_TRUE(AttachItemFromPath(doc, Utf8ToUtf16(second), nullptr));

  std::vector<CEmbeddedFileInfo> files;
  ASSERT_TRUE(GetEmbeddedFiles(doc, files));
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].FileName, u"first name.txt");
  EXPECT_EQ(files[0].Description, u"The first");
  EXPECT_EQ(files[0].GetProperty(u"Author"), u"Ann");
  EXPECT_EQ(files[1].FileName, u"second.pdf");

  const std::string saved = folder / "portfolio.pdf";
  ASSERT_TRUE(doc.SaveAs(CString(saved)));
  EXPECT_TRUE(qs::test::PassesQpdfCheck(saved));
  EXPECT_EQ(Shell("pdfdetach -list " + Quote(saved)),
            "2 embedded files\n1: first name.txt\n2: second.pdf\n");
  // A name tree's Names array alternates keys and values, so every second element from 0 is a key,
  // and element 1 is the file specification stored under "Doc".
  EXPECT_EQ(Catalog(saved, "[str(k) for k in list(r.Names.EmbeddedFiles.Names)[::2]]"),
            "['Doc', 'Doc1']\n");
  EXPECT_EQ(Catalog(saved, "r.Collection.View, r.Collection.D, r.Collection.Sort.S"),
            "/D Doc Author\n");
  EXPECT_EQ(Catalog(saved, "r.Collection.Schema.Date.Subtype, r.Collection.Schema.Date.N"),
            "/S Date\n");
  EXPECT_EQ(Catalog(saved, "r.Names.EmbeddedFiles.Names[1].CI.Date"), "2024\n");
}

TEST_F(PortfolioTest, APortfolioWithoutFieldsHasAnEmptySchemaAndSort) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(CreatePortfolio(doc, {}));
  CPortfolioSchema schema;
  ASSERT_TRUE(GetPortfolioSchema(doc, schema));
  EXPECT_TRUE(schema.empty());
  const std::string saved = folder / "empty.pdf";
  ASSERT_TRUE(doc.SaveAs(CString(saved)));
  // len would raise an error on a missing entry and Shell would report it, so "0 0" means that
  // both dictionaries are there and empty.
  EXPECT_EQ(Catalog(saved, "len(r.Collection.Sort), len(r.Collection.Schema)"), "0 0\n");
}

// A field without "V" and "O" reads back as not visible, order -1. A borrowed document's
// schema is not read: its property keys stay as stored.
TEST_F(PortfolioTest, SchemaDefaultsAndBorrowedDocuments) {
  const std::string path = std::string(QS_DOCTOOLKIT_TEST_DATA) + "/attachments.pdf";
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(path)));
  CPortfolioSchema schema;
  ASSERT_TRUE(GetPortfolioSchema(doc, schema));
  CPortfolioSchemaField field;
  ASSERT_TRUE(LookupSchemaField(schema, "fld2", field));
  EXPECT_EQ(field.DisplayName, u"When");
  EXPECT_FALSE(field.Visible);
  EXPECT_EQ(field.Order, -1);

  // borrowed works on the handle that doc has open. Declared after doc, it is destroyed first, so
  // doc outlasts it.
  CAcrobatDoc borrowed(doc.HostDoc, true);
  EXPECT_FALSE(GetPortfolioSchema(borrowed, schema));
  std::vector<CEmbeddedFileInfo> files;
  ASSERT_TRUE(GetEmbeddedFiles(borrowed, files));
  ASSERT_GE(files.size(), 2u);
  EXPECT_EQ(files[1].GetProperty(u"fld1"), u"Acme");
  // Without the schema the value answers only to its stored key fld1; the displayed name finds
  // nothing and gives an empty text.
  EXPECT_EQ(files[1].GetProperty(u"Company"), u"");
}

}  // namespace portfolio_test
