// qshost's content inspection: the JSON form of page content, and the rewrite of every page.
#include "ContentReport.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>

#include <platform/Unicode.h>

#include "as/Files.h"
#include "content/PageContent.h"
#include "content/TextExtractor.h"
#include "content/TraceConsumer.h"
#include "pd/PDImpl.h"
#include "runtime/HostImpl.h"
#include "words/PageWords.h"

namespace qs::host::content {
namespace {

// Gives the word written as "type" in the JSON, so changing one here changes what readers of the
// output see. A type without a case of its own becomes "other", while kPDEUnknown has its own
// word.
const char* TypeName(PDEType type) {
  switch (type) {
    case kPDEText:
      return "text";
    case kPDEPath:
      return "path";
    case kPDEImage:
      return "image";
    case kPDEForm:
      return "form";
    case kPDEXObject:
      return "xobject";
    case kPDEPlace:
      return "place";
    case kPDEContainer:
      return "container";
    case kPDEShading:
      return "shading";
    case kPDEUnknown:
      return "unknown";
    case kPDEGroup:
      return "group";
    default:
      return "other";
  }
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// A JSON string of UTF-16 text appended to `out`, read as Utf16ToUtf8 reads it.
void AppendJsonString(std::string& out, const std::u16string& text) {
  out += '"';
  for (size_t i = 0; i < text.size();) {
    const char16_t unit = text[i];
    // The escapes concern units below 0x80 only. DecodeUtf16 has to move `i` on itself, past one
    // unit or a surrogate pair, since this branch skips the ++i below.
    if (unit >= 0x80) {
      qs::platform::AppendUtf8(out, qs::platform::DecodeUtf16(text, i));
      continue;
    }
    ++i;
    if (unit == u'"' || unit == u'\\') {
      out += '\\';
      out += static_cast<char>(unit);
    } else if (unit < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(unit));
      out += esc;
    } else {
      out += static_cast<char>(unit);
    }
  }
  out += '"';
}

// A JSON array of numbers (three decimals) appended to `out`.
void AppendJsonNumbers(std::string& out, std::initializer_list<double> values) {
  out += '[';
  bool first = true;
  for (double v : values) {
    if (!first) out += ", ";
    AppendNumber(out, v, 3);
    first = false;
  }
  out += ']';
}

std::string JsonNumbers(std::initializer_list<double> values) {
  std::string out = "[";
  bool first = true;
  for (double v : values) {
    out += (first ? "" : ", ") + FormatNumber(v, 3);
    first = false;
  }
  return out + "]";
}

// An invalid rectangle becomes null, so it can't be taken for an empty box at the origin. The
// numbers stand in the order left, bottom, right, top.
std::string JsonRect(const Rect& r) {
  if (!r.valid) return "null";
  return JsonNumbers({r.left, r.bottom, r.right, r.top});
}

std::string JsonMatrix(const Matrix& m) { return JsonNumbers({m.a, m.b, m.c, m.d, m.e, m.f}); }

// The elements as JSON; forms are entered at most kPDEMaxFormDepth deep.
void Elements(PDEContentRec& content, const std::string& indent, std::string& out,
              int formDepth = 0) {
  out += "[";
  bool first = true;
  for (PDEElementRec* e : content.elems) {
    out += (first ? "\n" : ",\n") + indent + "  {\"type\": \"" + TypeName(e->type) +
           "\", \"matrix\": " + JsonMatrix(ElementMatrix(*e)) +
           ", \"bbox\": " + JsonRect(ElementBox(*e));
    first = false;
    if (e->type == kPDEText) {
      size_t chars = 0;
      for (const auto& run : static_cast<PDETextRec*>(e)->runs) chars += run.Count();
      out += ", \"runs\": " + std::to_string(static_cast<PDETextRec*>(e)->runs.size()) +
             ", \"chars\": " + std::to_string(chars);
    }
    // The tag is written without its first character. It must have at least one, as substr(1)
    // throws on an empty string.
    if (e->type == kPDEContainer)
      out += ", \"tag\": " + JsonString(static_cast<PDEContainerRec*>(e)->marked.tag.substr(1));
    const bool form = e->type == kPDEForm;
    // Only forms count towards the depth: elements of the page itself have formDepth 0, those of a
    // form on it 1, and any other element hands its own depth on. A form met at kPDEMaxFormDepth
    // is still listed, but without "elements", which ends the recursion even if a form draws
    // itself.
    PDEContentRec* inner = form && formDepth >= kPDEMaxFormDepth ? nullptr : InnerContent(*e);
    if (inner != nullptr) {
      out += ", \"elements\": ";
      Elements(*inner, indent + "  ", out, formDepth + (form ? 1 : 0));
    }
    out += "}";
  }
  // With no elements `first` is still set and the list closes as "[]"; otherwise the bracket goes
  // on a line of its own at the caller's indent.
  out += first ? "]" : "\n" + indent + "]";
}

// The caller gets the document and has to close it. The path name is needed just for the open
// call, so it is released after success and also before an error is passed on.
PDDoc Open(const std::string& path, const char* password) {
  ASPathName name = NewPathName(path);
  try {
    PDDoc doc = impl::PDDocOpen(name, nullptr, password, true);
    impl::ASFileSysReleasePath(nullptr, name);
    return doc;
  } catch (...) {
    impl::ASFileSysReleasePath(nullptr, name);
    throw;
  }
}

// Closes the document however the function holding it is left, also when an error is raised. An
// error from the closing itself is swallowed, because one leaving a destructor would end the
// program.
struct DocCloser {
  PDDoc doc;
  ~DocCloser() {
    try {
      impl::PDDocClose(doc);
    } catch (...) {
    }
  }
};

// Its users declare it after their DocCloser, so it is destroyed first and the page goes back
// before the document closes.
struct PageReleaser {
  PDPage page;
  ~PageReleaser() {
    try {
      impl::PDPageRelease(page);
    } catch (...) {
    }
  }
};

// The pages asked for, 1-based: all of them when both are 0; a range outside the document is
// refused.
void PageRangeOf(PDDoc doc, int& first, int& last) {
  const ASInt32 count = impl::PDDocGetNumPages(doc);
  // Only 0 and 0 together stand for all pages; 0 and 3 is refused below.
  if (first == 0 && last == 0) {
    first = 1;
    last = count;
  }
  // A range is refused, not cut to fit: 8 to 12 of a ten-page document raises the error. In a
  // document without pages 0 and 0 has become 1 and 0, which first > last refuses.
  if (first < 1 || last > count || first > last)
    Raise(kASErrBadParameter, "pages " + std::to_string(first) + "-" + std::to_string(last) +
                                  " are not in the document (it has " + std::to_string(count) +
                                  ")");
}

}  // namespace

// Builds the whole report in memory and returns it at the end, so an error on a later page leaves
// the caller with no partial JSON.
std::string ContentJson(const std::string& path, const char* password, int first, int last) {
  PDDoc doc = Open(path, password);
  DocCloser closer{doc};
  PageRangeOf(doc, first, last);
  std::string out = "{\"file\": " + JsonString(path) + ", \"pages\": [";
  for (int number = first; number <= last; ++number) {
    // Page numbers count from 1 in the arguments and the output, but from 0 in the host's calls.
    PDPage page = impl::PDDocAcquirePage(doc, number - 1);
    PageReleaser releaser{page};
    PDPageRec& p = pd::Page(page, "content");
    auto docContent = DocContent::Of(*p.doc->cos);
    // The characters come from the element tree itself, forms entered, in page space.
    const size_t warned = docContent->Warnings().size();
    PDEContent content = impl::PDPageAcquirePDEContent(page, nullptr);
    const size_t treeWarnings = docContent->Warnings().size();
    std::string elements;
    ExtractedText extracted;
    // The elements belong to the acquired content, so both results are made before it is released,
    // and the rest of the loop uses those results alone. The content is also given back when an
    // error passes through.
    try {
      Elements(static_cast<PDEContentRec&>(*content), "    ", elements);
      extracted = ExtractText(static_cast<PDEContentRec&>(*content));
    } catch (...) {
      impl::PDPageReleasePDEContent(page, nullptr);
      throw;
    }
    impl::PDPageReleasePDEContent(page, nullptr);
    out += std::string(number == first ? "\n" : ",\n") + "  {\"page\": " + std::to_string(number) +
           ",\n   \"elements\": " + elements + ",\n   \"characters\": [";
    bool firstChar = true;
    for (const ExtractedChar& ch : extracted.chars) {
      // A character without text is written as U+FFFD, the bytes EF BF BD, unless noCharacter is
      // set; then its text stays an empty string.
      out += std::string(firstChar ? "\n" : ",\n") + "    {\"text\": " +
             JsonString(ch.text.empty() && !ch.noCharacter ? "\xEF\xBF\xBD" : Utf8(ch.text)) +
             ", \"box\": " + JsonRect(ch.box);
      if (ch.estimated) out += ", \"estimated\": true";
      // In PDF, text rendering mode 3 neither fills nor strokes and mode 7 only adds to the
      // clipping path, so neither leaves a mark on the page.
      if (ch.render == 3 || ch.render == 7) out += ", \"invisible\": true";
      out += "}";
      firstChar = false;
    }
    out += firstChar ? "]" : "\n   ]";
    // The document's warnings pile up over the pages, so this page's are those after the count
    // taken before its content was read: with 2 then and 5 now, the last 3. The min keeps the
    // start inside the list should it have become shorter.
    const auto& docWarnings = docContent->Warnings();
    std::vector<std::string> warnings(
        docWarnings.begin() + static_cast<std::ptrdiff_t>(std::min(warned, docWarnings.size())),
        docWarnings.end());
    for (const std::string& w : extracted.warnings) warnings.push_back(w);
    // The fonts' warnings have no such starting count: their list is added whole for each page, so
    // one entry can appear under several pages.
    for (const std::string& w : docContent->Fonts().Warnings()) warnings.push_back(w);
    // What reading the forms' content found that the extractor did not (forms given up).
    for (size_t i = treeWarnings; i < docContent->Warnings().size(); ++i) {
      const std::string& w = docContent->Warnings()[i];
      if (std::find(warnings.begin(), warnings.end(), w) == warnings.end()) warnings.push_back(w);
    }
    out += ",\n   \"warnings\": [";
    for (size_t i = 0; i < warnings.size(); ++i) out += (i ? ", " : "") + JsonString(warnings[i]);
    out += "]}";
  }
  out += "\n]}\n";
  return out;
}

}  // namespace qs::host::content

