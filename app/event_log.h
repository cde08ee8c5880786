// The usage events of the screens, kept on this machine only: one name per line in
// "events.log" of the documents directory. Nothing is ever sent anywhere.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace quillo {

class EventLog {
 public:
  EventLog() = delete;

  // Appends the name; false when the file could not be written (the action goes on).
  static bool logEvent(std::string_view name);
  // The log file; none without a documents directory.
  static std::optional<std::filesystem::path> path();
};

}  // namespace quillo
