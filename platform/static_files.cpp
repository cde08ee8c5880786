// Files served as they are from the web directory and the fonts directory.
#include "platform/static_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/policy.h"

namespace quillo {

namespace {

std::string canonical(const std::string& dir) {
  if (dir.empty()) return {};
  char buf[PATH_MAX];
  if (realpath(dir.c_str(), buf) == nullptr) return {};
  struct stat st {};
  if (stat(buf, &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  return buf;
}

// Joins the segments of a relative URL path; false when one of them climbs or is not a name.
bool safeRelative(std::string_view rel, std::string& out) {
  if (rel.find('\0') != std::string_view::npos || rel.find('\\') != std::string_view::npos) {
    return false;
  }
  while (!rel.empty()) {
    size_t slash = rel.find('/');
    std::string_view seg = rel.substr(0, slash);
    rel = slash == std::string_view::npos ? std::string_view() : rel.substr(slash + 1);
    if (seg.empty() || seg == ".") continue;
    if (seg == "..") return false;
    out += '/';
    out += seg;
  }
  return true;
}

}  // namespace

OpenedFile::OpenedFile(OpenedFile&& other) noexcept
    : status_(other.status_),
      fd_(other.release()),
      size_(other.size_),
      contentType_(std::move(other.contentType_)),
      tag_(std::move(other.tag_)),
      font_(other.font_) {}

OpenedFile& OpenedFile::operator=(OpenedFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    status_ = other.status_;
    size_ = other.size_;
    contentType_ = std::move(other.contentType_);
    tag_ = std::move(other.tag_);
    font_ = other.font_;
    fd_ = other.release();
  }
  return *this;
}

OpenedFile::~OpenedFile() {
  if (fd_ >= 0) close(fd_);
}

int OpenedFile::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

StaticFiles::StaticFiles(std::string webDir, std::string fontsDir, std::string indexFile)
    : webDir_(canonical(webDir)),
      fontsDir_(canonical(fontsDir)),
      indexFile_(std::move(indexFile)) {}

OpenedFile StaticFiles::open(std::string_view urlPath) const {
  if (urlPath.empty() || urlPath.front() != '/') return OpenedFile(403);
  const std::string* root = &webDir_;
  std::string_view rel = urlPath.substr(1);
  constexpr std::string_view kFonts = "fonts/";
  if (rel.substr(0, kFonts.size()) == kFonts) {
    root = &fontsDir_;
    rel.remove_prefix(kFonts.size());
  } else if (rel.empty()) {
    rel = indexFile_;
  }
  std::string joined;
  if (!safeRelative(rel, joined)) return OpenedFile(403);
  if (root->empty() || joined.empty()) return OpenedFile(404);

  // Resolve every link, then require the result to stay inside the root; the final open
  // refuses a link swapped in meanwhile.
  std::string candidate = *root + joined;
  char buf[PATH_MAX];
  if (realpath(candidate.c_str(), buf) == nullptr) {
    struct stat st {};
    // A dangling link is still a link out of the tree as far as the client is concerned.
    return OpenedFile(lstat(candidate.c_str(), &st) == 0 ? 403 : 404);
  }
  std::string resolved = buf;
  if (resolved.size() <= root->size() || resolved.compare(0, root->size(), *root) != 0 ||
      resolved[root->size()] != '/') {
    return OpenedFile(403);
  }
  int fd = ::open(resolved.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return OpenedFile(errno == ELOOP ? 403 : 404);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return OpenedFile(404);
  }
  std::string tag = "\"" + std::to_string(st.st_size) + "-" + std::to_string(st.st_mtim.tv_sec) +
                    "." + std::to_string(st.st_mtim.tv_nsec) + "\"";
  return OpenedFile(fd, static_cast<uint64_t>(st.st_size), contentTypeFor(resolved), std::move(tag),
                    root == &fontsDir_);
}

}  // namespace quillo
