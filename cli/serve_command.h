// The parts of `quillo serve` that run around the server: the last work at shutdown.
#pragma once

#include <memory>

#include "app/main_view_controller.h"

namespace quillo::cli {

// The last work on the engine thread: a row still waiting for its hand-over delay goes to the
// document, the documents are saved and the screens go.
void saveAtShutdown(std::unique_ptr<MainViewController>& main);

}  // namespace quillo::cli
