// What io.cpp and io_recovery.cpp share; not for use outside storage.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "storage/data_files.h"

namespace quillo {

struct DataFiles::State {
  DataDirectories directories;
  std::mutex mutex;
  std::optional<std::filesystem::path> documents;  // once made
  std::vector<StoreReport> reports;
  std::set<std::string> refused;    // never written by this object
  std::set<std::string> untrusted;  // found damaged: not the next backup
  std::set<std::string> refusalLogged;
  std::optional<WriteFailure> lastFailure;
};

}  // namespace quillo

namespace quillo::io_internal {

bool isValidUtf8(std::string_view text);
// One line to stderr and to "quillo.log" in the log directory, if one is set.
void logLine(std::string_view line);
// The bytes of a regular file; none with `error` set (ENOENT when it is missing).
std::optional<std::string> readBytes(const std::filesystem::path& path, int& error);

}  // namespace quillo::io_internal
