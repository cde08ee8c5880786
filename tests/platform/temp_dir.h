// A fresh temporary directory per test, removed with everything in it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace quillo::test {

// Makes a uniquely named directory on construction and deletes its whole tree on destruction; when
// mkdtemp fails, path() is empty.
class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quillo-platform-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so it needs this writable string.
    char* made = mkdtemp(pattern.data());
    if (made != nullptr) path_ = made;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace quillo::test
