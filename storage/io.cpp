// The tag format, the files of the app's directories and the log.
#include "storage/io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <system_error>

#include "storage/file_calls.h"
#include "storage/io_internal.h"
#include "storage/temporary_files.h"

namespace quillo {

namespace fs = std::filesystem;
using io_internal::isValidUtf8;
using io_internal::logLine;

namespace {

// Writes and reads elements in a simple tag format, and moves text between strings and the files
// of the documents and resource directories. A store runs from storeInDocuments through the
// refusal check and the backup to writeAtomically, and its outcome goes to recordWrite. A load
// runs through readBytes and a UTF-8 check, and a failure comes back as an empty optional. Stored
// files are written through the sys wrappers, so tests can make the steps fail. Shared state is
// the log sink with its own mutex, the last error of the thread and the state of each DataFiles
// object.
constexpr std::string_view kListSeparator = "###";

// Built by appending: GCC 12 gives a false -Wrestrict for "<" + std::string at -O3.
std::string makeTag(std::string_view start, std::string_view name) {
  std::string tag;
  tag.reserve(start.size() + name.size() + 1);
  tag += start;
  tag += name;
  tag += '>';
  return tag;
}
std::string openingTag(std::string_view name) {
  return makeTag("<", name);
}
std::string closingTag(std::string_view name) {
  return makeTag("</", name);
}

// Calls visit(name, content) for each top-level element (of the filter's name, if any) and
// stops at the first malformed one. Every round moves past a closing tag, so it terminates.
template <typename Visit>
void scan(std::string_view text, std::optional<std::string_view> filter, Visit visit) {
  constexpr auto npos = std::string_view::npos;
  size_t open = text.find('<');
  while (open != npos) {
    const size_t nameEnd = text.find('>', open + 1);
    if (nameEnd == npos) return;
    // The name is everything up to the bracket, so anything written after a word inside the tag
    // would count as part of the name and have to recur in the closing tag.
    const std::string_view name = text.substr(open + 1, nameEnd - open - 1);
    const std::string closing = closingTag(name);
    // The first closing tag of this name ends the element, so content must not hold its own
    // closing tag.
    const size_t close = text.find(closing, nameEnd + 1);
    if (close == npos) return;
    if (!filter || *filter == name) visit(name, text.substr(nameEnd + 1, close - nameEnd - 1));
    // Goes on behind the closing tag: elements inside the content are not visited, and text
    // between elements is passed over.
    open = text.find('<', close + closing.size());
  }
}

}  // namespace

// Walks the text one character at a time: the lead byte gives the length and the top bits of the
// code, and each following byte adds six bits. The bytes C3 A9 give 3 shifted by six plus 0x29,
// which is 0xE9 and valid. An empty text is valid.
bool io_internal::isValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    char32_t code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      code = lead & 0x07;
    } else {
      return false;
    }
    // Keeps the loop below from reading past the end when the last character is cut off.
    if (text.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // The smallest code that needs each length, indexed by length. The bytes C0 80 decode to 0,
    // which is below 0x80, and are refused as overlong.
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kShortest[length] || code > 0x10FFFF) return false;  // overlong or too large
    if (code >= 0xD800 && code <= 0xDFFF) return false;             // surrogate
    i += length;
  }
  return true;
}

namespace {

// A single write may take only part of the data, so the rest is offered again until nothing is
// left. An interrupted call is repeated; on another error errno is left for the caller.
bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = sys::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// The one sink of the process: everyone may log.
struct LogSink {
  std::mutex mutex;
  // While this is empty, entries go to stderr alone.
  std::optional<fs::path> directory;
};

LogSink& logSink() {
  // Not freed, so that code running during static destruction can still log.
  static LogSink* sink = new LogSink;
  return *sink;
}

}  // namespace

