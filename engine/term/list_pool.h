// Storage for the operand lists of terms and the other small nodes that come
// and go with them. Nearly every list holds one to four references and lives
// as briefly as the node that owns it; free lists per size beat the general
// heap. Checked builds use the heap so that the sanitizers see every list.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace quillo {

namespace list_pool {
void* allocate(std::size_t bytes);
void deallocate(void* p, std::size_t bytes) noexcept;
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
