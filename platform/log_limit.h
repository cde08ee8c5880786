// Lines about refused requests and failures, at a bounded rate: a local process that sends
// garbage all day must not fill the terminal or the log with it.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace quillo {

class LogLimit {
 public:
  using Clock = std::chrono::steady_clock;

  // At most `lines` lines per window; the rest are counted, and the count is told in a line of
  // its own at the start of the next window.
  LogLimit(size_t lines, Clock::duration window) : lines_(lines), window_(window) {}

  // What to write now for this line: nothing when the window is full; otherwise the line,
  // after a line about what was left out of the windows before.
  std::vector<std::string> admit(std::string line, Clock::time_point now);

  // The line about what was left out and not told yet, if any (at stop).
  std::vector<std::string> flush();

 private:
  size_t lines_;
  Clock::duration window_;
  Clock::time_point windowStart_{};
  bool started_ = false;
  size_t used_ = 0;
  size_t dropped_ = 0;
};

}  // namespace quillo
