// The write calls of the file layer, with failures injected by tests.
#include "storage/file_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>

namespace quillo::sys {

namespace {

// Passes file calls on to the system unless a failure is to be simulated. Each wrapper asks
// failureOf, which looks first at the table filled by failCalls and then at the file of listed
// faults; 0 lets the call through. A simulated failure looks like a real one: -1 is returned and
// errno is set. The table is shared by all threads under a mutex.
constexpr size_t kCalls = 6;
// Indexed by the value of Call, so the order must match the enum.
constexpr std::array<std::string_view, kCalls> kCallNames = {"open",  "write",  "fsync",
                                                             "close", "rename", "link"};

struct Failure {
  int error = 0;  // 0: the call works
  int times = 0;  // 0: every time
};

struct Injected {
  std::mutex mutex;
  std::array<Failure, kCalls> failures{};
  std::atomic<bool> any{false};
};

Injected& injected() {
  // Allocated and not freed, so calls made while static objects are destroyed still find it.
  static Injected* state = new Injected;
  return *state;
}

int errorNamed(std::string_view name) {
  struct Named {
    std::string_view name;
    int error;
  };
  static constexpr Named kErrors[] = {{"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EIO", EIO},
                                      {"EROFS", EROFS},   {"EACCES", EACCES}, {"EPERM", EPERM}};
  for (const Named& e : kErrors) {
    if (e.name == name) return e.error;
  }
  // An unknown name counts as no failure.
  return 0;
}

// The failure of `call` listed in the file named by QUILLO_TEST_FAULTS, read at every call so
// that a test can start and end a "full disk" while the server runs.
int listedFailure(Call call) {
  // The path is fixed at the first lookup; later changes of the variable have no effect.
  static const char* file = std::getenv("QUILLO_TEST_FAULTS");
  if (file == nullptr || *file == '\0') return 0;
  std::ifstream in(file);
  std::string name;
  std::string error;
  while (in >> name >> error) {
    if (name == kCallNames[static_cast<size_t>(call)]) return errorNamed(error);
  }
  return 0;
}

// The error this call is to fail with, or 0.
int failureOf(Call call) {
  Injected& state = injected();
  // Spares the lock while nothing is injected. Relaxed order is enough because the table itself is
  // read under the mutex.
  if (state.any.load(std::memory_order_relaxed)) {
    std::lock_guard lock(state.mutex);
    Failure& f = state.failures[static_cast<size_t>(call)];
    if (f.error != 0) {
      const int error = f.error;
      // With times 2 the first failure leaves 1 and the second clears the error. A times of 0 is
      // not counted down.
      if (f.times > 0 && --f.times == 0) f.error = 0;
      return error;
    }
  }
  return listedFailure(call);
}

template <typename Result>
Result failWith(int error) {
  errno = error;
  return static_cast<Result>(-1);
}

}  // namespace

int open(const char* path, int flags, mode_t mode) {
  if (const int error = failureOf(Call::open)) return failWith<int>(error);
  return ::open(path, flags, mode);
}

ssize_t write(int fd, const void* data, size_t size) {
  if (const int error = failureOf(Call::write)) return failWith<ssize_t>(error);
  return ::write(fd, data, size);
}

int fsync(int fd) {
  if (const int error = failureOf(Call::fsync)) return failWith<int>(error);
  return ::fsync(fd);
}

int close(int fd) {
  const int error = failureOf(Call::close);
  // The descriptor is closed even when a failure is simulated, or it would leak. The simulated
  // errno is set afterwards, so this call cannot overwrite it.
  const int result = ::close(fd);
  return error != 0 ? failWith<int>(error) : result;
}

int rename(const char* from, const char* to) {
  if (const int error = failureOf(Call::rename)) return failWith<int>(error);
  return ::rename(from, to);
}

int link(const char* from, const char* to) {
  if (const int error = failureOf(Call::link)) return failWith<int>(error);
  return ::link(from, to);
}

void failCalls(Call call, int error, int times) {
  Injected& state = injected();
  std::lock_guard lock(state.mutex);
  state.failures[static_cast<size_t>(call)] = {error, times};
  state.any = true;
}

void clearFailures() {
  Injected& state = injected();
  std::lock_guard lock(state.mutex);
  state.failures = {};
  state.any = false;
}

}  // namespace quillo::sys
