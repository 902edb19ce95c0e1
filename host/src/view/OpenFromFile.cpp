// Opening a PDF file in a view document, and reading one without holding up the screen.
#include "view/OpenFromFile.h"

#include "pd/PDImpl.h"
#include "runtime/HostImpl.h"

namespace qs::host {

namespace view {

BackgroundOpen::BackgroundOpen(std::string path, std::optional<std::string> password)
    : path_(std::move(path)), password_(std::move(password)) {
  reader_ = std::thread([this] {
    try {
      parsed_ = pd::ParseFile(path_, password_ ? password_->c_str() : nullptr, true, stop_);
    } catch (...) {
      error_ = std::current_exception();
    }
    done_.store(true, std::memory_order_release);
  });
}

BackgroundOpen::~BackgroundOpen() {
  if (!taken_) Stop();
  if (reader_.joinable()) reader_.join();
}

PDDoc BackgroundOpen::Take() {
  if (!Done() || taken_) Raise(kASErrBadParameter, "BackgroundOpen::Take: nothing to take");
  taken_ = true;
  if (reader_.joinable()) reader_.join();
  if (Stopped()) Raise(kASErrCancelled, "the open was stopped");
  if (error_) std::rethrow_exception(error_);
  return pd::AdoptParsed(std::move(parsed_));
}

}  // namespace view

namespace impl {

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

}  // namespace impl
}  // namespace qs::host
