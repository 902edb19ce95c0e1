// Host text: PDF text strings in and out, UTF-16 in both byte orders, UTF-8, named
// encodings through ICU, empty and null texts, and the ownership of returned memory.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "as/PDFDocEncoding.h"
#include "runtime/HostImpl.h"

namespace impl = qs::host::impl;

namespace text_test {

// Lets unique_ptr give a text back through ASTextDestroy, the call that pairs with the ASTextNew
// and ASTextFrom... functions; a plain delete would bypass the host.
struct TextDeleter {
  void operator()(ASText text) const { impl::ASTextDestroy(text); }
};
using Text = std::unique_ptr<ASTextRec, TextDeleter>;

// The blocks handed out by the ...Copy calls are the caller's and are released with ASfree, so the
// default deleter must not be used on them.
struct HostFree {
  void operator()(void* block) const { impl::ASfree(block); }
};

Text NewText() { return Text(impl::ASTextNew()); }

// Passes the size explicitly, so zero bytes inside the string reach the decoder instead of ending
// the input early.
Text FromBytes(const std::string& bytes) {
  return Text(impl::ASTextFromSizedPDText(bytes.data(), static_cast<ASInt32>(bytes.size())));
}

// Builds a string of its own from the zero-terminated units the text owns, so the result outlives
// the text; FromBytes(...) temporaries can therefore be passed. Anything after a zero unit would
// not show here.
std::u16string UnicodeOf(ASConstText text) { return impl::ASTextGetUnicode(text); }

// The PDF text-string copy with its reported length; checks the terminator.
std::string PDTextOf(ASConstText text) {
  // Starts at -1 so that a call that left the length unset could not pass for an empty result: as
  // a size_t it is too large for the string constructor, which throws.
  ASInt32 length = -1;
  std::unique_ptr<char, HostFree> copy(impl::ASTextGetPDTextCopy(text, &length));
  std::string bytes(copy.get(), static_cast<size_t>(length));
  // The mark FE FF at the start tells which terminator to expect: one zero byte after
  // PDFDocEncoding, two after UTF-16. The reported length counts the mark but not the terminator.
  const bool utf16 = bytes.rfind("\xFE\xFF", 0) == 0;
  EXPECT_EQ(copy.get()[length], '\0');
  if (utf16) {
    EXPECT_EQ(copy.get()[length + 1], '\0');
  }
  return bytes;
}

// Gives the code of the HostError the call raises, or kASErrNone if it returns normally.
// Exceptions of other types pass through and fail the test.
ASErrorCode ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const HostError& e) {
    return e.Code();
  }
  return kASErrNone;
}

// PDFDocEncoding where it differs from Latin-1, typed from the character names.
const std::u16string kAccents = u"\u02D8\u02C7\u02C6\u02D9\u02DD\u02DB\u02DA\u02DC";
// Indexed by byte - 0x80, so the order and the count of 33 matter: index 31 is the undefined 0x9F,
// held as U+FFFD, and index 32 is 0xA0, the euro sign.
const std::u16string kHigh =
    u"\u2022\u2020\u2021\u2026\u2014\u2013\u0192\u2044\u2039\u203A\u2212\u2030\u201E\u201C"
    u"\u201D\u2018\u2019\u201A\u2122\uFB01\uFB02\u0141\u0152\u0160\u0178\u017D\u0131\u0142"
    u"\u0153\u0161\u017E\uFFFD\u20AC";  // 0x80-0xA0

// The expected decoding, kept apart from the host's own tables: 0x1A gives kAccents[2], U+02C6;
// 0x80 gives kHigh[0], U+2022; 0xE9 is in neither range and stays U+00E9.
char16_t ExpectedUnicode(int byte) {
  if (byte >= 0x18 && byte <= 0x1F) return kAccents[byte - 0x18];
  if (byte >= 0x80 && byte <= 0xA0) return kHigh[byte - 0x80];
  // The third undefined byte, 0x9F, has already been answered from kHigh.
  if (byte == 0x7F || byte == 0xAD) return 0xFFFD;
  return static_cast<char16_t>(byte);
}

