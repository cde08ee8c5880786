// quillo: the command-line entry point.
#include <iostream>

#include "cli/commands.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  // Skips argv[0], the program name, so args begins with the first real argument.
  const std::vector<std::string> args(argv + 1, argv + argc);
  return quillo::runCli(args, std::cin, std::cout, std::cerr);
}
