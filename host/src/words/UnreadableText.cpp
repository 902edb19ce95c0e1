// The characters of a page that its fonts give no text for, by font and reason.
#include "words/UnreadableText.h"

#include <algorithm>
#include <map>
#include <utility>

#include <platform/Unicode.h>

#include "content/ContentInterpreter.h"
#include "content/PageContent.h"
#include "content/TextExtractor.h"
#include "pd/PDImpl.h"
#include "runtime/ContentGeometry.h"
#include "runtime/HostImpl.h"

namespace qs::host::words {
namespace {

// A resource name as a message quotes it: without its slash, each byte outside printable
// ASCII (and '#' and '"') written as #XX, as a name is written in a file.
std::string QuotedName(const std::string& name) {
  std::string out = "\"";
  for (size_t i = name.empty() || name[0] != '/' ? 0 : 1; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte > 0x20 && byte < 0x7F && byte != '#' && byte != '"') {
      out += static_cast<char>(byte);
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      out += '#';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out + "\"";
}

// One unreadable character as it is met: its group and, for those of a replacement span,
// its place in the content's order.
struct MetChar {
  size_t index = 0;  // the character's place among all the content's characters
  size_t group = 0;
  ASFixedRect box{};
  ASUns32 character = 0xFFFD;
};

class UnreadableSink final : public content::ExtractedTextSink {
 public:
  void Char(content::ExtractedChar&& ch) override {
    const size_t index = chars_++;
    if (ch.noCharacter || ch.element == nullptr) return;
    ASUns32 found[8];
    size_t count = 0;
    if (ch.text.empty()) {
      found[count++] = 0xFFFD;
    } else {
      for (size_t i = 0; i < ch.text.size() && count < std::size(found);) {
        const char32_t c = platform::DecodeUtf16(ch.text, i);
        if (IsUnreadableCharacter(c)) found[count++] = c;
      }
    }
    if (count == 0) return;
    const PDETextRec::Run& run = ch.element->runs[static_cast<size_t>(ch.run)];
    const content::FontChar& glyph = *ch.element->Glyphs(run)[static_cast<size_t>(ch.glyph)].ch;
    const content::Font* font = run.gs->text.fontObject.get();
    const std::string reason =
        font != nullptr ? font->UnreadableReason(glyph) : std::string("no font");
    const size_t group = GroupOf(FontPhrase(run), reason);
    const ASFixedRect box = content::ToFixed(ch.box);
    for (size_t k = 0; k < count; ++k) met_.push_back(MetChar{index, group, box, found[k]});
  }

  // The characters of a span are read as its replacement text.
  void Replacement(content::ReplacementSpan&& span) override {
    met_.erase(std::remove_if(met_.begin(), met_.end(),
                              [&span](const MetChar& c) {
                                return c.index >= span.first && c.index < span.end;
                              }),
               met_.end());
  }
  void Figure(content::DescribedFigure&&) override {}
  void Warning(std::string&&) override {}
  void Clip(content::ClipArea&&) override {}
  void Cell(content::Ref<PDEContentRec>&& cell) override { cells_.push_back(std::move(cell)); }
  void EnterForm(const std::string& name, bool pattern) override {
    places_.emplace_back(name, pattern);
  }
  void LeaveForm() override {
    if (!places_.empty()) places_.pop_back();
  }

  std::vector<UnreadableText> Result() {
    std::vector<UnreadableText> out(groups_.size());
    for (const auto& [key, group] : groups_) {
      out[group].font = key.first;
      out[group].reason = key.second;
    }
    for (const MetChar& c : met_) {
      out[c.group].boxes.push_back(c.box);
      out[c.group].characters.push_back(c.character);
    }
    out.erase(std::remove_if(out.begin(), out.end(),
                             [](const UnreadableText& t) { return t.boxes.empty(); }),
              out.end());
    return out;
  }

 private:
  size_t GroupOf(const std::string& font, const std::string& reason) {
    const auto [at, added] = groups_.try_emplace({font, reason}, groups_.size());
    return at->second;
  }

  // How the page names the run's font: its resource name, with the forms and patterns it
  // is drawn in, innermost first.
  std::string FontPhrase(const PDETextRec::Run& run) const {
    const content::TextState& text = run.gs->text;
    std::string phrase;
    if (!text.font.name.empty()) {
      phrase = "font " + QuotedName(text.font.name);
    } else {
      // A font set by a graphics state's /Font, or none at all.
      for (auto it = run.gs->extGStates.rbegin(); it != run.gs->extGStates.rend(); ++it) {
        if (it->object.isDictionary() && it->object.hasKey("/Font")) {
          phrase = "the font of graphics state " + QuotedName(it->name);
          break;
        }
      }
      if (phrase.empty()) phrase = "no font (text shown before any Tf)";
    }
    for (auto it = places_.rbegin(); it != places_.rend(); ++it) {
      phrase += (it == places_.rbegin() ? " of " : " in ");
      phrase += (it->second ? "pattern " : "form ") + QuotedName(it->first);
    }
    return phrase;
  }

  size_t chars_ = 0;
  std::vector<MetChar> met_;
  std::map<std::pair<std::string, std::string>, size_t> groups_;
  std::vector<std::pair<std::string, bool>> places_;  // the forms and patterns entered
  std::vector<content::Ref<PDEContentRec>> cells_;    // held while the characters are read
};

}  // namespace

bool IsUnreadableCharacter(char32_t c) {
  return c == 0xFFFD || (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xF0000 && c <= 0x10FFFD);
}

std::vector<UnreadableText> FindUnreadableText(PDEContentRec& content) {
  UnreadableSink sink;
  content::ExtractText(content, sink);
  return sink.Result();
}

std::vector<UnreadableText> FindUnreadableText(PDDoc doc, ASInt32 number) {
  const ASInt32 count = impl::PDDocGetNumPages(doc);
  if (number < 0 || number >= count)
    Raise(kASErrBadParameter, "word finder: no page " + std::to_string(number) +
                                  " (the document has " + std::to_string(count) + ")");
  struct Hold {
    PDPage page = nullptr;
    PDEContent content = nullptr;
    std::shared_ptr<content::DocContent> state;
    QPDFObjectHandle dict;
    bool wasHeld = false;
    ~Hold() {
      try {
        if (content != nullptr) {
          impl::PDPageReleasePDEContent(page, nullptr);
          if (!wasHeld) state->Forget(dict);
        }
        impl::PDPageRelease(page);
      } catch (...) {
      }
    }
  } hold;
  hold.page = impl::PDDocAcquirePage(doc, number);
  PDPageRec& page = pd::Page(hold.page, "PDWordFinderEnumUnreadableText");
  hold.state = content::DocContent::Of(*page.doc->cos);
  hold.dict = page.dict;
  hold.wasHeld = hold.state->Cached(page.dict) != nullptr;
  hold.content = impl::PDPageAcquirePDEContent(hold.page, nullptr);
  try {
    return FindUnreadableText(static_cast<PDEContentRec&>(*hold.content));
  } catch (const HostError& e) {
    // Too much text in its forms: the page is named, as for its own content.
    if (!content::IsTooMuchText(e.Code(), e.Detail()) || e.Detail().rfind("page ", 0) == 0) throw;
    Raise(e.Code(), "page " + std::to_string(number + 1) + ": " + e.Detail());
  }
}

}  // namespace qs::host::words
