// The command-line interface of quillo, callable from tests with its own
// streams.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace quillo {

// Runs one invocation; returns the exit status (0 done, 1 the input yields no
// result, 2 usage error).
int runCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err);

}  // namespace quillo