namespace qs::host::content {

// Goes through all pages first and saves once at the end, so an error on a page leaves the
// function before anything is written to `out`.
void RewriteDocument(const std::string& in, const std::string& out, const char* password) {
  PDDoc doc = Open(in, password);
  DocCloser closer{doc};
  const ASInt32 count = impl::PDDocGetNumPages(doc);
  for (ASInt32 i = 0; i < count; ++i) {
    PDPage page = impl::PDDocAcquirePage(doc, i);
    PageReleaser releaser{page};
    impl::PDPageAcquirePDEContent(page, nullptr);
    // A page whose content cannot be written (a document that can take no new object) gives
    // its content back too.
    struct ContentReleaser {
      PDPage page;
      bool held = true;
      ~ContentReleaser() {
        // The guard covers the time from acquiring the content to setting it back. After that the
        // function releases it directly, where an error is passed on instead of swallowed.
        if (!held) return;
        try {
          impl::PDPageReleasePDEContent(page, nullptr);
        } catch (...) {
        }
      }
    } content{page};
    impl::PDPageSetPDEContent(page, nullptr);
    // Cleared before the release, not after it, so that a release that throws is not tried a
    // second time by the destructor.
    content.held = false;
    impl::PDPageReleasePDEContent(page, nullptr);
    // Written and no longer held: the page's content need not stay in memory while the
    // other pages are read.
    PDPageRec& p = pd::Page(page, "RewriteDocument");
    DocContent::Of(*p.doc->cos)->Forget(p.dict);
  }
  ASPathName target = NewPathName(out);
  try {
    // A full save writes the file anew instead of appending the changes, and collecting garbage
    // leaves out objects that nothing refers to any more.
    impl::PDDocSave(doc, PDSaveFull | PDSaveCollectGarbage, target, nullptr);
  } catch (...) {
    impl::ASFileSysReleasePath(nullptr, target);
    throw;
  }
  impl::ASFileSysReleasePath(nullptr, target);
}

}  // namespace qs::host::content

