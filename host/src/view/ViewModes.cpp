// A view document's mode (the panel beside its pages) and its title as tests read it.
#include <host/HostTestHooks.h>
#include <platform/Unicode.h>

#include "cos/CosImpl.h"
#include "view/ViewModel.h"

namespace qs::host {

std::string ViewDocTitle(AVDoc doc) {
  return platform::Utf16ToUtf8(view::CheckedDoc(doc, "ViewDocTitle").title);
}

namespace impl {

void AVDocSetViewMode(AVDoc doc, PDPageMode mode) {
  AVDocRec& view = view::CheckedDoc(doc, "AVDocSetViewMode");
  switch (mode) {
    case PDDontCare:
      return;
    case PDUseNone:
    case PDUseThumbs:
    case PDUseBookmarks:
    case PDFullScreen:
    case PDUseOC:
    case PDUseAttachments:
      view.viewMode = mode;
      return;
    default:
      cos::BadParameter("AVDocSetViewMode", "no such view mode");
  }
}

PDPageMode AVDocGetViewMode(AVDoc doc) {
  return view::CheckedDoc(doc, "AVDocGetViewMode").viewMode;
}

}  // namespace impl
}  // namespace qs::host
