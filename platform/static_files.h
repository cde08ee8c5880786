// Files served as they are from the web directory and the fonts directory, and nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillo {

// An opened file, or the status that says why there is none. Owns the descriptor.
class OpenedFile {
 public:
  OpenedFile() = default;
  explicit OpenedFile(int status) : status_(status) {}
  OpenedFile(int fd, uint64_t size, std::string contentType, std::string tag = {},
             bool font = false)
      : status_(200),
        fd_(fd),
        size_(size),
        contentType_(std::move(contentType)),
        tag_(std::move(tag)),
        font_(font) {}
  OpenedFile(OpenedFile&& other) noexcept;
  OpenedFile& operator=(OpenedFile&& other) noexcept;
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
  ~OpenedFile();

  int status() const { return status_; }
  uint64_t size() const { return size_; }
  const std::string& contentType() const { return contentType_; }
  // The entity tag of this version of the file (its size and time of change).
  const std::string& tag() const { return tag_; }
  // Fonts do not change while the program is installed; a browser keeps them.
  bool font() const { return font_; }
  // Hands the descriptor over; the caller closes it.
  int release();

 private:
  int status_ = 404;
  int fd_ = -1;
  uint64_t size_ = 0;
  std::string contentType_;
  std::string tag_;
  bool font_ = false;
};

class StaticFiles {
 public:
  // Directories may be empty (nothing served from them). "/" serves indexFile;
  // "/fonts/..." is looked up in fontsDir.
  StaticFiles(std::string webDir, std::string fontsDir, std::string indexFile);

  // Opens the file for a decoded URL path: 403 for a path that leaves its directory
  // (by "..", a NUL, a backslash or a symbolic link), 404 when there is no regular file.
  OpenedFile open(std::string_view urlPath) const;

 private:
  std::string webDir_;    // canonical, empty when unusable
  std::string fontsDir_;  // canonical, empty when unusable
  std::string indexFile_;
};

}  // namespace quillo