TEST(HostTextPDFDoc, EveryByteDecodesAndDefinedBytesComeBack) {
  // Starts at 1 because a zero byte ends a text; HelpersKeepZeroBytesForCosStrings covers zero.
  for (int byte = 1; byte < 256; ++byte) {
    const Text text = FromBytes(std::string(1, static_cast<char>(byte)));
    const char16_t unit = ExpectedUnicode(byte);
    ASSERT_EQ(UnicodeOf(text.get()), std::u16string(1, unit)) << "byte " << byte;
    // An undefined byte decodes to U+FFFD, which has no PDFDocEncoding code of its own, so it
    // comes back as marked UTF-16, the four bytes FE FF FF FD, and not as the original byte.
    const bool undefined = byte == 0x7F || byte == 0x9F || byte == 0xAD;
    EXPECT_EQ(PDTextOf(text.get()), undefined ? std::string("\xFE\xFF\xFF\xFD", 4)
                                              : std::string(1, static_cast<char>(byte)))
        << "byte " << byte;
  }
}

// One character without a code moves the whole string to UTF-16: in "a" plus a no-break space the
// "a" too takes two bytes, giving six with the mark.
TEST(HostTextPDFDoc, TextWithoutACodeGoesOutAsUtf16) {
  struct Case {
    std::u16string text;
    // Strings holding zero bytes need their size spelled out. Some literals are split because a
    // hex escape takes in every hex digit that follows: \x00 directly before "a" would be read as
    // \x00a.
    std::string pd;
  } cases[] = {
      {u"caf\u00E9 \u20AC\u2022", "caf\xE9 \xA0\x80"},  // all in PDFDocEncoding
      {u"", ""},
      {u"a\u00A0", std::string("\xFE\xFF\x00"
                               "a\x00\xA0",
                               6)},                     // no-break space: no code
      {u"\u00AD", std::string("\xFE\xFF\x00\xAD", 4)},  // soft hyphen: no code
      {u"\u007F", std::string("\xFE\xFF\x00\x7F", 4)},
      {u"\u0018", std::string("\xFE\xFF\x00\x18", 4)},  // the control, not the breve
      {u"\u4E2D", "\xFE\xFF\x4E\x2D"},
      {u"\U0001F600", std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6)},
      // Would read back as marked strings if written in PDFDocEncoding.
      {u"\u00FE\u00FFx", std::string("\xFE\xFF\x00\xFE\x00\xFF\x00x", 8)},
      {u"\u00EF\u00BB\u00BF", std::string("\xFE\xFF\x00\xEF\x00\xBB\x00\xBF", 8)},
  };
  for (const auto& c : cases) {
    Text text = NewText();
    // The size is in bytes, not units: U+1F600 is two units, so 4 is passed, and its marked form
    // is 6 bytes long.
    impl::ASTextSetSizedUnicode(text.get(), c.text.data(), kUTF16HostEndian,
                                static_cast<ASInt32>(2 * c.text.size()));
    const std::string pd = PDTextOf(text.get());
    EXPECT_EQ(pd, c.pd);
    EXPECT_EQ(UnicodeOf(FromBytes(pd).get()), c.text);  // and it reads back
  }
}

