// Chunks for the free lists of list_pool.h, taken from the heap and kept for
// the life of the process, as the term nodes' are.
#include "engine/term/list_pool.h"

#include <mutex>

namespace quillo::list_pool {

namespace {

constexpr std::size_t kChunkBytes = 16384;

// Chunks stay reachable, so leak checkers do not report them.
std::vector<void*>& chunks() {
  static std::vector<void*>* all = new std::vector<void*>;
  return *all;
}

}  // namespace

void refill(std::size_t cls) {
  const std::size_t slot = (cls + 1) * kGrain;
  char* chunk = static_cast<char*>(::operator new(kChunkBytes));
  {
    static std::mutex mutex;
    const std::lock_guard<std::mutex> lock(mutex);
    chunks().push_back(chunk);
  }
  FreeNode*& list = freeLists[cls];
  for (std::size_t at = 0; at + slot <= kChunkBytes; at += slot) {
    auto* node = reinterpret_cast<FreeNode*>(chunk + at);
    node->next = list;
    list = node;
  }
}

}  // namespace quillo::list_pool
