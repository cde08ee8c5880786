// The file that tells other local tools where the running server is.
#include "platform/runtime_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

namespace quillo {

namespace {

constexpr std::string_view kPrefix = "server-";
constexpr std::string_view kSuffix = ".json";
constexpr std::string_view kTempMarker = ".tmp-";
constexpr std::string_view kLaunchSuffix = ".html";
constexpr off_t kMaxSize = 64 * 1024;

bool privateDir(const std::string& dir) {
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
    return false;
  }
  return (st.st_mode & 0777) == 0700 || chmod(dir.c_str(), 0700) == 0;
}

// Only a folder that is ours and nobody else may write into.
bool ourDir(const std::string& dir) {
  struct stat st {};
  return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
         (st.st_mode & 022) == 0;
}

bool isRunning(pid_t pid) {
  // EPERM: it runs, as another user.
  return kill(pid, 0) == 0 || errno != ESRCH;
}

std::optional<pid_t> parsePid(std::string_view text) {
  pid_t pid = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), pid);
  if (ec != std::errc() || end != text.data() + text.size() || pid <= 0) return std::nullopt;
  return pid;
}

bool isServerFile(std::string_view name) {
  return name.size() > kPrefix.size() + kSuffix.size() && name.starts_with(kPrefix) &&
         name.ends_with(kSuffix);
}

// "server-<port>-<pid>.html": the launch page of a server, by the process that wrote it.
std::optional<pid_t> launchPageOwner(std::string_view name) {
  if (!name.starts_with(kPrefix) || !name.ends_with(kLaunchSuffix)) return std::nullopt;
  name.remove_suffix(kLaunchSuffix.size());
  const size_t dash = name.rfind('-');
  if (dash == std::string_view::npos || dash < kPrefix.size()) return std::nullopt;
  return parsePid(name.substr(dash + 1));
}

// "server-<port>.json.tmp-<pid>": the writer of a file not yet renamed into place.
std::optional<pid_t> temporaryOwner(std::string_view name) {
  const size_t marker = name.rfind(kTempMarker);
  if (marker == std::string_view::npos || !isServerFile(name.substr(0, marker))) {
    return std::nullopt;
  }
  return parsePid(name.substr(marker + kTempMarker.size()));
}

struct Read {
  RuntimeEntry entry;
  timespec written{};
  dev_t device = 0;
  ino_t inode = 0;
};

// A runtime file of ours: a regular file that only we may read.
std::optional<Read> readEntry(const std::string& path) {
  // Non-blocking: a pipe put there must not hang the reader.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::string text;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() &&
      (st.st_mode & 077) == 0 && st.st_size <= kMaxSize) {
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  const auto port = j.find("port");
  const auto token = j.find("token");
  const auto url = j.find("url");
  const auto pid = j.find("pid");
  if (port == j.end() || !port->is_number_unsigned() || token == j.end() || !token->is_string() ||
      url == j.end() || !url->is_string()) {
    return std::nullopt;
  }
  const auto number = port->get<uint64_t>();
  if (number == 0 || number > 65535) return std::nullopt;
  Read read;
  read.entry.port = static_cast<uint16_t>(number);
  read.entry.token = token->get<std::string>();
  read.entry.url = url->get<std::string>();
  if (const auto launch = j.find("launch"); launch != j.end() && launch->is_string()) {
    read.entry.launch = launch->get<std::string>();
  }
  if (pid != j.end() && pid->is_number_integer() && pid->get<int64_t>() > 0 &&
      pid->get<int64_t>() <= INT32_MAX) {
    read.entry.pid = static_cast<pid_t>(pid->get<int64_t>());
  }
  read.written = st.st_mtim;
  read.device = st.st_dev;
  read.inode = st.st_ino;
  return read;
}

// Removes the file read unless a new server has put its own in its place meanwhile.
bool removeIfUnchanged(const std::string& path, const Read& read) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || st.st_dev != read.device || st.st_ino != read.inode) {
    return false;
  }
  return unlink(path.c_str()) == 0;
}

// Visits the runtime files of dir: on(name, path) for every server file, and removes what
// dead writers left half written; how many of those were removed.
template <typename Visit>
int scan(const std::string& dir, Visit on) {
  if (!ourDir(dir)) return 0;
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) return 0;
  int removed = 0;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    const std::string path = dir + "/" + std::string(name);
    if (isServerFile(name)) {
      on(path);
    } else if (std::optional<pid_t> owner = temporaryOwner(name)) {
      if (*owner != getpid() && !isRunning(*owner) && unlink(path.c_str()) == 0) ++removed;
    } else if ((owner = launchPageOwner(name))) {
      if (*owner != getpid() && !isRunning(*owner) && unlink(path.c_str()) == 0) ++removed;
    }
  }
  closedir(listing);
  return removed;
}

}  // namespace

std::string defaultRuntimeDir() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/quillo";
  return "/tmp/quillo-" + std::to_string(getuid());
}

std::string launchFileName(uint16_t port) {
  return std::string(kPrefix) + std::to_string(port) + "-" + std::to_string(getpid()) +
         std::string(kLaunchSuffix);
}

std::optional<std::string> writeRuntimeFile(const std::string& dir, const std::string& name,
                                            const std::string& content) {
  if (dir.empty() || !privateDir(dir)) return std::nullopt;
  removeStaleRuntimeFiles(dir);
  std::string path = dir + "/" + name;
  // Its own name per process: two servers starting at once never share it.
  std::string temp = path + std::string(kTempMarker) + std::to_string(getpid());
  unlink(temp.c_str());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::nullopt;
  bool ok = fchmod(fd, 0600) == 0;
  size_t done = 0;
  while (ok && done < content.size()) {
    ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = close(fd) == 0 && ok;
  // The rename makes the file appear whole or not at all.
  if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return std::nullopt;
  }
  return path;
}

std::vector<RuntimeEntry> runningServers(const std::string& dir) {
  std::vector<Read> found;
  scan(dir, [&](const std::string& path) {
    std::optional<Read> read = readEntry(path);
    if (!read) return;
    if (read->entry.pid > 0 && !isRunning(read->entry.pid)) {
      removeIfUnchanged(path, *read);
      return;
    }
    found.push_back(std::move(*read));
  });
  std::sort(found.begin(), found.end(), [](const Read& a, const Read& b) {
    if (a.written.tv_sec != b.written.tv_sec) return a.written.tv_sec > b.written.tv_sec;
    return a.written.tv_nsec > b.written.tv_nsec;
  });
  std::vector<RuntimeEntry> servers;
  for (Read& read : found) servers.push_back(std::move(read.entry));
  return servers;
}

int removeStaleRuntimeFiles(const std::string& dir) {
  int servers = 0;
  const int halfWritten = scan(dir, [&](const std::string& path) {
    const std::optional<Read> read = readEntry(path);
    if (read && read->entry.pid > 0 && !isRunning(read->entry.pid) &&
        removeIfUnchanged(path, *read)) {
      ++servers;
    }
  });
  return servers + halfWritten;
}

}  // namespace quillo
