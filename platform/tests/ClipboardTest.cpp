// The in-process clipboard: text round trips through both text formats (Cyrillic, CJK and
// text beyond the BMP stay whole), who may open it, and who owns its blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include <platform/Clipboard.h>
#include <platform/GlobalMemory.h>

namespace clipboard_test {

HGLOBAL NarrowBlock(const std::string& text) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  return block;
}

HGLOBAL WideBlock(const std::u16string& text) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * 2);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
  for (size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = static_cast<unsigned char>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<unsigned char>(text[i] >> 8);
  }
  GlobalUnlock(block);
  return block;
}

std::string NarrowOf(HGLOBAL block) {
  const auto* text = static_cast<const char*>(GlobalLock(block));
  std::string result = text != nullptr ? std::string(text, strnlen(text, GlobalSize(block))) : "";
  GlobalUnlock(block);
  return result;
}

std::u16string WideOf(HGLOBAL block) {
  const auto* bytes = static_cast<const unsigned char*>(GlobalLock(block));
  std::u16string result;
  for (size_t i = 0; bytes != nullptr && i + 1 < GlobalSize(block); i += 2) {
    const char16_t unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (unit == 0) break;
    result.push_back(unit);
  }
  GlobalUnlock(block);
  return result;
}

struct Opened {
  explicit Opened(HWND owner = nullptr) { ok = OpenClipboard(owner) != 0; }
  ~Opened() { CloseClipboard(); }
  bool ok;
};

struct TextCase {
  const char* name;
  std::string utf8;
  std::u16string utf16;
};

const TextCase kTexts[] = {
    {"Latin", "plain text", u"plain text"},
    {"Cyrillic", "Съешь же ещё этих мягких булок", u"Съешь же ещё этих мягких булок"},
    {"CJK", "漢字とかな、한국어", u"漢字とかな、한국어"},
    {"BeyondTheBmp", "clef 𝄞 and 😀", u"clef 𝄞 and 😀"},
};

// Unicode text put on the clipboard comes back as it was, and as UTF-8 through CF_TEXT;
// narrow text comes back as UTF-16 through CF_UNICODETEXT. Nothing becomes '?'.
TEST(Clipboard, TextRoundTripsThroughBothFormats) {
  for (const TextCase& c : kTexts) {
    SCOPED_TRACE(c.name);
    {
      Opened open;
      ASSERT_TRUE(open.ok);
      ASSERT_TRUE(EmptyClipboard());
      ASSERT_NE(SetClipboardData(CF_UNICODETEXT, WideBlock(c.utf16)), nullptr);
    }
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    {
      Opened open;
      EXPECT_EQ(WideOf(GetClipboardData(CF_UNICODETEXT)), c.utf16);
      EXPECT_EQ(NarrowOf(GetClipboardData(CF_TEXT)), c.utf8);
    }
    {
      Opened open;
      EmptyClipboard();
      SetClipboardData(CF_TEXT, NarrowBlock(c.utf8));
      EXPECT_EQ(WideOf(GetClipboardData(CF_UNICODETEXT)), c.utf16);
      EXPECT_EQ(NarrowOf(GetClipboardData(CF_TEXT)), c.utf8);
    }
  }
}

// A format set again replaces what was made from the old text; OEM text is kept but never
// converted; emptying removes everything and makes the opener the owner.
TEST(Clipboard, SynthesisFollowsTheLatestText) {
  int ownerTag = 0;
  HWND owner = reinterpret_cast<HWND>(&ownerTag);
  {
    Opened open(owner);
    EmptyClipboard();
    SetClipboardData(CF_TEXT, NarrowBlock("first"));
    EXPECT_EQ(WideOf(GetClipboardData(CF_UNICODETEXT)), u"first");
    SetClipboardData(CF_TEXT, NarrowBlock("second"));
    EXPECT_EQ(WideOf(GetClipboardData(CF_UNICODETEXT)), u"second");
    // Both formats given: each keeps its own.
    SetClipboardData(CF_UNICODETEXT, WideBlock(u"wide"));
    EXPECT_EQ(NarrowOf(GetClipboardData(CF_TEXT)), "second");
  }
  EXPECT_EQ(GetClipboardOwner(), owner);
  {
    Opened open;
    EmptyClipboard();
    SetClipboardData(CF_OEMTEXT, NarrowBlock("oem"));
    EXPECT_EQ(NarrowOf(GetClipboardData(CF_OEMTEXT)), "oem");
  }
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_OEMTEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  {
    Opened open;
    EmptyClipboard();
  }
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_OEMTEXT));
  EXPECT_EQ(GetClipboardOwner(), nullptr);
}

// One thread at a time: another thread cannot open, close, empty, read or write it while it
// is open; a block the clipboard refused stays the caller's.
TEST(Clipboard, OnlyTheOpenerUsesIt) {
  HGLOBAL refused = NarrowBlock("x");
  EXPECT_EQ(SetClipboardData(CF_TEXT, refused), nullptr);  // not open
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_FALSE(CloseClipboard());

  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(CF_TEXT, NarrowBlock("mine"));
  bool opened = true, closed = true, emptied = true, read = true;
  std::thread other([&] {
    opened = OpenClipboard(nullptr) != 0;
    closed = CloseClipboard() != 0;
    emptied = EmptyClipboard() != 0;
    read = GetClipboardData(CF_TEXT) != nullptr;
  });
  other.join();
  EXPECT_FALSE(opened);
  EXPECT_FALSE(closed);
  EXPECT_FALSE(emptied);
  EXPECT_FALSE(read);
  EXPECT_TRUE(OpenClipboard(nullptr));  // the opener may open it again
  EXPECT_EQ(NarrowOf(GetClipboardData(CF_TEXT)), "mine");
  ASSERT_TRUE(CloseClipboard());

  std::thread later([&] {
    opened = OpenClipboard(nullptr) != 0;
    CloseClipboard();
  });
  later.join();
  EXPECT_TRUE(opened);

  EXPECT_EQ(GlobalFree(refused), nullptr);  // still the caller's to free
  int notABlock = 0;
  HGLOBAL madeUp = reinterpret_cast<HGLOBAL>(&notABlock);
  EXPECT_EQ(GlobalLock(madeUp), nullptr);
  EXPECT_EQ(GlobalFree(madeUp), madeUp);
  EXPECT_EQ(GlobalSize(madeUp), 0u);
}

}  // namespace clipboard_test
