// The user's request to stop, and the temporary files being written.
#include "runtime/Interrupt.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace qs::host {
namespace {

volatile std::sig_atomic_t gInterrupt = 0;

// A slot is free (0), being filled or emptied (1), or holds a path (2).
struct TemporarySlot {
  std::atomic<int> state{0};
  char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the slots");

constexpr int kSlots = 16;
TemporarySlot gSlots[kSlots];

}  // namespace

void RequestInterrupt() noexcept { gInterrupt = 1; }

bool InterruptRequested() noexcept { return gInterrupt != 0; }

void ClearInterrupt() noexcept { gInterrupt = 0; }

PendingTemporary::PendingTemporary(const std::string& path) noexcept {
  if (path.empty() || path.size() >= PATH_MAX) return;
  for (int i = 0; i < kSlots; ++i) {
    int expected = 0;
    if (!gSlots[i].state.compare_exchange_strong(expected, 1)) continue;
    std::memcpy(gSlots[i].path, path.c_str(), path.size() + 1);
    gSlots[i].state.store(2);
    slot_ = i;
    return;
  }
}

void PendingTemporary::Release() noexcept {
  if (slot_ < 0) return;
  gSlots[slot_].state.store(0);
  slot_ = -1;
}

void RemovePendingTemporaries() noexcept {
  for (TemporarySlot& slot : gSlots) {
    int expected = 2;
    // The slot stays taken until its guard lets it go.
    if (slot.state.compare_exchange_strong(expected, 1)) unlink(slot.path);
  }
}

}  // namespace qs::host
