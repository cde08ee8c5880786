// A free list for term nodes. Each thread keeps its own list; chunks are
// taken from the heap and kept for the life of the process.
#include <mutex>
#include <new>
#include <vector>

#include "engine/term/term.h"

#ifndef QUILLO_CHECKED_REFS

namespace quillo::term_pool {

namespace {

constexpr std::size_t kSlot = (sizeof(Term) + alignof(Term) - 1) / alignof(Term) * alignof(Term);
constexpr std::size_t kChunkTerms = 512;

// Chunks stay reachable, so leak checkers do not report them.
std::vector<void*>& chunks() {
  static std::vector<void*>* all = new std::vector<void*>;
  return *all;
}

}  // namespace

void refill() {
  char* chunk = static_cast<char*>(::operator new(kSlot* kChunkTerms));
  {
    static std::mutex mutex;
    const std::lock_guard<std::mutex> lock(mutex);
    chunks().push_back(chunk);
  }
  for (std::size_t i = 0; i < kChunkTerms; ++i) {
    auto* node = reinterpret_cast<FreeNode*>(chunk + i * kSlot);
    node->next = freeList;
    freeList = node;
  }
}

}  // namespace quillo::term_pool

#endif
