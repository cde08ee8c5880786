// `quillo keys`: key codes fed to a fresh input line editor, and what the line then shows.
#pragma once

#include <string>
#include <vector>

#include "cli/engine_commands.h"

namespace quillo::cli {

// keys CODE [CODE...]: the row, cursor, virtual brackets, enabled keys and the term the
// workspace would receive; 0 done, 2 usage error.
int keysCommand(const std::vector<std::string>& args, Io& io);

}  // namespace quillo::cli
