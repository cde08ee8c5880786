// Where the documents (writable) and the read-only resources live on this machine.
#pragma once

#include <filesystem>
#include <optional>

namespace quillo {

struct DataDirectories {
  // Absolute; made with its parents when it is first used (DataFiles).
  std::optional<std::filesystem::path> documents;
  std::optional<std::filesystem::path> resources;
};

// Computed once for the app.
// Documents: the first of `dataDir` (--data-dir), $QUILLO_DATA_DIR, $XDG_DATA_HOME/quillo
// (absolute values only), $HOME/.local/share/quillo; none when there is no candidate. When it
// cannot be created the next candidate is not tried, so a bad --data-dir never silently
// writes elsewhere.
// Resources: `resourceDir` or $QUILLO_RESOURCE_DIR as given; otherwise the first existing of
// "<dir of executable>/resources" and "<dir of executable>/../share/quillo/resources".
DataDirectories locateDataDirectories(
    const std::optional<std::filesystem::path>& dataDir = std::nullopt,
    const std::optional<std::filesystem::path>& resourceDir = std::nullopt);

}  // namespace quillo
