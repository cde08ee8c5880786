// When a stored file whose write failed is tried again: one second after the first failure,
// then twice as long after each further one, at most every 30 seconds.
#pragma once

#include <algorithm>
#include <chrono>
#include <optional>

namespace quillo {

class SaveRetry {
 public:
  using Clock = std::chrono::steady_clock;

  void failed(Clock::time_point now) {
    const auto delay = std::min<Clock::duration>(kFirst * (1 << std::min(failures_, 5)), kLongest);
    ++failures_;
    due_ = now + delay;
  }
  void succeeded() {
    failures_ = 0;
    due_.reset();
  }
  // True from the last failure until the next successful write.
  bool failing() const { return failures_ > 0; }
  bool due(Clock::time_point now) const { return due_ && now >= *due_; }

 private:
  static constexpr std::chrono::seconds kFirst{1};
  static constexpr std::chrono::seconds kLongest{30};
  int failures_ = 0;
  std::optional<Clock::time_point> due_;
};

}  // namespace quillo
