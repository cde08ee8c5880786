// Lines at a bounded rate.
#include "platform/log_limit.h"

namespace quillo {

namespace {

// Lets lines through in fixed windows, each beginning with the first line after the last window
// ran out, and counts the rest until a new window or flush() tells of them.
std::string droppedLine(size_t n) {
  return "quillo: " + std::to_string(n) + (n == 1 ? " line" : " lines") +
         " about refused requests or failures left out";
}

}  // namespace

std::vector<std::string> LogLimit::admit(std::string line, Clock::time_point now) {
  std::vector<std::string> out;
  if (!started_ || now - windowStart_ >= window_) {
    started_ = true;
    windowStart_ = now;
    used_ = 0;
    if (dropped_ > 0) {
      out.push_back(droppedLine(dropped_));
      dropped_ = 0;
    }
  }
  // With lines_ at 2, the third line of a window only raises dropped_.
  if (used_ >= lines_) {
    ++dropped_;
    return out;
  }
  ++used_;
  out.push_back(std::move(line));
  return out;
}

std::vector<std::string> LogLimit::flush() {
  std::vector<std::string> out;
  if (dropped_ > 0) out.push_back(droppedLine(dropped_));
  dropped_ = 0;
  return out;
}

}  // namespace quillo
