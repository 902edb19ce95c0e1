/*
 * Puts text on the clipboard as UTF-16 and reads it back, preferring UTF-16 over the narrow
 * formats, which are taken as UTF-8. Every path that opens the clipboard closes it again before
 * returning.
 */
#include <common/ClipboardText.h>

#include <platform/Clipboard.h>
#include <platform/GlobalMemory.h>
#include <platform/Unicode.h>

#include <cstring>

namespace {

// The text up to its first zero, or to the end of the block.
bool ReadNarrow(HGLOBAL block, CString& text) {
  const auto* bytes = static_cast<const char*>(GlobalLock(block));
  if (bytes == nullptr) return false;
  // The block's size bounds the search, since a block need not hold a terminating zero.
  text.assign(bytes, strnlen(bytes, GlobalSize(block)));
  GlobalUnlock(block);
  return true;
}

bool ReadWide(HGLOBAL block, CStringW& text) {
  const auto* bytes = static_cast<const unsigned char*>(GlobalLock(block));
  if (bytes == nullptr) return false;
  const size_t size = GlobalSize(block);
  text.clear();
  // Units are put together low byte first. An odd last byte is ignored: a block of five bytes
  // gives at most two units.
  for (size_t i = 0; i + 1 < size; i += 2) {
    const char16_t unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (unit == 0) break;
    text.push_back(unit);
  }
  GlobalUnlock(block);
  return true;
}

}  // namespace

void CopyTextToClipboardW(const CStringW& text, HWND owner) {
  if (!OpenClipboard(owner)) return;
  EmptyClipboard();
  // One unit more than the text, for the terminating zero written below.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (text.size() + 1) * 2);
  if (block != nullptr) {
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    for (size_t i = 0; i < text.size(); ++i) {
      bytes[2 * i] = static_cast<unsigned char>(text[i] & 0xFF);
      bytes[2 * i + 1] = static_cast<unsigned char>(text[i] >> 8);
    }
    bytes[2 * text.size()] = bytes[2 * text.size() + 1] = 0;
    GlobalUnlock(block);
    // Once SetClipboardData succeeds the system owns the block, so it is freed here only when the
    // call fails.
    if (SetClipboardData(CF_UNICODETEXT, block) == nullptr) GlobalFree(block);
  }
  CloseClipboard();
}

void CopyTextToClipboard(const CString& text, HWND owner) {
  CopyTextToClipboardW(qs::platform::Utf8ToUtf16(text), owner);
}

bool GetClipboardText(CStringW& text) {
  text.clear();
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT) && !IsClipboardFormatAvailable(CF_TEXT))
    return false;
  if (!OpenClipboard(nullptr)) return false;
  bool taken = false;
  // Blocks from GetClipboardData stay the clipboard's property and are not freed. An empty text
  // counts as taken too, and then the narrow formats are not tried.
  if (HGLOBAL wide = GetClipboardData(CF_UNICODETEXT)) taken = ReadWide(wide, text);
  for (UINT format : {CF_TEXT, CF_OEMTEXT}) {
    if (taken) break;
    CString narrow;
    if (HGLOBAL block = GetClipboardData(format); block != nullptr && ReadNarrow(block, narrow)) {
      text = qs::platform::Utf8ToUtf16(narrow);
      taken = true;
    }
  }
  CloseClipboard();
  return taken;
}