// A log that cannot be written is given up quietly, stderr already has the entry.
void io_internal::logLine(std::string_view line) {
  std::string entry(line);
  entry += '\n';
  LogSink& sink = logSink();
  // Held to the end of the function: entries of several threads do not mix, and two threads cannot
  // move the log at the same time.
  std::lock_guard lock(sink.mutex);
  std::fwrite(entry.data(), 1, entry.size(), stderr);
  std::fflush(stderr);
  const std::optional<fs::path>& docs = sink.directory;
  if (!docs) return;
  // Bounded like the event log: past 1 MiB the log moves to quillo.log.1, one old file kept.
  constexpr off_t kMaxLog = 1 << 20;
  const fs::path log = *docs / "quillo.log";
  int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  struct stat info {};
  // An empty log is not moved, so one entry larger than the limit is still written. At 1048570
  // bytes an entry of 10 would make 1048580, more than 1048576, and the log is moved first.
  if (::fstat(fd, &info) == 0 && info.st_size > 0 &&
      info.st_size + static_cast<off_t>(entry.size()) > kMaxLog) {
    ::close(fd);
    const fs::path old = log.string() + ".1";
    ::rename(log.c_str(), old.c_str());
    // The old descriptor would still point at the moved file, so the path is opened again to
    // create a new one.
    fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
  }
  writeAll(fd, entry);
  ::close(fd);
}

namespace {

// The reason of the last failure on this thread, for the writers' callers.
thread_local int lastError = 0;

// Returns false so that a caller can report and return in one statement. The error comes in as a
// value because logging makes system calls that may change errno.
bool fail(std::string_view what, const fs::path& path, int error) {
  lastError = error;
  logLine("IO: " + std::string(what) + " " + path.string() + ": " +
          std::system_category().message(error));
  return false;
}

// A reader sees the old file or the new one, never a half-written one, and true means the new
// one is on disk.
bool writeAtomically(const fs::path& target, std::string_view content) {
  // A name of its own: another writer, in this process or another, never shares the file.
  const TemporaryFile temporary = createTemporaryFile(target);
  const fs::path& temp = temporary.path;
  const int fd = temporary.fd;
  // Nothing was created, so nothing is removed: the path may hold something that is not ours.
  if (fd < 0) return fail("cannot create", temp, errno);

  // The data must be on disk before the rename, otherwise a crash could leave the new name on
  // incomplete content. When writing fails, the sync is skipped and errno still tells the write
  // error.
  bool written = writeAll(fd, content) && sys::fsync(fd) == 0;
  // Saved at once because the close below may change errno.
  int error = errno;
  // Closing can report a write error that came late, so it counts as a failure too. An earlier
  // error is kept, being the first cause.
  if (sys::close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    ::unlink(temp.c_str());
    return fail("cannot write", temp, error);
  }
  // The rename replaces an existing target in one step, which is why no reader meets a gap or a
  // partial file.
  if (sys::rename(temp.c_str(), target.c_str()) != 0) {
    error = errno;
    ::unlink(temp.c_str());
    return fail("cannot replace", target, error);
  }

  // The rename itself is durable only once the directory is synced.
  const fs::path dir = target.parent_path();
  const int dirFd = sys::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return fail("cannot open", dir, errno);
  const bool synced = sys::fsync(dirFd) == 0;
  error = errno;
  ::close(dirFd);
  return synced || fail("cannot sync", dir, error);
}

// The file as it is becomes "<target>.bak"; a hard link costs no copy, and the new name
// replaces the old backup in one step. A backup that cannot be made does not stop the save.
void keepBackup(const fs::path& target) {
  const fs::path backup = target.string() + ".bak";
  // A name of its own, as for every write: two writers never share the link.
  const std::optional<fs::path> temp = linkTemporaryFile(target, backup);
  if (!temp) {
    // ENOENT means there is no file to back up yet, as at the first save, and is not reported.
    if (errno != ENOENT) fail("cannot keep a backup of", target, errno);
    return;
  }
  if (sys::rename(temp->c_str(), backup.c_str()) != 0)
    fail("cannot keep a backup of", target, errno);
  // A rename onto a link of the same file succeeds without removing the old name.
  ::unlink(temp->c_str());
}

}  // namespace

// Only regular files; a missing file is an ordinary outcome and not logged.
std::optional<std::string> io_internal::readBytes(const fs::path& path, int& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Copied before logging, which may change errno.
    error = errno;
    if (error != ENOENT) fail("cannot open", path, error);
    return std::nullopt;
  }
  struct stat info {};
  // An open on a directory succeeds for reading, so the kind of file is checked on the descriptor.
  // EISDIR stands for whatever is not a regular file.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = EISDIR;
    logLine("IO: not a regular file: " + path.string());
    ::close(fd);
    return std::nullopt;
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    // Zero bytes mean the end of the file. A file with no content therefore gives an empty string,
    // not an empty optional.
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      error = errno;
      fail("cannot read", path, error);
      ::close(fd);
      // Text read before the error is dropped; callers get the whole file or nothing.
      return std::nullopt;
    }
    text.append(buffer, static_cast<size_t>(count));
  }
  ::close(fd);
  error = 0;
  return text;
}

