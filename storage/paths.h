// Where the documents (writable) and the read-only resources live on this machine.
#pragma once

#include <filesystem>
#include <optional>

namespace quillo {

// Process-wide; the resolved directories are cached until reset() or a setter is called.
class Paths {
 public:
  Paths() = delete;

  // The first of: setDocumentsDirectory(), $QUILLO_DATA_DIR, $XDG_DATA_HOME/quillo (absolute
  // values only), $HOME/.local/share/quillo. Created with its parents on first use; none when
  // there is no candidate or it cannot be created (the next candidate is not tried then, so
  // a bad --data-dir never silently writes elsewhere).
  static std::optional<std::filesystem::path> documentsDirectory();

  // setResourceDirectory() or $QUILLO_RESOURCE_DIR as given; otherwise the first existing of
  // "<dir of executable>/resources" and "<dir of executable>/../share/quillo/resources".
  static std::optional<std::filesystem::path> resourceDirectory();

  static void setDocumentsDirectory(const std::filesystem::path& path);
  static void setResourceDirectory(const std::filesystem::path& path);

  // Clears the overrides and the cached directories (for tests).
  static void reset();
};

}  // namespace quillo
