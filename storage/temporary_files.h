// The temporary files through which every file of ours is replaced: one name per writer, so
// that two processes or threads never write into the same one.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>

namespace quillo {

struct TemporaryFile {
  int fd = -1;                 // open for writing; -1 when none could be made (errno says why)
  std::filesystem::path path;  // the last name tried when none could be made
};

// A new file beside target named "<target name>.tmp-<pid>-<8 hex digits>", created with
// O_EXCL (mode 0644 less the umask); a name that is taken is never opened, another is tried.
TemporaryFile createTemporaryFile(const std::filesystem::path& target);

// A hard link to `existing` beside target under a new temporary name of the same form; the
// name, or none when the link cannot be made (errno says why).
std::optional<std::filesystem::path> linkTemporaryFile(const std::filesystem::path& existing,
                                                       const std::filesystem::path& target);

// The process whose temporary file has this name; none for every other name.
std::optional<pid_t> temporaryFileOwner(std::string_view name);

// Removes the temporary files in dir of processes that no longer run (a writer killed before
// its rename); how many were removed.
int removeStaleTemporaryFiles(const std::filesystem::path& dir);

}  // namespace quillo
