// Free lists per size class for short lists (list_pool.h). Each thread keeps
// its own lists; chunks are taken from the heap and kept for the life of the
// process, as the term nodes' are.
#include "engine/term/list_pool.h"

#include <array>
#include <mutex>
#include <new>

namespace quillo::list_pool {

namespace {

struct FreeNode {
  FreeNode* next;
};

constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = 16;  // up to 256 bytes: a dependency map's node fits
constexpr std::size_t kChunkBytes = 16384;

thread_local std::array<FreeNode*, kClasses> freeLists{};

// Chunks stay reachable, so leak checkers do not report them.
std::vector<void*>& chunks() {
  static std::vector<void*>* all = new std::vector<void*>;
  return *all;
}

std::size_t classOf(std::size_t bytes) {
  return (bytes + kGrain - 1) / kGrain - 1;
}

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

}  // namespace

void* allocate(std::size_t bytes) {
  if (bytes == 0 || bytes > kGrain * kClasses) return ::operator new(bytes);
  const std::size_t cls = classOf(bytes);
  if (!freeLists[cls]) refill(cls);
  FreeNode* node = freeLists[cls];
  freeLists[cls] = node->next;
  return node;
}

void deallocate(void* p, std::size_t bytes) noexcept {
  if (!p) return;
  if (bytes == 0 || bytes > kGrain * kClasses) {
    ::operator delete(p);
    return;
  }
  auto* node = static_cast<FreeNode*>(p);
  FreeNode*& list = freeLists[classOf(bytes)];
  node->next = list;
  list = node;
}

}  // namespace quillo::list_pool
