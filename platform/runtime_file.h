// The file that tells other local tools where the running server is and how to get in.
#pragma once

#include <optional>
#include <string>

namespace quillo {

// $XDG_RUNTIME_DIR/quillo, else /tmp/quillo-<uid>.
std::string defaultRuntimeDir();

// Creates dir (mode 0700, refusing one that is a link or not ours) and writes name in it
// with mode 0600. Returns the file's path.
std::optional<std::string> writeRuntimeFile(const std::string& dir, const std::string& name,
                                            const std::string& content);

}  // namespace quillo
