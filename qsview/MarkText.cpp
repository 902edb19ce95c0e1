#include "MarkText.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "runtime/HostImpl.h"

namespace qs::view {
namespace impl = qs::host::impl;

namespace {

// The kinds of mark laid over text: a pass's marks and the areas drawn by hand. A note or a
// free text holds its own text (its contents, which the listing shows already).
bool CoversText(PDAnnot annot) {
  static const std::set<std::string> kinds = {"Square",    "Circle",   "Highlight", "Underline",
                                              "StrikeOut", "Squiggly", "Redact"};
  return kinds.count(impl::ASAtomGetString(impl::PDAnnotGetSubtype(annot))) != 0;
}

ASFixed NumberOf(CosObj value) {
  switch (impl::CosObjGetType(value)) {
    case CosInteger:
      return static_cast<ASFixed>(impl::CosIntegerValue(value) * 65536);
    case CosReal:
      return impl::CosFixedValue(value);
    default:
      return 0;
  }
}

// What the page's text is drawn from: the object number and length of each of its content
// streams (a redaction writes them anew), so that words kept for a page whose content
// changed are never used.
void AddContentsPrint(PDDoc doc, ASInt32 pageNum, std::vector<ASFixed>& key) {
  PDPage page = impl::PDDocAcquirePage(doc, pageNum);
  struct Release {
    PDPage page;
    ~Release() { impl::PDPageRelease(page); }
  } release{page};
  const CosObj contents =
      impl::CosDictGet(impl::PDPageGetCosObj(page), impl::ASAtomFromString("Contents"));
  const auto add = [&](CosObj stream) {
    key.push_back(impl::CosObjIsIndirect(stream) ? impl::CosObjGetID(stream) : -1);
    key.push_back(impl::CosObjGetType(stream) == CosStream ? impl::CosStreamLength(stream) : -1);
  };
  if (impl::CosObjGetType(contents) == CosArray) {
    for (ASTArraySize i = 0; i < impl::CosArrayLength(contents); ++i)
      add(impl::CosArrayGet(contents, i));
  } else {
    add(contents);
  }
}

std::size_t CharacterLength(unsigned char lead) {
  return lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
}

}  // namespace

std::vector<ASFixedRect> MarkAreas(PDAnnot annot) {
  std::vector<ASFixedRect> areas;
  const CosObj quads =
      impl::CosDictGet(impl::PDAnnotGetCosObj(annot), impl::ASAtomFromString("QuadPoints"));
  if (impl::CosObjGetType(quads) == CosArray) {
    const ASTArraySize length = impl::CosArrayLength(quads);
    for (ASTArraySize q = 0; q + 8 <= length; q += 8) {
      ASFixed xs[4], ys[4];
      for (ASTArraySize k = 0; k < 4; ++k) {
        xs[k] = NumberOf(impl::CosArrayGet(quads, q + 2 * k));
        ys[k] = NumberOf(impl::CosArrayGet(quads, q + 2 * k + 1));
      }
      areas.push_back(ASFixedRect{*std::min_element(xs, xs + 4), *std::max_element(ys, ys + 4),
                                  *std::max_element(xs, xs + 4), *std::min_element(ys, ys + 4)});
    }
  }
  if (areas.empty()) {
    ASFixedRect r{};
    impl::PDAnnotGetRect(annot, &r);
    areas.push_back(ASFixedRect{std::min(r.left, r.right), std::max(r.top, r.bottom),
                                std::max(r.left, r.right), std::min(r.top, r.bottom)});
  }
  return areas;
}

std::string WordsUnder(PDWord* words, ASInt32 count, const std::vector<ASFixedRect>& areas) {
  std::string text;
  for (ASInt32 i = 0; i < count; ++i) {
    ASFixedQuad q{};
    if (!impl::PDWordGetNthQuad(words[i], 0, &q)) continue;
    // Summed wide: four coordinates of a large page overflow a fixed number.
    const auto h = (std::int64_t{q.tl.h} + q.tr.h + q.bl.h + q.br.h) / 4;
    const auto v = (std::int64_t{q.tl.v} + q.tr.v + q.bl.v + q.br.v) / 4;
    const bool inside = std::any_of(areas.begin(), areas.end(), [&](const ASFixedRect& a) {
      return h >= a.left && h <= a.right && v >= a.bottom && v <= a.top;
    });
    if (!inside) continue;
    // A word is at most 255 UTF-16 units, each at most 3 bytes of UTF-8.
    char word[1024];
    const ASInt32 length = impl::PDWordGetString(words[i], word, sizeof word);
    if (length <= 0) continue;
    if (!text.empty()) text += ' ';
    text.append(word, static_cast<std::size_t>(length));
  }
  return text;
}

std::string ShortenedText(const std::string& text, std::size_t longest) {
  std::string line;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
    if (!blank) {
      line += c;
    } else if (!line.empty() && line.back() != ' ') {
      line += ' ';
    }
  }
  if (!line.empty() && line.back() == ' ') line.pop_back();
  std::size_t at = 0;
  std::size_t characters = 0;
  std::size_t lastBlank = std::string::npos;
  while (at < line.size() && characters < longest) {
    if (line[at] == ' ') lastBlank = at;
    at += CharacterLength(static_cast<unsigned char>(line[at]));
    ++characters;
  }
  if (at >= line.size()) return line;
  // A word cut in two only when the cut would lose more than a third of the line.
  if (line[at] != ' ' && lastBlank != std::string::npos && lastBlank * 3 >= at * 2) at = lastBlank;
  while (at > 0 && line[at - 1] == ' ') --at;
  return line.substr(0, at) + "\xe2\x80\xa6";
}

