// Resolution of the documents and resource directories.
#include "storage/paths.h"

#include <cstdlib>
#include <system_error>

namespace quillo {

namespace fs = std::filesystem;

namespace {

// Unset and empty variables count as absent.
std::optional<fs::path> envPath(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return fs::path(value);
}

// Absolute, so that a later change of the working directory does not move the files.
fs::path absolutePath(const fs::path& path) {
  std::error_code ec;
  fs::path result = fs::absolute(path, ec);
  return ec ? path : result.lexically_normal();
}

std::optional<fs::path> documentsCandidate(const std::optional<fs::path>& dataDir) {
  if (dataDir) return dataDir;
  if (auto dir = envPath("QUILLO_DATA_DIR")) return dir;
  // The XDG rules say relative values are invalid and must be ignored.
  if (auto xdg = envPath("XDG_DATA_HOME"); xdg && xdg->is_absolute()) return *xdg / "quillo";
  if (auto home = envPath("HOME")) return *home / ".local" / "share" / "quillo";
  return std::nullopt;
}

std::optional<fs::path> resourceCandidate(const std::optional<fs::path>& resourceDir) {
  if (resourceDir) return resourceDir;
  if (auto dir = envPath("QUILLO_RESOURCE_DIR")) return dir;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  const fs::path base = exe.parent_path();
  for (const fs::path& dir : {base / "resources", base / ".." / "share" / "quillo" / "resources"}) {
    if (fs::is_directory(dir, ec)) return dir;
  }
  return std::nullopt;
}

}  // namespace

DataDirectories locateDataDirectories(const std::optional<fs::path>& dataDir,
                                      const std::optional<fs::path>& resourceDir) {
  DataDirectories dirs;
  if (auto documents = documentsCandidate(dataDir)) dirs.documents = absolutePath(*documents);
  if (auto resources = resourceCandidate(resourceDir)) dirs.resources = absolutePath(*resources);
  return dirs;
}

}  // namespace quillo
