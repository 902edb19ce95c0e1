// Text out of Cos objects and annotations, Cos strings from texts, and host error reports.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/CosStrings.h>
#include <host/HostError.h>
#include <host/HostTestHooks.h>

#include "DocTestSupport.h"

namespace cos_strings_test {

using qs::test::Fixed;

// These tests check how Cos strings, names and annotation entries become text, how texts become
// Cos strings, and which host errors raise an alert. The fixture makes a new document, takes its
// CosDoc as the owner of the test objects and clears the recorded alerts, so the error test can
// count its own. The annotation test needs a page, so it opens a second document and builds its
// objects in that document's CosDoc instead.
class CosStringsTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    ASSERT_TRUE(doc.CreateNew());
    cos = PDDocGetCosDoc(doc.HostDoc);
    qs::host::ClearRecordedAlerts();
  }
  // The length is passed on its own, so zero bytes inside survive; a caller with such bytes must
  // also give CString an explicit length.
  CosObj String(const CString& bytes) {
    return CosNewString(cos, false, bytes.data(), static_cast<ASTArraySize>(bytes.size()));
  }
  CAcrobatDoc doc{false};
  CosDoc cos = nullptr;
};

TEST_F(CosStringsTest, StringsNamesAndControlCharacters) {
  CString text;
  // The literal is split after \x7F because "c" is a hex digit and would join the escape. With the
  // last flag set, the tab and 0x7F each become one space.
  EXPECT_TRUE(GetCosStringA(String("a\tb\x7F"
                                   "c"),
                            text, false, true));
  EXPECT_EQ(text, "a b c");
  EXPECT_TRUE(GetCosStringA(String("a\tb\x7F"
                                   "c"),
                            text, false, false));
  EXPECT_EQ(text,
            "a\tb\x7F"
            "c");
  // Without translation the raw bytes up to the first zero byte; with it the host text.
  EXPECT_TRUE(GetCosStringA(String(CString("\xFE\xFF\0A", 4)), text, false, false));
  EXPECT_EQ(text, "\xFE\xFF");
  EXPECT_TRUE(GetCosStringA(String(CString("\xFE\xFF\0A", 4)), text, true, false));
  EXPECT_EQ(text, "A");
  // A long PDFDocEncoding text of accented letters is not cut on its way to UTF-8.
  const CString accents(100, '\xE9');
  // Each byte 0xE9 takes two bytes in UTF-8, so 100 letters give 200.
  EXPECT_TRUE(GetCosStringA(String(accents), text, true, false));
  EXPECT_EQ(text.size(), 200u);
  EXPECT_FALSE(GetCosStringA(String(""), text, false, false));
  EXPECT_FALSE(GetCosStringA(CosNewInteger(cos, false, 3), text, false, false));

  CStringW wide;
  EXPECT_TRUE(GetCosTextW(CosNewName(cos, false, ASAtomFromString("Bold")), wide, false));
  EXPECT_EQ(wide, u"Bold");
  // Six bytes give two UTF-16 units, "h" and a tab; the last flag turns the tab into a space,
  // which is not trimmed from the end.
  EXPECT_TRUE(GetCosTextW(String(CString("\xFE\xFF\0h\0\x09", 6)), wide, true));
  EXPECT_EQ(wide, u"h ");
  EXPECT_FALSE(GetCosTextW(CosNewInteger(cos, false, 3), wide, false));
  // The output still held "h " from the read before, so a failed read must clear it.
  EXPECT_TRUE(wide.empty());

  EXPECT_TRUE(GetCosNameOrString(CosNewName(cos, false, ASAtomFromString("a\"b")), text));
  EXPECT_EQ(text, "a&quot;b");
  EXPECT_TRUE(GetCosNameOrString(String("x<y"), text));
  EXPECT_EQ(text, "x&lt;y");

  CByteArray bytes;
  // Unlike the untranslated GetCosStringA, this copy does not stop at the zero byte.
  EXPECT_TRUE(CopyCosStringBytes(String(CString("a\0b", 3)), bytes));
  EXPECT_EQ(bytes.size(), 3u);
  EXPECT_TRUE(IsCosNull(NewCosNull()));
  EXPECT_EQ(NewTextFromCosString(String("")), nullptr);
}

TEST_F(CosStringsTest, NewStringsAreTextStrings) {
  ASTArraySize length = 0;
  const char* bytes = CosStringValue(NewCosStringFromText(cos, "abc", false), &length);
  EXPECT_EQ(CString(bytes, static_cast<size_t>(length)), "abc");
  // The last argument forces UTF-16 with its FE FF mark even for plain ASCII: two letters take 2 +
  // 2 * 2 = 6 bytes.
  bytes = CosStringValue(NewCosStringFromText(cos, "ab", true), &length);
  EXPECT_EQ(CString(bytes, static_cast<size_t>(length)), CString("\xFE\xFF\0a\0b", 6));
  bytes = CosStringValue(NewCosStringFromTextW(cos, u"\u4e2d"), &length);
  EXPECT_EQ(CString(bytes, static_cast<size_t>(length)), CString("\xFE\xFF\x4e\x2d", 4));
  CStringW back;
  EXPECT_TRUE(GetCosTextW(NewCosStringFromTextW(cos, u"\u4e2d!"), back, false));
  EXPECT_EQ(back, u"\u4e2d!");
}

