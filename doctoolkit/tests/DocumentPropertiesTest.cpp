// Document properties: the properties table of a fixture with every kind of entry (checked
// against pdfinfo and the file system), the restrictions of an encrypted file, information
// entries written and read back by pdfinfo, the XMP Dublin Core properties, the XFA part,
// the program's private catalog dictionary and the information record's cabinet form.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <common/PdfDate.h>
#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/DocumentProperties.h>
#include <host/HostCalls.h>
#include <host/HostTestHooks.h>
#include <platform/Unicode.h>
#include <testsupport/TestFiles.h>

#include "DocTestSupport.h"

namespace document_properties_test {

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;
using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::TempFolder;

class DocumentPropertiesTest : public qs::test::PlugInTest {
 protected:
  // Host settings outlive a single test, and the table test changes the page units, so they are
  // put back after each one.
  void TearDown() override { qs::host::ResetAppSettings(); }
};

std::string ToolkitData(const std::string& name) {
  return std::string(QS_DOCTOOLKIT_TEST_DATA) + "/" + name;
}

// The field of pdfinfo's report ("Title:   ..."), blanks after the colon removed.
std::string PdfInfo(const std::string& path, const std::string& field) {
  int status = 0;
  // The newline in front lets the first line of the report match as well, since the search anchors
  // each field name at the start of a line.
  const std::string out = "\n" + RunCommand("pdfinfo " + Quote(path), status, false);
  const size_t at = out.find("\n" + field + ":");
  // A marker instead of an empty string keeps an absent field apart from one that is present but
  // blank.
  if (at == std::string::npos) return "<missing>";
  // Skips the newline, the name and the colon: for "Title" that is 5 + 2 = 7 characters. With a
  // blank value the search halts at the line's own newline, and the result is empty.
  const size_t start = out.find_first_not_of(' ', at + field.size() + 2);
  return out.substr(start, out.find('\n', start) - start);
}

// Loses the row order and keeps the last of two rows with the same name, so order and duplicates
// have to be checked on the vector.
std::map<std::string, std::string> AsMap(const std::vector<CPropertyRow>& rows) {
  std::map<std::string, std::string> map;
  for (const CPropertyRow& row : rows) map[row.Name] = row.Value;
  return map;
}

// Both the names and their positions count: the test of the empty table below picks its "Unknown"
// rows by their distance from the end. A new row has to be entered here at its place.
const std::vector<std::string> kRowOrder = {"Filename",
                                            "Location",
                                            "Title",
                                            "Subject",
                                            "Author",
                                            "Creator",
                                            "Producer",
                                            "Keywords",
                                            "CreationDate",
                                            "ModDate",
                                            "PDF version",
                                            "Page Count",
                                            "Portfolio",
                                            "Document Level Attachments",
                                            "Form",
                                            "XFA Form",
                                            "Field Count",
                                            "File size",
                                            "File Modified",
                                            "File Created",
                                            "First Page Size",
                                            "Page Rotation",
                                            "Security Restrictions"};

TEST_F(DocumentPropertiesTest, TheTableShowsEveryPropertyOfTheDocument) {
  // Must come before the table is built, because the expected page size, 500.00 x 700.00, is in
  // points.
  qs::host::SetHostUnits(0);  // points
  const std::string path = ToolkitData("properties.pdf");
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(path)));
  // A leftover row that must be gone afterwards: the table replaces the vector's content rather
  // than appending to it.
  std::vector<CPropertyRow> rows{{"stale", "row", 0}};
  ASSERT_TRUE(BuildPropertiesTable(doc, rows));
  std::vector<std::string> names;
  for (const CPropertyRow& row : rows) {
    names.push_back(row.Name);
    EXPECT_EQ(row.Flag, 0);
  }
  EXPECT_EQ(names, kRowOrder);

  auto map = AsMap(rows);
  CString created, modified;
  // The expected dates go through the same formatter as the table, so this checks which date is
  // shown and that it is formatted, not the format itself.
  FormatPdfDate("D:20240102030405Z", created);
  FormatPdfDate("D:20240607080910+02'00'", modified);
  // The word struct is needed, because the function stat hides the type of the same name.
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // Title, producer and version come from pdfinfo as an independent reader, the file size from the
  // file system. The file times depend on where the fixture was copied, so they are left out and
  // the modified time is checked only loosely below.
  const std::map<std::string, std::string> expected = {
      {"Filename", "properties.pdf"},
      {"Location", path},
      {"Title", PdfInfo(path, "Title")},
      {"Subject", "Fixture subject"},
      {"Author", "Ann Author"},
      {"Creator", "make_properties_pdfs.py"},
      {"Producer", PdfInfo(path, "Producer")},
      {"Keywords", "alpha, beta"},
      {"CreationDate", created},
      {"ModDate", modified},
      {"PDF version", PdfInfo(path, "PDF version")},
      {"Page Count", "2"},
      {"Portfolio", "Yes"},
      {"Document Level Attachments", "1"},
      {"Form", "Yes"},
      {"XFA Form", "Yes"},
      {"Field Count", "1"},
      {"File size", std::to_string(info.st_size)},
      {"First Page Size", "500.00 x 700.00"},
      {"Page Rotation", "90 degrees"},
      {"Security Restrictions", "Enables Extended Features in Acrobat Reader"},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(map[name], value) << name;
  // Pins the title to fixed UTF-8 bytes as well, so that the table and pdfinfo cannot agree on a
  // wrong value. The snowman lies outside Latin-1, so a narrowing conversion would show.
  EXPECT_EQ(map["Title"], "R\xC3\xA9sum\xC3\xA9 \xE2\x98\x83 2024");
  EXPECT_NE(map["File Modified"], "Unknown");
  EXPECT_FALSE(map["File Modified"].empty());

  // Only the values are wide; the names stay narrow. Converted back to UTF-8, each row must equal
  // its narrow counterpart at the same index.
  std::vector<CPropertyRowW> wide;
  ASSERT_TRUE(BuildPropertiesTableW(doc, wide));
  ASSERT_EQ(wide.size(), rows.size());
  for (size_t k = 0; k < rows.size(); ++k) {
    EXPECT_EQ(wide[k].Name, rows[k].Name);
    EXPECT_EQ(Utf16ToUtf8(wide[k].Value), rows[k].Value) << rows[k].Name;
  }

  CAcrobatDoc none(false);
  // Without an open document the call fails and also empties the rows of the earlier run, so a
  // caller cannot show old data by mistake.
  EXPECT_FALSE(BuildPropertiesTable(none, rows));
  EXPECT_TRUE(rows.empty());
  std::vector<CPropertyRow> empty;
  ASSERT_TRUE(BuildEmptyPropertiesTable(empty));
  ASSERT_EQ(empty.size(), kRowOrder.size());
  for (size_t k = 0; k < empty.size(); ++k) {
    EXPECT_EQ(empty[k].Name, kRowOrder[k]);
    // With 23 rows this holds for k = 21 and 22, the page rotation and the security restrictions.
    // The first page size, at 20, is empty here, although a document without pages shows "Unknown"
    // for it.
    const bool unknown = k + 2 >= kRowOrder.size();
    EXPECT_EQ(empty[k].Value, unknown ? "Unknown" : "") << empty[k].Name;
  }
}

