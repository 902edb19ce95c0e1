// The PagePDEContent calls: a page's content model.
#include "content/PageContent.h"
#include "pd/PDImpl.h"
#include "runtime/HostImpl.h"

namespace qs::host {
namespace impl {

using namespace qs::host::content;

PDEContent PDPageAcquirePDEContent(PDPage page, ExtensionID /*extension*/) {
  PDPageRec& p = pd::Page(page, "PDPageAcquirePDEContent");
  PDEContentRec* content = DocContent::Of(*p.doc->cos)->PageContent(p.dict);
  Acquire(content);
  return content;
}

// Gives back one reference; the cached content (and its edits) stays with the document.
// Returns the references still held by callers.
ASInt32 PDPageReleasePDEContent(PDPage page, ExtensionID /*extension*/) {
  PDPageRec& p = pd::Page(page, "PDPageReleasePDEContent");
  PDEContentRec* content = DocContent::Of(*p.doc->cos)->Cached(p.dict);
  if (content == nullptr || content->refs <= 1) return 0;  // only the cache holds it
  Release(content);
  return content->refs - 1;
}

}  // namespace impl
}  // namespace qs::host
