// Intrusive, single-threaded reference counting for engine objects.
// The engine runs on one thread, so the count is a plain integer. Builds with
// QUILLO_CHECKED_REFS verify the count on every change and catch a null
// dereference before it turns into a wild read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace quillo {

#ifdef QUILLO_CHECKED_REFS
[[noreturn]] inline void refFault(const char* what) {
  std::fprintf(stderr, "reference counting fault: %s\n", what);
  std::abort();
}
#endif

class RefCounted {
 public:
  RefCounted() = default;
  // A copy is a new object: it starts unreferenced.
  RefCounted(const RefCounted&) {}
  RefCounted& operator=(const RefCounted&) { return *this; }

  void retain() const { ++refCount_; }
  // True when the last reference went away.
  bool release() const {
#ifdef QUILLO_CHECKED_REFS
    if (refCount_ <= 0) refFault("release of an unreferenced object");
#endif
    return --refCount_ == 0;
  }
  int32_t useCount() const {
    return refCount_;
  }

 protected:
  ~RefCounted() {
#ifdef QUILLO_CHECKED_REFS
    if (refCount_ != 0) refFault("destroyed while still referenced");
#endif
  }

 private:
  mutable int32_t refCount_ = 0;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  explicit Ref(T* p) : p_(p) {
    if (p_) p_->retain();
  }
  Ref(const Ref& o) : p_(o.p_) {
    if (p_) p_->retain();
  }
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  Ref(const Ref<U>& o) : Ref(o.get()) {}
  ~Ref() { reset(); }

  Ref& operator=(const Ref& o) {
    Ref(o).swap(*this);
    return *this;
  }
  Ref& operator=(Ref&& o) noexcept {
    Ref(std::move(o)).swap(*this);
    return *this;
  }
  Ref& operator=(std::nullptr_t) {
    reset();
    return *this;
  }

  void reset() {
    if (p_ && p_->release()) delete p_;
    p_ = nullptr;
  }
  void swap(Ref& o) noexcept { std::swap(p_, o.p_); }
  // Gives up the pointer without releasing it: the caller takes over the
  // reference.
  T* detach() noexcept { return std::exchange(p_, nullptr); }

  T* get() const { return p_; }
  T& operator*() const { return *checked(); }
  T* operator->() const { return checked(); }
  explicit operator bool() const { return p_ != nullptr; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.p_ == b.p_; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.p_ == nullptr; }

 private:
  T* checked() const {
#ifdef QUILLO_CHECKED_REFS
    if (!p_) refFault("dereference of a null reference");
#endif
    return p_;
  }
  T* p_ = nullptr;
};

template <class T, class... Args>
Ref<T> makeRef(Args&&... args) {
  return Ref<T>(new T(std::forward<Args>(args)...));
}

}  // namespace quillo
