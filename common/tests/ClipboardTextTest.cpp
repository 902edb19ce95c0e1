// Copy and paste through the clipboard keep every script: Cyrillic, CJK and text beyond the
// BMP come back as they went, whichever text format another program used.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include <common/ClipboardText.h>
#include <platform/Clipboard.h>
#include <platform/GlobalMemory.h>
#include <platform/Unicode.h>

namespace clipboard_text_test {

void PutNarrow(UINT format, const std::string& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  SetClipboardData(format, block);
  CloseClipboard();
}

const std::u16string kTexts[] = {
    u"Latin text",
    u"Кириллица: съешь же ещё этих булок",
    u"中文、日本語のかな、한국어",
    u"mixed Ж 字 𝄞 😀 end",
};

TEST(ClipboardText, CopyAndPasteKeepEveryScript) {
  for (const std::u16string& text : kTexts) {
    const std::string utf8 = qs::platform::Utf16ToUtf8(text);
    SCOPED_TRACE(utf8);
    CStringW pasted = u"stale";
    CopyTextToClipboardW(text, nullptr);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));  // Unicode goes on the clipboard
    ASSERT_TRUE(GetClipboardText(pasted));
    EXPECT_EQ(pasted, text);

    CopyTextToClipboard(utf8, nullptr);  // narrow (UTF-8) text, the same
    ASSERT_TRUE(GetClipboardText(pasted));
    EXPECT_EQ(pasted, text);
    ASSERT_TRUE(OpenClipboard(nullptr));
    const auto* narrow = static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT)));
    EXPECT_EQ(std::string(narrow), utf8);  // other programs asking for CF_TEXT get UTF-8
    GlobalUnlock(GetClipboardData(CF_TEXT));
    CloseClipboard();

    PutNarrow(CF_TEXT, utf8);  // another program put narrow text only
    ASSERT_TRUE(GetClipboardText(pasted));
    EXPECT_EQ(pasted, text);
  }
}

TEST(ClipboardText, PasteFailsWithoutText) {
  PutNarrow(CF_OEMTEXT, "oem only");
  CStringW pasted = u"stale";
  EXPECT_FALSE(GetClipboardText(pasted));
  EXPECT_EQ(pasted, u"");

  CopyTextToClipboardW(u"text", nullptr);
  // Another thread holds the clipboard open: no paste, and a copy leaves it as it was.
  ASSERT_TRUE(OpenClipboard(nullptr));
  bool pastedThere = true;
  std::thread other([&] {
    CopyTextToClipboardW(u"lost", nullptr);
    CStringW there;
    pastedThere = GetClipboardText(there);
  });
  other.join();
  CloseClipboard();
  EXPECT_FALSE(pastedThere);
  ASSERT_TRUE(GetClipboardText(pasted));
  EXPECT_EQ(pasted, u"text");
}

}  // namespace clipboard_text_test
