// Storage for the operand lists of terms and the other small nodes that come
// and go with them. Nearly every list holds one to four references and lives
// as briefly as the node that owns it; free lists per size beat the general
// heap. Checked builds use the heap so that the sanitizers see every list.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace quillo {

namespace list_pool {

struct FreeNode {
  FreeNode* next;
};

inline constexpr std::size_t kGrain = 16;
inline constexpr std::size_t kClasses = 16;  // up to 256 bytes: a dependency map's node fits

// Each thread keeps its own lists.
inline thread_local std::array<FreeNode*, kClasses> freeLists{};

inline std::size_t classOf(std::size_t bytes) {
  return (bytes + kGrain - 1) / kGrain - 1;
}

// Takes a fresh chunk for the size class.
void refill(std::size_t cls);

// The fast paths are inline: they run for nearly every node the engine makes.
inline void* allocate(std::size_t bytes) {
  if (bytes == 0 || bytes > kGrain * kClasses) return ::operator new(bytes);
  const std::size_t cls = classOf(bytes);
  if (!freeLists[cls]) refill(cls);
  FreeNode* node = freeLists[cls];
  freeLists[cls] = node->next;
  return node;
}

inline void deallocate(void* p, std::size_t bytes) noexcept {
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

}  // namespace list_pool

template <class T>
struct ListAllocator {
  using value_type = T;

  ListAllocator() = default;
  template <class U>
  ListAllocator(const ListAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) { return static_cast<T*>(list_pool::allocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { list_pool::deallocate(p, n * sizeof(T)); }

  friend bool operator==(const ListAllocator&, const ListAllocator&) { return true; }
};

#ifdef QUILLO_CHECKED_REFS
template <class T>
using PooledAllocator = std::allocator<T>;
#else
template <class T>
using PooledAllocator = ListAllocator<T>;
#endif
template <class T>
using PooledVector = std::vector<T, PooledAllocator<T>>;

}  // namespace quillo
