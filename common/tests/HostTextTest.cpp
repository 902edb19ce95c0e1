// The host-text owner and conversions, through the real host tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <common/HostOwners.h>
#include <common/HostText.h>
#include <testsupport/PlugInFixture.h>

namespace host_text_test {

// Sends text through the host's text object and back and compares the result in UTF-8, UTF-16 and
// PDF string form. CHostText owns one such object and destroys it, while MakeHostText and
// MakeHostTextW return a bare handle that the test must destroy. Copies taken out of a text are
// separate host memory, held here by HostMemory. Several checks start from old content, so a
// setter that leaves it in place is caught.
class HostTextTest : public qs::test::PlugInTest {};

TEST_F(HostTextTest, NullAndEmptyConvertToNothing) {
  // The narrow form passes null on as null, the wide form turns it into an empty string.
  EXPECT_EQ(HostTextToNarrow(nullptr), nullptr);
  EXPECT_EQ(HostTextToWide(nullptr), u"");
  EXPECT_EQ(PDTextToWide(nullptr, 5), u"");
  CStringW out = u"old";
  PDTextToWide(out, nullptr, 0);
  EXPECT_EQ(out, u"");

  ASText made = MakeHostTextW(u"");
  EXPECT_TRUE(ASTextIsEmpty(made));
  ASTextDestroy(made);
  made = MakeHostText(nullptr);
  EXPECT_STREQ(HostTextToNarrow(made), "");
  ASTextDestroy(made);

  // The length 3 goes with a null pointer and must not be used for reading.
  CHostText fromNull(nullptr, 3);
  EXPECT_TRUE(ASTextIsEmpty(fromNull.Handle()));
  CHostText text(u"x");
  text.SetPDText(nullptr);
  EXPECT_TRUE(ASTextIsEmpty(text.Handle()));
  text.CopyFrom(u"x");
  text.SetSizedPDText(nullptr, 1);
  EXPECT_TRUE(ASTextIsEmpty(text.Handle()));
}

TEST_F(HostTextTest, CopyUtf16BEFramesTheText) {
  // Each result is FE FF, the big-endian units and two zero bytes. U+1F600 lies beyond 16 bits and
  // becomes the pair D83D DE00.
  struct Case {
    CStringW text;
    std::string bytes;
  } cases[] = {
      {u"", std::string("\xFE\xFF\x00\x00", 4)},
      {u"A\u20AC", std::string("\xFE\xFF\x00"
                               "A\x20\xAC\x00\x00",
                               8)},
      {u"\U0001F600", std::string("\xFE\xFF\xD8\x3D\xDE\x00\x00\x00", 8)},
  };
  for (const auto& c : cases) {
    const HostMemory<char> copy(CHostText(c.text).CopyUtf16BE());
    EXPECT_EQ(std::string(copy.get(), c.bytes.size()), c.bytes);
  }
}

TEST_F(HostTextTest, PDTextRoundTrips) {
  for (const CStringW& wide : {CStringW(u"plain"), CStringW(u"caf\u00E9 \u2022 \u20AC"),
                               CStringW(u"\u4E2D\u6587 \U0001F600"), CStringW(u"")}) {
    ASInt32 length = -1;
    const HostMemory<char> pd(CHostText(wide).CopyPDText(&length));
    EXPECT_EQ(PDTextToWide(pd.get(), length), wide);
    CHostText back(u"stale");
    // No length is passed, so the end must be found in the bytes; a blank in UTF-16BE is 00 20,
    // and its single zero byte must not count as the end.
    back.SetPDText(pd.get());  // zero-terminated form
    EXPECT_EQ(HostTextToWide(back.Handle()), wide);
  }
  // PDFDocEncoding where it fits, FE FF + UTF-16BE where it does not.
  ASInt32 length = 0;
  HostMemory<char> pd(CHostText(u"\u2022x").CopyPDText(&length));
  // The bullet is the single byte 80 in PDFDocEncoding, so the length is 2.
  EXPECT_EQ(std::string(pd.get(), static_cast<size_t>(length)), "\x80x");
  pd.reset(CHostText(u"\u4E2D").CopyPDText(&length));
  EXPECT_EQ(std::string(pd.get(), static_cast<size_t>(length)), "\xFE\xFF\x4E\x2D");
}

TEST_F(HostTextTest, NarrowAndWideForms) {
  ASText made = MakeHostText(CString("caf\xC3\xA9"));
  EXPECT_EQ(HostTextToWide(made), u"caf\u00E9");
  EXPECT_STREQ(HostTextToNarrow(made), "caf\xC3\xA9");

  CHostText dup(made);  // a duplicate: the original stays with its owner
  ASTextMakeEmpty(made);
  EXPECT_STREQ(dup.GetEncoded(), "caf\xC3\xA9");
  EXPECT_EQ(CStringW(dup.GetUnicode()), u"caf\u00E9");
  ASTextDestroy(made);

  const HostMemory<char> script(CHostText(u"\u4E2D").CopyUnicodeScriptText());
  EXPECT_EQ(std::memcmp(script.get(), "\xFE\xFF\x4E\x2D\x00\x00", 6), 0);
  const HostMemory<ASUTF16Val> host(CHostText(u"ab").CopyUnicode(kUTF16HostEndian));
  EXPECT_EQ(CStringW(host.get()), u"ab");
}

TEST_F(HostTextTest, CosObjectsGiveTheirStringText) {
  PDDoc doc = PDDocCreate();
  const CosDoc cos = PDDocGetCosDoc(doc);
  const CosObj wide = CosNewString(cos, false, "\xFE\xFF\x00H\x4E\x2D", 6);
  const CosObj bytes = CosNewString(cos, false, "5 \xA0", 3);  // PDFDocEncoding A0: euro
  const CosObj empty = CosNewString(cos, false, "", 0);
  const CosObj others[] = {CosNewName(cos, false, ASAtomFromString("Name")),
                           CosNewInteger(cos, false, 7), CosNewNull()};

  // The temporary lives to the end of the full expression, so its handle is still valid while it
  // is read.
  EXPECT_EQ(HostTextToWide(CHostText(wide).Handle()), u"H\u4E2D");
  EXPECT_EQ(HostTextToWide(CHostText(bytes).Handle()), u"5 \u20AC");
  CHostText text(u"stale");
  EXPECT_TRUE(text.SetFromCosString(wide));
  EXPECT_EQ(HostTextToWide(text.Handle()), u"H\u4E2D");
  // True means the object was a string, even an empty one; a name, number or null object gives
  // false.
  EXPECT_TRUE(text.SetFromCosString(empty));
  EXPECT_TRUE(ASTextIsEmpty(text.Handle()));
  for (const CosObj& other : others) {
    EXPECT_TRUE(ASTextIsEmpty(CHostText(other).Handle()));
    // Refilled each time, so the empty text must come from the refused object.
    text.CopyFrom(u"stale");
    EXPECT_FALSE(text.SetFromCosString(other));
    EXPECT_TRUE(ASTextIsEmpty(text.Handle()));
  }
  PDDocClose(doc);
}

TEST_F(HostTextTest, HostErrorsReachTheCallerAndReleaseTheText) {
  try {
    CHostText text("x", -1);  // the host refuses a negative length
    FAIL() << "no host error";
  } catch (const HostError& e) {
    EXPECT_EQ(e.Code(), kASErrBadParameter);  // and the new text was destroyed (ASan)
  }
  CHostText moved(u"kept");
  // The handle moves over and leaves null behind, so just one of the two destroys the text.
  CHostText target(std::move(moved));
  EXPECT_EQ(moved.Handle(), nullptr);
  EXPECT_EQ(HostTextToWide(target.Handle()), u"kept");
}

}  // namespace host_text_test
