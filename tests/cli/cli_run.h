// Runs the command line in-process and keeps what it printed.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "cli/commands.h"

namespace quillo {

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

// Each case starts from the state of a fresh process and leaves none behind.
class FreshProcess : public ::testing::Test {
 protected:
  void SetUp() override { resetForTests(); }
  void TearDown() override { resetForTests(); }
};

inline CliRun invoke(const std::vector<std::string>& args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = runCli(args, in, out, err);
  return {status, out.str(), err.str()};
}

}  // namespace quillo
