// The process-wide table of interned variable names.
#include "engine/term/symbols.h"

#include <string>
#include <unordered_map>

namespace quillo {

uint32_t internSymbol(std::string_view name) {
  static std::unordered_map<std::string, uint32_t> table;
  // Nearly every name is one ASCII letter: its number is kept by its byte.
  static uint32_t single[128] = {};
  const bool ascii = name.size() == 1 && static_cast<unsigned char>(name[0]) < 128;
  if (ascii && single[static_cast<unsigned char>(name[0])]) {
    return single[static_cast<unsigned char>(name[0])];
  }
  const auto [it, added] = table.try_emplace(std::string(name), 0);
  if (added) it->second = static_cast<uint32_t>(table.size());
  if (ascii) single[static_cast<unsigned char>(name[0])] = it->second;
  return it->second;
}

}  // namespace quillo
