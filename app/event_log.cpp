// Appending to the local event log, bounded by moving a full file aside.
#include "app/event_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>

#include "app/app_state.h"

namespace quillo {

namespace {

namespace fs = std::filesystem;

// Far enough below the bound that the file cannot have been moved aside yet.
constexpr uint64_t kSlack = 64 * 1024;

// The open log of this process.
struct OpenLog {
  std::mutex mutex;
  int fd = -1;
  fs::path path;

  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    path.clear();
  }

  bool open(const fs::path& file) {
    close();
    fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                0644);
    if (fd < 0) return false;
    path = file;
    return true;
  }

  // Whether the log's name still leads to the open file (described by info): another
  // process, a second Quillo or a user, may have moved it.
  bool stillNamed(const struct stat& info) const {
    struct stat named {};
    return stat(path.c_str(), &named) == 0 && named.st_dev == info.st_dev &&
           named.st_ino == info.st_ino;
  }
};

OpenLog& openLog() {
  static OpenLog log;
  return log;
}

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

std::optional<fs::path> EventLog::path() {
  const std::optional<fs::path> dir = appState().files.documentsDirectory();
  if (!dir) return std::nullopt;
  return *dir / "events.log";
}

std::optional<fs::path> EventLog::oldPath() {
  const std::optional<fs::path> file = path();
  if (!file) return std::nullopt;
  return file->string() + ".1";
}

bool EventLog::logEvent(std::string_view name) {
  const std::optional<fs::path> file = path();
  OpenLog& log = openLog();
  std::lock_guard lock(log.mutex);
  if (!file) {
    log.close();
    return false;
  }
  std::string line(name);
  line += '\n';
  // Other processes may write and move the same file: the size is checked, the line written
  // and a full file moved under a lock on the file itself. A file moved aside is full, so its
  // name is looked at only near the bound.
  for (int attempt = 0; attempt < 4; ++attempt) {
    if ((log.fd < 0 || log.path != *file) && !log.open(*file)) return false;
    if (flock(log.fd, LOCK_EX) != 0) break;
    struct stat info {};
    if (fstat(log.fd, &info) != 0 || info.st_nlink == 0) {
      log.close();
      continue;
    }
    const auto size = static_cast<uint64_t>(info.st_size);
    if (size + line.size() + kSlack > kMaxSize) {
      if (!log.stillNamed(info)) {
        log.close();
        continue;
      }
      if (size > 0 && size + line.size() > kMaxSize) {
        const bool moved = ::rename(file->c_str(), (file->string() + ".1").c_str()) == 0;
        log.close();
        if (!moved) return false;
        continue;
      }
    }
    const bool written = writeAll(log.fd, line);
    flock(log.fd, LOCK_UN);
    if (!written) log.close();
    return written;
  }
  log.close();
  return false;
}

void EventLog::close() {
  OpenLog& log = openLog();
  std::lock_guard lock(log.mutex);
  log.close();
}

}  // namespace quillo
