// Starting the user's browser through the desktop.
#pragma once

#include <string>

namespace quillo {

// Hands target (a file or an address) to xdg-open without waiting for the browser. The opener
// runs as a grandchild that is not ours, so no child is left to reap; it gets the stop signals
// back that the server blocks. False when xdg-open could not be run.
bool openWithDesktop(const std::string& target);

}  // namespace quillo
