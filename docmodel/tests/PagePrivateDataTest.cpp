// The page's private dictionary and the redacted-page marker, through a save and a reopen.
#include <gtest/gtest.h>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/PagePrivateData.h>
#include <testsupport/TestFiles.h>

#include "DocTestSupport.h"

namespace page_private_data_test {

using qs::test::NavigationPdf;

class PagePrivateDataTest : public qs::test::PlugInTest {};

TEST_F(PagePrivateDataTest, TheRedactedPageMarkerSurvivesAFullSaveAndReopen) {
  qs::test::TempFolder folder;
  const std::string saved = folder / "marked.pdf";
  {
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(NavigationPdf())));
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, 3));
    EXPECT_FALSE(page.HasPrivateKey(kRedactedPageMarker));
    CStringW value = u"left alone";
    EXPECT_FALSE(ReadPagePrivateString(page.HostPage, kRedactedPageMarker, value));
    EXPECT_TRUE(value.empty());

    ASSERT_TRUE(page.SetPrivateMark(kRedactedPageMarker));
    ASSERT_TRUE(WritePagePrivateString(page.HostPage, "Second", u"ab"));
    EXPECT_TRUE(page.HasPrivateKey(kRedactedPageMarker));  // a second key keeps the first
    EXPECT_FALSE(page.HasPrivateKey("Other"));

    // The stored form: an indirect dictionary; the marker a zero-length string; "ab" as
    // the bytes 61 00 62 00.
    CosObj privateDict = CosDictGet(PDPageGetCosObj(page.HostPage), ASAtomFromString("KORVANE"));
    EXPECT_TRUE(CosObjIsIndirect(privateDict));
    ASTArraySize length = -1;
    CosStringValue(CosDictGet(privateDict, ASAtomFromString(kRedactedPageMarker)), &length);
    EXPECT_EQ(length, 0);
    const char* bytes =
        CosStringValue(CosDictGet(privateDict, ASAtomFromString("Second")), &length);
    EXPECT_EQ(CString(bytes, static_cast<size_t>(length)), CString("a\0b\0", 4));
    page.Close();
    ASSERT_TRUE(doc.SaveAs(CString(saved)));
  }
  EXPECT_TRUE(qs::test::PassesQpdfCheck(saved));

  CAcrobatDoc reopened(false);
  ASSERT_TRUE(reopened.Open(CString(saved)));
  for (int index = 0; index < reopened.GetPageCount(); ++index) {
    CAcrobatPage page;
    ASSERT_TRUE(reopened.AcquirePage(page, index));
    EXPECT_EQ(page.HasPrivateKey(kRedactedPageMarker), index == 3) << index;
  }
  CAcrobatPage page;
  ASSERT_TRUE(reopened.AcquirePage(page, 3));
  CStringW value;
  ASSERT_TRUE(ReadPagePrivateString(page.HostPage, "Second", value));
  EXPECT_EQ(value, u"ab");
}

TEST_F(PagePrivateDataTest, ValuesOfOtherKindsAndOddLengths) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(NavigationPdf())));
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 0));
  ASSERT_TRUE(WritePagePrivateString(page.HostPage, "Key", u"\u00e9\u4e2d"));
  CosDoc cosDoc = page.GetCosDoc();
  CosObj privateDict = CosDictGet(PDPageGetCosObj(page.HostPage), ASAtomFromString("KORVANE"));
  CStringW value;
  ASSERT_TRUE(ReadPagePrivateString(page.HostPage, "Key", value));
  EXPECT_EQ(value, u"\u00e9\u4e2d");
  // An odd last byte is ignored; a value that is not a string reads as missing.
  CosDictPut(privateDict, ASAtomFromString("Odd"), CosNewString(cosDoc, false, "a\0b", 3));
  ASSERT_TRUE(ReadPagePrivateString(page.HostPage, "Odd", value));
  EXPECT_EQ(value, u"a");
  CosDictPut(privateDict, ASAtomFromString("Number"), CosNewInteger(cosDoc, false, 5));
  EXPECT_FALSE(ReadPagePrivateString(page.HostPage, "Number", value));
  EXPECT_TRUE(value.empty());
  // A null page makes the host raise inside the guarded block.
  EXPECT_FALSE(WritePagePrivateString(nullptr, "Key", u"x"));
  EXPECT_FALSE(ReadPagePrivateString(nullptr, "Key", value));
}

}  // namespace page_private_data_test
