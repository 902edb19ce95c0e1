// The bounding box of what a page draws.
#include "content/PageContent.h"
#include "pd/PDImpl.h"
#include "runtime/HostImpl.h"

namespace qs::host {
namespace impl {

using namespace qs::host::content;

// The union of the boxes of the page's elements in user space (a form's, a container's and
// a group's box covers what they hold), clipped by neither box of the page; an empty
// rectangle at the origin when the page draws nothing.
void PDPageGetBBox(PDPage page, ASFixedRect* box) {
  if (box == nullptr) Raise(kASErrBadParameter, "PDPageGetBBox: no rectangle");
  PDPageRec& p = pd::Page(page, "PDPageGetBBox");
  PDEContentRec* content = DocContent::Of(*p.doc->cos)->PageContent(p.dict);
  Rect all;
  for (const auto& element : content->elems) all.Add(ElementBox(*element));
  *box = all.valid ? ToFixed(all) : ASFixedRect{0, 0, 0, 0};
}

}  // namespace impl
}  // namespace qs::host
