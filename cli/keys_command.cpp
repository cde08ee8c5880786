// Key codes through the input line editor, one `key: value` line per part of its state.
#include "cli/keys_command.h"

#include <charconv>
#include <cstdint>
#include <iostream>

#include "app/keyboard_controller.h"
#include "app/world.h"

namespace quillo::cli {

int keysCommand(const std::vector<std::string>& args, Io& io) {
  if (args.empty()) return usageError(io, "keys needs at least one key code");
  std::vector<int32_t> codes;
  for (const std::string& a : args) {
    int32_t code = 0;
    const auto [end, ec] = std::from_chars(a.data(), a.data() + a.size(), code);
    if (ec != std::errc() || end != a.data() + a.size()) {
      return usageError(io, "keys takes integer key codes, not " + a);
    }
    codes.push_back(code);
  }
  // The line writer measures with the user's text size on this device. The documents are
  // left alone: the row is never handed over.
  World::initDeviceSizes();
  World::loadPreferences();

  KeyboardController kb;
  // As on the screen, a key that is disabled at that point cannot be pressed.
  for (int32_t code : codes) {
    if (kb.isKeyEnabled(code)) kb.keyInput(code);
  }

  std::string enabled;
  for (int32_t code : KeyboardController::allKeyCodes()) {
    if (!kb.isKeyEnabled(code)) continue;
    if (!enabled.empty()) enabled += ',';
    enabled += std::to_string(code);
  }
  // What updateMainView would hand to the workspace.
  TermPtr term = kb.isExpressionEmpty() ? Term::initWildcard() : kb.getTermFromInputLine();
  io.out << "row: " << kb.rowText() << "\n"
         << "cursor: " << kb.cursor << "\n"
         << "brackets: " << kb.vorne << " " << kb.equalLinks << " " << kb.equalRechts << " "
         << kb.hinten << "\n"
         << "enabled: " << enabled << "\n"
         << "term: " << term->termToText() << "\n";
  return 0;
}

}  // namespace quillo::cli