// The leading mark picks the decoder (FE FF for UTF-16 big-endian, EF BB BF for UTF-8, none for
// PDFDocEncoding), and the decoder decides what ends the string.
TEST(HostTextPDFDoc, MarkedStringsAndTheirEnds) {
  struct Case {
    // In the first case the bytes 41 00 form U+4100: a zero byte that is half of a unit must not
    // end the text.
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {std::string("\xFE\xFF\x00"
                   "A\x41\x00\xD8\x3D\xDE\x00",
                   10),
       u"A\u4100\U0001F600"},
      {"\xFE\xFF", u""},
      {std::string("\xFE\xFF\x00"
                   "A\x00",
                   5),
       u"A"},  // odd trailing byte
      {std::string("\xFE\xFF\x00"
                   "A\x00\x00\x00"
                   "B",
                   8),
       u"A"},  // stops at a zero unit
      {"\xEF\xBB\xBF"
       "caf\xC3\xA9 \xF0\x9F\x98\x80",
       u"caf\u00E9 \U0001F600"},
      {"\xEF\xBB\xBF\xC3", u"\uFFFD"},    // malformed UTF-8
      {std::string("ab\0cd", 5), u"ab"},  // stops at a zero byte
      {"\xFE", u"\u00FE"},                // too short for a mark
  };
  for (const auto& c : cases) EXPECT_EQ(UnicodeOf(FromBytes(c.bytes).get()), c.text);

  // Zero-terminated: a marked string ends at its first zero unit, not its first zero byte.
  const char marked[] = "\xFE\xFF\x41\x00\x00\x42\x00\x00";
  // After the mark the units are 4100, 0042 and 0000. The two adjacent zero bytes in the middle
  // belong to different units, so a search for the end has to step by whole units from the mark.
  EXPECT_EQ(UnicodeOf(Text(impl::ASTextFromPDText(marked)).get()), u"\u4100\u0042");
  // Without a mark the bytes are PDFDocEncoding, where 0x80 is the bullet.
  EXPECT_EQ(UnicodeOf(Text(impl::ASTextFromPDText("\x80"
                                                  "x"))
                          .get()),
            u"\u2022x");
}

// Unlike the ASText calls, which stop at a zero, these conversions work on whole strings: zero
// maps to U+0000 and back as a single byte, with no mark added.
TEST(HostTextPDFDoc, HelpersKeepZeroBytesForCosStrings) {
  EXPECT_EQ(qs::host::PDTextToUnicode(std::string("a\0\x9F", 3)),
            (std::u16string{u'a', 0, 0xFFFD}));
  EXPECT_EQ(qs::host::UnicodeToPDText(std::u16string{u'a', 0}), std::string("a\0", 2));
}

