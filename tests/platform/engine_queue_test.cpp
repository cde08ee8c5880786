// The engine queue: one thread, posting order kept, periodic and shutdown work on that thread,
// and work that throws reported once without stopping it.
#include "platform/engine_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quillo {
namespace {

// Sets only the body, so status keeps its default and the tests tell replies apart by their text.
Response ok(std::string body) {
  Response r;
  r.body = std::move(body);
  return r;
}

// Six threads post 40 tasks each. Since post hands back the reply of its own task, a poster sends
// task t + 1 only after t has run; the order between posters is left open.
TEST(PlatformEngineQueue, RunsTasksInOrderOnOneThread) {
  EngineQueue queue;
  ASSERT_TRUE(queue.start());
  EXPECT_FALSE(queue.start());
  constexpr int kPosters = 6, kTasks = 40;
  std::mutex mutex;
  std::vector<std::pair<int, int>> order;  // (poster, task) as run
  std::set<std::thread::id> engineThreads;
  // Counts the tasks running at this moment. fetch_add returns the value before the increment, so
  // anything but 0 means a second task is inside. The check stands before the lock, because the
  // mutex would line the tasks up and hide an overlap.
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&, p] {
      for (int t = 0; t < kTasks; ++t) {
        std::optional<Response> r = queue.post([&, p, t] {
          if (inside.fetch_add(1) != 0) overlapped = true;
          {
            std::lock_guard lock(mutex);
            order.emplace_back(p, t);
            engineThreads.insert(std::this_thread::get_id());
          }
          inside.fetch_sub(1);
          // Unique for each pair because t stays below 1000: poster 2, task 7 gives 2007. A reply
          // handed to the wrong poster would therefore show.
          return ok(std::to_string(p * 1000 + t));
        });
        // ASSERT returns from the lambda alone: this poster stops, while the others and the test
        // body go on.
        ASSERT_TRUE(r);
        EXPECT_EQ(r->body, std::to_string(p * 1000 + t));
      }
    });
  }
  for (std::thread& t : posters) t.join();
  queue.stop();
  EXPECT_FALSE(overlapped);
  ASSERT_EQ(order.size(), size_t{kPosters * kTasks});
  ASSERT_EQ(engineThreads.size(), 1u);
  EXPECT_NE(*engineThreads.begin(), std::this_thread::get_id());
  // next[p] is the task number due from poster p. The run (0,0), (1,0), (0,1) passes; (0,1) ahead
  // of (0,0) fails.
  std::vector<int> next(kPosters, 0);
  for (auto [p, t] : order) EXPECT_EQ(t, next[p]++) << "poster " << p;
}

TEST(PlatformEngineQueue, TickAndShutdownRunOnTheEngineThread) {
  EngineQueue queue;
  std::mutex mutex;
  std::condition_variable ticked;
  int ticks = 0;
  std::thread::id tickThread, taskThread, shutdownThread;
  std::vector<std::string> events;
  queue.onTick(
      [&] {
        std::lock_guard lock(mutex);
        ++ticks;
        tickThread = std::this_thread::get_id();
        ticked.notify_all();
      },
      std::chrono::milliseconds(5));
  queue.onShutdown([&] {
    std::lock_guard lock(mutex);
    shutdownThread = std::this_thread::get_id();
    events.push_back("shutdown");
  });
  ASSERT_TRUE(queue.start());
  queue.post([&] {
    std::lock_guard lock(mutex);
    taskThread = std::this_thread::get_id();
    events.push_back("task");
    return ok("");
  });
  {
    std::unique_lock lock(mutex);
    // The wait gives up the mutex, which the tick needs in order to count. Ten seconds is only a
    // ceiling. The block ends before stop because the shutdown hook takes the same mutex.
    ASSERT_TRUE(ticked.wait_for(lock, std::chrono::seconds(10), [&] { return ticks >= 3; }));
  }
  queue.stop();
  EXPECT_EQ(tickThread, taskThread);
  EXPECT_EQ(shutdownThread, taskThread);
  EXPECT_EQ(events, (std::vector<std::string>{"task", "shutdown"}));
  EXPECT_FALSE(queue.running());
  EXPECT_FALSE(queue.post([] { return ok("late"); }));
}

// The inner post comes from the only thread that could run it, so queueing it and waiting would
// never end.
TEST(PlatformEngineQueue, PostFromATaskRunsAtOnce) {
  EngineQueue queue;
  ASSERT_TRUE(queue.start());
  std::optional<Response> outer = queue.post([&] {
    std::optional<Response> inner = queue.post([] { return ok("inner"); });
    return ok(inner ? "outer+" + inner->body : "none");
  });
  ASSERT_TRUE(outer);
  EXPECT_EQ(outer->body, "outer+inner");
}

TEST(PlatformEngineQueue, StopDrainsWaitingTasks) {
  EngineQueue queue;
  ASSERT_TRUE(queue.start());
  std::mutex mutex;
  std::condition_variable cv;
  bool started = false, release = false;
  std::thread first([&] {
    queue.post([&] {
      std::unique_lock lock(mutex);
      started = true;
      cv.notify_all();
      // Keeps the engine thread occupied until release is set, so the second post and the stop
      // both meet a busy queue.
      cv.wait(lock, [&] { return release; });
      return ok("first");
    });
  });
  {
    std::unique_lock lock(mutex);
    cv.wait(lock, [&] { return started; });
  }
  std::optional<Response> second;
  std::thread poster([&] { second = queue.post([] { return ok("second"); }); });
  // The second task is either queued or refused; once queued, stop must still run it.
  std::thread stopper([&] { queue.stop(); });
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  cv.notify_all();
  first.join();
  poster.join();
  stopper.join();
  // An empty result means the post was refused, which is a valid outcome of the race. Reading it
  // is sound only after poster has been joined.
  if (second) {
    EXPECT_EQ(second->body, "second");
  }
}

TEST(PlatformEngineQueue, WorkThatThrowsIsReportedOnceAndTheQueueGoesOn) {
  EngineQueue queue;
  std::mutex mutex;
  std::vector<std::string> reports;
  queue.onError([&](std::string_view what) {
    std::lock_guard lock(mutex);
    reports.emplace_back(what);
  });
  queue.onShutdown([] { throw std::runtime_error("hook"); });
  ASSERT_TRUE(queue.start());
  // The return type is spelled out because a lambda that only throws would be deduced as void.
  std::optional<Response> thrown =
      queue.post([]() -> Response { throw std::runtime_error("task"); });
  ASSERT_TRUE(thrown);
  EXPECT_EQ(thrown->status, 500);
  // Queued work runs in order with posted tasks, without waiting for it.
  std::vector<int> order;
  EXPECT_TRUE(queue.submit([&] { order.push_back(1); }));
  // An int carries no what(), so the report has to fall back on a fixed text.
  EXPECT_TRUE(queue.submit([] { throw 42; }));
  EXPECT_TRUE(queue.submit([&] { order.push_back(2); }));
  std::optional<Response> after = queue.post([&] {
    order.push_back(3);
    return ok("on");
  });
  ASSERT_TRUE(after);
  EXPECT_EQ(after->body, "on");
  queue.stop();
  EXPECT_FALSE(queue.submit([] {}));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  // The hook's report comes last because the hook runs during stop.
  EXPECT_EQ(reports, (std::vector<std::string>{"task", "an exception of unknown type", "hook"}));
}

}  // namespace
}  // namespace quillo
