// Named destinations: the three key forms of one name (PDFDocEncoding, UTF-16BE, UTF-8
// bytes) found, added, renamed and removed apart, checked in the saved file by an
// independent reader (pikepdf) and qpdf --check; comparing view destinations; removing
// everything, also from the older catalog dictionary.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <bookmarks/NamedDestinations.h>
#include <common/HostValues.h>
#include <docmodel/AcrobatDoc.h>
#include <host/HostCalls.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace named_destinations_test {

std::string Data(const std::string& path) { return std::string(QS_SOURCE_DIR) + "/" + path; }

// destinations.pdf: four pages; "Dests" in three levels: Alpha (page 0), Beta (1),
// "Café" as UTF-8 bytes (1), in PDFDocEncoding (2), Zulu (2, a {"D": ...} value) and
// "Café" in UTF-16BE (3).
std::string DestinationsPdf() { return Data("host/tests/data/destinations.pdf"); }

const std::string kPdfDoc = "Caf\xE9";
const std::string kUtf8 = "Caf\xC3\xA9";
const std::string kUtf16("\xFE\xFF\0C\0a\0f\0\xE9", 10);

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The keys of the saved file's tree as name_tree_report.py reads them ("hex page" lines,
// then an "error: ..." line for each fault of order or limits).
std::vector<std::string> Report(const std::string& pdf) {
  int status = 0;
  const std::string out = qs::test::RunCommand(
      "/usr/bin/python3 " + qs::test::Quote(Data("host/tests/data/name_tree_report.py")) + " " +
          qs::test::Quote(pdf) + " Dests",
      status, false);
  EXPECT_EQ(status, 0) << out;
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

CosObj Key(PDDoc doc, const std::string& bytes) {
  return CosNewString(PDDocGetCosDoc(doc), false, bytes.data(),
                      static_cast<ASTArraySize>(bytes.size()));
}

ASInt32 PageOf(PDDoc doc, PDViewDest dest) {
  ASInt32 page = -1;
  PDViewDestGetAttr(PDViewDestResolve(dest, doc), &page, nullptr, nullptr, nullptr);
  return page;
}

// [page fit numbers...]; a number of -1000 is written as the null object.
PDViewDest Dest(PDDoc doc, ASInt32 page, const char* fit, std::vector<double> numbers = {}) {
  const CosDoc cos = PDDocGetCosDoc(doc);
  PDPage p = PDDocAcquirePage(doc, page);
  const CosObj array = CosNewArray(cos, false, 6);
  CosArrayPut(array, 0, PDPageGetCosObj(p));
  PDPageRelease(p);
  CosArrayPut(array, 1, CosNewName(cos, false, Atom(fit)));
  for (size_t i = 0; i < numbers.size(); ++i)
    CosArrayPut(
        array, static_cast<ASTArraySize>(i + 2),
        numbers[i] == -1000 ? CosNewNull() : CosNewFixed(cos, false, ASFloatToFixed(numbers[i])));
  return PDViewDestFromCosObj(array);
}

class NamedDestinationsTest : public qs::test::PlugInTest {};

// Each look-up reaches the key form it is meant to and no other.
TEST_F(NamedDestinationsTest, LookupsReachTheirOwnKeyForm) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(DestinationsPdf())));
  const PDDoc pd = doc.HostDoc;
  EXPECT_TRUE(HasDestsNameTree(pd));
  EXPECT_FALSE(HasDestsDictionary(pd));
  EXPECT_TRUE(HasNamedDestinations(pd));

  ASInt32 page = -1;
  // Narrow "Café" is looked up in PDFDocEncoding: page 2, not the UTF-8 key's page 1.
  EXPECT_TRUE(GetNamedDestinationPage(pd, "Caf\xC3\xA9", page));
  EXPECT_EQ(page, 2);
  // UTF-16 "Café" takes the UTF-16 key first: page 3.
  EXPECT_TRUE(GetNamedDestinationPageW(pd, u"Caf\u00E9", page));
  EXPECT_EQ(page, 3);
  EXPECT_EQ(PageOf(pd, PDViewDestFromCosObj(GetNamedDestinationValueW(pd, u"Caf\u00E9"))), 3);
  EXPECT_EQ(CosObjGetType(GetNamedDestinationValueW(pd, u"Omega")), CosNull);
  const struct {
    std::string key;
    ASInt32 page;
  } keys[] = {{kUtf8, 1}, {kPdfDoc, 2}, {kUtf16, 3}, {"Zulu", 2}, {"Cafe", -1}};
  for (const auto& k : keys) {
    SCOPED_TRACE(Hex(k.key));
    PDViewDest dest{0, 0};
    EXPECT_EQ(LookupNamedDestinationByKey(pd, Key(pd, k.key), dest), k.page >= 0);
    if (k.page >= 0) {
      EXPECT_EQ(PageOf(pd, dest), k.page);
    }
  }
  // A UTF-16 name that only a narrow key holds falls back to PDFDocEncoding.
  EXPECT_TRUE(NamedDestinationExistsW(pd, u"Zulu"));
  EXPECT_TRUE(NamedDestinationExists(pd, "Zulu"));
  EXPECT_FALSE(NamedDestinationExists(pd, "Omega"));
  EXPECT_FALSE(NamedDestinationExists(pd, ""));

  std::vector<CosObj> listed;
  ASSERT_TRUE(ListNamedDestinationKeys(pd, listed));
  std::vector<std::string> bytes;
  for (const CosObj key : listed) {
    ASTArraySize length = 0;
    const char* data = CosStringValue(key, &length);
    bytes.emplace_back(data, static_cast<size_t>(length));
  }
  EXPECT_EQ(bytes, (std::vector<std::string>{"Alpha", "Beta", kUtf8, kPdfDoc, "Zulu", kUtf16}));
  CStringArrayW names;
  ASSERT_TRUE(ListNamedDestinations(pd, names));
  EXPECT_EQ(names.size(), 6u);
  EXPECT_EQ(names[3], u"Caf\u00E9");
}

