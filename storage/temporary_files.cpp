// Unique temporary files beside their targets, and the removal of those left by dead writers.
#include "storage/temporary_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>

#include "storage/file_calls.h"

namespace quillo {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMarker = ".tmp-";
constexpr size_t kRandomDigits = 8;
// Leaves room for the marker, a pid and the digits within the 255 bytes of a name.
constexpr size_t kMaxStem = 200;
constexpr int kAttempts = 64;

uint32_t randomNumber() {
  // Per thread, so that threads need no lock; the pid in the name separates forked children.
  thread_local std::mt19937 generator{std::random_device{}()};
  return static_cast<uint32_t>(generator());
}

std::string temporaryName(const fs::path& target) {
  std::string name = target.filename().string().substr(0, kMaxStem);
  char digits[kRandomDigits + 1];
  std::snprintf(digits, sizeof digits, "%08x", randomNumber());
  name += kMarker;
  name += std::to_string(getpid());
  name += '-';
  name += digits;
  return name;
}

bool isLowerHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool isRunning(pid_t pid) {
  // EPERM: it runs, as another user.
  return kill(pid, 0) == 0 || errno != ESRCH;
}

}  // namespace

TemporaryFile createTemporaryFile(const fs::path& target) {
  TemporaryFile file;
  const fs::path dir = target.parent_path();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    file.path = dir / temporaryName(target);
    file.fd =
        sys::open(file.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (file.fd >= 0 || errno != EEXIST) return file;
  }
  return file;
}

std::optional<fs::path> linkTemporaryFile(const fs::path& existing, const fs::path& target) {
  const fs::path dir = target.parent_path();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    fs::path path = dir / temporaryName(target);
    if (sys::link(existing.c_str(), path.c_str()) == 0) return path;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<pid_t> temporaryFileOwner(std::string_view name) {
  // "<stem>.tmp-<pid>-<hex>", the stem not empty.
  if (name.size() < kRandomDigits + 1) return std::nullopt;
  const std::string_view digits = name.substr(name.size() - kRandomDigits);
  for (char c : digits) {
    if (!isLowerHex(c)) return std::nullopt;
  }
  name.remove_suffix(kRandomDigits);
  if (name.back() != '-') return std::nullopt;
  name.remove_suffix(1);
  const size_t marker = name.rfind(kMarker);
  if (marker == std::string_view::npos || marker == 0) return std::nullopt;
  const std::string_view number = name.substr(marker + kMarker.size());
  if (number.empty() || number.front() == '0') return std::nullopt;
  pid_t pid = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), pid);
  if (ec != std::errc() || end != number.data() + number.size() || pid <= 0) return std::nullopt;
  return pid;
}

int removeStaleTemporaryFiles(const fs::path& dir) {
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::optional<pid_t> owner = temporaryFileOwner(name);
    if (!owner || *owner == getpid() || isRunning(*owner)) continue;
    // Only files: a folder of that name is somebody else's.
    struct stat info {};
    if (::lstat(it->path().c_str(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace quillo
