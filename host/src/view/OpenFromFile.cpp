// Opening a PDF file in a view document.
#include "pd/PDImpl.h"
#include "runtime/HostImpl.h"

namespace qs::host::impl {

// The view document holds the document; the opener's reference is given back, so closing
// the view document closes the file. A file that cannot be opened raises as PDDocOpen does.
AVDoc AVDocOpenFromFile(ASPathName path, ASFileSys fileSys, ASConstText title) {
  PDDoc doc = PDDocOpen(path, fileSys, nullptr, true);
  AVDoc view = nullptr;
  try {
    view = AVDocOpenFromPDDoc(doc, title);
  } catch (...) {
    PDDocClose(doc);
    throw;
  }
  PDDocRelease(doc);
  return view;
}

}  // namespace qs::host::impl