TEST_F(DocumentPropertiesTest, RestrictionsFollowThePermissionsTheFileGrants) {
  CAcrobatDoc restricted(false);
  ASSERT_TRUE(restricted.Open(CString(ToolkitData("restricted.pdf"))));
  // The entries are joined by commas without blanks, in a fixed order. The last one is also the
  // whole text for the unrestricted properties.pdf, so it does not come from the encryption.
  EXPECT_EQ(GetSecurityRestrictionsText(restricted),
            "No Document Editing,No Changing Security,No HiRes Printing,No Bookmark Editing,"
            "No Page Inserting,No Page Deleting,No Form Editing,"
            "Enables Extended Features in Acrobat Reader");

  // A document without information entries or a first page.
  CAcrobatDoc blank(false);
  // A new document has no file behind it and no pages, which is why the modified time, page size
  // and rotation are "Unknown" while the missing information entries are just empty.
  ASSERT_TRUE(blank.CreateNew());
  std::vector<CPropertyRow> rows;
  ASSERT_TRUE(BuildPropertiesTable(blank, rows));
  auto map = AsMap(rows);
  for (const char* key : {"Title", "Subject", "Author", "Keywords", "CreationDate", "ModDate",
                          "Security Restrictions"})
    EXPECT_EQ(map[key], "") << key;
  EXPECT_EQ(map["First Page Size"], "Unknown");
  EXPECT_EQ(map["Page Rotation"], "Unknown");
  EXPECT_EQ(map["Portfolio"], "No");
  EXPECT_EQ(map["Form"], "No");
  EXPECT_EQ(map["File Modified"], "Unknown");
}

