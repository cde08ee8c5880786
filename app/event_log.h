// The usage events of the screens, kept on this machine only: one name per line in
// "events.log" of the documents directory. Nothing is ever sent anywhere.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace quillo {

class EventLog {
 public:
  EventLog() = delete;

  // A line that would take the file past this size first moves it to "events.log.1"
  // (replacing the one there), so the two hold at most twice this.
  static constexpr uint64_t kMaxSize = 1 << 20;

  // Appends the name; false when the file could not be written (the action goes on). The
  // file stays open between events; it is opened again when the documents directory changes
  // or another process has moved it. Processes sharing the file keep the bound between them.
  static bool logEvent(std::string_view name);
  // The log file; none without a documents directory.
  static std::optional<std::filesystem::path> path();
  // The previous log, kept after a move.
  static std::optional<std::filesystem::path> oldPath();
  // Closes the file (the next event opens it again).
  static void close();
};

}  // namespace quillo
