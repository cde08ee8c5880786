// The one thread on which all application work runs.
#include "platform/engine_queue.h"

#include <exception>

namespace quillo {

// Runs jobs from one deque on one thread, and the tick when the deque is empty, until stop() lets
// the loop drain and run the shutdown hook. mutex_ guards the shared state, and the loop drops it
// before calling a job, the tick or the hook, so these may call back into the queue. Set the tick
// before start(): the loop takes its first deadline from interval_ on entry, and onTick() does not
// wake it.
EngineQueue::~EngineQueue() {
  stop();
}

void EngineQueue::onTick(std::function<void()> tick, std::chrono::milliseconds interval) {
  std::lock_guard lock(mutex_);
  tick_ = std::move(tick);
  interval_ = interval.count() > 0 ? interval : std::chrono::milliseconds(100);
}

void EngineQueue::onShutdown(std::function<void()> hook) {
  std::lock_guard lock(mutex_);
  shutdown_ = std::move(hook);
}

void EngineQueue::onError(std::function<void(std::string_view)> report) {
  std::lock_guard lock(mutex_);
  report_ = std::move(report);
}

bool EngineQueue::start() {
  std::lock_guard lock(mutex_);
  if (running_ || thread_.joinable()) return false;
  running_ = true;
  stopping_ = false;
  thread_ = std::thread([this] { loop(); });
  return true;
}

void EngineQueue::stop() {
  {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) return;
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();  // stopped from its own task: the loop ends after this task
    return;
  }
  thread_.join();
}

bool EngineQueue::running() const {
  std::lock_guard lock(mutex_);
  return running_ && !stopping_;
}

void EngineQueue::report(std::string_view what) {
  std::function<void(std::string_view)> report;
  {
    std::lock_guard lock(mutex_);
    // Copied out so that the callback runs without mutex_, which is not recursive.
    report = report_;
  }
  if (report) report(what);
}

Response EngineQueue::guarded(const std::function<Response()>& task) {
  try {
    return task();
  } catch (const std::exception& e) {
    report(e.what());
  } catch (...) {
    report("an exception of unknown type");
  }
  return errorResponse(500);
}

void EngineQueue::runGuarded(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& e) {
    report(e.what());
  } catch (...) {
    report("an exception of unknown type");
  }
}

std::optional<Response> EngineQueue::post(std::function<Response()> task) {
  std::unique_lock lock(mutex_);
  if (!running_ || stopping_) return std::nullopt;
  // Waiting here on the engine thread would block the only thread that could finish the job.
  if (thread_.get_id() == std::this_thread::get_id()) {
    lock.unlock();
    return guarded(task);
  }
  std::optional<Response> result;
  bool done = false;
  std::condition_variable finished;
  jobs_.push_back([&] {
    Response r = guarded(task);
    // Notifying under the lock keeps post() from returning, and destroying finished, before
    // notify_all() is through.
    std::lock_guard relock(mutex_);
    result = std::move(r);
    done = true;
    finished.notify_all();
  });
  wake_.notify_all();
  finished.wait(lock, [&] { return done; });
  return result;
}

bool EngineQueue::submit(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    if (!running_ || stopping_) return false;
    jobs_.push_back(std::move(work));
  }
  wake_.notify_all();
  return true;
}

void EngineQueue::loop() {
  using Clock = std::chrono::steady_clock;
  std::unique_lock lock(mutex_);
  Clock::time_point nextTick = Clock::now() + interval_;
  for (;;) {
    // Jobs come before the stopping_ check, so work accepted before stop() still runs and no
    // post() is left waiting.
    if (!jobs_.empty()) {
      std::function<void()> work = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      runGuarded(work);
      lock.lock();
      continue;
    }
    if (stopping_) break;
    if (tick_ && Clock::now() >= nextTick) {
      std::function<void()> tick = tick_;
      lock.unlock();
      runGuarded(tick);
      lock.lock();
      // Counted from the end of the tick, so a slow one is not followed by a burst to catch up.
      nextTick = Clock::now() + interval_;
      continue;
    }
    if (tick_) {
      wake_.wait_until(lock, nextTick);
    } else {
      wake_.wait(lock);
    }
  }
  std::function<void()> hook = std::move(shutdown_);
  lock.unlock();
  if (hook) runGuarded(hook);
  lock.lock();
  // Until here start() refuses, even after a stop() that detached the thread.
  running_ = false;
}

}  // namespace quillo
