// The tag format (writing and scanning elements) and the files of the documents and resource
// directories. Nothing is escaped on writing and nothing is unescaped on reading.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/tag.h"

namespace quillo {

class IO {
 public:
  IO() = delete;

  // --- Writing ---

  // "<name>content</name>"
  static std::string genTag(std::string_view name, std::string_view content);
  // Content on its own lines between indented tags, unless sameLine is set or the content is
  // empty; readers return content verbatim, so single values go on the same line.
  static std::string genTag(std::string_view name, std::string_view content,
                            std::string_view indent, bool sameLine);
  // The list's tags at `indent`, one element per content on its own line one tab deeper.
  static std::string genTagList(std::string_view listName, std::string_view tagName,
                                const std::vector<std::string>& contents, std::string_view indent);
  // n tabs; empty for n <= 0.
  static std::string indentString(int n);

  // --- Reading ---

  // The content of the first element of that name at any depth; none when its opening or its
  // closing tag is missing.
  static std::optional<std::string> readTag(std::string_view text, std::string_view name);
  // The top-level elements in order, only those named `filter` when one is given (std::nullopt
  // means all). Nested elements stay inside their parent's content. A malformed element (no
  // ">" after "<", or no closing tag) ends the scan; what was read before it is returned.
  static std::vector<Tag> readTags(std::string_view text,
                                   std::optional<std::string_view> filter = std::nullopt);
  // As readTags, contents only.
  static std::vector<std::string> readTagContents(
      std::string_view text, std::optional<std::string_view> filter = std::nullopt);
  // The content of the first tag of that name; empty when there is none.
  static std::string getContent(const std::vector<Tag>& tags, std::string_view name);
  // In the first tag named listName, the contents of its top-level elements named tagName,
  // joined by "###"; empty when there is no such tag.
  static std::string getContent(const std::vector<Tag>& tags, std::string_view listName,
                                std::string_view tagName);

  // --- Files ---
  // Writes go through a temporary file of their own in the same directory (O_EXCL, see
  // temporary_files.h), which is flushed, synced and renamed over the target, and the
  // directory is synced before true is returned. On failure the old file stays as it was, the
  // temporary file is removed and the reason is logged.

  // Writes "<documents>/<name>.xml"; false when there is no documents directory. The file it
  // replaces becomes "<name>.xml.bak" first, unless it was found damaged. A file that could
  // not be read, or not be set aside when it was damaged, is never written (false).
  static bool storePersistent(std::string_view name, std::string_view content);
  // "<documents>/<name>.xml"; none when missing, unreadable or not valid UTF-8.
  static std::optional<std::string> loadPersistent(std::string_view name);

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
  static StoredRead readPersistent(std::string_view name);
  // After the caller took what it could use of `read` (`kept` entries): when anything was
  // lost, the original is kept as "<name>.damaged-YYYYMMDD-HHMMSS.xml" beside it (once per
  // damaged file), it does not become the next ".bak", and a report is kept for the user.
  // A file that could not be read, or not be set aside, is not written in this process.
  static void settleRead(std::string_view name, const StoredRead& read, int kept);

  struct StoreReport {
    std::string name;                  // "MODELS"
    std::string file;                  // the stored file
    std::optional<std::string> aside;  // where the damaged original is kept
    int kept = 0;
    bool unreadable = false;  // nothing could be read; the file stays as it is
  };
  // One report per damaged or unreadable file since the start, oldest first.
  static std::vector<StoreReport> storeReports();

  struct WriteFailure {
    std::string path;
    int error = 0;  // errno
  };
  // The last failed write of a file in the documents directory; none once a later one
  // succeeded.
  static std::optional<WriteFailure> lastWriteFailure();
  // Creates, writes, syncs and removes a file in the documents directory; the failure (also
  // kept as the last one) when the directory cannot be written.
  static std::optional<WriteFailure> checkDocumentsWritable();
  // Forgets the reports, the files not to be written and the last failure (for tests).
  static void resetState();
  // Writes "<documents>/<fileName>.dict" as a JSON object of strings; false also when a key
  // or value is not valid UTF-8.
  static bool storeDict(const std::map<std::string, std::string>& dict, std::string_view fileName);
  // The resource "<name>.dict", a JSON object of strings; none when missing or malformed.
  static std::optional<std::map<std::string, std::string>> loadDictFromBundle(
      std::string_view name);
  // The same for a file given by its path: written as storeDict writes (atomically, without
  // a backup), read as loadDictFromBundle reads.
  static bool writeDict(const std::map<std::string, std::string>& dict,
                        const std::filesystem::path& file);
  static std::optional<std::map<std::string, std::string>> readDict(
      const std::filesystem::path& file);
  // The file's text; none when missing, unreadable or not valid UTF-8.
  static std::optional<std::string> readText(const std::filesystem::path& file);
  // The path of the resource "<name>.<extension>" ("<name>" when extension is empty); empty
  // when there is no resource directory or no such file.
  static std::string getFile(std::string_view name, std::string_view extension);
  // The resource "<name>.<extension>"; none when missing, unreadable or not valid UTF-8.
  static std::optional<std::string> loadResource(std::string_view name, std::string_view extension);
  // The resource "<name>.xml"; none when missing, unreadable or not valid UTF-8.
  static std::optional<std::string> loadFile(std::string_view name);
  // The resource "<name>.txt"; none when missing, unreadable or not valid UTF-8.
  static std::optional<std::string> loadTextFile(std::string_view name);
  // loadTextFile(name) split at every occurrence of separator; the extension is not used.
  // No parts when the file is missing; the whole text as one part when separator is empty.
  static std::vector<std::string> readParts(std::string_view name, std::string_view extension,
                                            std::string_view separator);

  // --- Checks ---

  // When the condition is false, writes "\nA S S E R T:\n\n<text>" and a newline to stderr and
  // appends it to "quillo.log" in the documents directory. Never stops the program.
  static void assertTrue(bool condition, std::string_view text);
};

}  // namespace quillo
