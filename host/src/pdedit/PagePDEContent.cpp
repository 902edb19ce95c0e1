// The PagePDEContent calls: a page's content model.
#include "content/ContentInterpreter.h"
#include "content/PageContent.h"
#include "pd/PDImpl.h"
#include "runtime/HostImpl.h"

namespace qs::host {
namespace impl {

using namespace qs::host::content;

PDEContent PDPageAcquirePDEContent(PDPage page, ExtensionID /*extension*/) {
  PDPageRec& p = pd::Page(page, "PDPageAcquirePDEContent");
  PDEContentRec* content = nullptr;
  try {
    content = DocContent::Of(*p.doc->cos)->PageContent(p.dict);
  } catch (const HostError& e) {
    // A page past the budget of text is named: the reason alone would not say which.
    if (!IsTooMuchText(e.Code(), e.Detail())) throw;
    Raise(e.Code(),
          "page " + std::to_string(pd::PageNumber(*p.doc, p.dict) + 1) + ": " + e.Detail());
  }
  Acquire(content);
  return content;
}

// Gives back one reference; the cached content (and its edits) stays while the page is
// held, and goes with the page's last release unless it holds edits not yet set into the
// page (DocContent::Released). Returns the references still held by callers.
ASInt32 PDPageReleasePDEContent(PDPage page, ExtensionID /*extension*/) {
  PDPageRec& p = pd::Page(page, "PDPageReleasePDEContent");
  PDEContentRec* content = DocContent::Of(*p.doc->cos)->Cached(p.dict);
  if (content == nullptr || content->refs <= 1) return 0;  // only the cache holds it
  Release(content);
  return content->refs - 1;
}

}  // namespace impl

namespace {

// A pass over many pages holds one page's content at a time: what the cache keeps of a page
// goes when the page does.
void LetGoOfContent(PDPageRec& page) {
  if (page.doc->cos->content) content::DocContent::Of(*page.doc->cos)->Released(page.dict);
}

const bool kInstalled = (pd::AddPageReleaseHook(LetGoOfContent), true);

}  // namespace
}  // namespace qs::host
