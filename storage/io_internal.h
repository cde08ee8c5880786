// What io.cpp and io_recovery.cpp share; not for use outside storage.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillo::io_internal {

bool isValidUtf8(std::string_view text);
// One line to stderr and to "quillo.log" in the documents directory.
void logLine(std::string_view line);
// The bytes of a regular file; none with `error` set (ENOENT when it is missing).
std::optional<std::string> readBytes(const std::filesystem::path& path, int& error);
std::optional<std::filesystem::path> documentsFile(std::string_view name,
                                                   std::string_view extension);

// Kept by io_recovery.cpp for the writers.
// True (and logged once) for a file that must not be written in this process.
bool refusesWrite(const std::filesystem::path& target);
// False for a file found damaged until it has been written again.
bool backupAllowed(const std::filesystem::path& target);
void recordWrite(const std::filesystem::path& target, bool written, int error);

}  // namespace quillo::io_internal
