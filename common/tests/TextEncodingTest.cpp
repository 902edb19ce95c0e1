// Text encodings: UTF-8 and UTF-16, the position helpers between them, PDF text strings.
#include <gtest/gtest.h>

#include <string>

#include <common/HostOwners.h>
#include <common/TextEncoding.h>
#include <host/HostCalls.h>
#include <testsupport/PlugInFixture.h>

namespace text_encoding_test {

// "a", "é", "€", U+1F600 (a surrogate pair in UTF-16), "b".
const CString kMixed =
    "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
    "b";
const CStringW kMixedW = u"a\u00E9\u20AC\U0001F600b";

TEST(TextEncoding, Utf8AndUtf16RoundTripWithFourByteSequences) {
  CStringW wide = u"old";
  ASSERT_TRUE(Utf8ToWide(kMixed.data(), static_cast<int>(kMixed.size()), wide));
  EXPECT_EQ(wide, kMixedW);

  int bytes = -1;
  const auto utf8 = WideToUtf8(kMixedW.data(), static_cast<int>(kMixedW.size()), bytes);
  EXPECT_EQ(bytes, static_cast<int>(kMixed.size()));
  EXPECT_EQ(CString(utf8.get(), bytes), kMixed);
  EXPECT_EQ(utf8[bytes], '\0');

  const auto e = WideToUtf8(u"\u00E9", 1, bytes);
  EXPECT_EQ(bytes, 2);
  EXPECT_EQ(CString(e.get()), "\xC3\xA9");
  EXPECT_EQ(WideToUtf8(nullptr, 3, bytes), nullptr);
  EXPECT_EQ(bytes, 0);

  CString narrow = "old";
  ASSERT_TRUE(WideToAnsi(kMixedW, narrow));
  EXPECT_EQ(narrow, kMixed);

  // Nothing to convert: false and an empty text. The text ends at its first zero.
  EXPECT_FALSE(Utf8ToWide("abc", 0, wide));
  EXPECT_TRUE(wide.empty());
  EXPECT_TRUE(Utf8ToWide(std::string_view("ab\0cd", 5), wide));
  EXPECT_EQ(wide, u"ab");
  EXPECT_FALSE(WideToAnsi(u"", narrow));
  EXPECT_TRUE(narrow.empty());
}

TEST(TextEncoding, PositionHelpersCountUtf16Units) {
  // Units: a 0, é 1, € 2, U+1F600 3 and 4, b 5. Bytes: 0, 1, 3, 6, 10.
  struct Case {
    int index;
    int offset;
  } toOffset[] = {{-1, 0}, {0, 0},  {1, 1},  {2, 3},
                  {3, 6},  {4, 10},  // between the two units of the pair: after the character
                  {5, 10}, {6, 11}, {99, 11}};
  for (const auto& c : toOffset)
    EXPECT_EQ(Utf16IndexToUtf8Offset(kMixed, c.index), c.offset) << "index " << c.index;

  struct Back {
    int offset;
    int index;
  } toIndex[] = {{0, 0},  {1, 1},  {2, 2} /* inside é: counted */,
                 {3, 2},  {6, 3},  {7, 5} /* inside the pair */,
                 {10, 5}, {11, 6}, {50, 6}};
  for (const auto& c : toIndex)
    EXPECT_EQ(Utf8OffsetToUtf16Index(kMixed, c.offset), c.index) << "offset " << c.offset;

  // A zero-terminated text ends at its zero byte.
  EXPECT_EQ(Utf16IndexToUtf8Offset("ab", 5), 2);
  // The helpers agree with the conversion: the start of "b" in units is where it is in
  // the UTF-16 text.
  EXPECT_EQ(Utf8OffsetToUtf16Index(kMixed, static_cast<int>(kMixed.find('b'))),
            static_cast<int>(kMixedW.find(u'b')));
}

TEST(TextEncoding, WinAnsiCodesOfUnicodeText) {
  struct Case {
    std::u16string_view text;
    std::string codes;
  } cases[] = {
      {u"Draft 42 ~", "Draft 42 ~"},
      // Latin-1 keeps its values; the typographic characters take 0x80 to 0x9F.
      {u"\u00A0\u00E9 \u00FF", "\xA0\xE9 \xFF"},
      {u"\u20AC\u201A\u0192\u2026\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u2122\u0178",
       "\x80\x82\x83\x85\x91\x92\x93\x94\x95\x96\x97\x99\x9F"},
      {u"\u0160\u0161\u017D\u017E\u0152\u0153\u02C6\u02DC\u2039\u203A\u2020\u2021\u2030\u201E",
       "\x8A\x9A\x8E\x9E\x8C\x9C\x88\x98\x8B\x9B\x86\x87\x89\x84"},
      // Not in the encoding: C0 and C1 controls (also the holes 0x81, 0x8D, 0x8F, 0x90, 0x9D),
      // Greek, CJK; a pair or a lone surrogate is one character.
      {u"a\tb\u007F\u0081\u009D", "a?b???"},
      {u"\u0395\u4E2D\U0001F600x\xD800", "???x?"},
      {u"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UnicodeToWinAnsi(c.text), c.codes) << c.codes;
}

class PdfTextStrings : public qs::test::PlugInTest {};

TEST_F(PdfTextStrings, NarrowTextToPdfTextStrings) {
  ASInt32 length = -1;
  HostMemory<char> doc(ConvertToPDFDocEncoding("caf\xC3\xA9", false, length));
  ASSERT_TRUE(doc);
  EXPECT_EQ(std::string(doc.get(), length), "caf\xE9");

  HostMemory<char> unicode(ConvertToPDFTextAsUnicode("caf\xC3\xA9", length));
  ASSERT_TRUE(unicode);
  EXPECT_EQ(std::string(unicode.get(), length), std::string("\xFE\xFF\0c\0a\0f\0\xE9", 10));
  EXPECT_EQ(std::string(unicode.get() + length, 2), std::string(2, '\0'));

  // Both ways: whatever form the host chooses (the arrow has no PDFDocEncoding code), the
  // string reads back as the text.
  for (const char* text : {"caf\xC3\xA9", "a\xE2\x86\x92 \xF0\x9F\x98\x80", ""}) {
    for (bool asUnicode : {false, true}) {
      HostMemory<char> pd(ConvertToPDFDocEncoding(text, asUnicode, length));
      ASSERT_TRUE(pd);
      CString back;
      PDTextToNarrow(pd.get(), back);
      EXPECT_EQ(back, text) << asUnicode;
    }
  }
  EXPECT_EQ(ConvertToPDFDocEncoding(nullptr, true, length), nullptr);
  EXPECT_EQ(length, 0);
}

TEST_F(PdfTextStrings, CosTextStringsAreMarkedUtf16) {
  PDDoc doc = PDDocCreate();
  struct Case {
    CStringW text;
    std::string bytes;
  } cases[] = {{u"", "\xFE\xFF"}, {u"A\U0001F600", std::string("\xFE\xFF\0A\xD8\x3D\xDE\x00", 8)}};
  for (const auto& c : cases) {
    const CosObj string = MakeCosTextString(PDDocGetCosDoc(doc), c.text);
    EXPECT_FALSE(CosObjIsIndirect(string));
    ASTArraySize length = -1;
    const char* bytes = CosStringValue(string, &length);
    EXPECT_EQ(std::string(bytes, static_cast<size_t>(length)), c.bytes);
  }
  PDDocClose(doc);
}

TEST_F(PdfTextStrings, Utf16ToPdfTextStringDirectly) {
  // Made from the UTF-16 units themselves: the pair stays a pair.
  ASInt32 length = -1;
  const CStringW text = u"a\U0001F600";
  HostMemory<char> pd(UnicodeToPDFDocEncoding(text.data(), static_cast<int>(text.size()), length));
  ASSERT_TRUE(pd);
  EXPECT_EQ(std::string(pd.get(), length), std::string("\xFE\xFF\0a\xD8\x3D\xDE\x00", 8));
  EXPECT_EQ(UnicodeToPDFDocEncoding(nullptr, 1, length), nullptr);

  HostMemory<char> ab(ToUtf16BEWithBOMSized(u"AB", 2, length));
  EXPECT_EQ(length, 6);
  EXPECT_EQ(std::string(ab.get(), 8), std::string("\xFE\xFF\0A\0B\0\0", 8));
  HostMemory<char> empty(ToUtf16BEWithBOM(CStringW()));
  EXPECT_EQ(std::string(empty.get(), 4), std::string("\xFE\xFF\0\0", 4));
}

TEST_F(PdfTextStrings, PdfTextStringsToNarrowText) {
  struct Case {
    std::string pd;
    CString narrow;
  } cases[] = {
      {"caf\xE9", "caf\xC3\xA9"},                               // PDFDocEncoding
      {std::string("\xFE\xFF\0A\0\xE9\xD8\x3D\xDE\0\0\0", 12),  // UTF-16 to its zero unit
       "A\xC3\xA9\xF0\x9F\x98\x80"},
      {"\xEF\xBB\xBFx\xE2\x82\xAC", "x\xE2\x82\xAC"},  // UTF-8
  };
  for (const auto& c : cases) {
    CString out = "old";
    EXPECT_TRUE(PDTextToNarrow(c.pd.c_str(), out));
    EXPECT_EQ(out, c.narrow);
  }
  CString out = "old";
  EXPECT_FALSE(PDTextToNarrow(nullptr, out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(PDTextToNarrow("", out));
}

}  // namespace text_encoding_test
