// The one thread on which all application work runs, in the order it was posted.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "platform/http.h"

namespace quillo {

class EngineQueue {
 public:
  EngineQueue() = default;
  EngineQueue(const EngineQueue&) = delete;
  EngineQueue& operator=(const EngineQueue&) = delete;
  ~EngineQueue();

  // Called on the engine thread about every interval while it runs (the save timer).
  void onTick(std::function<void()> tick, std::chrono::milliseconds interval);
  // Called on the engine thread once, after the queue has drained at stop.
  void onShutdown(std::function<void()> hook);
  // Told once about every exception that work, the tick or the hook let out; the thread goes on.
  void onError(std::function<void(std::string_view what)> report);

  // False when already running.
  bool start();
  // Runs what is queued, then the shutdown hook, and joins the thread. Idempotent.
  void stop();
  bool running() const;

  // Runs the task on the engine thread and waits for its result; nullopt when the queue
  // is not running. From the engine thread itself the task runs at once. A task that
  // throws gives a 500.
  std::optional<Response> post(std::function<Response()> task);

  // Queues work without waiting for it; false (and nothing queued) when not running.
  bool submit(std::function<void()> work);

  // Runs task, turning an exception into a report and a 500.
  Response guarded(const std::function<Response()>& task);

 private:
  void loop();
  void runGuarded(const std::function<void()>& work);
  void report(std::string_view what);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool running_ = false;
  bool stopping_ = false;
  std::thread thread_;
  std::function<void()> tick_;
  std::chrono::milliseconds interval_{100};
  std::function<void()> shutdown_;
  std::function<void(std::string_view)> report_;
};

}  // namespace quillo
