// Stored documents that could not be read whole: what can be read is read, the original is
// kept aside before anything overwrites it, and the user is told. Also what DataFiles keeps
// of the writes: the files not to be written and the last failure.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "storage/file_calls.h"
#include "storage/io_internal.h"

namespace quillo {

namespace fs = std::filesystem;
using io_internal::logLine;

namespace {

bool isBlank(std::string_view text) {
  // Empty text also gives npos, so adjacent elements with nothing between them count as blank.
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Element names are plain words; "/model" of a stray closing tag is not one.
bool isPlainName(std::string_view name) {
  // Without this check the name in "<>" would pass, since the loop would find no bad character.
  if (name.empty()) return false;
  for (char c : name) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!plain) return false;
  }
  return true;
}

// The top-level elements as far as they can be read; each unreadable part counts once.
void scanDamaged(std::string_view text, DataFiles::StoredRead& read) {
  // Each pass takes one element or skips one unreadable part, and `at` always moves forward. In
  // "<a>1<a>2</a>" the second opening tag (4) comes before the closing tag (8), so the first
  // element is counted as lost and the scan restarts at 4, where it reads "2".
  constexpr auto npos = std::string_view::npos;
  if (text.empty()) {
    ++read.lost;  // written files always hold at least a line break
    return;
  }
  size_t at = 0;
  while (at < text.size()) {
    const size_t open = text.find('<', at);
    // Stray text before the next tag is one loss of its own: "x</a>" counts two, the "x" and the
    // closing tag without an opening.
    if (!isBlank(text.substr(at, open == npos ? npos : open - at))) ++read.lost;
    if (open == npos) return;
    const size_t nameEnd = text.find('>', open + 1);
    if (nameEnd == npos) {
      ++read.lost;
      return;
    }
    const std::string_view name = text.substr(open + 1, nameEnd - open - 1);
    if (!isPlainName(name)) {
      ++read.lost;
      at = nameEnd + 1;
      continue;
    }
    const std::string opening = "<" + std::string(name) + ">";
    const std::string closing = "</" + std::string(name) + ">";
    const size_t close = text.find(closing, nameEnd + 1);
    const size_t again = text.find(opening, nameEnd + 1);
    // No element holds one of its own name: an earlier opening tag belongs to the next one.
    if (close == npos || (again != npos && again < close)) {
      ++read.lost;
      // With neither a closing tag nor another opening one, the end of this element is unknown.
      // What follows could be its content, so the scan stops and the rest counts as one loss.
      if (again == npos) return;
      at = again;
      continue;
    }
    const std::string_view content = text.substr(nameEnd + 1, close - nameEnd - 1);
    // Invalid bytes cost only this element; the scan goes on after its closing tag.
    if (io_internal::isValidUtf8(content)) {
      read.tags.push_back(Tag::genTag(std::string(name), std::string(content)));
    } else {
      ++read.lost;
    }
    at = close + closing.size();
  }
}

// Local time to the second, such as "20240131-090507". Two calls can give the same text, so
// setAside has to cope with names already taken.
std::string timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[32];
  const size_t length = std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
  return std::string(buffer, length);
}

// A copy of the damaged file made earlier, recognised as the same file (a hard link).
std::optional<fs::path> earlierCopy(const fs::path& file, std::string_view name) {
  struct stat original {};
  if (::stat(file.c_str(), &original) != 0) return std::nullopt;
  const std::string prefix = std::string(name) + ".damaged-";
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(file.parent_path(), ec)) {
    if (!entry.path().filename().string().starts_with(prefix)) continue;
    struct stat copy {};
    // Equal device and inode mean the same file under two names. Once the document has been
    // replaced by a new file, older copies no longer match and new damage gets a copy of its own.
    if (::stat(entry.path().c_str(), &copy) == 0 && copy.st_dev == original.st_dev &&
        copy.st_ino == original.st_ino) {
      return entry.path();
    }
  }
  return std::nullopt;
}

