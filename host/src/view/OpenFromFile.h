#pragma once
// Opening a PDF file without holding up the screen: qpdf reads the file (and repairs it) on a
// thread of its own, while the front end's loop goes on; the document is made on the host's
// thread once the file was read. Stopping the open makes qpdf's next read raise, and what it
// read is dropped: no document is made from a stopped open.
#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "pd/PDImpl.h"

namespace qs::host::view {

class BackgroundOpen {
 public:
  // Starts reading `path` (with `password` when given).
  BackgroundOpen(std::string path, std::optional<std::string> password);
  // Stops the reading and waits for it; what it read goes.
  ~BackgroundOpen();
  BackgroundOpen(const BackgroundOpen&) = delete;
  BackgroundOpen& operator=(const BackgroundOpen&) = delete;

  const std::string& Path() const { return path_; }
  // True once the reading ended (read, failed or stopped).
  bool Done() const { return done_.load(std::memory_order_acquire); }
  // Asks the reading to stop; it ends soon after (at qpdf's next read).
  void Stop() { stop_->asked = true; }
  bool Stopped() const { return stop_->asked; }
  // Once Done, on the host's thread: the document (its opener's reference), or the open's
  // error raised (kASErrCancelled when it was stopped). Once only.
  PDDoc Take();

 private:
  std::string path_;
  std::optional<std::string> password_;
  const std::shared_ptr<pd::OpenStop> stop_ = std::make_shared<pd::OpenStop>();
  std::atomic<bool> done_{false};
  pd::ParsedFile parsed_;
  std::exception_ptr error_;
  bool taken_ = false;
  std::thread reader_;
};

}  // namespace qs::host::view
