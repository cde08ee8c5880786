// The words of one quillo invocation sorted into the command, its options and
// its operands, in the GNU manner: options may stand anywhere, "--name=value"
// and "--name value" alike, and "--" ends the options.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillo::cli {

struct OptionSpec {
  std::string_view name;  // with its leading "--"
  bool takesValue = false;
};

struct Option {
  std::string name;
  std::string value;  // empty for a flag
};

struct ArgumentLine {
  std::vector<Option> options;  // in the order given
  std::vector<std::string> operands;
  bool help = false;  // "-h" or "--help" before "--"
  std::string error;  // a usage error, empty when the words could be sorted
};

// Sorts the words by the options that exist at all. Whether an option fits
// the command is for the caller, who knows the command only afterwards. A word
// beginning with one "-" is an operand (terms such as -x+1 often do), except
// "-h".
ArgumentLine sortArguments(const std::vector<std::string>& args, std::span<const OptionSpec> known);

}  // namespace quillo::cli
