// The files of one documents directory and one resource directory, with what the writes and
// reads learnt while the app runs: the damaged files, the files not to be written and the
// last write failure. The app owns one and hands it down.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/paths.h"
#include "storage/tag.h"

namespace quillo {

class DataFiles {
 public:
  // No directories: nothing is stored, no resource is found.
  DataFiles();
  explicit DataFiles(DataDirectories directories);
  DataFiles(DataFiles&&) noexcept;
  DataFiles& operator=(DataFiles&&) noexcept;
  ~DataFiles();

  // As given, the documents directory possibly not made yet.
  const DataDirectories& directories() const;
  // Made with its parents on first use; none when there is none or it cannot be made.
  std::optional<std::filesystem::path> documentsDirectory() const;
  const std::optional<std::filesystem::path>& resourceDirectory() const;

  // --- Documents ---
  // Writes go through a temporary file of their own in the same directory (O_EXCL, see
  // temporary_files.h), which is flushed, synced and renamed over the target, and the
  // directory is synced before true is returned. On failure the old file stays as it was, the
  // temporary file is removed and the reason is logged.

  // Writes "<documents>/<name>.xml"; false when there is no documents directory. The file it
  // replaces becomes "<name>.xml.bak" first, unless it was found damaged. A file that could
  // not be read, or not be set aside when it was damaged, is never written (false).
  bool storePersistent(std::string_view name, std::string_view content);
  // "<documents>/<name>.xml"; none when missing, unreadable or not valid UTF-8.
  std::optional<std::string> loadPersistent(std::string_view name) const;

  // What could be read of a stored document.
  struct StoredRead {
    bool found = false;       // the file exists
    bool unreadable = false;  // it exists but could not be read at all
    std::vector<Tag> tags;    // the readable top-level elements, in order
    int lost = 0;             // parts that could not be read; callers add entries they drop
  };
  // "<documents>/<name>.xml" as far as it can be read. Lost, and skipped, are: an element
  // holding a byte that is not UTF-8, one without its closing tag (reading goes on at the
  // next opening tag of its name), a tag whose name is not a plain word (a stray closing
  // tag), text between elements that is not white space, and a file of no bytes at all.
  StoredRead readPersistent(std::string_view name) const;
  // After the caller took what it could use of `read` (`kept` entries): when anything was
  // lost, the original is kept as "<name>.damaged-YYYYMMDD-HHMMSS.xml" beside it (once per
  // damaged file), it does not become the next ".bak", and a report is kept for the user.
  // A file that could not be read, or not be set aside, is not written by this object.
  void settleRead(std::string_view name, const StoredRead& read, int kept);

  struct StoreReport {
    std::string name;                  // "MODELS"
    std::string file;                  // the stored file
    std::optional<std::string> aside;  // where the damaged original is kept
    int kept = 0;
    bool unreadable = false;  // nothing could be read; the file stays as it is
  };
  // One report per damaged or unreadable file, oldest first.
  std::vector<StoreReport> storeReports() const;

  struct WriteFailure {
    std::string path;
    int error = 0;  // errno
  };
  // The last failed write of a file in the documents directory; none once a later one
  // succeeded.
  std::optional<WriteFailure> lastWriteFailure() const;
  // Creates, writes, syncs and removes a file in the documents directory; the failure (also
  // kept as the last one) when the directory cannot be written.
  std::optional<WriteFailure> checkDocumentsWritable();
  // Writes "<documents>/<fileName>.dict" as a JSON object of strings; false also when a key
  // or value is not valid UTF-8.
  bool storeDict(const std::map<std::string, std::string>& dict, std::string_view fileName);

  // --- Resources ---

  // The resource "<name>.dict", a JSON object of strings; none when missing or malformed.
  std::optional<std::map<std::string, std::string>> loadDictFromBundle(std::string_view name) const;
  // The path of the resource "<name>.<extension>" ("<name>" when extension is empty); empty
  // when there is no resource directory or no such file.
  std::string getFile(std::string_view name, std::string_view extension) const;
  // The resource "<name>.<extension>"; none when missing, unreadable or not valid UTF-8.
  std::optional<std::string> loadResource(std::string_view name, std::string_view extension) const;
  // The resource "<name>.xml"; none when missing, unreadable or not valid UTF-8.
  std::optional<std::string> loadFile(std::string_view name) const;
  // The resource "<name>.txt"; none when missing, unreadable or not valid UTF-8.
  std::optional<std::string> loadTextFile(std::string_view name) const;
  // loadTextFile(name) split at every occurrence of separator; the extension is not used.
  // No parts when the file is missing; the whole text as one part when separator is empty.
  std::vector<std::string> readParts(std::string_view name, std::string_view extension,
                                     std::string_view separator) const;

 private:
  struct State;

  std::optional<std::filesystem::path> documentsFile(std::string_view name,
                                                     std::string_view extension) const;
  bool storeInDocuments(std::string_view name, std::string_view extension, std::string_view content,
                        bool backup);
  // True (and logged once) for a file that must not be written.
  bool refusesWrite(const std::filesystem::path& target);
  // False for a file found damaged until it has been written again.
  bool backupAllowed(const std::filesystem::path& target) const;
  void recordWrite(const std::filesystem::path& target, bool written, int error);

  std::unique_ptr<State> state_;
};

}  // namespace quillo