TEST_F(DocumentPropertiesTest, InformationEntriesRoundTripThroughTheFile) {
  TempFolder folder;
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(ToolkitData("properties.pdf"))));
  // The literal is split after \x9C because a hex escape takes in every hex digit that follows,
  // and the "be" of "ber" would count as two more. The last symbol lies above U+FFFF and needs a
  // surrogate pair in UTF-16.
  const CStringW title = Utf8ToUtf16(
      "\xC3\x9C"
      "ber \xE2\x98\x83 \xF0\x9F\x93\x84 Titel");
  ASSERT_TRUE(SetInfoStringW(doc, "Title", title));
  CDocInfoRecord info;
  info.Author = "Zo\xC3\xAB";
  info.Subject = "New subject";
  info.Keywords = "one; two";
  info.Title = "replaced below";
  SetDocInfo(doc, info);
  // Set once more because the record just written carries a title of its own; the later call has
  // to win.
  ASSERT_TRUE(SetInfoStringW(doc, "Title", title));
  CStringW read;
  EXPECT_TRUE(GetInfoStringW(doc, "Title", read));
  EXPECT_EQ(read, title);
  // The string still holds the title from the read above, so finding it empty shows that a missing
  // key clears the output.
  EXPECT_FALSE(GetInfoStringW(doc, "NoSuchKey", read));
  EXPECT_TRUE(read.empty());

  const std::string path = folder / "info.pdf";
  ASSERT_TRUE(doc.SaveAs(CString(path)));
  EXPECT_EQ(PdfInfo(path, "Title"), Utf16ToUtf8(title));
  EXPECT_EQ(PdfInfo(path, "Author"), "Zo\xC3\xAB");
  EXPECT_EQ(PdfInfo(path, "Subject"), "New subject");
  EXPECT_EQ(PdfInfo(path, "Keywords"), "one; two");

  // A host error (a document handle no longer open) is a failure, not a success.
  PDDoc closed = qs::test::OpenHostDoc(ToolkitData("properties.pdf"));
  PDDocClose(closed);
  CAcrobatDoc stale(closed, true);
  EXPECT_FALSE(SetInfoStringW(stale, "Title", title));
  EXPECT_FALSE(GetInfoStringW(stale, "Title", read));
  EXPECT_FALSE(SetPrivateData(stale, ASAtomFromString("Key"), CosNewNull()));
  // Drops the handle closed above before the wrapper goes out of scope, so that its destructor
  // finds no document to deal with.
  stale.HostDoc = nullptr;
}

TEST_F(DocumentPropertiesTest, XmpDublinCoreProperties) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(ToolkitData("properties.pdf"))));
  const struct {
    const char* name;
    const char* value;  // null: none
  } cases[] = {
      {"title", "R\xC3\xA9sum\xC3\xA9 XMP"},  // the x-default item, though it comes second
      {"creator", "Ann Author; Bob Second"},  // a sequence
      {"format", "application/pdf"},          // an attribute
      {"subject", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    // Filled beforehand so that a property that is not found must clear the output as well as
    // answer false.
    CStringW value = u"stale";
    EXPECT_EQ(GetXmpDcProperty(doc, c.name, value), c.value != nullptr) << c.name;
    EXPECT_EQ(Utf16ToUtf8(value), c.value ? c.value : "") << c.name;
  }
  CAcrobatDoc plain(false);
  ASSERT_TRUE(plain.CreateNew());
  CStringW value;
  EXPECT_FALSE(GetXmpDcProperty(plain, "title", value));
}