TEST(HostTextUnicode, FormatsInAndOut) {
  const std::u16string expected = u"A\u00E9\U0001F600";
  // The final zero unit is written out because the literal's own terminator is only one byte, and
  // UTF-16 input needs two.
  const char be[] = "\xFE\xFF\x00\x41\x00\xE9\xD8\x3D\xDE\x00\x00\x00";  // with the mark
  Text text = NewText();
  impl::ASTextSetUnicode(text.get(), reinterpret_cast<const ASUTF16Val*>(be), kUTF16BigEndian);
  EXPECT_EQ(UnicodeOf(text.get()), expected);
  // Skips the mark and passes 7 bytes, 00 41 00 E9 D8 3D DE: three whole units, the last a high
  // surrogate whose partner is cut off and which is kept as it is.
  impl::ASTextSetSizedUnicode(text.get(), reinterpret_cast<const ASUTF16Val*>(be + 2),
                              kUTF16BigEndian, 7);  // an odd count leaves the last byte out
  EXPECT_EQ(UnicodeOf(text.get()), u"A\u00E9\xD83D");
  impl::ASTextSetUnicode(text.get(), expected.c_str(), kUTF16HostEndian);
  EXPECT_EQ(UnicodeOf(text.get()), expected);

  std::unique_ptr<ASUTF16Val, HostFree> copy(
      impl::ASTextGetUnicodeCopy(text.get(), kUTF16BigEndian));
  // Ten bytes are compared: four units (U+1F600 takes two) and the two-byte terminator.
  EXPECT_EQ(std::memcmp(copy.get(), be + 2, 10), 0);  // no mark, two zero bytes
  copy.reset(impl::ASTextGetUnicodeCopy(text.get(), kUTF16HostEndian));
  EXPECT_EQ(std::u16string(copy.get()), expected);
  copy.reset(impl::ASTextGetUnicodeCopy(text.get(), kUTF8));
  // The UTF-8 form comes back through the same ASUTF16Val pointer type, so it has to be cast to
  // bytes before it is read.
  EXPECT_STREQ(reinterpret_cast<const char*>(copy.get()), "A\xC3\xA9\xF0\x9F\x98\x80");

  const char* utf8 = "x\xE2\x82\xAC";
  impl::ASTextSetUnicode(text.get(), reinterpret_cast<const ASUTF16Val*>(utf8), kUTF8);
  EXPECT_EQ(UnicodeOf(text.get()), u"x\u20AC");

  std::unique_ptr<char, HostFree> script(
      impl::ASTextGetScriptTextCopy(text.get(), kASEUnicodeScript));
  // The Unicode script form does carry the mark, unlike ASTextGetUnicodeCopy: mark, "x", U+20AC
  // and a two-byte terminator make 8 bytes.
  EXPECT_EQ(std::string(script.get(), 8), std::string("\xFE\xFF\x00x\x20\xAC\x00\x00", 8));
  script.reset(impl::ASTextGetScriptTextCopy(text.get(), kASRomanScript));
  EXPECT_STREQ(script.get(), utf8);

  EXPECT_EQ(ErrorOf([&] { impl::ASTextSetUnicode(text.get(), u"x", ASUnicodeFormat(7)); }),
            kASErrBadParameter);
  EXPECT_EQ(ErrorOf([&] { impl::ASTextGetUnicodeCopy(text.get(), ASUnicodeFormat(7)); }),
            kASErrBadParameter);
}

TEST(HostTextUnicode, LoneSurrogatesStayInUtf16AndBecomeReplacementsInUtf8) {
  // 0xDC00 is a low surrogate with no high one before it, so it names no character.
  const std::u16string lone{u'a', 0xDC00, u'b'};
  Text text(impl::ASTextFromUnicode(lone.c_str(), kUTF16HostEndian));
  EXPECT_EQ(UnicodeOf(text.get()), lone);
  // UTF-8 has no form for a surrogate, so U+FFFD (EF BF BD) takes its place, while the text itself
  // and its UTF-16 forms keep the unit.
  EXPECT_STREQ(impl::ASTextGetEncoded(text.get(), nullptr),
               "a\xEF\xBF\xBD"
               "b");
  EXPECT_EQ(PDTextOf(text.get()), std::string("\xFE\xFF\x00"
                                              "a\xDC\x00\x00"
                                              "b",
                                              8));
}

TEST(HostTextUnicode, CompareByCodeUnits) {
  Text a(impl::ASTextFromUnicode(u"\U0001F600", kUTF16HostEndian));  // D83D DE00
  Text b(impl::ASTextFromUnicode(u"\uFFFD", kUTF16HostEndian));
  Text c(impl::ASTextDup(b.get()));
  EXPECT_LT(impl::ASTextCmp(a.get(), b.get()), 0);  // code-point order would say the opposite
  EXPECT_GT(impl::ASTextCmp(b.get(), a.get()), 0);
  EXPECT_EQ(impl::ASTextCmp(b.get(), c.get()), 0);
  // The destination comes first: c, until now equal to b, takes the content of a.
  impl::ASTextCopy(c.get(), a.get());
  EXPECT_EQ(impl::ASTextCmp(a.get(), c.get()), 0);
  impl::ASTextMakeEmpty(a.get());
  EXPECT_EQ(UnicodeOf(c.get()), u"\U0001F600");  // copies are independent
  // An empty text sorts before one with content.
  EXPECT_LT(impl::ASTextCmp(a.get(), c.get()), 0);
}

