// The one exception of the engine: a computation ran past its time limit.
#pragma once

#include <stdexcept>

namespace quillo {

class TimeoutError : public std::runtime_error {
 public:
  static constexpr const char* kName = "ERROR_TIMEOUT";
  TimeoutError() : std::runtime_error("Bingo1") {}
};

}  // namespace quillo
