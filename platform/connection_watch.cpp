// Cuts connections whose request does not come whole in time.
#include "platform/connection_watch.h"

#include <sys/socket.h>

#include <algorithm>

namespace quillo {

ConnectionWatch::ConnectionWatch(Clock::duration limit, std::function<void(size_t)> cut)
    : limit_(limit), cut_(std::move(cut)) {}

ConnectionWatch::~ConnectionWatch() {
  stop();
}

void ConnectionWatch::start() {
  std::lock_guard lock(mutex_);
  if (thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this] { loop(); });
}

void ConnectionWatch::stop() {
  {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) return;
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void ConnectionWatch::opened(const void* key, int fd, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  entries_[key] = Entry{fd, true, now + limit_};
}

void ConnectionWatch::arrived(const void* key) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  if (it != entries_.end()) it->second.waiting = false;
}

void ConnectionWatch::answered(const void* key, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end()) return;
  it->second.waiting = true;
  it->second.deadline = now + limit_;
}

void ConnectionWatch::closed(const void* key) {
  std::lock_guard lock(mutex_);
  entries_.erase(key);
}

size_t ConnectionWatch::sweep(Clock::time_point now) {
  size_t cut = 0;
  {
    // Under the lock: closed() comes before the library closes the socket, so the descriptor
    // is still this connection's while it is shut down here.
    std::lock_guard lock(mutex_);
    for (auto& [key, entry] : entries_) {
      if (!entry.waiting || now < entry.deadline) continue;
      // The library sees the end of the stream and closes the connection itself.
      shutdown(entry.fd, SHUT_RDWR);
      entry.waiting = false;
      ++cut;
    }
  }
  if (cut > 0 && cut_) cut_(cut);
  return cut;
}

void ConnectionWatch::loop() {
  const Clock::duration step = std::clamp<Clock::duration>(
      limit_ / 10, std::chrono::milliseconds(20), std::chrono::milliseconds(250));
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    wake_.wait_for(lock, step);
    if (stopping_) break;
    lock.unlock();
    sweep(Clock::now());
    lock.lock();
  }
}

}  // namespace quillo
