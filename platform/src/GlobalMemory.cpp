#include <platform/GlobalMemory.h>

#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <vector>

struct HGLOBAL__ {
  std::vector<unsigned char> bytes;
  int locks = 0;
};

namespace {

// The blocks handed out, so that a freed or made-up handle is refused, not followed.
struct Blocks {
  std::mutex lock;
  std::set<HGLOBAL> live;
};

Blocks& State() {
  static Blocks* blocks = new Blocks();  // lives as long as the process: handles may outlive
  return *blocks;                        // static destruction order
}

}  // namespace

HGLOBAL GlobalAlloc(UINT, std::size_t bytes) {
  std::unique_ptr<HGLOBAL__> block(new (std::nothrow) HGLOBAL__());
  if (block == nullptr) return nullptr;
  try {
    block->bytes.assign(bytes, 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  Blocks& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.live.insert(block.get());
  return block.release();
}

void* GlobalLock(HGLOBAL memory) {
  Blocks& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.live.count(memory) == 0) return nullptr;
  ++memory->locks;
  // A block of no bytes still gives a pointer that is not null.
  return memory->bytes.empty() ? static_cast<void*>(memory) : memory->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL memory) {
  Blocks& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.live.count(memory) == 0 || memory->locks == 0) return 0;
  return --memory->locks > 0 ? 1 : 0;
}

std::size_t GlobalSize(HGLOBAL memory) {
  Blocks& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.live.count(memory) != 0 ? memory->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  Blocks& state = State();
  {
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.live.erase(memory) == 0) return memory;
  }
  delete memory;
  return nullptr;
}