TEST_F(DocumentPropertiesTest, XfaAttachmentsAndPrivateData) {
  TempFolder folder;
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(ToolkitData("properties.pdf"))));
  EXPECT_TRUE(HasXfaForm(doc));
  // PDF also allows an array of packets as the XFA entry; in this fixture it is a single stream.
  EXPECT_EQ(CosObjGetType(GetXfaObject(doc)), CosStream);
  const std::string xml = folder / "xfa.xml";
  ASSERT_TRUE(SaveXfaAsXml(doc, CString(xml)));
  EXPECT_FALSE(folder.Read("xfa.xml").empty());

  // Starts with three blank entries, so a final size of one shows that the list is replaced, not
  // extended.
  std::vector<CEmbeddedFileInfo> files(3);
  ASSERT_TRUE(GetDocumentAttachments(doc, files));
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(Utf16ToUtf8(files[0].FileName), "hello.txt");

  int major = 0, minor = 0;
  EXPECT_TRUE(GetVersion(doc, major, minor));
  EXPECT_EQ(std::to_string(major) + "." + std::to_string(minor), "1.3");

  // The private dictionary is made once and then reused.
  EXPECT_EQ(CosObjGetType(GetPrivateData(doc)), CosNull);
  // The values put into the private dictionary are made in this document's own Cos document, as
  // direct objects (the false argument).
  const CosDoc cosDoc = PDDocGetCosDoc(doc.HostDoc);
  ASSERT_TRUE(SetPrivateData(doc, ASAtomFromString("First"), CosNewInteger(cosDoc, false, 7)));
  const CosObj made = GetPrivateData(doc);
  ASSERT_EQ(CosObjGetType(made), CosDict);
  ASSERT_TRUE(SetPrivateData(doc, ASAtomFromString("Second"), CosNewInteger(cosDoc, false, 8)));
  // A second dictionary in place of the first would lose "First". The handle taken before the
  // second write must therefore still be the current one and show both values.
  EXPECT_TRUE(CosObjEqual(GetPrivateData(doc), made));
  EXPECT_EQ(CosIntegerValue(CosDictGet(made, ASAtomFromString("First"))), 7);
  EXPECT_EQ(CosIntegerValue(CosDictGet(made, ASAtomFromString("Second"))), 8);
  const std::string path = folder / "private.pdf";
  ASSERT_TRUE(doc.SaveAs(CString(path)));
  // Names inside compressed object streams would escape a plain text search, so the saved file is
  // expanded first.
  const std::string objects = qs::test::Uncompressed(path);
  EXPECT_NE(objects.find("/Korvane"), std::string::npos);

  CAcrobatDoc plain(false);
  ASSERT_TRUE(plain.CreateNew());
  EXPECT_FALSE(HasXfaForm(plain));
  EXPECT_FALSE(SaveXfaAsXml(plain, CString(folder / "none.xml")));
  EXPECT_EQ(GetAttachmentCount(plain), 0);
}

TEST_F(DocumentPropertiesTest, InformationRecordCabinetAndOwnedMaps) {
  CDocInfoRecord info;
  info.Title = "T \xE2\x98\x83";
  info.Author = "A";
  info.Subject = "S";
  info.Keywords = "K";
  CabinetOwner cab(ASCabNew());
  // An entry the record does not know. Saving drops it, so a cabinet that also holds other data
  // must not be handed to SaveToCab directly.
  ASCabPutInt(cab.get(), "Foreign", 1);
  ASSERT_TRUE(info.SaveToCab(cab.get()));
  EXPECT_FALSE(ASCabKnown(cab.get(), "Foreign"));
  CDocInfoRecord back;
  back.Keywords = "stale";
  // With the key gone, loading still succeeds and must set the field to empty instead of keeping
  // "stale".
  ASCabRemove(cab.get(), "Keywords");
  ASSERT_TRUE(back.LoadFromCab(cab.get()));
  EXPECT_EQ(back.Title, info.Title);
  EXPECT_EQ(back.Author, "A");
  EXPECT_EQ(back.Subject, "S");
  EXPECT_EQ(back.Keywords, "");
  EXPECT_FALSE(info.SaveToCab(nullptr));
  EXPECT_FALSE(back.LoadFromCab(nullptr));

  // The map holds raw pointers made with new, and its own destructor would not delete them.
  // Whatever is left, here "b", has to be released through DestroyOwnedPtrMap at the end.
  COwnedStringMap map;
  map["a"] = new COwnedStringValue{"one"};
  map["b"] = new COwnedStringValue{"two"};
  EXPECT_TRUE(RemoveStringMapEntry(map, "a"));
  EXPECT_FALSE(RemoveStringMapEntry(map, "a"));
  EXPECT_EQ(map.size(), 1u);
  DestroyOwnedPtrMap(map);
}

}  // namespace document_properties_test
