// Appending to the local event log.
#include "app/event_log.h"

#include <fstream>

#include "storage/paths.h"

namespace quillo {

std::optional<std::filesystem::path> EventLog::path() {
  const std::optional<std::filesystem::path> dir = Paths::documentsDirectory();
  if (!dir) return std::nullopt;
  return *dir / "events.log";
}

bool EventLog::logEvent(std::string_view name) {
  const std::optional<std::filesystem::path> file = path();
  if (!file) return false;
  std::ofstream out(*file, std::ios::app | std::ios::binary);
  if (!out) return false;
  out << name << '\n';
  return static_cast<bool>(out);
}

}  // namespace quillo
