#include <platform/FontconfigExit.h>

#include <fontconfig/fontconfig.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace qs::platform {

namespace {

std::mutex& ReleasesLock() {
  static auto* lock = new std::mutex;  // outlives the exit handler
  return *lock;
}

std::vector<void (*)()>& Releases() {
  static auto* releases = new std::vector<void (*)()>;
  return *releases;
}

std::atomic<bool> gKeep{false};
std::atomic<bool> gKeepCairo{false};

void ShutDown() {
  if (gKeep.load()) return;
  std::vector<void (*)()> releases;
  {
    std::lock_guard<std::mutex> hold(ReleasesLock());
    releases.swap(Releases());
  }
  for (auto it = releases.rbegin(); it != releases.rend(); ++it) (*it)();
#if defined(__SANITIZE_ADDRESS__)
  // Only a leak checker needs fontconfig's caches back. Without one the process's memory goes
  // back with it, and shutting fontconfig down could only fail: a sort Pango may still run in
  // a thread of its own at exit holds the caches, and FcFini then aborts on its assertion.
  FcFini();
#endif
  delete &Releases();
}

}  // namespace

void KeepFontconfigAtExit() { gKeep.store(true); }

void KeepCairoAtExit() { gKeepCairo.store(true); }
bool IsCairoKeptAtExit() { return gKeepCairo.load(); }

void ReleaseBeforeFontconfigExit(void (*release)()) {
  static const bool registered = [] {
    std::atexit(ShutDown);
    return true;
  }();
  (void)registered;
  std::lock_guard<std::mutex> hold(ReleasesLock());
  Releases().push_back(release);
}

}  // namespace qs::platform