namespace qs::host::content {

// Hands the text on one step late: each turn of the loop first writes what the turn before it
// made. Pages 1 to 3 thus give four calls: the opening, page 1, page 2, and page 3 with the
// closing brackets. When a later page raises an error, the receiver already has the earlier pieces
// and so an unfinished JSON text.
void WriteWordsJson(const std::string& path, const char* password, int first, int last,
                    const std::function<void(const std::string&)>& write) {
  PDDoc doc = Open(path, password);
  DocCloser closer{doc};
  PageRangeOf(doc, first, last);
  // One finder serves all the pages. Its destroyer is declared after the DocCloser and so runs
  // first, while the document is still open.
  PDWordFinder finder =
      impl::PDDocCreateWordFinderUCS(doc, pdWordFinderLatestAlgVersion, 0, nullptr);
  struct FinderDestroyer {
    PDWordFinder finder;
    ~FinderDestroyer() {
      try {
        impl::PDWordFinderDestroy(finder);
      } catch (...) {
      }
    }
  } destroyer{finder};
  std::string out = "{\"file\": " + JsonString(path) + ", \"pages\": [";
  for (int number = first; number <= last; ++number) {
    write(out);
    out.clear();
    PDWord* words = nullptr;
    // The word list is held until the release at the end of this turn. The references `w` and `q`
    // point into it, so what is needed must be copied to `out` before then.
    const ASInt32 n = impl::PDWordFinderAcquireWordList(finder, number - 1, &words);
    out += std::string(number == first ? "\n" : ",\n") + "  {\"page\": " + std::to_string(number) +
           ", \"words\": [";
    for (ASInt32 i = 0; i < n; ++i) {
      const PDWordRec& w = *words[i];
      const PDWordRec::Quad& q = w.quad;
      out += i == 0 ? "\n" : ",\n";
      out += "    {\"text\": ";
      AppendJsonString(out, w.text);
      out += ", \"box\": ";
      if (w.box.valid) {
        AppendJsonNumbers(out, {w.box.left, w.box.bottom, w.box.right, w.box.top});
      } else {
        out += "null";
      }
      out += ", \"quads\": [";
      // "quads" is a list of lists, though one quadrilateral is written for each word: eight
      // numbers, the x and y of corners 0 to 3 in turn.
      AppendJsonNumbers(out, {q.corner[0].x, q.corner[0].y, q.corner[1].x, q.corner[1].y,
                              q.corner[2].x, q.corner[2].y, q.corner[3].x, q.corner[3].y});
      out += "], \"space_after\": ";
      out += (w.attr & pdWordSpaceFollows) != 0 ? "true" : "false";
      out += ", \"line_end\": ";
      out += (w.attr & pdWordLastOnLine) != 0 ? "true" : "false";
      out += ", \"chars\": [";
      for (size_t c = 0; c < w.chars.size(); ++c) {
        if (c != 0) out += ", ";
        char digits[16];
        // to_chars writes no terminating null, so the end pointer it returns tells how far to
        // append.
        out.append(digits, std::to_chars(digits, digits + sizeof digits, w.chars[c]).ptr);
      }
      out += "]}";
    }
    out += n == 0 ? "]}" : "\n  ]}";
    impl::PDWordFinderReleaseWordList(finder, number - 1);
  }
  out += "\n]}\n";
  write(out);
}

// Joins the pieces into one string, which holds the words of all the pages in memory at once;
// WriteWordsJson lets a caller avoid that.
std::string WordsJson(const std::string& path, const char* password, int first, int last) {
  std::string out;
  WriteWordsJson(path, password, first, last, [&](const std::string& piece) { out += piece; });
  return out;
}

}  // namespace qs::host::content