TEST(HostTextEmpty, NullInputsMakeEmptyTextsAndNullTextsRaise) {
  Text texts[] = {
      NewText(),
      Text(impl::ASTextFromPDText(nullptr)),
      Text(impl::ASTextFromSizedPDText(nullptr, 5)),
      Text(impl::ASTextFromUnicode(nullptr, kUTF16BigEndian)),
      Text(impl::ASTextFromEncoded(nullptr, "windows-1252")),
      Text(impl::ASTextFromPDText("")),
  };
  // Every form of an empty text is empty, but the Unicode script copy still has its mark, followed
  // by the zero unit.
  for (const Text& text : texts) {
    EXPECT_TRUE(impl::ASTextIsEmpty(text.get()));
    EXPECT_EQ(UnicodeOf(text.get()), u"");
    EXPECT_EQ(PDTextOf(text.get()), "");
    EXPECT_STREQ(impl::ASTextGetEncoded(text.get(), "windows-1252"), "");
    std::unique_ptr<char, HostFree> script(
        impl::ASTextGetScriptTextCopy(text.get(), kASEUnicodeScript));
    EXPECT_EQ(std::memcmp(script.get(), "\xFE\xFF\x00\x00", 4), 0);
  }
  // Starts from "x" so that the emptiness checked below can only come from the null input; the
  // size 3 given with it is ignored.
  Text text(impl::ASTextFromEncoded("x", nullptr));
  impl::ASTextSetSizedUnicode(text.get(), nullptr, kUTF8, 3);
  EXPECT_TRUE(impl::ASTextIsEmpty(text.get()));

  // Destroying null is accepted, unlike the calls below, which raise on a null text.
  impl::ASTextDestroy(nullptr);
  ASInt32 length = 0;
  // The captured text is a valid, empty one, so what each call is refused for is its null argument
  // or, in the last, its negative size.
  const std::function<void()> calls[] = {
      [] { impl::ASTextDup(nullptr); },
      [] { impl::ASTextIsEmpty(nullptr); },
      [&] { impl::ASTextCopy(text.get(), nullptr); },
      [&] { impl::ASTextCmp(nullptr, text.get()); },
      [] { impl::ASTextSetPDText(nullptr, "x"); },
      [] { impl::ASTextSetUnicode(nullptr, u"x", kUTF16HostEndian); },
      [] { impl::ASTextSetEncoded(nullptr, "x", nullptr); },
      [&] { impl::ASTextGetPDTextCopy(nullptr, &length); },
      [] { impl::ASTextGetUnicode(nullptr); },
      [] { impl::ASTextGetEncoded(nullptr, nullptr); },
      [] { impl::ASTextGetBestEncoding(nullptr, nullptr); },
      [&] { impl::ASTextSetSizedPDText(text.get(), "x", -1); },
  };
  for (const auto& call : calls) EXPECT_EQ(ErrorOf(call), kASErrBadParameter);
}