namespace {

// The error number from readBytes is not passed on, so callers cannot tell a missing file from an
// unreadable or malformed one. The log has the reason, except for a missing file.
std::optional<std::string> readUtf8File(const fs::path& path) {
  int error = 0;
  std::optional<std::string> text = io_internal::readBytes(path, error);
  if (text && !isValidUtf8(*text)) {
    logLine("IO: not UTF-8: " + path.string());
    return std::nullopt;
  }
  return text;
}

}  // namespace

// --- The app's directories ---

DataFiles::DataFiles() : DataFiles(DataDirectories{}) {}

// The default constructor comes through here as well, so a new object has a state even without
// directories.
DataFiles::DataFiles(DataDirectories directories) : state_(std::make_unique<State>()) {
  state_->directories = std::move(directories);
}

// The special members are defaulted here because destroying the unique_ptr needs the complete
// State, which the header only declares. A moved-from object has no state left and may only be
// assigned to or destroyed.
DataFiles::DataFiles(DataFiles&&) noexcept = default;
DataFiles& DataFiles::operator=(DataFiles&&) noexcept = default;
DataFiles::~DataFiles() = default;

const DataDirectories& DataFiles::directories() const {
  return state_->directories;
}

// The directory is remembered after the first success. A failure is not, so the next call tries
// again, for instance after a drive has come back. The path is returned by value, since the lock
// ends with the call.
std::optional<fs::path> DataFiles::documentsDirectory() const {
  std::lock_guard lock(state_->mutex);
  if (state_->documents) return state_->documents;
  const std::optional<fs::path>& dir = state_->directories.documents;
  if (!dir) return std::nullopt;
  std::error_code ec;
  // Taking an error code keeps this call from throwing on a file system error.
  fs::create_directories(*dir, ec);
  // Judge by the outcome, not by the error code: an existing directory is fine.
  if (!fs::is_directory(*dir, ec)) return std::nullopt;
  state_->documents = dir;
  return state_->documents;
}

const std::optional<fs::path>& DataFiles::resourceDirectory() const {
  return state_->directories.resources;
}

// Asks documentsDirectory, so even a load may create the directory. The extension is appended as
// text and a dot within the name survives: "a.b" with "xml" gives "a.b.xml".
std::optional<fs::path> DataFiles::documentsFile(std::string_view name,
                                                 std::string_view extension) const {
  const std::optional<fs::path> docs = documentsDirectory();
  if (!docs) return std::nullopt;
  return *docs / (std::string(name) + "." + std::string(extension));
}

bool DataFiles::storeInDocuments(std::string_view name, std::string_view extension,
                                 std::string_view content, bool backup) {
  const std::optional<fs::path> path = documentsFile(name, extension);
  if (!path) {
    logLine("IO: no documents directory for " + std::string(name) + "." + std::string(extension));
    // There is no full path to record without a directory, so the bare file name stands for it.
    recordWrite(std::string(name) + "." + std::string(extension), false, ENOENT);
    return false;
  }
  // Checked before the backup, so a refused file leaves the existing backup untouched as well.
  if (refusesWrite(*path)) return false;
  // Has to come before the write, which replaces the content that the backup is to keep.
  if (backup && backupAllowed(*path)) keepBackup(*path);
  const bool written = writeAtomically(*path, content);
  // lastError means something only when written is false. A failed backup may have set it too, but
  // each failing path of writeAtomically sets it again through fail.
  recordWrite(*path, written, lastError);
  return written;
}

// --- Writing ---

std::string IO::genTag(std::string_view name, std::string_view content) {
  // Content is not escaped: a closing tag of the same name inside it would end the element early
  // when read.
  return openingTag(name) + std::string(content) + closingTag(name);
}