// Adding the three forms of one name keeps three entries; a rename moves one value and
// takes every form of the old name; a removal takes every form and says which; the saved
// tree is sorted with right limits.
TEST_F(NamedDestinationsTest, KeyFormsSurviveAddRenameAndRemove) {
  qs::test::TempFolder temp;
  const std::string out = temp / "named.pdf";
  {
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(DestinationsPdf())));
    const PDDoc pd = doc.HostDoc;
    ASSERT_TRUE(AddNamedDestination(pd, "Na\xC3\xAFve", Dest(pd, 0, "Fit"), 0));
    ASSERT_TRUE(AddNamedDestinationW(pd, u"Na\u00EFve", Dest(pd, 1, "Fit"), 0));
    ASSERT_TRUE(AddNamedDestinationW(pd, u"Na\u00EFve", Dest(pd, 2, "Fit"), 1));
    EXPECT_FALSE(AddNamedDestination(pd, "", Dest(pd, 2, "Fit"), 0));
    ASInt32 page = -1;
    EXPECT_TRUE(GetNamedDestinationPage(pd, "Na\xC3\xAFve", page));
    EXPECT_EQ(page, 0);
    EXPECT_TRUE(GetNamedDestinationPageW(pd, u"Na\u00EFve", page));
    EXPECT_EQ(page, 1);

    EXPECT_FALSE(RenameNamedDestinationW(pd, u"Zulu", u"Zulu", 0));
    EXPECT_FALSE(RenameNamedDestinationW(pd, u"Nowhere", u"Omega", 0));
    EXPECT_TRUE(RenameNamedDestinationW(pd, u"Zulu", u"Omega", 0));
    EXPECT_FALSE(NamedDestinationExistsW(pd, u"Zulu"));
    // A narrow "Beta" renamed to UTF-8 bytes (mode 1).
    EXPECT_TRUE(RenameNamedDestinationW(pd, u"Beta", u"B\u00EAta", 1));

    const struct {
      const char16_t* name;
      unsigned removed;
    } removals[] = {
        {u"Caf\u00E9", kDestKeyPdfDocEncoding | kDestKeyUtf16 | kDestKeyPlainBytes},
        // "Alpha" in PDFDocEncoding and UTF-8 is one key; there is no UTF-16 one.
        {u"Alpha", kDestKeyPdfDocEncoding | kDestKeyPlainBytes},
        {u"Alpha", 0},
        {u"Nothing", 0},
        {u"", 0},
    };
    for (const auto& r : removals) EXPECT_EQ(RemoveNamedDestinationW(pd, r.name), r.removed);
    ASSERT_TRUE(doc.SaveAs(CString(out)));
  }
  EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
  EXPECT_EQ(Report(out), (std::vector<std::string>{
                             Hex("B\xC3\xAAta") + " 1",
                             Hex("Na\xC3\xAFve") + " 2",
                             Hex("Na\xEFve") + " 0",
                             Hex(std::string("\xFE\xFF\0N\0a\0\xEF\0v\0e", 12)) + " 1",
                             Hex(std::string("\xFE\xFF\0O\0m\0e\0g\0a", 12)) + " 2",
                         }));
}

