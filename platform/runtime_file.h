// The file that tells other local tools where the running server is and how to get in.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillo {

// $XDG_RUNTIME_DIR/quillo, else /tmp/quillo-<uid>.
std::string defaultRuntimeDir();

// Creates dir (mode 0700, refusing one that is a link or not ours) and writes name in it
// with mode 0600, after removing the files of servers that no longer run. Returns the file's
// path.
std::optional<std::string> writeRuntimeFile(const std::string& dir, const std::string& name,
                                            const std::string& content);

// What a server's runtime file ("server-<port>.json") says.
struct RuntimeEntry {
  uint16_t port = 0;
  std::string token;
  std::string url;
  pid_t pid = 0;       // 0 when the file names none
  std::string launch;  // the launch page's path; empty when the file names none
};

// The name of the launch page of the server of this port in this process,
// "server-<port>-<pid>.html": the pid lets a later server remove it once this one is gone.
std::string launchFileName(uint16_t port);

// The servers of the runtime files in dir, newest first, read only from a folder and files
// that are ours (another user must not redirect us). The files of processes that are gone,
// and what they left half written, are removed: a server killed hard cannot remove its own.
std::vector<RuntimeEntry> runningServers(const std::string& dir);

// Removes from dir what servers that no longer run left (runtime files, their launch pages,
// half-written files); how many files.
int removeStaleRuntimeFiles(const std::string& dir);

}  // namespace quillo