// Without sameLine the content gets lines of its own between the tags, and the closing tag is
// indented like the opening one. The content's lines are not indented here, so they must bring
// their own indent. Empty content stays on the tag's line.
std::string IO::genTag(std::string_view name, std::string_view content, std::string_view indent,
                       bool sameLine) {
  std::string result(indent);
  result += openingTag(name);
  if (sameLine || content.empty()) {
    result += content;
  } else {
    result += '\n';
    result += content;
    result += '\n';
    result += indent;
  }
  result += closingTag(name);
  return result;
}

// Puts each content on a line of its own, one tab deeper than the list. With no contents the
// closing tag still follows on the next line.
std::string IO::genTagList(std::string_view listName, std::string_view tagName,
                           const std::vector<std::string>& contents, std::string_view indent) {
  const std::string inner = std::string(indent) + '\t';
  std::string result = std::string(indent) + openingTag(listName);
  for (const std::string& content : contents) {
    result += '\n';
    result += genTag(tagName, content, inner, true);
  }
  result += '\n';
  result += indent;
  result += closingTag(listName);
  return result;
}

std::string IO::indentString(int n) {
  // The test also guards the cast: a negative n would become a huge size.
  return n > 0 ? std::string(static_cast<size_t>(n), '\t') : "";
}

// --- Reading ---

std::optional<std::string> IO::readTag(std::string_view text, std::string_view name) {
  const std::string opening = openingTag(name);
  // Finds the first opening tag at whatever depth, unlike the scan behind readTags, which stays at
  // the top level.
  const size_t open = text.find(opening);
  if (open == std::string_view::npos) return std::nullopt;
  const size_t start = open + opening.size();
  const size_t close = text.find(closingTag(name), start);
  if (close == std::string_view::npos) return std::nullopt;
  return std::string(text.substr(start, close - start));
}

std::vector<Tag> IO::readTags(std::string_view text, std::optional<std::string_view> filter) {
  std::vector<Tag> tags;
  scan(text, filter, [&](std::string_view name, std::string_view content) {
    tags.push_back(Tag::genTag(std::string(name), std::string(content)));
  });
  return tags;
}

std::vector<std::string> IO::readTagContents(std::string_view text,
                                             std::optional<std::string_view> filter) {
  std::vector<std::string> contents;
  scan(text, filter,
       [&](std::string_view, std::string_view content) { contents.emplace_back(content); });
  return contents;
}

// The first tag of the name wins. A missing tag and an empty one both give an empty string, so
// callers cannot tell them apart.
std::string IO::getContent(const std::vector<Tag>& tags, std::string_view name) {
  for (const Tag& tag : tags) {
    if (tag.name == name) return tag.content;
  }
  return "";
}

// Only the first list of the name is read; its elements named tagName are joined and others are
// skipped.
std::string IO::getContent(const std::vector<Tag>& tags, std::string_view listName,
                           std::string_view tagName) {
  for (const Tag& tag : tags) {
    if (tag.name != listName) continue;
    std::string joined;
    bool first = true;
    scan(tag.content, tagName, [&](std::string_view, std::string_view content) {
      // A flag rather than a test for empty text, because the first content may itself be empty:
      // an empty one followed by "b" gives "###b", and both keep their places.
      if (!first) joined += kListSeparator;
      joined += content;
      first = false;
    });
    return joined;
  }
  return "";
}

// --- Files ---

bool DataFiles::storePersistent(std::string_view name, std::string_view content) {
  return storeInDocuments(name, "xml", content, true);
}

std::optional<std::string> DataFiles::loadPersistent(std::string_view name) const {
  const std::optional<fs::path> path = documentsFile(name, "xml");
  if (!path) return std::nullopt;
  return readUtf8File(*path);
}

