// The one thread on which all application work runs.
#include "platform/engine_queue.h"

namespace quillo {

struct EngineQueue::Job {
  std::function<Response()> task;
  std::optional<Response> result;
  bool done = false;
  std::condition_variable finished;
};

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

std::optional<Response> EngineQueue::post(std::function<Response()> task) {
  std::unique_lock lock(mutex_);
  if (!running_ || stopping_) return std::nullopt;
  if (thread_.get_id() == std::this_thread::get_id()) {
    lock.unlock();
    return task();
  }
  Job job;
  job.task = std::move(task);
  jobs_.push_back(&job);
  wake_.notify_all();
  job.finished.wait(lock, [&] { return job.done; });
  return std::move(job.result);
}

void EngineQueue::loop() {
  using Clock = std::chrono::steady_clock;
  std::unique_lock lock(mutex_);
  Clock::time_point nextTick = Clock::now() + interval_;
  for (;;) {
    if (!jobs_.empty()) {
      Job* job = jobs_.front();
      jobs_.pop_front();
      lock.unlock();
      Response r = job->task();
      lock.lock();
      job->result = std::move(r);
      job->done = true;
      job->finished.notify_all();
      continue;
    }
    if (stopping_) break;
    if (tick_ && Clock::now() >= nextTick) {
      std::function<void()> tick = tick_;
      lock.unlock();
      tick();
      lock.lock();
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
  if (hook) hook();
  lock.lock();
  running_ = false;
}

}  // namespace quillo