TEST(HostTextEncodings, HostEncodingIsUtf8AndOtherNamesGoThroughIcu) {
  EXPECT_STREQ(impl::ASScriptToHostEncoding(kASRomanScript), "UTF-8");
  // Compares the pointers themselves: both scripts get the same name string.
  EXPECT_EQ(impl::ASScriptToHostEncoding(kASEUnicodeScript),
            impl::ASScriptToHostEncoding(kASRomanScript));

  // The byte 0x80 is the euro sign in windows-1252 but the bullet in PDFDocEncoding, so this also
  // shows that the named encoding was used.
  Text text(impl::ASTextFromEncoded("\x80 caf\xE9", "windows-1252"));
  EXPECT_EQ(UnicodeOf(text.get()), u"\u20AC caf\u00E9");
  EXPECT_STREQ(impl::ASTextGetEncoded(text.get(), "windows-1252"), "\x80 caf\xE9");
  EXPECT_STREQ(impl::ASTextGetEncoded(text.get(), "utf8"), "\xE2\x82\xAC caf\xC3\xA9");
  const char* preferred = "windows-1252";
  // The preferred name fits the whole text, so the caller's own pointer is returned, not a copy of
  // the name.
  EXPECT_EQ(impl::ASTextGetBestEncoding(text.get(), preferred), preferred);
  EXPECT_STREQ(impl::ASTextGetBestEncoding(text.get(), nullptr), "UTF-8");

  impl::ASTextSetEncoded(text.get(), "\xE4\xB8\xAD!", "UTF-8");
  // U+4E2D has no windows-1252 code, so the preference is passed over for UTF-8, which can hold
  // the text.
  EXPECT_STREQ(impl::ASTextGetBestEncoding(text.get(), preferred), "UTF-8");
  EXPECT_STREQ(impl::ASTextGetEncoded(text.get(), preferred), "?!");  // no code there

  // A multi-byte encoding: its zero-terminated input ends at a zero unit.
  const char utf16le[] = "h\0i\0\0\0";
  // The second byte is already zero, as the high half of "h"; ending there would lose the text.
  impl::ASTextSetEncoded(text.get(), utf16le, "UTF-16LE");
  EXPECT_EQ(UnicodeOf(text.get()), u"hi");
  std::unique_ptr<char, HostFree> copy(impl::ASTextGetEncodedCopy(text.get(), "UTF-16LE"));
  EXPECT_EQ(std::memcmp(copy.get(), utf16le, 6), 0);

  // An unknown name raises, whereas a null one selects UTF-8.
  for (const char* unknown : {"no-such-encoding", ""}) {
    EXPECT_EQ(ErrorOf([&] { impl::ASTextSetEncoded(text.get(), "x", unknown); }),
              kASErrUnsupported);
    EXPECT_EQ(ErrorOf([&] { impl::ASTextGetEncoded(text.get(), unknown); }), kASErrUnsupported);
    // Wrapped in Text so that a text returned against expectation would still be freed.
    EXPECT_EQ(ErrorOf([&] { (void)Text(impl::ASTextFromEncoded("x", unknown)); }),
              kASErrUnsupported);
  }
  EXPECT_EQ(UnicodeOf(text.get()), u"hi");  // a refused call leaves the text alone
}

TEST(HostTextOwnership, ReturnedPointersLiveUntilTheTextChanges) {
  Text text(impl::ASTextFromPDText("caf\xE9"));
  const char* utf8 = impl::ASTextGetEncoded(text.get(), nullptr);
  const char* latin = impl::ASTextGetEncoded(text.get(), "ISO-8859-1");
  const ASUTF16Val* unicode = impl::ASTextGetUnicode(text.get());
  // Compares addresses: null and "UTF-8" ask for the same form, and asking for other forms in
  // between has not moved it.
  EXPECT_EQ(impl::ASTextGetEncoded(text.get(), "UTF-8"), utf8);  // the same form again
  EXPECT_STREQ(utf8, "caf\xC3\xA9");                             // earlier forms still valid
  EXPECT_STREQ(latin, "caf\xE9");
  EXPECT_EQ(std::u16string(unicode), u"caf\u00E9");

  // After a change the text hands out its new content (the old pointers are gone; ASan
  // would report a use).
  impl::ASTextSetPDText(text.get(), "tea");
  EXPECT_STREQ(impl::ASTextGetEncoded(text.get(), nullptr), "tea");
  // Both encodings were also asked for before the change, so a form kept from the old content
  // would show up here as "caf\xE9".
  EXPECT_STREQ(impl::ASTextGetEncoded(text.get(), "ISO-8859-1"), "tea");

  // Copies belong to the caller and outlive the text.
  std::unique_ptr<char, HostFree> copy(impl::ASTextGetEncodedCopy(text.get(), nullptr));
  // Destroys the text before the copy is read, so the copy cannot be borrowing its memory.
  text.reset();
  EXPECT_STREQ(copy.get(), "tea");
}

}  // namespace text_test
