// What the fuzz entries share: a finding aborts with its reason, and the entries of the
// application start from a fresh state on their own documents directory.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillo::fuzz {

[[noreturn]] inline void fail(std::string_view what, std::string_view detail) {
  std::fprintf(stderr, "fuzz finding: %.*s\n%.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

inline void check(bool condition, std::string_view what, std::string_view detail) {
  if (!condition) fail(what, detail);
}

// One folder per process, emptied before every input; in memory where there is a tmpfs,
// since every save is synced.
inline std::filesystem::path scratchPath() {
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
  return base / ("quillo-fuzz-" + std::to_string(getpid()));
}

inline const std::filesystem::path& scratchDirectory() {
  static const std::filesystem::path dir = [] {
    std::filesystem::path d = scratchPath();
    std::filesystem::create_directories(d);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(scratchPath(), ec);
    });
    return d;
  }();
  return dir;
}

inline void emptyScratch() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(scratchDirectory(), ec)) {
    std::filesystem::remove_all(entry.path(), ec);
  }
}

// Reads bytes from the front of the input, zeros once it is used up.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
  bool empty() const { return at_ >= size_; }
  // What is left, as text.
  std::string_view rest() const {
    return {reinterpret_cast<const char*>(data_ + at_), size_ - at_};
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace quillo::fuzz
