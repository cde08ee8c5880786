// The tag format (writing and scanning elements), files on explicit paths and the log.
// Nothing is escaped on writing and nothing is unescaped on reading.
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

  // --- Files on explicit paths (see DataFiles for the app's directories) ---
  // Written atomically as DataFiles writes, without a backup; read as DataFiles reads.

  static bool writeDict(const std::map<std::string, std::string>& dict,
                        const std::filesystem::path& file);
  static std::optional<std::map<std::string, std::string>> readDict(
      const std::filesystem::path& file);
  // The file's text; none when missing, unreadable or not valid UTF-8.
  static std::optional<std::string> readText(const std::filesystem::path& file);

  // --- Checks ---

  // When the condition is false, writes "\nA S S E R T:\n\n<text>" and a newline to stderr and
  // appends it to "quillo.log" in the log directory. Never stops the program.
  static void assertTrue(bool condition, std::string_view text);
  // The directory of "quillo.log", where failures and assertions of the whole process go; the
  // app sets it when it starts. It is never created; with none set only stderr has them.
  static void setLogDirectory(std::optional<std::filesystem::path> directory);
};

}  // namespace quillo
