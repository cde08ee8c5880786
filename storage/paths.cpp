// Resolution of the documents and resource directories.
#include "storage/paths.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

namespace quillo {

namespace fs = std::filesystem;

namespace {

struct State {
  std::mutex mutex;
  std::optional<fs::path> documentsOverride;
  std::optional<fs::path> resourceOverride;
  std::optional<fs::path> documents;  // cached once resolved
  std::optional<fs::path> resources;
};

State& state() {
  static State s;
  return s;
}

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

std::optional<fs::path> documentsCandidate(const State& s) {
  if (s.documentsOverride) return s.documentsOverride;
  if (auto dir = envPath("QUILLO_DATA_DIR")) return dir;
  // The XDG rules say relative values are invalid and must be ignored.
  if (auto xdg = envPath("XDG_DATA_HOME"); xdg && xdg->is_absolute()) return *xdg / "quillo";
  if (auto home = envPath("HOME")) return *home / ".local" / "share" / "quillo";
  return std::nullopt;
}

std::optional<fs::path> resourceCandidate(const State& s) {
  if (s.resourceOverride) return s.resourceOverride;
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

std::optional<fs::path> Paths::documentsDirectory() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (s.documents) return s.documents;
  std::optional<fs::path> dir = documentsCandidate(s);
  if (!dir) return std::nullopt;
  std::error_code ec;
  fs::create_directories(*dir, ec);
  // Judge by the outcome, not by the error code: an existing directory is fine.
  if (!fs::is_directory(*dir, ec)) return std::nullopt;
  s.documents = absolutePath(*dir);
  return s.documents;
}

std::optional<fs::path> Paths::resourceDirectory() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.resources) {
    if (auto dir = resourceCandidate(s)) s.resources = absolutePath(*dir);
  }
  return s.resources;
}

void Paths::setDocumentsDirectory(const fs::path& path) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.documentsOverride = path;
  s.documents.reset();
}

void Paths::setResourceDirectory(const fs::path& path) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.resourceOverride = path;
  s.resources.reset();
}

void Paths::reset() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.documentsOverride.reset();
  s.resourceOverride.reset();
  s.documents.reset();
  s.resources.reset();
}

}  // namespace quillo
