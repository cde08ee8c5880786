// Cuts connections whose request does not come whole in time: a client that opens a socket and
// sends nothing, or a header byte now and then, must not keep a connection for long.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace quillo {

class ConnectionWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // `cut` is told (outside the lock) how many connections were cut by one sweep.
  ConnectionWatch(Clock::duration limit, std::function<void(size_t)> cut);
  ConnectionWatch(const ConnectionWatch&) = delete;
  ConnectionWatch& operator=(const ConnectionWatch&) = delete;
  ~ConnectionWatch();

  // The thread that sweeps a few times per limit.
  void start();
  void stop();

  // A connection is known by its key until closed(); while it waits for a request, its socket
  // is shut down once the limit has passed.
  void opened(const void* key, int fd, Clock::time_point now = Clock::now());
  // The request is in; answering it takes as long as it takes.
  void arrived(const void* key);
  // Answered: the next request on the connection has the limit from now.
  void answered(const void* key, Clock::time_point now = Clock::now());
  // Before the socket is closed; after this the descriptor is never touched.
  void closed(const void* key);

  // Cuts what is overdue at `now`; the number cut.
  size_t sweep(Clock::time_point now);

 private:
  struct Entry {
    int fd;
    bool waiting;
    Clock::time_point deadline;
  };
  void loop();

  Clock::duration limit_;
  std::function<void(size_t)> cut_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::unordered_map<const void*, Entry> entries_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace quillo
