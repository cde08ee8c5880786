// `quillo open` hands a "quillo" link to the running web application (or starts one with it);
// `quillo install-desktop` makes the desktop send such links to `quillo open`.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/engine_commands.h"
#include "platform/runtime_file.h"

namespace quillo::cli {

// open LINK [--no-browser]: 0 handed over (or served until stopped), 1 the link was refused or
// nothing could take it, 2 usage error.
int openCommand(const std::vector<std::string>& args, Io& io);

// Posts the link to the server's /open as its own page would; the status of the answer (200
// opened, 400 refused), 0 when nothing answered.
int postLink(const RuntimeEntry& server, const std::string& link);

// install-desktop [--register]: writes quillo.desktop into the user's applications folder.
int installDesktopCommand(const std::vector<std::string>& args, Io& io);

// The Exec= value that runs `binary open %u`, quoted and escaped as desktop entries require;
// none for a path no desktop entry can hold (a line break).
std::optional<std::string> desktopExec(const std::string& binary);

}  // namespace quillo::cli
