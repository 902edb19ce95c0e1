// The word finder's table calls (PDModel): word finders of a document, the word lists of
// its pages, and what a word says of itself.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include <host/HostTestHooks.h>
#include <platform/Unicode.h>
#include "content/ContentInterpreter.h"
#include "content/PageContent.h"
#include "pd/PDImpl.h"
#include "runtime/ContentGeometry.h"
#include "runtime/HostImpl.h"
#include "words/PageWords.h"
#include "words/UnreadableText.h"

struct PDWordFinderRec {
  struct Page {
    qs::host::words::PageWords words;
    std::vector<PDWord> handles;
    int holds = 0;  // acquired lists and enumerations running
  };
  PDDoc doc = nullptr;  // one reference held
  PDWordFinderFlags flags = 0;
  bool unicode = false;
  std::map<ASInt32, std::unique_ptr<Page>> pages;
};

namespace qs::host {
namespace {

using content::DocContent;
using content::ExtractedText;

PDWordFinderRec& Finder(PDWordFinder finder, const char* call) {
  if (finder == nullptr) Raise(kASErrBadParameter, std::string(call) + ": no word finder");
  return *finder;
}

const PDWordRec& Word(PDWord word, const char* call) {
  if (word == nullptr) Raise(kASErrBadParameter, std::string(call) + ": no word");
  return *word;
}

const PDWordRec::Position& PositionOf(const PDWordRec& word, ASInt32 position, const char* call) {
  if (position < 0 || static_cast<size_t>(position) >= word.positions.size())
    Raise(kASErrBadParameter,
          std::string(call) + ": no character position " + std::to_string(position));
  return word.positions[static_cast<size_t>(position)];
}

ASFixedQuad ToFixedQuad(const PDWordRec::Quad& q) {
  const auto point = [](content::Point p) {
    return ASFixedPoint{content::ToFixed(p.x), content::ToFixed(p.y)};
  };
  return ASFixedQuad{point(q.corner[3]), point(q.corner[2]), point(q.corner[0]),
                     point(q.corner[1])};
}

struct PageHold {
  PDPage page;
  ~PageHold() {
    try {
      impl::PDPageRelease(page);
    } catch (...) {
    }
  }
};

// How many pages the word finders read since the start (HostWordFinderPageReads).
std::uint64_t& WordFinderPageReads() {
  static std::uint64_t reads = 0;
  return reads;
}

// The words of a page, read from its content (which goes back to how it was: a content
// nobody held is not kept in memory).
words::PageWords ReadPage(PDWordFinderRec& finder, ASInt32 number) {
  const ASInt32 count = impl::PDDocGetNumPages(finder.doc);
  if (number < 0 || number >= count)
    Raise(kASErrBadParameter, "word finder: no page " + std::to_string(number) +
                                  " (the document has " + std::to_string(count) + ")");
  PageHold hold{impl::PDDocAcquirePage(finder.doc, number)};
  ++WordFinderPageReads();
  PDPageRec& page = pd::Page(hold.page, "word finder");
  const std::shared_ptr<DocContent> state = DocContent::Of(*page.doc->cos);
  const bool wasHeld = state->Cached(page.dict) != nullptr;
  PDEContent content = impl::PDPageAcquirePDEContent(hold.page, nullptr);
  bool held = true;
  const auto release = [&] {
    if (!held) return;
    held = false;
    impl::PDPageReleasePDEContent(hold.page, nullptr);
    if (!wasHeld) state->Forget(page.dict);
  };
  words::PageWords out;
  try {
    try {
      out = words::FindWords(static_cast<PDEContentRec&>(*content), finder.flags, release);
    } catch (const HostError& e) {
      // Too much text in its forms: the page is named, as for its own content.
      if (!content::IsTooMuchText(e.Code(), e.Detail()) || e.Detail().rfind("page ", 0) == 0) throw;
      Raise(e.Code(), "page " + std::to_string(number + 1) + ": " + e.Detail());
    }
  } catch (...) {
    release();
    throw;
  }
  release();
  return out;
}

// The words of a page, read once while held; a page no longer held is dropped when
// another page is read.
PDWordFinderRec::Page& PageOf(PDWordFinderRec& finder, ASInt32 number) {
  if (auto it = finder.pages.find(number); it != finder.pages.end()) return *it->second;
  for (auto it = finder.pages.begin(); it != finder.pages.end();)
    it = it->second->holds == 0 ? finder.pages.erase(it) : std::next(it);
  auto page = std::make_unique<PDWordFinderRec::Page>();
  page->words = ReadPage(finder, number);
  page->handles.reserve(page->words.words.size());
  for (PDWordRec& w : page->words.words) page->handles.push_back(&w);
  return *finder.pages.emplace(number, std::move(page)).first->second;
}

PDWordFinder NewFinder(PDDoc doc, PDWordFinderFlags flags, bool unicode, const char* call) {
  pd::Doc(doc, call);
  auto finder = std::make_unique<PDWordFinderRec>();
  finder->flags = flags;
  finder->unicode = unicode;
  impl::PDDocAcquire(doc);
  finder->doc = doc;
  return finder.release();
}

// `text` as UTF-8 into `buffer` of `size` bytes, zero-terminated, cut only between
// characters; the bytes written without the terminator.
ASInt32 CopyUtf8(const std::string& text, char* buffer, ASInt32 size) {
  if (buffer == nullptr || size <= 0) return 0;
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<ASInt32>(n);
}

}  // namespace

std::uint64_t HostWordFinderPageReads() { return WordFinderPageReads(); }

namespace impl {

PDWordFinder PDDocCreateWordFinder(PDDoc doc, ASInt16 /*algVersion*/, PDWordFinderFlags flags,
                                   void* /*clientData*/) {
  return NewFinder(doc, flags, false, "PDDocCreateWordFinder");
}

PDWordFinder PDDocCreateWordFinderUCS(PDDoc doc, ASInt16 /*algVersion*/, PDWordFinderFlags flags,
                                      void* /*clientData*/) {
  return NewFinder(doc, flags, true, "PDDocCreateWordFinderUCS");
}

void PDWordFinderDestroy(PDWordFinder finder) {
  if (finder == nullptr) return;
  std::unique_ptr<PDWordFinderRec> owned(finder);
  PDDoc doc = owned->doc;
  owned.reset();
  PDDocRelease(doc);
}

ASBool PDWordFinderEnumWords(PDWordFinder finder, ASInt32 pageNum, PDWordProc proc,
                             void* clientData) {
  PDWordFinderRec& f = Finder(finder, "PDWordFinderEnumWords");
  if (proc == nullptr) Raise(kASErrBadParameter, "PDWordFinderEnumWords: no callback");
  PDWordFinderRec::Page& page = PageOf(f, pageNum);
  struct Hold {
    int& holds;
    ~Hold() { --holds; }
  } hold{++page.holds};
  for (PDWord word : page.handles)
    if (!proc(finder, word, pageNum, clientData)) break;
  return true;
}

ASInt32 PDWordFinderAcquireWordList(PDWordFinder finder, ASInt32 pageNum, PDWord** words) {
  PDWordFinderRec& f = Finder(finder, "PDWordFinderAcquireWordList");
  PDWordFinderRec::Page& page = PageOf(f, pageNum);
  ++page.holds;
  if (words != nullptr) *words = page.handles.empty() ? nullptr : page.handles.data();
  return static_cast<ASInt32>(page.handles.size());
}

void PDWordFinderReleaseWordList(PDWordFinder finder, ASInt32 pageNum) {
  PDWordFinderRec& f = Finder(finder, "PDWordFinderReleaseWordList");
  auto it = f.pages.find(pageNum);
  if (it == f.pages.end() || it->second->holds == 0)
    Raise(kASErrBadParameter, "PDWordFinderReleaseWordList: the words of page " +
                                  std::to_string(pageNum) + " are not held");
  --it->second->holds;
}

PDWordAttr PDWordGetAttr(PDWord word) { return Word(word, "PDWordGetAttr").attr; }

ASInt32 PDWordGetString(PDWord word, char* buffer, ASInt32 bufferSize) {
  return CopyUtf8(platform::Utf16ToUtf8(Word(word, "PDWordGetString").text), buffer, bufferSize);
}

void PDWordGetASText(PDWord word, ASUns32 /*flags*/, ASText text) {
  const PDWordRec& w = Word(word, "PDWordGetASText");
  ASTextSetSizedUnicode(text, w.text.data(), kUTF16HostEndian,
                        static_cast<ASInt32>(2 * w.text.size()));
}

ASInt16 PDWordGetNumQuads(PDWord word) {
  Word(word, "PDWordGetNumQuads");
  return 1;
}

ASBool PDWordGetNthQuad(PDWord word, ASInt16 n, ASFixedQuad* quad) {
  const PDWordRec& w = Word(word, "PDWordGetNthQuad");
  if (n != 0 || quad == nullptr) return false;
  *quad = ToFixedQuad(w.quad);
  return true;
}

ASUns8 PDWordGetLength(PDWord word) {
  return static_cast<ASUns8>(Word(word, "PDWordGetLength").positions.size());
}

ASBool PDWordGetCharOffset(PDWord word, ASInt32 position, ASInt32* textOffset, ASInt32* length) {
  const PDWordRec& w = Word(word, "PDWordGetCharOffset");
  if (position < 0 || static_cast<size_t>(position) >= w.positions.size()) return false;
  const PDWordRec::Position& p = w.positions[static_cast<size_t>(position)];
  if (textOffset != nullptr) *textOffset = p.textOffset;
  if (length != nullptr) *length = p.textLength;
  return true;
}

ASInt32 PDWordGetCharFlags(PDWord word, PDWordCharFlags* flags, ASInt32 size) {
  const PDWordRec& w = Word(word, "PDWordGetCharFlags");
  const ASInt32 n = std::min(size, static_cast<ASInt32>(w.positions.size()));
  for (ASInt32 i = 0; i < n && flags != nullptr; ++i)
    flags[i] = w.positions[static_cast<size_t>(i)].flags;
  return flags == nullptr ? 0 : std::max(n, 0);
}

ASBool PDWordGetCharStep(PDWord word, ASInt32 position, ASInt32* step) {
  const PDWordRec& w = Word(word, "PDWordGetCharStep");
  if (position < 0 || static_cast<size_t>(position) >= w.positions.size()) return false;
  if (step != nullptr) *step = w.positions[static_cast<size_t>(position)].step;
  return true;
}

ASBool PDWordGetCharQuad(PDWord word, ASInt32 position, ASFixedQuad* quad) {
  const PDWordRec& w = Word(word, "PDWordGetCharQuad");
  if (position < 0 || static_cast<size_t>(position) >= w.positions.size() || quad == nullptr)
    return false;
  *quad = ToFixedQuad(w.positions[static_cast<size_t>(position)].quad);
  return true;
}

ASInt16 PDWordGetStyleTransitions(PDWord word, ASInt16* positions, ASInt16 size) {
  const PDWordRec& w = Word(word, "PDWordGetStyleTransitions");
  ASInt16 n = 0;
  const PDStyleRec* last = nullptr;
  for (size_t i = 0; i < w.positions.size(); ++i) {
    const PDWordRec::Position& p = w.positions[i];
    if ((p.flags & pdWordCharSkip) != 0 || p.style == last) continue;
    last = p.style;
    if (positions == nullptr || n >= size) break;
    positions[n++] = static_cast<ASInt16>(i);
  }
  return n;
}

PDStyle PDWordGetNthCharStyle(PDWordFinder /*finder*/, PDWord word, ASInt32 position) {
  const PDWordRec& w = Word(word, "PDWordGetNthCharStyle");
  if (position < 0 || static_cast<size_t>(position) >= w.positions.size()) return nullptr;
  return const_cast<PDStyleRec*>(PositionOf(w, position, "PDWordGetNthCharStyle").style);
}

ASFixed PDStyleGetFontSize(PDStyle style) {
  if (style == nullptr) Raise(kASErrBadParameter, "PDStyleGetFontSize: no style");
  return content::ToFixed(style->size);
}

ASInt32 PDStyleGetFontName(PDStyle style, char* buffer, ASInt32 bufferSize) {
  if (style == nullptr) Raise(kASErrBadParameter, "PDStyleGetFontName: no style");
  return CopyUtf8(style->fontName, buffer, bufferSize);
}

void PDWordFinderEnumUnreadableText(PDWordFinder finder, ASInt32 pageNum, PDUnreadableTextProc proc,
                                    void* clientData) {
  PDWordFinderRec& f = Finder(finder, "PDWordFinderEnumUnreadableText");
  if (proc == nullptr) Raise(kASErrBadParameter, "PDWordFinderEnumUnreadableText: no callback");
  // The words say whether the page has any such character: only then is its content read
  // again, to tell them by font.
  bool any = false;
  for (const PDWordRec& word : PageOf(f, pageNum).words.words) {
    for (size_t i = 0; i < word.text.size() && !any;)
      any = words::IsUnreadableCharacter(platform::DecodeUtf16(word.text, i));
    if (any) break;
  }
  if (!any) return;
  for (const words::UnreadableText& found : words::FindUnreadableText(f.doc, pageNum)) {
    const PDUnreadableText text{found.font.c_str(), found.reason.c_str(),
                                static_cast<ASInt32>(found.boxes.size()), found.boxes.data(),
                                found.characters.data()};
    if (!proc(&text, clientData)) break;
  }
}

void PDWordFinderEnumUnreadContent(PDWordFinder finder, ASInt32 pageNum, PDUnreadContentProc proc,
                                   void* clientData) {
  PDWordFinderRec& f = Finder(finder, "PDWordFinderEnumUnreadContent");
  if (proc == nullptr) Raise(kASErrBadParameter, "PDWordFinderEnumUnreadContent: no callback");
  const words::PageWords& words = PageOf(f, pageNum).words;
  const std::string depth = " nested deeper than " + std::to_string(kPDEMaxFormDepth);
  if (words.formsTooDeep && !proc(("forms" + depth).c_str(), clientData)) return;
  if (words.patternsTooDeep) proc(("patterns" + depth).c_str(), clientData);
}

}  // namespace impl
}  // namespace qs::host
