// Text that no reader can read, reported by the passes that search a page.
#include <engine/UnreadableText.h>

#include <string>
#include <vector>

#include <common/HostErrors.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/FixedGeometry.h>
#include <engine/RedactingArea.h>
#include <engine/RedactingSettings.h>
#include <engine/SecondReader.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

// What the host gives for one font, kept past its call.
struct CUnreadableFontText {
  CString Font;
  CString Reason;
  std::vector<ASFixedRect> Boxes;
  std::vector<ASUns32> Characters;
};

bool IsPrivateUseCharacter(char32_t c) {
  return (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xF0000 && c <= 0x10FFFD);
}

// A character of the second reader's that says what its glyph shows: not a blank, a
// control, U+FFFD nor a private-use character.
bool IsReadCharacter(char32_t c) {
  return c > 0x20 && c != 0x7F && c != 0xA0 && c != 0xFFFD && !IsPrivateUseCharacter(c) &&
         !(c >= 0x2000 && c <= 0x200F) && c != 0x3000;
}

// The second reader's characters that say what they show, each with its box.
struct CReadCharacter {
  ASFixedRect Box{};
};

std::vector<CReadCharacter> ReadCharacters(const CRendererText& read) {
  std::vector<CReadCharacter> out;
  for (size_t i = 0; i < read.Text.size() && i < read.Boxes.size();) {
    const size_t at = i;
    if (IsReadCharacter(qs::platform::DecodeUtf16(read.Text, i)))
      out.push_back(CReadCharacter{NormalizedRect(read.Boxes[at])});
  }
  return out;
}

// The second reader reads something at the character's place: the centre of one of its
// characters lies in the box (or within half a point of it), or the box's centre in one
// of its characters' boxes.
bool ReadThere(const std::vector<CReadCharacter>& read, const ASFixedRect& box) {
  constexpr ASFixed kSlack = 0x8000;
  const ASFixedRect b = NormalizedRect(box);
  ASFixed bx = 0, by = 0;
  FixedRectCenter(b, bx, by);
  for (const CReadCharacter& c : read) {
    ASFixed x = 0, y = 0;
    FixedRectCenter(c.Box, x, y);
    if (x >= b.left - kSlack && x <= b.right + kSlack && y >= b.bottom - kSlack &&
        y <= b.top + kSlack)
      return true;
    if (bx >= c.Box.left && bx <= c.Box.right && by >= c.Box.bottom && by <= c.Box.top) return true;
  }
  return false;
}

}  // namespace

void ReportUnreadableText(CRedactingSettings& settings, PDWordFinder finder, CAcrobatPage& page,
                          int pageIndex) {
  const CString where = "page " + std::to_string(pageIndex + 1) + ": ";
  // Content the search never read: forms (or patterns' cells) nested too deep.
  std::vector<CString> unread;
  try {
    PDWordFinderEnumUnreadContent(
        finder, pageIndex,
        [](const char* what, void* data) -> ASBool {
          static_cast<std::vector<CString>*>(data)->push_back(what != nullptr ? what : "");
          return true;
        },
        &unread);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    settings.LogWarning(where + "whether all of its content was searched could not be told",
                        " (" + HostErrorText(e) + ")");
  }
  for (const CString& what : unread)
    settings.LogWarning(where + what + "; the text inside was not searched");
  std::vector<CUnreadableFontText> fonts;
  try {
    PDWordFinderEnumUnreadableText(
        finder, pageIndex,
        [](const PDUnreadableText* text, void* data) -> ASBool {
          auto& out = *static_cast<std::vector<CUnreadableFontText>*>(data);
          CUnreadableFontText& font = out.emplace_back();
          font.Font = text->font != nullptr ? text->font : "";
          font.Reason = text->reason != nullptr ? text->reason : "";
          font.Boxes.assign(text->boxes, text->boxes + text->count);
          font.Characters.assign(text->characters, text->characters + text->count);
          return true;
        },
        &fonts);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    // The search stands, but whether it read every character is not known.
    settings.LogWarning(where + "which characters cannot be read could not be told",
                        " (" + HostErrorText(e) + ")");
    return;
  }
  if (fonts.empty()) return;
  // A private-use character counts only where the second reader reads nothing else either.
  std::vector<CReadCharacter> read;
  bool anyPrivate = false;
  for (const CUnreadableFontText& font : fonts)
    for (const ASUns32 c : font.Characters) anyPrivate = anyPrivate || IsPrivateUseCharacter(c);
  if (anyPrivate) {
    try {
      CRendererText text;
      ReadRendererText(page.HostPage, false, text);
      read = ReadCharacters(text);
    } catch (const HostError& e) {
      // The finding step has said that the second reader could not read the page: its
      // characters count as unread.
      RethrowIfFatal(e);
    }
  }
  for (const CUnreadableFontText& font : fonts) {
    size_t count = 0;
    for (size_t i = 0; i < font.Characters.size() && i < font.Boxes.size(); ++i)
      if (!IsPrivateUseCharacter(font.Characters[i]) || !ReadThere(read, font.Boxes[i])) ++count;
    if (count == 0) continue;
    settings.LogWarning(where + std::to_string(count) +
                        (count == 1 ? " character in " : " characters in ") + font.Font +
                        " cannot be read (" + font.Reason + "); " +
                        (count == 1 ? "it was" : "they were") + " not searched");
  }
}
