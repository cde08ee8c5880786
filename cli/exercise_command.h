// `quillo exercise`: generated tutor exercises as JSON Lines, for worksheets and for checking
// the templates.
#pragma once

#include <string>
#include <vector>

#include "cli/engine_commands.h"

namespace quillo::cli {

// exercise TOPIC [--count N] [--seed S] [--lang CODE]: N exercises of the topic (a file name
// such as LIN_EQ__EASY, or all for every topic); 0 when all were made, 1 when a topic gave
// none, 2 usage error or unknown topic.
int exerciseCommand(const std::vector<std::string>& args, Io& io);

}  // namespace quillo::cli
