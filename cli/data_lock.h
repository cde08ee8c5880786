// One `quillo serve` per data directory: the server holds an advisory lock on "serve.lock" in
// it for as long as it runs and writes its pid and port there, so that a second one can find
// it. The lock goes with the process, however it ends.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quillo::cli {

class DataDirectoryLock {
 public:
  struct Holder {
    pid_t pid = 0;
    uint16_t port = 0;
  };

  explicit DataDirectoryLock(std::filesystem::path dir);
  ~DataDirectoryLock();
  DataDirectoryLock(const DataDirectoryLock&) = delete;
  DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

  // Opens the lock file, made when missing; false with the reason when it cannot be opened.
  bool open(std::string& error);
  // Takes the lock unless another process (or another lock object) holds it; true when it is
  // held now. The file's old content goes: it was written by a process that has ended.
  bool tryLock();
  bool held() const { return held_; }
  // Why the last tryLock failed: EWOULDBLOCK when another holds the lock.
  int error() const { return error_; }
  // Tells the next server where this one serves; false when it could not be written.
  bool publish(uint16_t port);
  // What the holder published; none before it did.
  std::optional<Holder> holder() const;

  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  int fd_ = -1;
  bool held_ = false;
  int error_ = 0;
};

}  // namespace quillo::cli
