// The advisory lock on the data directory. flock and not fcntl: an fcntl lock would go as soon
// as any descriptor of the file in this process is closed.
#include "cli/data_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

namespace quillo::cli {

namespace {

constexpr const char* kLockFile = "serve.lock";

}  // namespace

DataDirectoryLock::DataDirectoryLock(std::filesystem::path dir) : file_(dir / kLockFile) {}

DataDirectoryLock::~DataDirectoryLock() {
  // What was published stays: the next holder clears it, and a reader checks that the
  // process still serves.
  if (fd_ >= 0) ::close(fd_);
}

bool DataDirectoryLock::open(std::string& error) {
  if (fd_ >= 0) return true;
  fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ >= 0) return true;
  const int reason = errno;
  // A folder that cannot be written can still be locked; nothing can be published then.
  if (reason == EACCES || reason == EROFS) {
    fd_ = ::open(file_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  }
  if (fd_ < 0) error = std::strerror(reason);
  return fd_ >= 0;
}

bool DataDirectoryLock::tryLock() {
  if (held_) return true;
  if (fd_ < 0) {
    error_ = EBADF;
    return false;
  }
  while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) {
      error_ = errno;
      return false;
    }
  }
  held_ = true;
  // Fails only on a file opened read-only, which nobody can publish in either.
  [[maybe_unused]] const int cleared = ftruncate(fd_, 0);
  return true;
}

bool DataDirectoryLock::publish(uint16_t port) {
  if (!held_) return false;
  const std::string text = std::to_string(getpid()) + " " + std::to_string(port) + "\n";
  // One small write at the start: a reader sees all of it or too little to parse.
  return pwrite(fd_, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

std::optional<DataDirectoryLock::Holder> DataDirectoryLock::holder() const {
  if (fd_ < 0) return std::nullopt;
  char buffer[64];
  const ssize_t n = pread(fd_, buffer, sizeof buffer, 0);
  if (n <= 0) return std::nullopt;
  const std::string_view text(buffer, static_cast<size_t>(n));
  // "<pid> <port>\n"
  const size_t space = text.find(' ');
  const size_t end = text.find('\n');
  if (space == std::string_view::npos || end == std::string_view::npos || end < space) {
    return std::nullopt;
  }
  Holder holder;
  unsigned port = 0;
  const auto [pidEnd, pidError] = std::from_chars(text.data(), text.data() + space, holder.pid);
  const auto [portEnd, portError] =
      std::from_chars(text.data() + space + 1, text.data() + end, port);
  if (pidError != std::errc() || pidEnd != text.data() + space || holder.pid <= 0 ||
      portError != std::errc() || portEnd != text.data() + end || port == 0 || port > 65535) {
    return std::nullopt;
  }
  holder.port = static_cast<uint16_t>(port);
  return holder;
}

}  // namespace quillo::cli