namespace {

// The dictionary as a JSON object of strings; none when a key or value is not valid UTF-8.
std::optional<std::string> dictText(const std::map<std::string, std::string>& dict,
                                    std::string_view name) {
  // Checked up front so that invalid text is refused instead of being stored with replacement
  // characters.
  for (const auto& [key, value] : dict) {
    if (!isValidUtf8(key) || !isValidUtf8(value)) {
      logLine("IO: dictionary " + std::string(name) + " holds text that is not UTF-8");
      return std::nullopt;
    }
  }
  // Validated above; the replacing handler keeps dump() from ever throwing.
  return nlohmann::json(dict).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace

bool DataFiles::storeDict(const std::map<std::string, std::string>& dict,
                          std::string_view fileName) {
  const std::optional<std::string> text = dictText(dict, fileName);
  // A dictionary is stored without a backup of the previous one.
  return text && storeInDocuments(fileName, "dict", *text, false);
}

// Writes to a path of the caller's choosing, without the backup, the refusal check and the record
// of the outcome that storeDict goes through.
bool IO::writeDict(const std::map<std::string, std::string>& dict, const fs::path& file) {
  const std::optional<std::string> text = dictText(dict, file.string());
  return text && writeAtomically(file, *text);
}

std::optional<std::map<std::string, std::string>> DataFiles::loadDictFromBundle(
    std::string_view name) const {
  const std::string path = getFile(name, "dict");
  if (path.empty()) return std::nullopt;
  return IO::readDict(path);
}

std::optional<std::string> IO::readText(const fs::path& file) {
  return readUtf8File(file);
}

std::optional<std::map<std::string, std::string>> IO::readDict(const fs::path& file) {
  const std::string path = file.string();
  const std::optional<std::string> text = readUtf8File(file);
  if (!text) return std::nullopt;
  // With exceptions off, malformed text gives a discarded value, which the next test catches.
  const nlohmann::json json = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded() || !json.is_object()) {
    logLine("IO: not a JSON object: " + path);
    return std::nullopt;
  }
  std::map<std::string, std::string> dict;
  for (const auto& [key, value] : json.items()) {
    if (!value.is_string()) {
      logLine("IO: value of " + key + " is not a string: " + path);
      // One value of another type rejects the whole dictionary; entries already read are dropped
      // with it.
      return std::nullopt;
    }
    dict.emplace(key, value.get<std::string>());
  }
  return dict;
}

std::string DataFiles::getFile(std::string_view name, std::string_view extension) const {
  const std::optional<fs::path>& dir = resourceDirectory();
  if (!dir) return "";
  std::string fileName(name);
  if (!extension.empty()) {
    fileName += '.';
    fileName += extension;
  }
  const fs::path path = *dir / fileName;
  std::error_code ec;
  // With an error code the check does not throw, and a path that cannot be examined counts as no
  // file.
  return fs::is_regular_file(path, ec) ? path.string() : "";
}

std::optional<std::string> DataFiles::loadResource(std::string_view name,
                                                   std::string_view extension) const {
  const std::string path = getFile(name, extension);
  if (path.empty()) return std::nullopt;
  return readUtf8File(path);
}

std::optional<std::string> DataFiles::loadFile(std::string_view name) const {
  return loadResource(name, "xml");
}

std::optional<std::string> DataFiles::loadTextFile(std::string_view name) const {
  return loadResource(name, "txt");
}

std::vector<std::string> DataFiles::readParts(std::string_view name, std::string_view /*extension*/,
                                              std::string_view separator) const {
  const std::optional<std::string> text = loadTextFile(name);
  if (!text) return {};
  // An empty separator would be found at the start position again and again, and the loop below
  // would not end.
  if (separator.empty()) return {*text};
  std::vector<std::string> parts;
  const std::string_view rest(*text);
  size_t start = 0;
  // Separators are matched from left to right, and n of them give n + 1 parts. Splitting "a;;b;"
  // at ";" gives "a", an empty part, "b" and a last empty part.
  for (size_t at = rest.find(separator); at != std::string_view::npos;
       at = rest.find(separator, start)) {
    parts.emplace_back(rest.substr(start, at - start));
    start = at + separator.size();
  }
  parts.emplace_back(rest.substr(start));
  return parts;
}

// --- Checks ---

void IO::assertTrue(bool condition, std::string_view text) {
  // A failed check is logged and the program goes on, so callers must cope with the condition
  // being false.
  if (condition) return;
  logLine("\nA S S E R T:\n\n" + std::string(text));
}

void IO::setLogDirectory(std::optional<fs::path> directory) {
  LogSink& sink = logSink();
  // The same lock as in logLine, so the directory does not change in the middle of an entry.
  // Passing none ends the logging to a file.
  std::lock_guard lock(sink.mutex);
  sink.directory = std::move(directory);
}

}  // namespace quillo