// The original under a new name beside it; it stays where it is until it is written over.
std::optional<fs::path> setAside(const fs::path& file, std::string_view name) {
  // Reading the same damaged file again reuses its first copy instead of adding a name each time.
  if (std::optional<fs::path> earlier = earlierCopy(file, name)) return earlier;
  const std::string base = (file.parent_path() / name).string() + ".damaged-" + timestamp();
  for (int n = 1; n < 100; ++n) {
    const fs::path aside = base + (n == 1 ? "" : "-" + std::to_string(n)) + ".xml";
    // A link fails with EEXIST rather than replacing an earlier copy; the next name then gets
    // "-2", up to "-99". Both names share one file, so the copy survives only if writers replace
    // the document and don't rewrite it in place.
    if (sys::link(file.c_str(), aside.c_str()) == 0) {
      // Flushes the new directory entry to disk; if the directory can't be opened, the link still
      // counts as made.
      const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
      }
      return aside;
    }
    if (errno != EEXIST) {
      logLine("IO: cannot keep the damaged " + file.string() + " as " + aside.string() + ": " +
              std::system_category().message(errno));
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

DataFiles::StoredRead DataFiles::readPersistent(std::string_view name) const {
  StoredRead read;
  const std::optional<fs::path> path = documentsFile(name, "xml");
  if (!path) return read;
  int error = 0;
  const std::optional<std::string> text = io_internal::readBytes(*path, error);
  if (!text) {
    // A missing file is not damage: both flags stay false and settleRead ignores it. Any other
    // error sets both, which leads settleRead to refuse later writes.
    read.found = read.unreadable = error != ENOENT;
    return read;
  }
  read.found = true;
  scanDamaged(*text, read);
  return read;
}

// Takes the result of readPersistent and decides what later writes may do; `kept` is only
// reported. Linking and logging happen before the lock is taken, so other threads don't wait for
// the disk.
void DataFiles::settleRead(std::string_view name, const StoredRead& read, int kept) {
  if (!read.found || (read.lost == 0 && !read.unreadable)) return;
  const std::optional<fs::path> path = documentsFile(name, "xml");
  if (!path) return;
  StoreReport report{std::string(name), path->string(), std::nullopt, kept, read.unreadable};
  if (!read.unreadable) {
    if (const std::optional<fs::path> aside = setAside(*path, name)) {
      report.aside = aside->string();
      logLine("IO: " + path->string() + " was damaged; " + std::to_string(kept) +
              " entries were read, the original is kept as " + aside->string());
    }
  }
  std::lock_guard lock(state_->mutex);
  (report.aside ? state_->untrusted : state_->refused).insert(path->string());
  // One report per file: a later read replaces the earlier report in its place.
  for (StoreReport& earlier : state_->reports) {
    if (earlier.file == report.file) {
      earlier = std::move(report);
      return;
    }
  }
  state_->reports.push_back(std::move(report));
}

std::vector<DataFiles::StoreReport> DataFiles::storeReports() const {
  std::lock_guard lock(state_->mutex);
  return state_->reports;
}

std::optional<DataFiles::WriteFailure> DataFiles::lastWriteFailure() const {
  std::lock_guard lock(state_->mutex);
  return state_->lastFailure;
}

// Tries a real create, write, flush and close, since permissions alone don't reveal a full disk. A
// success records nothing, so an earlier failure of a document stays in lastWriteFailure.
std::optional<DataFiles::WriteFailure> DataFiles::checkDocumentsWritable() {
  const std::optional<fs::path> docs = documentsDirectory();
  if (!docs) {
    recordWrite("", false, ENOENT);
    return lastWriteFailure();
  }
  const fs::path probe = *docs / (".quillo-probe-" + std::to_string(::getpid()));
  int error = 0;
  const int fd = sys::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = errno;
  } else {
    if (sys::write(fd, "\n", 1) != 1 || sys::fsync(fd) != 0) error = errno;
    // Close can report a write error too, but the first error is the one kept.
    if (sys::close(fd) != 0 && error == 0) error = errno;
    ::unlink(probe.c_str());
  }
  if (error == 0) return std::nullopt;
  recordWrite(*docs, false, error);
  return WriteFailure{docs->string(), error};
}

// The sets hold path strings, so `target` must be spelled as documentsFile gives it.
bool DataFiles::refusesWrite(const fs::path& target) {
  bool first = false;
  {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    if (!s.refused.contains(target.string())) return false;
    // insert tells whether the path is new, so repeated attempts log one line per file; logging
    // waits until the lock is released.
    first = s.refusalLogged.insert(target.string()).second;
  }
  if (first) logLine("IO: " + target.string() + " was not read whole and is not written over");
  return true;
}

bool DataFiles::backupAllowed(const fs::path& target) const {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  return !s.untrusted.contains(target.string());
}

void DataFiles::recordWrite(const fs::path& target, bool written, int error) {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  if (written) {
    // The damaged content has now been replaced, so the next write may back this file up again.
    s.untrusted.erase(target.string());
    // One failure is held for all files, so a successful write of any of them clears it.
    s.lastFailure.reset();
  } else {
    s.lastFailure = WriteFailure{target.string(), error};
  }
}

}  // namespace quillo
