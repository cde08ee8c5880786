// The tag format (writing and scanning elements) and the files of the documents and resource
// directories. Nothing is escaped on writing and nothing is unescaped on reading.
#pragma once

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

  // Writes "<documents>/<name>.xml"; false when there is no documents directory.
  static bool storePersistent(std::string_view name, std::string_view content);
  // "<documents>/<name>.xml"; none when missing, unreadable or not valid UTF-8.
  static std::optional<std::string> loadPersistent(std::string_view name);
  // Writes "<documents>/<fileName>.dict" as a JSON object of strings; false also when a key
  // or value is not valid UTF-8.
  static bool storeDict(const std::map<std::string, std::string>& dict, std::string_view fileName);
  // The resource "<name>.dict", a JSON object of strings; none when missing or malformed.
  static std::optional<std::map<std::string, std::string>> loadDictFromBundle(
      std::string_view name);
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
