// The system calls through which stored files are written, behind one seam: tests make them
// fail the way a full disk, a quota, a failing drive or a read-only folder does.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace quillo::sys {

enum class Call { open, write, fsync, close, rename, link };

// As the system calls of these names. A failing close still releases the descriptor.
int open(const char* path, int flags, mode_t mode = 0);
ssize_t write(int fd, const void* data, size_t size);
int fsync(int fd);
int close(int fd);
int rename(const char* from, const char* to);
int link(const char* from, const char* to);

// For tests: from now on `call` fails with `error` (ENOSPC, EIO, EDQUOT, EROFS …), only the
// next `times` times when times > 0. clearFailures() ends every injected failure.
//
// A process started with QUILLO_TEST_FAULTS=FILE fails the calls listed in FILE while it
// exists, one "CALL ERROR" pair per line ("fsync ENOSPC"); the browser tests use that.
void failCalls(Call call, int error, int times = 0);
void clearFailures();

}  // namespace quillo::sys
