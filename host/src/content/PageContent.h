#pragma once
// The page content model's state of one document: its fonts, loaded once each, the
// content of each page acquired (one cached content object per page while the document is
// open), and the warnings about damaged content, collected on the document.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/ContentInterpreter.h"
#include "content/PDEImpl.h"

struct PDPageRec;

namespace qs::host::content {

class DocContent {
 public:
  static constexpr size_t kMaxWarnings = 1000;

  // The state of a document, made on first use.
  static std::shared_ptr<DocContent> Of(CosDocRec& cos);
  explicit DocContent(CosDocRec& cos) : cos_(&cos) {}
  ~DocContent();
  DocContent(const DocContent&) = delete;
  DocContent& operator=(const DocContent&) = delete;

  FontCache& Fonts() { return fonts_; }
  CosDocRec& Cos() { return *cos_; }

  // Content bytes and resources read into a new content object (one reference); `forms`
  // are the form XObjects the content belongs to, outermost first (none for a page).
  Ref<PDEContentRec> Parse(const std::string& data, QPDFObjectHandle resources,
                           std::vector<QPDFObjGen> forms = {});
  void Warn(const std::string& what);
  const std::vector<std::string>& Warnings() const { return warnings_; }

  // The cached content of a page: parsed on first use and again when the page's
  // /Contents or /Resources were replaced since. The result is borrowed from the cache.
  PDEContentRec* PageContent(QPDFObjectHandle page);
  // The page's cached content without reading it (null when there is none).
  PDEContentRec* Cached(QPDFObjectHandle page);
  // Records what the page's /Contents and /Resources now are (after a set), so the cache
  // stays valid, and that the content was written.
  void PageWritten(QPDFObjectHandle page);
  // Lets go of the page's cached content once only the cache holds it (no content and no
  // element of it held by a caller) and it holds nothing unwritten: it was not edited, or
  // not since it was written. The next acquisition reads the page again.
  void Released(QPDFObjectHandle page);
  // Forgets the page's cached content (its last reference goes with the cache).
  void Forget(QPDFObjectHandle page);
  // The document's indirect copy of a font made in memory (a direct font dictionary, such
  // as a new standard-14 font): one object per font, so every page written names the same.
  QPDFObjectHandle IndirectFont(const std::shared_ptr<const Font>& font, QPDFObjectHandle dict);
  // Host objects handed out borrowed that describe this document's objects (such as the
  // colour space of an element's colour), one per key; they live as long as this state.
  // The slot is null until the caller fills it.
  PDEObjectRec*& Borrowed(const std::string& key) { return borrowed_[key]; }

 private:
  struct PageEntry {
    Ref<PDEContentRec> content;
    QPDFObjectHandle contents = QPDFObjectHandle::newNull();
    std::string contentsText;  // an array's entries as read
    QPDFObjectHandle resources = QPDFObjectHandle::newNull();
    bool written = false;         // set into the page by PDPageSetPDEContent
    std::uint64_t writtenAt = 0;  // EditCount() then
  };
  CosDocRec* cos_;
  FontCache fonts_;
  std::map<QPDFObjGen, PageEntry> pages_;
  std::map<const Font*, std::pair<std::shared_ptr<const Font>, QPDFObjectHandle>> newFonts_;
  std::vector<std::string> warnings_;
  std::map<std::string, PDEObjectRec*> borrowed_;
};

// The content inside an element, read from a form's XObject on first use (raises
// kPDErrDamaged when the form has no stream or its data cannot be read); a container's or a
// group's as held; null for every other element. Borrowed from the element.
PDEContentRec* InnerContent(PDEElementRec& element);

// The page's content bytes: its /Contents streams joined with a newline between them. Content
// past its limit gives nothing, with the problem ContentTooLarge().
std::string PageContentData(QPDFObjectHandle page, std::vector<std::string>& problems);
// The page's resources, inherited from the page tree when the page has none; a new, empty
// dictionary when neither names any.
QPDFObjectHandle PageResources(QPDFObjectHandle page);
// The same, but null when neither the page nor the page tree names any.
QPDFObjectHandle NamedPageResources(QPDFObjectHandle page);
// A stream's data with its filters decoded; raises kPDErrDamaged when it cannot be read or
// passes the content's limit.
std::string StreamBytes(QPDFObjectHandle stream, const std::string& what);

// Why content past its limit is refused: "content larger than 256 MB".
std::string ContentTooLarge();

// "page N" for a page of its document's page tree (N counted from 1), else "page" and its
// object's number.
std::string PageName(QPDFObjectHandle page);

// How many times a page's content was parsed since the start (HostPageContentReads).
std::uint64_t& PageContentReads();

}  // namespace qs::host::content
