// Sorting the words of an invocation into options and operands.
#include "cli/arguments.h"

#include <algorithm>

namespace quillo::cli {

// One pass from left to right. The first usage error ends it, with the words before it already
// sorted into the line, so a caller has to look at error before using the rest.
ArgumentLine sortArguments(const std::vector<std::string>& args,
                           std::span<const OptionSpec> known) {
  ArgumentLine line;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // The size test comes first because word[1] is read after it; it also makes an empty word and
    // a lone "-" operands.
    if (optionsEnded || word.size() < 2 || word[0] != '-' || (word[1] != '-' && word != "-h")) {
      line.operands.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    if (word == "-h" || word == "--help") {
      line.help = true;
      continue;
    }
    const size_t equals = word.find('=');
    // Without "=" the name is the whole word. Only the first "=" parts name and value, so --a=b=c
    // gives the value b=c.
    const std::string name = word.substr(0, equals);
    const auto spec = std::find_if(known.begin(), known.end(),
                                   [&name](const OptionSpec& s) { return s.name == name; });
    if (spec == known.end()) {
      line.error = "unknown option " + name;
      return line;
    }
    Option option{name, {}};
    if (!spec->takesValue) {
      if (equals != std::string::npos) {
        line.error = name + " takes no value";
        return line;
      }
    } else if (equals != std::string::npos) {
      option.value = word.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next word is taken whatever it looks like, even "--" or -x+1; moving i on keeps it
      // from being sorted again.
      option.value = args[++i];
    } else {
      line.error = name + " needs a value";
      return line;
    }
    line.options.push_back(std::move(option));
  }
  return line;
}

}  // namespace quillo::cli
