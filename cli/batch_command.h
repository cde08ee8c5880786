// `quillo batch`: many lines of TEXT<TAB>RULE[ RULE...] through fresh documents, one JSON
// object per line, for checking a corpus at once.
#pragma once

#include <string>
#include <vector>

#include "cli/engine_commands.h"

namespace quillo::cli {

// batch [--reps N] [FILE]: reads FILE, or standard input without it or with "-"; 0 when
// every line gave a result, 1 when any line failed, 2 usage error.
int batchCommand(const std::vector<std::string>& args, Io& io);

}  // namespace quillo::cli
