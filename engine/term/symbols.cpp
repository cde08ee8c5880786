// The process-wide table of interned variable names.
#include "engine/term/symbols.h"

#include <string>
#include <unordered_map>

namespace quillo {

uint32_t internSymbol(std::string_view name) {
  static std::unordered_map<std::string, uint32_t> table;
  const auto [it, added] = table.try_emplace(std::string(name), 0);
  if (added) it->second = static_cast<uint32_t>(table.size());
  return it->second;
}

}  // namespace quillo