TEST_F(NamedDestinationsTest, ViewDestinationsCompareByTheirFitsNumbers) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(DestinationsPdf())));
  const PDDoc pd = doc.HostDoc;
  const double null = -1000;
  const struct {
    ASInt32 pageA;
    const char* fitA;
    std::vector<double> a;
    ASInt32 pageB;
    const char* fitB;
    std::vector<double> b;
    bool equal;
  } cases[] = {
      {0, "XYZ", {50, 700, 0}, 0, "XYZ", {90, 700, 0}, true},  // current zoom: left ignored
      {0, "XYZ", {50, 700, null}, 0, "XYZ", {90, 700, 0}, true},
      {0, "XYZ", {50, 700, 1}, 0, "XYZ", {90, 700, 1}, false},
      {0, "XYZ", {50, 700, 1}, 0, "XYZ", {50, 700, 1}, true},
      {0, "XYZ", {50, 700, 0}, 0, "XYZ", {50, 600, 0}, false},
      {0, "Fit", {}, 0, "Fit", {}, true},
      {0, "Fit", {}, 1, "Fit", {}, false},
      {0, "Fit", {}, 0, "FitB", {}, false},
      {2, "FitH", {500}, 2, "FitH", {501}, false},
      {2, "FitBV", {40}, 2, "FitBV", {40}, true},
      {1, "FitR", {30, 40, 300, 400}, 1, "FitR", {30, 40, 300, 400}, true},
      {1, "FitR", {30, 40, 300, 400}, 1, "FitR", {30, 40, 300, 401}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fitA) + " " + c.fitB);
    EXPECT_EQ(
        ViewDestinationsEqual(pd, Dest(pd, c.pageA, c.fitA, c.a), Dest(pd, c.pageB, c.fitB, c.b)),
        c.equal);
  }
  EXPECT_TRUE(NamedDestinationEquals(pd, "Caf\xC3\xA9", Dest(pd, 2, "FitH", {500})));
  EXPECT_FALSE(NamedDestinationEquals(pd, "Caf\xC3\xA9", Dest(pd, 3, "FitH", {500})));
}

// A named destination given a new view: the old page, the new fit and numbers; with the
// keep flag the old rectangle.
TEST_F(NamedDestinationsTest, ChangedViewKeepsThePage) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(DestinationsPdf())));
  const PDDoc pd = doc.HostDoc;
  const CosObj key = Key(pd, kUtf16);  // [page 3 /FitR 30 40 300 400]
  const CosObj value = GetNamedDestinationValueW(pd, u"Caf\u00E9");
  const ASFixedRect rect{ASFloatToFixed(5), ASFloatToFixed(6), ASFloatToFixed(7),
                         ASFloatToFixed(8)};
  EXPECT_FALSE(ChangeNamedDestinationView(pd, key, value, "Bogus", rect, 0, false));
  ASSERT_TRUE(ChangeNamedDestinationView(pd, key, value, "XYZ", rect, 0x20000, true));
  PDViewDest dest{0, 0};
  ASSERT_TRUE(LookupNamedDestinationByKey(pd, key, dest));
  ASInt32 page = -1;
  ASAtom fit = ASAtomNull;
  ASFixedRect read{};
  ASFixed zoom = 0;
  PDViewDestGetAttr(dest, &page, &fit, &read, &zoom);
  EXPECT_EQ(page, 3);
  EXPECT_STREQ(ASAtomGetString(fit), "XYZ");
  EXPECT_EQ(read.left, ASFloatToFixed(30));
  EXPECT_EQ(read.top, ASFloatToFixed(400));
  EXPECT_EQ(zoom, 0x20000);
}

TEST_F(NamedDestinationsTest, RemovingAllTakesTheTreeAndTheCatalogDictionary) {
  {
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(Data("host/tests/data/old-dests.pdf"))));
    const PDDoc pd = doc.HostDoc;
    EXPECT_TRUE(HasDestsDictionary(pd));
    EXPECT_FALSE(HasDestsNameTree(pd));
    EXPECT_TRUE(HasNamedDestinations(pd));
    EXPECT_EQ(CosObjGetType(GetDestsDictionary(pd)), CosDict);
    EXPECT_TRUE(RemoveAllNamedDestinations(pd));
    EXPECT_FALSE(HasNamedDestinations(pd));
    EXPECT_EQ(CosObjGetType(GetDestsDictionary(pd)), CosNull);
  }
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(DestinationsPdf())));
  EXPECT_TRUE(RemoveAllNamedDestinations(doc.HostDoc));
  EXPECT_FALSE(HasNamedDestinations(doc.HostDoc));
  EXPECT_FALSE(NamedDestinationExists(doc.HostDoc, "Alpha"));
  EXPECT_TRUE(RemoveAllNamedDestinations(doc.HostDoc));  // nothing left: still true
  EXPECT_FALSE(RemoveAllNamedDestinations(nullptr));
}

}  // namespace named_destinations_test