TEST_F(CosStringsTest, AnnotationHelpers) {
  CAcrobatDoc fixture(false);
  ASSERT_TRUE(fixture.Open(CString(qs::test::NavigationPdf())));
  CAcrobatPage page;
  ASSERT_TRUE(fixture.AcquirePage(page, 0));
  CosDoc fixtureCos = page.GetCosDoc();

  PDAnnot note{};
  ASSERT_TRUE(CreateTextAnnot(page.HostPage, note));
  ASFixedRect rect{};
  PDAnnotGetRect(note, &rect);
  // The least 16.16 value, 0x80000000, is -32768.
  EXPECT_EQ(rect.left, static_cast<ASFixed>(0x80000000u));
  const CString contents = "  line\tone \x01 ";
  PDTextAnnotSetContents(note, contents.data(), static_cast<ASInt32>(contents.size()));
  // The leading blanks go, the tab becomes a space, and nothing is left of the blanks and control
  // character at the end.
  EXPECT_EQ(GetAnnotContentsA(note, true), "line one");
  ASText text = NewTextFromAnnotContents(note);
  ASSERT_NE(text, nullptr);
  // The caller owns the text it got and must destroy it.
  ASTextDestroy(text);
  EXPECT_EQ(GetAnnotDictValue(note, nullptr), CosObj{});
  EXPECT_EQ(CosObjGetType(GetAnnotDictValue(note, "Subtype")), CosName);

  // File attachments: "F" comes before "UF".
  const ASFixedRect area{Fixed(10), Fixed(30), Fixed(20), Fixed(20)};
  PDAnnot attachment = PDPageCreateAnnot(page.HostPage, ASAtomFromString("FileAttachment"), &area);
  CosObj spec = CosNewDict(fixtureCos, false, 2);
  CosDictPut(spec, ASAtomFromString("UF"), CosNewString(fixtureCos, false, "uf.txt", 6));
  CosDictPut(spec, ASAtomFromString("F"), CosNewString(fixtureCos, false, "f.txt", 5));
  CStringW name;
  EXPECT_FALSE(GetFileAttachmentName(attachment, name));
  CosDictPut(PDAnnotGetCosObj(attachment), ASAtomFromString("FS"), spec);
  EXPECT_TRUE(GetFileAttachmentName(attachment, name));
  EXPECT_EQ(name, u"f.txt");

  // Markup areas: whole groups of eight quad numbers; other subtypes give their rectangle.
  PDAnnot highlight = PDPageCreateAnnot(page.HostPage, ASAtomFromString("Highlight"), &area);
  std::vector<ASFixedRect> areas;
  // A highlight without QuadPoints succeeds with an empty list; it does not fall back to its
  // rectangle.
  EXPECT_TRUE(GetMarkupAreas(highlight, areas));
  EXPECT_TRUE(areas.empty());
  CosObj quads = CosNewArray(fixtureCos, false, 12);
  // Twelve numbers make one group of eight, and the four left over are dropped. The group's x
  // values run from 10 to 90 and its y values from 40 to 50.
  const double numbers[12] = {10, 50, 90, 50, 10, 40, 90, 40, 1, 2, 3, 4};
  for (int i = 0; i < 12; ++i)
    CosArrayPut(quads, i, CosNewFixed(fixtureCos, false, Fixed(numbers[i])));
  CosDictPut(PDAnnotGetCosObj(highlight), ASAtomFromString("QuadPoints"), quads);
  EXPECT_TRUE(GetMarkupAreas(highlight, areas));
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_EQ(areas[0].left, Fixed(10));
  EXPECT_EQ(areas[0].right, Fixed(90));
  EXPECT_EQ(areas[0].bottom, Fixed(40));
  EXPECT_EQ(areas[0].top, Fixed(50));
  PDAnnot square = PDPageCreateAnnot(page.HostPage, ASAtomFromString("Square"), &area);
  EXPECT_TRUE(GetMarkupAreas(square, areas));
  // The list still held the highlight's area, so one entry shows that the call replaces the list.
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_EQ(areas[0].top, Fixed(30));
}

TEST_F(CosStringsTest, HostErrorsAreReportedForRegisteredCodesOnly) {
  const ASErrorCode registered = ASRegisterErrorString(0, "The plug-in's own failure.");
  ASSERT_GE(registered, 0x10000000u);
  CString text;
  try {
    ASRaise(registered);
  } catch (const HostError&) {
    CErrorReport report;
    // Neither helper is given the error code, so both are called inside the handler, while the
    // error is current.
    GetHostErrorString(text);
    AlertHostError();
  }
  EXPECT_EQ(text, "The plug-in's own failure.");
  ASSERT_EQ(qs::host::RecordedAlerts().size(), 1u);
  EXPECT_EQ(qs::host::RecordedAlerts()[0].text, "The plug-in's own failure.");
  try {
    // This code lies just below 0x10000000, the lower bound checked for the registered one.
    ASRaise(0x0FFFFFFF);
  } catch (const HostError&) {
    AlertHostError();
  }
  EXPECT_EQ(qs::host::RecordedAlerts().size(), 1u);  // a host code shows nothing
  EXPECT_EQ(LoadResourceText(0xFFFFFFFEu), "");
}

}  // namespace cos_strings_test