void MarkTexts::Begin(PDDoc doc, const std::vector<MarkSelection::Listed>& marks) {
  // What the listing before found stays known until this one's texts are found.
  if (doc != doc_) {
    known_.clear();
  } else {
    known_.merge(kept_);
  }
  kept_.clear();
  doc_ = doc;
  marks_ = marks;
  texts_.assign(marks.size(), {});
  next_ = 0;
}

bool MarkTexts::Find(std::chrono::steady_clock::time_point until) {
  PDWordFinder finder = nullptr;
  ASInt32 heldPage = -1;
  PDWord* words = nullptr;
  ASInt32 count = 0;
  const auto releaseWords = [&] {
    if (heldPage >= 0) impl::PDWordFinderReleaseWordList(finder, heldPage);
    heldPage = -1;
  };
  const auto finish = [&] {
    releaseWords();
    if (finder != nullptr) impl::PDWordFinderDestroy(finder);
  };
  try {
    bool first = true;
    while (next_ < marks_.size()) {
      if (!first && std::chrono::steady_clock::now() >= until) break;
      first = false;
      // A page's marks at once: what its content is, and its words, are read for them all.
      const ASInt32 page = marks_[next_].page;
      std::vector<ASFixed> print{page};
      AddContentsPrint(doc_, page, print);
      for (; next_ < marks_.size() && marks_[next_].page == page; ++next_) {
        const MarkSelection::Listed& mark = marks_[next_];
        if (!CoversText(mark.annot)) continue;
        const std::vector<ASFixedRect> areas = MarkAreas(mark.annot);
        std::vector<ASFixed> key = print;
        for (const ASFixedRect& area : areas)
          key.insert(key.end(), {area.left, area.top, area.right, area.bottom});
        auto found = kept_.find(key);
        if (found == kept_.end()) {
          if (const auto known = known_.find(key); known != known_.end()) {
            found = kept_.insert(*known).first;
          } else {
            if (finder == nullptr)
              finder = impl::PDDocCreateWordFinderUCS(doc_, pdWordFinderLatestAlgVersion,
                                                      pdWordFinderXYSort, nullptr);
            if (heldPage != page) {
              releaseWords();
              count = impl::PDWordFinderAcquireWordList(finder, page, &words);
              heldPage = page;
            }
            found = kept_.emplace(key, ShortenedText(WordsUnder(words, count, areas))).first;
          }
        }
        texts_[next_] = found->second;
      }
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  // Only the marks listed now are remembered.
  if (Done()) known_.clear();
  return Done();
}

std::vector<std::string> MarkTexts::Of(PDDoc doc, const std::vector<MarkSelection::Listed>& marks) {
  Begin(doc, marks);
  Find(std::chrono::steady_clock::time_point::max());
  return texts_;
}

}  // namespace qs::view
